// The text-line family's reading of a layout analysis: whether the card's text runs horizontally
// (4) or vertically (5), which text lines are untrustworthy, the rectangle enclosing the text,
// and the card's direction judged on the text lines.
//
// Widths and heights are right - left and bottom - top taken as 32-bit ints.  A text region is
// either cleared to (0, 0, 0, 0) or a non-empty rectangle.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace {

using libIPLayout::TextLineInfo;

int Width(const tagRECT& r) { return static_cast<int>(r.right - r.left); }
int Height(const tagRECT& r) { return static_cast<int>(r.bottom - r.top); }

// The union of rectangles kept in 32-bit ints; false (and out cleared) when it is empty.
struct Union32 {
    // The inverted start values make the first Add set all four sides, and make Write fail when
    // nothing was added.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    void Add(const tagRECT& r) {
        left = std::min(left, static_cast<int>(r.left));
        top = std::min(top, static_cast<int>(r.top));
        right = std::max(right, static_cast<int>(r.right));
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    // On false, out is not touched, so the callers clear their region before they start.
    bool Write(tagRECT& out) const {
        if (!(right > left && bottom > top)) return false;
        out = tagRECT{left, top, right, bottom};
        return true;
    }
};

}  // namespace

int CConfirmRURuzuCorners::mid(int a, int b, int c) { return CSkewEstimation::mid(a, b, c); }

// Refills lines with the layout lines of three or more characters and lets them vote. A tie gives
// 5, and so does a layout without a usable line.
int CConfirmRURuzuCorners::judgetCardHorOrVer(const libIPLayout::CAutoLayout& layout, TextLines& lines) {
    lines.clear();
    const int n = static_cast<int>(layout.m_vecLines.size());
    int horizontal = 0, vertical = 0;
    for (const TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 3) continue;
        const int w = Width(line.rcLine), h = Height(line.rcLine);
        m_nAvgLineHeight += h;
        m_nAvgLineWidth += w;
        // A line must be more than 1.2 times as wide as high to count as horizontal: at height
        // 100, width 121 does and width 120 does not.
        if (1.2 * h < w) {
            ++horizontal;
        } else {
            ++vertical;
        }
        lines.push_back(line);
    }
    // The divisor counts every layout line, also the skipped ones.
    m_nAvgLineHeight /= std::max(n, 1);
    m_nAvgLineWidth /= std::max(n, 1);
    return horizontal > vertical ? 4 : 5;
}

// Removes the lines judgeBlockOverlap flags; a lone line is kept untested. Erasing from the
// highest index down keeps the remaining indices valid.
void CConfirmRURuzuCorners::deleteLine(TextLines& lines, int orientation) {
    if (lines.size() < 2) return;
    std::vector<size_t> flagged;
    for (size_t i = 0; i < lines.size(); ++i)
        if (judgeBlockOverlap(lines[i], orientation)) flagged.push_back(i);
    for (auto it = flagged.rbegin(); it != flagged.rend(); ++it) lines.erase(lines.begin() + static_cast<long>(*it));
}

// Tests at most the first three neighbouring pairs along the line. The line comes by value, so
// sorting its characters leaves the caller's order alone.
bool CConfirmRURuzuCorners::judgeBlockOverlap(libIPLayout::TextLineInfo line, int orientation) {
    std::vector<tagRECT>& r = line.vecCharRect;
    const size_t n = r.size();
    if (n < 2) return false;
    if (orientation == 5) {
        std::sort(r.begin(), r.end(), CompareTop);
    } else if (orientation == 4) {
        std::sort(r.begin(), r.end(), CompareLeft);
    } else {
        return false;
    }
    // Told for horizontal lines (code 4); vertical lines exchange x and y.
    const bool h = orientation == 4;
    auto lo = [h](const tagRECT& r) { return static_cast<int>(h ? r.left : r.top); };
    auto hi = [h](const tagRECT& r) { return static_cast<int>(h ? r.right : r.bottom); };
    auto crossLo = [h](const tagRECT& r) { return static_cast<int>(h ? r.top : r.left); };
    auto crossHi = [h](const tagRECT& r) { return static_cast<int>(h ? r.bottom : r.right); };
    for (size_t k = 0; k < 3 && k + 1 < n; ++k) {
        const tagRECT& A = r[k];
        const tagRECT& B = r[k + 1];
        // The step between starts must reach the smaller of the two extents: after 0 to 20, a
        // character at 15 to 35 overlaps (15 < 20), one at 20 to 40 does not.
        if (lo(B) - lo(A) < std::min(hi(A) - lo(A), hi(B) - lo(B))) return true;
        if (n <= 3) {
            // Lines of two or three characters are also tested for a sideways shift. Across the
            // line, 0 to 20 against 12 to 32 gives offset 12 and gap 8, so the line is flagged; 10
            // to 30 gives 10 and 10 and passes.
            const int offset = std::abs((crossLo(A) + crossHi(A)) - (crossLo(B) + crossHi(B))) >> 1;
            const int gap = std::min(std::abs(crossHi(A) - crossLo(B)), std::abs(crossHi(B) - crossLo(A)));
            if (offset > gap) return true;
        }
    }
    return false;
}

// Even codes are read as horizontal, odd ones as vertical. With overlap set, a line no longer than
// 1.5 times the mean must share rows or columns with another line of the list, even one that is
// itself left out. The region stays cleared when the means are below 1, the code is out of range
// or no line is kept.
bool CConfirmRURuzuCorners::confirmTextLineRegion(tagRECT& region, TextLines& lines, int code, bool overlap,
                                                  int meanHeight, int meanWidth) {
    region = tagRECT{0, 0, 0, 0};
    if (meanHeight < 1 || meanWidth < 1) return false;
    if (lines.empty() || code < 0 || code > 5) return false;
    const bool horizontal = (code & 1) == 0;
    auto overlapsAnother = [&lines](size_t i) {
        const tagRECT& a = lines[i].rcLine;
        for (size_t j = 0; j < lines.size(); ++j) {
            if (j == i) continue;
            const tagRECT& b = lines[j].rcLine;
            if (std::max(a.top, b.top) < std::min(a.bottom, b.bottom)) return true;
            if (std::max(a.left, b.left) < std::min(a.right, b.right)) return true;
        }
        return false;
    };
    Union32 all;
    for (size_t i = 0; i < lines.size(); ++i) {
        const tagRECT& r = lines[i].rcLine;
        const int w = Width(r), h = Height(r);
        bool keep;
        if (horizontal) {
            if (h < 8 && 2 * w < meanWidth) continue;
            keep = w > 1.5 * meanWidth || !overlap || overlapsAnother(i);
        } else {
            if (w < 8 && 3 * h < meanHeight) continue;
            keep = h > 1.5 * meanHeight || !overlap || overlapsAnother(i);
        }
        if (!keep) continue;
        // The size across the line must reach a third of the mean: for mean height 30, height 10
        // counts and 9 does not.
        if (horizontal ? 3 * h >= meanHeight : 3 * w >= meanWidth) all.Add(r);
    }
    return all.Write(region);
}

// Applies only the one-third size test, without the length and overlap tests of
// confirmTextLineRegion.
bool CConfirmRURuzuCorners::confirmTextRegion(const std::vector<tagRECT>& rects, bool horizontal, tagRECT& region,
                                              int meanHeight, int meanWidth) {
    region = tagRECT{0, 0, 0, 0};
    if (rects.empty()) return false;
    Union32 all;
    for (const tagRECT& r : rects)
        if (horizontal ? 3 * Height(r) >= meanHeight : 3 * Width(r) >= meanWidth) all.Add(r);
    return all.Write(region);
}

// The lines are collected and thinned before the image is tested, so they are filled even when an
// empty image gives -1. The vertical code 5 is handed to the judge as 3, the horizontal 4 as 2.
int CConfirmRURuzuCorners::confirmCardDirect(CRawImage& image, libIPLayout::CAutoLayout& layout, TextLines& lines) {
    lines.clear();
    const int orientation = judgetCardHorOrVer(layout, lines);
    deleteLine(lines, orientation);
    if (image.IsEmpty()) return -1;
    return corners::Orientation().JudgeDirect(image, orientation == 5 ? 3 : 2);
}

// A code other than 4 or 5 comes back unchanged, so such a result is the caller's own value and
// not a judged direction.
int CConfirmRURuzuCorners::judgetCardDirect(CRawImage& image, int code) {
    if (image.IsEmpty()) return -1;
    if (code != 4 && code != 5) return code;
    return corners::Orientation().JudgeDirect(image, code == 5 ? 3 : 2);
}

// Treats codes as judgetCardDirect does, but asks JudgeDirectBc.
int CConfirmRURuzuCorners::judgetCardDirectBc(CRawImage& image, int code) {
    if (image.IsEmpty()) return -1;
    if (code != 4 && code != 5) return code;
    return corners::Orientation().JudgeDirectBc(image, code == 5 ? 3 : 2);
}
