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

namespace cleancount {

inline int Popcount(unsigned v) { return __builtin_popcount(v); }

// Columns are clamped to [0, width); an empty span counts 0.
inline int64_t CountSpan(const unsigned char* row, int64_t from, int64_t to, int64_t width) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, width);
    if (from >= to) return 0;
    const int64_t first = from >> 3, last = (to - 1) >> 3;
    const unsigned head = 0xFFu >> (from & 7);
    const unsigned tail = (0xFF00u >> (((to - 1) & 7) + 1)) & 0xFFu;
    if (first == last) return Popcount(row[first] & head & tail);
    int64_t count = Popcount(row[first] & head) + Popcount(row[last] & tail);
    for (int64_t i = first + 1; i < last; ++i) count += Popcount(row[i]);
    return count;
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
