// Feeds arbitrary bytes to the recognition dictionary parser as a ".lib" file; a dictionary that
// loads then reads one small character through the matcher with every class allowed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/engines/GrayDictionary.h"
#include "kernel/engines/GrayMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    libRURuzuKernal::GrayDictionary dict;
    if (libRURuzuKernal::ParseGrayDictionary(data, size, dict) != libRURuzuKernal::kGrayLibOk) return 0;
    dict.nRecogRange = 0xFFFFFFFFu;
    // A ring: dark ink on light paper, 12 x 16.
    std::vector<unsigned char> glyph(12 * 16, 240);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x) {
            const int dx = 2 * x - 11, dy = 2 * y - 15;
            if (dx * dx + dy * dy < 120 && dx * dx + dy * dy > 40) glyph[size_t(y) * 12 + x] = 20;
        }
    uint16_t codes[10], distances[10];
    libRURuzuKernal::RecogGrayChar(glyph.data(), 16, 12, codes, distances, dict);
    return 0;
}
