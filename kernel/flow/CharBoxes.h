// Small measures of character boxes shared by the character locator's steps: width, height,
// width × 100 / height (integers), the centre row and the gap between neighbours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/image/Geometry.h"

namespace libRURuzuKernal {
namespace charbox {

inline int W(const tagRECT& r) { return static_cast<int>(r.right - r.left); }
inline int H(const tagRECT& r) { return static_cast<int>(r.bottom - r.top); }
inline int Ratio(const tagRECT& r) { return W(r) * 100 / std::max(H(r), 1); }
inline int CentreRow(const tagRECT& r) { return static_cast<int>((r.top + r.bottom) / 2); }
// max(left a, left b) - min(right a, right b): negative when the two overlap.
inline int Gap(const tagRECT& a, const tagRECT& b) {
    return static_cast<int>(std::max(a.left, b.left) - std::min(a.right, b.right));
}
// wA + wB - width of the union.
inline int Overlap(const tagRECT& a, const tagRECT& b) {
    const tagRECT u = UnionRect(a, b);
    return W(a) + W(b) - W(u);
}
// Sum of the gaps between consecutive boxes first .. last.
inline int GapSum(const std::vector<tagRECT>& boxes, size_t first, size_t last) {
    int s = 0;
    for (size_t k = first; k < last; ++k) s += Gap(boxes[k], boxes[k + 1]);
    return s;
}
// The box clipped to an image of width × height (left <= right, top <= bottom).
inline tagRECT Clip(tagRECT r, int width, int height) {
    r.right = std::min<int64_t>(r.right, width);
    r.bottom = std::min<int64_t>(r.bottom, height);
    r.left = std::clamp<int64_t>(r.left, 0, std::max<int64_t>(r.right, 0));
    r.top = std::clamp<int64_t>(r.top, 0, std::max<int64_t>(r.bottom, 0));
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

}  // namespace charbox
}  // namespace libRURuzuKernal
