// Row-level helpers shared by the image processors.
//
//   InitForOverwrite  prepares a destination as CDib::Init does, for a writer that fills every
//                     byte of every row itself (no clearing pass, of a kept or a new allocation)
//   ClearRowTail      zeroes the padding bytes of a row after its pixel bytes
//   ClearBitTail      zeroes the padding of a 1-bit row: the bits past the width and the bytes after
//   CopyBits          assigns a run of bits from one 1-bit row to another at any bit offsets
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image/RawImage.h"

namespace imagerows {

// CDib::InitForOverwrite: Init(width, height, bitCount, dpi) without clearing: when dst already
// has this geometry and depth, its pixels (and resolution) are kept and 1 is returned; otherwise
// new pixels are allocated uncleared.  The caller must then write every row in full, padding
// included.
int InitForOverwrite(CRawImage* dst, int width, int height, int bitCount, int dpi);

inline void ClearRowTail(unsigned char* row, size_t usedBytes, size_t rowBytes) {
    for (size_t i = usedBytes; i < rowBytes; ++i) row[i] = 0;
}

// Clears the bits of pixels width, width + 1, ... of a 1-bit row and the bytes that follow.
void ClearBitTail(unsigned char* row, int64_t width, size_t rowBytes);

// dst bits [dx, dx + count) take src bits [sx, sx + count); the other bits of dst are kept.
// Reads only the source bytes that hold the copied bits.
void CopyBits(const unsigned char* src, int64_t sx, unsigned char* dst, int64_t dx, int64_t count);

}  // namespace imagerows
