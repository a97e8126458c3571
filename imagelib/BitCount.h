// Counting the black pixels (set bits) of a span of a 1-bit row: the partial first and last
// bytes are masked, the whole bytes between are counted a byte at a time.
#pragma once

#include <cstdint>

namespace bitcount {

// Set bits among pixels from .. to - 1 of a row (leftmost pixel in the most significant bit);
// 0 when from >= to.  The caller keeps the span inside the row.
inline int64_t CountBlack(const unsigned char* row, int64_t from, int64_t to) {
    if (from >= to) return 0;
    const int64_t first = from >> 3, last = (to - 1) >> 3;
    const unsigned head = 0xFFu >> (from & 7);
    const unsigned tail = (0xFF00u >> (((to - 1) & 7) + 1)) & 0xFFu;
    if (first == last) return __builtin_popcount(row[first] & head & tail);
    int64_t count = __builtin_popcount(row[first] & head) + __builtin_popcount(row[last] & tail);
    for (int64_t j = first + 1; j < last; ++j) count += __builtin_popcount(row[j]);
    return count;
}

}  // namespace bitcount
