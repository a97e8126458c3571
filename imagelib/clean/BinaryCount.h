// Black counts over parts of 1-bit rows, taken a byte at a time by counting set bits.  Only the
// pixels of a row are counted: the bits past the width and the alignment bytes are never read
// as pixels, whatever they hold.
//
//   CountSpan        black pixels of columns [from, to) of one row
//   CountRows        black pixels of columns [from, to) over rows [top, bottom)
//   CountByteColumn  black pixels of byte column c (pixel columns 8c .. 8c + 7) over rows
//   CountImage       black pixels of a whole image
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/image/RawImage.h"
#include "imagelib/BitCount.h"

namespace cleancount {

// Columns are clamped to [0, width); an empty span counts 0.
inline int64_t CountSpan(const unsigned char* row, int64_t from, int64_t to, int64_t width) {
    return bitcount::CountBlack(row, std::max<int64_t>(from, 0), std::min<int64_t>(to, width));
}

// Rows are clamped to the image.
inline int64_t CountRows(const CDib& image, int64_t from, int64_t to, int64_t top, int64_t bottom) {
    top = std::max<int64_t>(top, 0);
    bottom = std::min<int64_t>(bottom, image.m_nHeight);
    int64_t count = 0;
    for (int64_t y = top; y < bottom; ++y) count += CountSpan(image.m_ppRows[y], from, to, image.m_nWidth);
    return count;
}

inline int64_t CountByteColumn(const CDib& image, int64_t column, int64_t top, int64_t bottom) {
    return CountRows(image, column * 8, column * 8 + 8, top, bottom);
}

inline int64_t CountImage(const CDib& image) { return CountRows(image, 0, image.m_nWidth, 0, image.m_nHeight); }

}  // namespace cleancount
