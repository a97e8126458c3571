// Fixture makers shared by every test suite.
#pragma once

#include <functional>
#include <string>

#include "foundation/image/RawImage.h"

namespace testsupport {

// A fresh empty folder for the running test (under the build tree), removed and remade per call.
std::string TempDir();

// An image of the given geometry whose pixel bytes come from fn(x, y, channel); channel is 0 for
// 8-bit images, 0..2 (blue, green, red) for 24-bit ones.  At 1 bit fn(x, y, 0) != 0 means black.
CRawImage MakeImage(int width, int height, int bitCount, const std::function<int(int, int, int)>& fn,
                    int dpi = 300);

// True when both images have the same geometry and depth and the same pixels (padding ignored).
bool SamePixels(const CDib& a, const CDib& b);

// Reads a 1-bit pixel (true for black) without clamping.
inline bool Black(const CDib& image, int x, int y) {
    return (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
}

}  // namespace testsupport
