// Dictionary file writer (see GrayLibWriter.h).
#include "tools/libmaker/GrayLibWriter.h"

#include <cstdio>

#include "kernel/engines/GrayDictionary.h"

namespace libmaker {
namespace {

using libRURuzuKernal::kGrayDistanceMax;
using libRURuzuKernal::kGrayDistanceMin;
using libRURuzuKernal::kGrayDistanceZeroOffset;

// Everything is appended, so At() is both the size so far and the offset of the next section.
// Numbers go out low byte first whatever the host's byte order: U16(1100) gives 4C 04.
struct Out {
    std::vector<unsigned char> bytes;
    void U8(int v) { bytes.push_back(uint8_t(v)); }
    void U16(int v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void S32(int32_t v) {
        U16(int(uint32_t(v) & 0xFFFF));
        U16(int(uint32_t(v) >> 16));
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    int32_t At() const { return int32_t(bytes.size()); }
    // Overwrites four bytes that must already exist; it does not grow the buffer.
    void Patch32(size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(v) >> (8 * i));
    }
};

constexpr int kVersion = 1100;  // versions above 1087 leave a 64-byte gap before the templates
constexpr int kGap = 64;

// Checked before a byte is written, because the writer takes its counts from some arrays and dumps
// the others whole: one wrong length would shift every later section. The member limit is twice
// 65536, so that a 16-bit cluster start wraps at most once.
bool Consistent(const GrayLibModel& m) {
    const size_t classes = m.codes.size();
    size_t members = 0;
    for (const auto& c : m.clusterMembers) {
        members += c.size();
        for (uint16_t cls : c)
            if (cls >= classes) return false;
    }
    return m.u > 0 && m.t > 0 && classes <= 65535 && m.clusterMembers.size() <= 32767 && members < 131072 &&
           m.weights.size() == size_t(m.u) * m.t && m.templates.size() == classes * m.u && m.biases.size() == classes &&
           m.masks.size() == classes && m.centres.size() == m.clusterMembers.size() * m.u &&
           m.distance.size() == size_t(kGrayDistanceMax - kGrayDistanceMin + 1);
}

}  // namespace

std::vector<unsigned char> WriteGrayLib(const GrayLibModel& m) {
    if (!Consistent(m)) return {};
    Out out;
    // Room for the ten section offsets, which are known only once the sections are written and are
    // patched in at the end.
    out.Zeros(40);
    int32_t word[10] = {40};

    // Projection section.
    out.U16(m.Classes());
    out.U16(0);
    out.U16(m.t);
    out.U16(m.u);
    for (int16_t w : m.weights) out.U16(uint16_t(w));
    out.Zeros(kGap);
    for (int8_t v : m.templates) out.U8(uint8_t(v));

    // Cluster section: starts are 16-bit and wrap once past 65535.
    word[1] = out.At();
    out.U16(m.Clusters());
    for (int8_t v : m.centres) out.U8(uint8_t(v));
    // One more start than there are clusters, the last being the total. Clusters of 40000 and
    // 30000 members give 0, 40000 and 4464 (70000 - 65536).
    uint32_t start = 0;
    out.U16(0);
    for (const auto& c : m.clusterMembers) {
        start += uint32_t(c.size());
        out.U16(int(start & 0xFFFF));
    }
    for (const auto& c : m.clusterMembers)
        for (uint16_t cls : c) out.U16(cls);

    word[2] = out.At();
    for (uint16_t code : m.codes) out.U16(code);

    // Distance-table block: the entry for difference 0 lies 544 bytes in.
    word[3] = out.At();
    // kGrayDistanceMin is negative and entries take two bytes, so the padding stops short of the
    // zero offset: with -126 it is 544 - 252 = 292 bytes, and the 126 entries for negative
    // differences fill the rest.
    out.Zeros(kGrayDistanceZeroOffset + 2 * kGrayDistanceMin);
    for (uint16_t entry : m.distance) out.U16(entry);

    word[4] = out.At();
    for (int16_t bias : m.biases) out.U16(uint16_t(bias));
    for (uint16_t mask : m.masks) out.U16(mask);

    word[5] = out.At();
    out.Zeros(4);
    word[6] = out.At();
    word[7] = 0;
    word[8] = out.At();
    const int info[8] = {0, kVersion, 0, 0, 0, m.extraShift, 0, m.mode};
    for (int v : info) out.U16(v & 0xFFFF);
    // Nothing is appended after this, so the last word equals the file size.
    word[9] = out.At();
    for (int i = 0; i < 10; ++i) out.Patch32(size_t(4 * i), word[i]);
    return out.bytes;
}

bool SaveGrayLib(const GrayLibModel& model, const std::string& path) {
    const std::vector<unsigned char> bytes = WriteGrayLib(model);
    // Tested before the file is opened, so a rejected model leaves an existing dictionary
    // untouched. A model that fits gives at least the 40 header bytes, so empty can only mean
    // rejected.
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result also
    // catches buffered bytes that fail to reach the disk.
    return std::fclose(f) == 0 && ok;
}

}  // namespace libmaker
