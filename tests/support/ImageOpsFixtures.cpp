#include "ImageOpsFixtures.h"

#include "TestSupport.h"

namespace testsupport {

namespace {

// Ink of the sample: a filled block, a ring, a diagonal stroke and a horizontal rule, apart from
// each other and from the border.
bool Ink(int x, int y) {
    const bool block = x >= 4 && x < 14 && y >= 4 && y < 12;
    const bool ring = x >= 20 && x < 32 && y >= 3 && y < 15 && !(x >= 23 && x < 29 && y >= 6 && y < 12);
    const int d = x - 2 * (y - 18);
    const bool diagonal = y >= 18 && y < 30 && x >= 4 && x < 30 && d >= 4 && d < 7;
    const bool rule = x >= 34 && x < 45 && y >= 26 && y < 29;
    return block || ring || diagonal || rule;
}

}  // namespace

CRawImage OpsSample(int bitCount) {
    return MakeImage(kOpsWidth, kOpsHeight, bitCount, [bitCount](int x, int y, int c) {
        if (bitCount == 1) return Ink(x, y) ? 1 : 0;
        if (Ink(x, y)) return bitCount == 24 && c == 2 && x >= 34 ? 200 : 30;  // dark grey ink, a red rule
        return 170 + (x * 3 + y * 2) % 60 - 15 * c;
    });
}

CRawImage Yuy2Frame(int width, int height, const std::function<int(size_t)>& byteAt) {
    CRawImage frame;
    frame.InitYUY2(width, height, 16);
    const size_t bytes = static_cast<size_t>(frame.m_nRowBytes) * static_cast<size_t>(height);
    for (size_t i = 0; i < bytes && frame.m_pBits; ++i) frame.m_pBits[i] = static_cast<unsigned char>(byteAt(i));
    return frame;
}

}  // namespace testsupport
