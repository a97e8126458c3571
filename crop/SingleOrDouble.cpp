// One card or two: whether the text region of a scanned page holds one card or both sides of a
// card, one above the other (stacked) or side by side, and which half holds the text when the
// second card is empty.
//
// Centres are (left + right) / 2 and (top + bottom) / 2, truncated toward zero; ratios of the
// region's sides are double precision.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::Ratio;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

int64_t CX(const tagRECT& r) { return (r.left + r.right) / 2; }
int64_t CY(const tagRECT& r) { return (r.top + r.bottom) / 2; }

// Rectangles whose centre lies at or before the split value on one axis, and the rest.
void SplitCount(const CAutoCrop::Rects& rects, bool alongY, int64_t split, int& before, int& after) {
    before = after = 0;
    for (const tagRECT& r : rects) ((alongY ? CY(r) : CX(r)) <= split ? before : after)++;
}

constexpr double kNarrow = static_cast<double>(0.44f);

}  // namespace

bool CAutoCrop::IsSingleEx(Rects& rects, tagRECT region, bool horizontal, bool& stacked) {
    const int w = RectW(region), h = RectH(region);
    if (rects.size() < 10 || w < m_nAverLineWidth || h < m_nAverLineHeight) return true;
    stacked = true;
    const double r = Ratio(h, w), rr = Ratio(w, h);
    int a = 0, b = 0;
    const bool alongY = horizontal ? r > 1.26 : r > 3;
    if (alongY) {
        SplitCount(rects, true, CY(region), a, b);
        const int limit = horizontal ? 4 : 6;
        return a < limit || b < limit;
    }
    if (horizontal ? rr > 3 : rr > 1.26) {
        SplitCount(rects, false, CX(region), a, b);
        if (a >= 6 && b >= 6) {
            stacked = false;
            return false;
        }
    }
    return true;
}

bool CAutoCrop::IsSingle(Rects& rects, tagRECT& region, bool horizontal, bool& stacked) {
    const int w = RectW(region), h = RectH(region);
    if (std::max(w, h) < std::min(m_nRefCardWidth, m_nRefCardHeight)) return true;
    stacked = true;
    const bool hasID = !m_vecIDNumber.empty();
    const tagRECT id = hasID ? m_vecIDNumber[0] : tagRECT{};
    const int64_t cx = CX(region), cy = CY(region);
    const double r = horizontal ? Ratio(h, w) : Ratio(w, h);
    if (r > 1) {
        if (!horizontal) stacked = false;
    } else if (r < kNarrow) {
        if (horizontal) {
            stacked = false;
            if (hasID && id.left < cx && cx < id.right) return true;  // the number line crosses the middle
        } else if (hasID && id.top < cy && cy < id.bottom) {
            return true;
        }
    } else if (!IsCrossCorner(rects, region, stacked)) {
        return true;
    }
    return !IsRegionValid(rects, region, stacked);
}

bool CAutoCrop::IsCrossCorner(Rects& rects, tagRECT region, bool& stacked) {
    if (rects.size() < 2) return false;
    stacked = true;
    const int64_t cx = CX(region), cy = CY(region);
    // Quadrants: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.  The sums are kept in 64
    // bits so that a large page cannot overflow them.
    std::array<int64_t, 4> sum{};
    int64_t total = 0;
    int crossH = 0, crossV = 0;
    for (const tagRECT& r : rects) {
        if (r.left < cx && r.top < cy) sum[0] += (std::min(r.right, cx) - r.left) * (std::min(r.bottom, cy) - r.top);
        if (r.right > cx && r.top < cy) sum[1] += (r.right - std::max(r.left, cx)) * (std::min(r.bottom, cy) - r.top);
        if (r.left < cx && r.bottom > cy)
            sum[2] += (std::min(r.right, cx) - r.left) * (r.bottom - std::max(r.top, cy));
        if (r.right > cx && r.bottom > cy)
            sum[3] += (r.right - std::max(r.left, cx)) * (r.bottom - std::max(r.top, cy));
        total += static_cast<int64_t>(RectW(r)) * RectH(r);
        if (r.top < cy && cy < r.bottom) ++crossH;
        if (r.left < cx && cx < r.right) ++crossV;
    }
    // Largest and second largest; among equal sums the earlier quadrant ranks higher.
    std::array<int, 4> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sum[a] > sum[b]; });
    const int first = order[0], second = order[1];
    const int64_t top2 = sum[first] + sum[second];
    const bool diagonal = first + second == 3;  // 0 with 3, or 1 with 2
    if (sum[second] > 2 * (total - top2) && top2 > total * 85 / 100 && diagonal) {
        if (crossH > crossV) stacked = false;
        return true;
    }
    return false;
}

bool CAutoCrop::IsRegionValid(Rects& rects, tagRECT& region, bool stacked) {
    if (!m_vecIDNumber.empty()) {
        const tagRECT id = m_vecIDNumber[0];
        if (stacked && m_bHorizontal) {
            // Text beside the number line tells which card of the pair it belongs to.
            std::sort(rects.begin(), rects.end(), sort_y);
            int position = 0;
            for (const tagRECT& r : rects) {
                if (r.top > id.bottom) break;
                if (r.bottom < id.top || (r.top == id.top && r.left == id.left)) continue;
                if (RectW(r) > RectW(id) / 4 && RectH(r) < 3 * RectH(id) / 2) position = r.left < id.left ? 4 : 2;
            }
            const int64_t s = id.top + id.bottom;
            if (position == 2 && s < region.top + region.bottom && 3 * region.top / 4 + region.bottom / 4 < s / 2)
                return false;
            if (position == 4 && s > region.top + region.bottom && s / 2 < 3 * region.bottom / 4 + region.top / 4)
                return false;
        } else if (!stacked && !m_bHorizontal) {
            std::sort(rects.begin(), rects.end(), sort_x);
            int position = 0;
            for (const tagRECT& r : rects) {
                if (r.left > id.right) break;
                if (r.right < id.left || (r.top == id.top && r.left == id.left)) continue;
                if (RectH(r) > RectH(id) / 4) position = r.top < id.top ? 1 : 3;
            }
            const int64_t s = id.left + id.right;
            if (position == 3 && s > region.left + region.right && s / 2 < 3 * region.right / 4 + region.left / 4)
                return false;
            if (position == 1 && s < region.left + region.right && 3 * region.left / 4 + region.right / 4 < s / 2)
                return false;
        }
    }
    const int64_t centre = stacked ? CY(region) : CX(region);
    int a = 0, b = 0;
    for (const tagRECT& r : rects) ((stacked ? CY(r) : CX(r)) < centre ? a : b)++;
    if (a > 1 && b > 1) return true;
    // One half is empty: keep the half with the text and fit it to that text.
    int64_t& edge = a < 2 ? (stacked ? region.top : region.left) : (stacked ? region.bottom : region.right);
    edge = centre;
    CalRegionPos(rects, region, m_bHorizontal, region);
    return false;
}
