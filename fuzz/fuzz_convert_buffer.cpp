// Converts arbitrary bytes through ConverImageBuffer.  The first byte picks the mode (odd:
// mode 1, JPEG 2000 to BMP; even: mode 0, which detects every format the converters read) and
// the second the output capacity; the rest is the input.
#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/image/ImageFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size - 2 > INT_MAX) return 0;
    const int mode = data[0] & 1;
    const long long capacity = (data[1] & 0x80) ? 64 * (data[1] & 0x7F) : (1 << 22);
    static char output[1 << 22];
    long long length = capacity;
    const int result = ConverImageBuffer(reinterpret_cast<const char*>(data + 2), static_cast<int>(size - 2),
                                         output, &length, mode);
    if (result == 0 && (length <= 0 || length > capacity)) __builtin_trap();
    return 0;
}
