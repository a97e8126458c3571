// Turning a row of per-pixel decisions into a 1-bit row.  The deciding loops write one byte per
// pixel (0 white, 1 black), which compilers vectorise; the bytes are then packed eight at a
// time, the leftmost pixel in the most significant bit.
//   Pack    writes the (width + 7) / 8 bytes of the row; bits past the width are clear
//   OrInto  adds the black pixels to what the row holds
#pragma once

#include <cstdint>
#include <cstring>

#include "imagelib/VectorClones.h"

namespace maskbits {

// Eight decision bytes (each 0 or 1) as one byte of the binary row.
CARDIVEX_FORCE_INLINE unsigned char PackEight(const unsigned char* mask) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Byte k of v is mask[k]; the product gathers mask[k] into bit 63 - k.
    uint64_t v;
    std::memcpy(&v, mask, 8);
    return static_cast<unsigned char>((v * 0x8040201008040201ULL) >> 56);
#else
    unsigned b = 0;
    for (int k = 0; k < 8; ++k) b |= static_cast<unsigned>(mask[k] & 1) << (7 - k);
    return static_cast<unsigned char>(b);
#endif
}

CARDIVEX_FORCE_INLINE unsigned char PackTail(const unsigned char* mask, int count) {
    unsigned b = 0;
    for (int k = 0; k < count; ++k) b |= static_cast<unsigned>(mask[k] & 1) << (7 - k);
    return static_cast<unsigned char>(b);
}

CARDIVEX_FORCE_INLINE void Pack(const unsigned char* mask, int width, unsigned char* out) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) out[i] = PackEight(mask + 8 * i);
    if (width % 8) out[whole] = PackTail(mask + 8 * whole, width % 8);
}

CARDIVEX_FORCE_INLINE void OrInto(const unsigned char* mask, int width, unsigned char* out) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) out[i] |= PackEight(mask + 8 * i);
    if (width % 8) out[whole] |= PackTail(mask + 8 * whole, width % 8);
}

}  // namespace maskbits
