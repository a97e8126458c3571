// Reads arbitrary bytes as an open PNG file through read_png_file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "foundation/image/Dib.h"
#include "foundation/image/codecs/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    CDib image;
    read_png_file(&image, file);  // closes the file
    return 0;
}
