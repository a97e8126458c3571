/*
 * Paints solid boxes into a 1-bit image and counts the black pixels within a box.
 */
#include "BoxImages.h"

#include <algorithm>

#include "TestSupport.h"

namespace testsupport {

CRawImage BinaryWithBoxes(int width, int height, const std::vector<tagRECT>& boxes, int dpi) {
    return MakeImage(
        width, height, 1,
        [&](int x, int y, int) {
            for (const tagRECT& b : boxes) {
                if (x >= b.left && x < b.right && y >= b.top && y < b.bottom) return 1;
            }
            return 0;
        },
        dpi);
}

int BlackIn(const CDib& image, const tagRECT& box) {
    int n = 0;
    // Clipping happens in 64 bits, as wide as the box edges, and coordinates are narrowed only
    // once they lie inside the image. A box wholly outside leaves the loops empty and gives 0.
    const int64_t top = std::max<int64_t>(box.top, 0), bottom = std::min<int64_t>(box.bottom, image.m_nHeight);
    const int64_t left = std::max<int64_t>(box.left, 0), right = std::min<int64_t>(box.right, image.m_nWidth);
    for (int64_t y = top; y < bottom; ++y) {
        for (int64_t x = left; x < right; ++x) n += Black(image, static_cast<int>(x), static_cast<int>(y)) ? 1 : 0;
    }
    return n;
}

}  // namespace testsupport
