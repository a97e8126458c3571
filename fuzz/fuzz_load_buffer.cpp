// Decodes arbitrary bytes through CDib::Load as a buffer of the format number FUZZ_BUFFER_FORMAT
// (0 JPEG, 1 BMP, 2 JPEG 2000); one program per format.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/image/Dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    CDib image;
    const bool loaded = image.Load(data, static_cast<int>(size), FUZZ_BUFFER_FORMAT) == 0;
    // A load either fails with the image empty or leaves rows that match the geometry.
    if (loaded != !image.IsEmpty()) __builtin_trap();
    if (loaded && image.m_ppRows[image.m_nHeight - 1] + image.m_nRowBytes !=
                      image.m_pBits + static_cast<size_t>(image.m_nRowBytes) * image.m_nHeight) {
        __builtin_trap();
    }
    return 0;
}
