// A built-in grey character recogniser and the sample-file writer (see GrayChar.h).
#include "kernel/engines/GrayChar.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "foundation/file/RegularFile.h"
#include "kernel/engines/GrayMatcher.h"
#include "kernel/engines/HollowStrokes.h"

namespace libRURuzuKernal {
namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

constexpr uint16_t kLineBreakCode = 0x0A0D;

}  // namespace

CGrayChar::CGrayChar(const char* path) : m_strPath(path ? path : "") {}

CGrayChar::~CGrayChar() = default;

int CGrayChar::Init() {
    File file(foundation::OpenRegularFile(m_strPath.c_str(), "rb", foundation::kMaxModelFileBytes));
    if (!file) return 1;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return 1;
    const long size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return 1;
    std::vector<unsigned char> data;
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (size > 0 && std::fread(data.data(), 1, data.size(), file.get()) != data.size()) return 1;
    file.reset();
    GrayDictionary dict;
    int parsed;
    try {
        parsed = ParseGrayDictionary(data.data(), data.size(), dict);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (parsed != kGrayLibOk) return 1;
    dict.nRecogRange = 255;
    m_dictionary = std::move(dict);
    m_bLoaded = 1;
    return 0;
}

int CGrayChar::Free() {
    m_dictionary = GrayDictionary();
    m_bLoaded = 0;
    return 0;
}

int CGrayChar::RecogChar(unsigned char** rows, tagRECT box, unsigned short* candidates, unsigned short* distances,
                         int filterType) {
    if (!m_bLoaded || !rows || !candidates || !distances) return 1;
    const int range = GetRecogRange(filterType);
    if (range == 0) return 1;
    m_dictionary.nRecogRange = m_dictionary.WideMasks() ? uint32_t(int32_t(int16_t(range))) : uint32_t(uint16_t(range));
    const int width = int(std::min<int64_t>(box.right - box.left, 255));
    const int height = int(std::min<int64_t>(box.bottom - box.top, 255));
    if (width <= 0 || height <= 0) return 1;
    std::vector<unsigned char> packed(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(rows[box.top + y] + box.left, width, &packed[size_t(y) * width]);
    PrepareChar(packed.data(), width, height);
    return RecogGrayChar(packed.data(), height, width, candidates, distances, m_dictionary);
}

void CGrayOCRB::PrepareChar(unsigned char* packed, int width, int height) { FillHollowStrokes(packed, width, height); }

int CGrayChar::SavePnt(const char* path, short code, int height, int width, const unsigned char* pixels, bool grey) {
    if (!path) return 1;
    File file(std::fopen(path, "ab"));
    if (!file) return 1;
    if (uint16_t(code) == kLineBreakCode) return 0;
    const int w = width & 0xFF, h = height & 0xFF;
    const int pixelBytes = (grey ? w : (w + 7) / 8) * h;
    if (pixelBytes > 0 && !pixels) return 1;
    const unsigned length = unsigned(pixelBytes + 6) & 0xFFFF;
    const unsigned char head[6] = {uint8_t(length), uint8_t(length >> 8), uint8_t(uint16_t(code)),
                                   uint8_t(uint16_t(code) >> 8), uint8_t(h), uint8_t(w)};
    std::fwrite(head, 1, sizeof head, file.get());
    if (pixelBytes > 0) std::fwrite(pixels, 1, size_t(pixelBytes), file.get());
    return 0;
}

}  // namespace libRURuzuKernal
