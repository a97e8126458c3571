// Reads arbitrary bytes as an open PNG file through read_png_file.  The chunk checksums are
// recomputed first, so that mutations reach the decoder instead of stopping at a CRC error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/CodecSupport.h"
#include "foundation/image/codecs/PngCodec.h"

namespace {
void FixChecksums(std::vector<uint8_t>& png) {
    for (size_t at = 8; png.size() >= 12 && at <= png.size() - 12;) {
        const uint32_t length = cardivex::codecs::ReadBE32(&png[at]);
        if (length > png.size() - 12 - at) return;
        const uint32_t crc = static_cast<uint32_t>(crc32(0, &png[at + 4], length + 4));
        for (int i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> png(data, data + size);
    FixChecksums(png);
    FILE* file = fmemopen(png.data(), png.size(), "rb");
    if (!file) return 0;
    CDib image;
    read_png_file(&image, file);  // closes the file
    return 0;
}
