// Parser of the built-in grey recognisers' dictionary files (see GrayDictionary.h).
#include "kernel/engines/GrayDictionary.h"

#include <cstdlib>

#include "kernel/engines/GrayFeature.h"

namespace libRURuzuKernal {
namespace {

// Bounded little-endian reads over the file bytes.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    // True when [offset, offset + length) lies inside the file.
    bool Has(int64_t offset, int64_t length) const {
        return offset >= 0 && length >= 0 && uint64_t(offset) <= m_size && uint64_t(length) <= m_size - uint64_t(offset);
    }
    uint16_t U16(int64_t at) const { return uint16_t(m_data[at] | (m_data[at + 1] << 8)); }
    int16_t S16(int64_t at) const { return int16_t(U16(at)); }
    int32_t S32(int64_t at) const {
        return int32_t(uint32_t(m_data[at]) | (uint32_t(m_data[at + 1]) << 8) | (uint32_t(m_data[at + 2]) << 16) |
                       (uint32_t(m_data[at + 3]) << 24));
    }
    int8_t S8(int64_t at) const { return int8_t(m_data[at]); }

private:
    const unsigned char* m_data;
    size_t m_size;
};

// Where the sections lie, found while checking them and used when copying them out.
struct Layout {
    int32_t word[10] = {};
    int mode = 0;
    int64_t matrixAt = 0;
    int64_t templatesAt = 0;
    int64_t centresAt = 0;
    int64_t membersAt = 0;
    int64_t zeroAt = 0;
    int maskBytes = 2;
    std::vector<uint32_t> starts;
};

int ReadHeader(const Bytes& in, Layout& at) {
    if (!in.Has(0, 40)) return kGrayLibTruncated;
    int32_t* word = at.word;
    for (int i = 0; i < 10; ++i) word[i] = in.S32(4 * i);
    if (word[0] != 40) return kGrayLibBadHeader;
    if (word[3] >= word[4]) return kGrayLibOrder3;
    if (word[4] >= word[5]) return kGrayLibOrder4;
    if (word[5] >= word[6]) return kGrayLibOrder5;
    if (word[8] >= word[9]) return kGrayLibOrder8;
    return kGrayLibOk;
}

int ReadInfo(const Bytes& in, GrayDictionary& d, Layout& at) {
    const int32_t* word = at.word;
    // Info block: a word beyond the block counts as absent.
    const int64_t infoCount = (int64_t(word[9]) - word[8]) / 2;
    if (!in.Has(word[8], infoCount * 2)) return kGrayLibTruncated;
    auto info = [&](int i, bool& present) -> int {
        present = i < infoCount;
        return present ? in.S16(word[8] + 2 * i) : 0;
    };
    bool present = false;
    d.nVersion = info(1, present);
    const int flags = info(2, present) & 0xFFFF;
    d.nFlagCount = 0;
    for (int bits = flags; bits; bits &= bits - 1) ++d.nFlagCount;
    const int extraShift = info(5, present);
    d.nShift = present ? 8 + extraShift : 8;
    if (d.nShift < 0 || d.nShift > 31) return kGrayLibBadValue;
    d.nOptions = info(6, present) & 0xFFFF;
    at.mode = info(7, present) & 0xFFFF;
    return kGrayLibOk;
}

int ReadProjection(const Bytes& in, GrayDictionary& d, Layout& at) {
    // Projection section.
    if (!in.Has(40, 8)) return kGrayLibTruncated;
    d.m = in.U16(40);
    const int skip = in.U16(42);
    d.t = in.S16(44);
    d.u = in.S16(46);
    if (d.t <= 0 || d.u <= 0) return kGrayLibBadValue;
    int mode = at.mode;
    if (mode == 0) {
        switch (d.t) {
            case 512: mode = 257; break;
            case 1416: mode = 258; break;
            case 392: mode = 513; break;
            case 200: mode = 514; break;
            default: return kGrayLibBadMode;
        }
    }
    // The extraction writes exactly as many raw features as its mode makes.
    if (GrayFeatureCount(mode) != 0 && GrayFeatureCount(mode) != d.t) return kGrayLibBadValue;
    d.nMode = mode;
    const int64_t matrixAt = 48, matrixBytes = int64_t(d.u) * d.t * 2;
    at.matrixAt = matrixAt;
    if (!in.Has(matrixAt, matrixBytes)) return kGrayLibTruncated;
    const int gap = d.nVersion > 1087 ? 64 : d.nVersion >= 1024 ? 66 : skip;
    at.templatesAt = matrixAt + matrixBytes + gap;
    if (!in.Has(at.templatesAt, int64_t(d.m) * d.u)) return kGrayLibTruncated;
    return kGrayLibOk;
}

int ReadClusters(const Bytes& in, GrayDictionary& d, Layout& at) {
    // Cluster section.
    const int32_t* word = at.word;
    if (!in.Has(word[1], 2)) return kGrayLibTruncated;
    d.K = in.S16(word[1]);
    if (d.K < 0) return kGrayLibBadValue;
    at.centresAt = int64_t(word[1]) + 2;
    const int64_t startsAt = at.centresAt + int64_t(d.K) * d.u;
    if (!in.Has(at.centresAt, int64_t(d.K) * d.u) || !in.Has(startsAt, (int64_t(d.K) + 1) * 2))
        return kGrayLibTruncated;
    std::vector<uint32_t>& starts = at.starts;
    starts.resize(size_t(d.K) + 1);
    bool wrapped = false;
    for (int k = 0; k <= d.K; ++k) {
        uint32_t value = in.U16(startsAt + 2 * k);
        if (k > 0 && !wrapped && value < starts[k - 1]) wrapped = true;
        if (wrapped) value += 65536;
        if (k > 0 && value < starts[k - 1]) return kGrayLibBadValue;  // a second wrap
        starts[k] = value;
    }
    at.membersAt = startsAt + (int64_t(d.K) + 1) * 2;
    if (!in.Has(at.membersAt, int64_t(starts[d.K]) * 2)) return kGrayLibTruncated;
    return kGrayLibOk;
}

int ReadTableBounds(const Bytes& in, const GrayDictionary& d, Layout& at) {
    // Code table, distance table, class block.
    const int32_t* word = at.word;
    if (!in.Has(word[2], int64_t(d.m) * 2)) return kGrayLibTruncated;
    at.zeroAt = int64_t(word[3]) + kGrayDistanceZeroOffset;
    if (word[3] < 0 || !in.Has(at.zeroAt + 2 * kGrayDistanceMin, 2 * (kGrayDistanceMax - kGrayDistanceMin + 1)))
        return kGrayLibTruncated;
    at.maskBytes = (d.nOptions & kGrayOptionWideMasks) ? 4 : 2;
    if (!in.Has(word[4], int64_t(d.m) * (2 + at.maskBytes))) return kGrayLibTruncated;
    return kGrayLibOk;
}

int CopySections(const Bytes& in, GrayDictionary& d, Layout& at) {
    // Everything lies inside the file: copy the sections out.
    const int32_t* word = at.word;
    d.weights.resize(size_t(d.u) * d.t);
    for (size_t i = 0; i < d.weights.size(); ++i) d.weights[i] = in.S16(at.matrixAt + 2 * int64_t(i));
    d.templates.resize(size_t(d.m) * d.u);
    for (size_t i = 0; i < d.templates.size(); ++i) d.templates[i] = in.S8(at.templatesAt + int64_t(i));
    d.centres.resize(size_t(d.K) * d.u);
    for (size_t i = 0; i < d.centres.size(); ++i) d.centres[i] = in.S8(at.centresAt + int64_t(i));
    d.starts = std::move(at.starts);
    d.members.resize(d.starts[d.K]);
    for (size_t i = 0; i < d.members.size(); ++i) {
        d.members[i] = in.U16(at.membersAt + 2 * int64_t(i));
        if (d.members[i] >= d.m) return kGrayLibBadValue;
    }
    d.codes.resize(d.m);
    for (int i = 0; i < d.m; ++i) d.codes[i] = in.U16(word[2] + 2 * int64_t(i));
    d.distance.resize(kGrayDistanceMax - kGrayDistanceMin + 1);
    for (int i = 0; i < int(d.distance.size()); ++i)
        d.distance[i] = in.U16(at.zeroAt + 2 * int64_t(i + kGrayDistanceMin));
    d.bL1Distance = true;
    for (int i = 0; i < int(d.distance.size()); ++i)
        d.bL1Distance = d.bL1Distance && d.distance[i] == std::abs(i + kGrayDistanceMin - 128);
    d.biases.resize(d.m);
    d.masks.resize(d.m);
    const int64_t masksAt = int64_t(word[4]) + int64_t(d.m) * 2;
    for (int i = 0; i < d.m; ++i) {
        d.biases[i] = in.S16(word[4] + 2 * int64_t(i));
        d.masks[i] = at.maskBytes == 4 ? uint32_t(in.S32(masksAt + 4 * int64_t(i))) : in.U16(masksAt + 2 * int64_t(i));
    }
    return kGrayLibOk;
}

int Parse(const Bytes& in, GrayDictionary& d) {
    Layout at;
    int result = ReadHeader(in, at);
    if (result == kGrayLibOk) result = ReadInfo(in, d, at);
    if (result == kGrayLibOk) result = ReadProjection(in, d, at);
    if (result == kGrayLibOk) result = ReadClusters(in, d, at);
    if (result == kGrayLibOk) result = ReadTableBounds(in, d, at);
    if (result == kGrayLibOk) result = CopySections(in, d, at);
    return result;
}

}  // namespace

int ParseGrayDictionary(const unsigned char* data, size_t size, GrayDictionary& dict) {
    dict = GrayDictionary();
    if (!data) return kGrayLibTruncated;
    GrayDictionary parsed;
    const int result = Parse(Bytes(data, size), parsed);
    if (result == kGrayLibOk) dict = std::move(parsed);
    return result;
}

}  // namespace libRURuzuKernal
