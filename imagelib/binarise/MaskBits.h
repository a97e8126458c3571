// Turning a row of per-pixel decisions into a 1-bit row.  The deciding loops write one byte per
// pixel (0 white, 1 black), which compilers vectorise; the bytes are then packed eight at a
// time (PackFlags8), the leftmost pixel in the most significant bit.
//   Pack    writes the (width + 7) / 8 bytes of the row; bits past the width are clear
//   OrInto  adds the black pixels to what the row holds
#pragma once

#include "imagelib/VectorClones.h"
#include "imagelib/binarise/BinaryConventions.h"

namespace maskbits {

CARDIVEX_FORCE_INLINE unsigned char PackTail(const unsigned char* mask, int count) {
    unsigned b = 0;
    for (int k = 0; k < count; ++k) b |= static_cast<unsigned>(mask[k] & 1) << (7 - k);
    return static_cast<unsigned char>(b);
}

CARDIVEX_FORCE_INLINE void Pack(const unsigned char* mask, int width, unsigned char* out) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) out[i] = PackFlags8(mask + 8 * i);
    if (width % 8) out[whole] = PackTail(mask + 8 * whole, width % 8);
}

CARDIVEX_FORCE_INLINE void OrInto(const unsigned char* mask, int width, unsigned char* out) {
    const int whole = width / 8;
    for (int i = 0; i < whole; ++i) out[i] |= PackFlags8(mask + 8 * i);
    if (width % 8) out[whole] |= PackTail(mask + 8 * whole, width % 8);
}

}  // namespace maskbits
