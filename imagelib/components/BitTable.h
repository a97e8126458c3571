// The pixel masks of a 1-bit row: pixel x of a row is black when byte x / 8 of the row, masked
// with Bit[x & 7], is non-zero (leftmost pixel in the most significant bit, a set bit black).
#pragma once

inline constexpr unsigned char Bit[8] = {128, 64, 32, 16, 8, 4, 2, 1};
