// Rectangles, points and sizes shared by all image code; every field is a signed 64-bit
// integer.  In the image operations left and top are inclusive, right and bottom exclusive.
#pragma once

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

using RECT = tagRECT;
using POINT = tagPOINT;
using SIZE = tagSIZE;
