// Rectangles, points and sizes shared by all image code; every field is a signed 64-bit
// integer.  In the image operations left and top are inclusive, right and bottom exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

struct tagRECT {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

struct tagPOINT {
    int64_t x = 0;
    int64_t y = 0;
};

struct tagSIZE {
    int64_t cx = 0;
    int64_t cy = 0;
};

// Coordinates beyond this magnitude lie as far outside any image as the extreme 64-bit values
// do; clamping to it first keeps sums and differences of a coordinate, a side and an offset
// inside 64 bits, so that clipping never overflows.
constexpr int64_t kCoordinateLimit = int64_t(1) << 40;
inline int64_t ClampCoordinate(int64_t v) {
    return v < -kCoordinateLimit ? -kCoordinateLimit : (v > kCoordinateLimit ? kCoordinateLimit : v);
}

// The smallest rectangle holding both.
inline tagRECT UnionRect(const tagRECT& a, const tagRECT& b) {
    return tagRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}

using RECT = tagRECT;
using POINT = tagPOINT;
using SIZE = tagSIZE;
