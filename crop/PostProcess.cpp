// Post-processing of the cropper's results and helpers around the frame lines:
//   PostProcessByRegion  drops results that are not of ID-card proportions (85:55, within 0.3),
//                        resolves two conflicting results, puts a number-line result first
//   MergeLine            joins broken pieces of one border line (across gap below 20 pixels,
//                        overlapping along)
//   CalSingleRegion      cuts a text region that spans two cards down to one card's text
//   RemoveInRegionLine   removes frame lines that run along text lines inside a region
//
// Line centres are the end coordinates' sums halved toward zero; lengths trunc(sqrtf(dx^2+dy^2)).
// Horizontal lines are in the detector's order, top to bottom; vertical lines left to right.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::LineCX;
using cropgeom::LineCY;
using cropgeom::LineLen;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

constexpr double kIDRatio = 85.0 / 55.0;
constexpr double kIDRatioVertical = 55.0 / 85.0;

// Width over height, a height below 2 taken as 1, rounded to single precision.
double RatioOf(const tagRECT& r) {
    const int h = RectH(r) < 2 ? 1 : RectH(r);
    return static_cast<float>(static_cast<double>(RectW(r)) / h);
}

int64_t Area(const tagRECT& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }

bool StrictlyInside(const tagRECT& in, const tagRECT& out) {
    return out.left < in.left && in.right < out.right && out.top < in.top && in.bottom < out.bottom;
}

// Across and along coordinates of a line of either list.
struct Axis {
    bool horizontal;
    int64_t& a1(LIINE_INFO& l) const { return horizontal ? l.ptStart.y : l.ptStart.x; }
    int64_t& a2(LIINE_INFO& l) const { return horizontal ? l.ptEnd.y : l.ptEnd.x; }
    int64_t& s1(LIINE_INFO& l) const { return horizontal ? l.ptStart.x : l.ptStart.y; }
    int64_t& s2(LIINE_INFO& l) const { return horizontal ? l.ptEnd.x : l.ptEnd.y; }
};

// One list of MergeLine.  A line merges into the last output line P when their across gap is
// below 20 and they overlap along; the scan for line j runs from j on and ends at a gap above 20.
// A line that never merged into anything is kept even when a later line merged during its scan
// (that line would otherwise be lost).
void MergeList(CAutoCrop::Lines& lines, bool horizontal) {
    if (lines.empty()) return;
    const Axis ax{horizontal};
    std::vector<bool> merged(lines.size(), false);
    CAutoCrop::Lines out{lines.front()};
    for (size_t j = 1; j < lines.size(); ++j) {
        LIINE_INFO& p = out.back();
        bool any = false;
        for (size_t k = j; k < lines.size(); ++k) {
            LIINE_INFO& q = lines[k];
            const int gap = static_cast<int>(std::min(ax.a1(q), ax.a2(q)) - std::max(ax.a1(p), ax.a2(p)));
            if (std::abs(gap) > 20) break;
            if (std::abs(gap) == 20) continue;
            if (std::max(ax.s1(p), ax.s1(q)) < std::min(ax.s2(p), ax.s2(q))) {
                ax.s1(p) = std::min(ax.s1(p), ax.s1(q));
                ax.s2(p) = std::max(ax.s2(p), ax.s2(q));
                const int64_t across = ((ax.a1(p) + ax.a2(p)) / 2 + (ax.a1(q) + ax.a2(q)) / 2) / 2;
                ax.a1(p) = ax.a2(p) = across;
                merged[k] = true;
                any = true;
            }
        }
        if (!any || !merged[j]) out.push_back(lines[j]);
    }
    lines = std::move(out);
}

// The smallest positive distance from a moved side to a text edge inside the region, or 0.
template <class Dist>
int64_t NearestText(const CAutoCrop::Rects& rects, Dist dist) {
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const tagRECT& r : rects) {
        const int64_t d = dist(r);
        if (d > 0) best = std::min(best, d);
    }
    return best == std::numeric_limits<int64_t>::max() ? 0 : best;
}

}  // namespace

void CAutoCrop::PostProcessByRegion(bool first, bool second) {
    const size_t n = m_vecCropRect.size();
    if (n == 0) return;
    const double target = m_bHorizontal ? kIDRatio : kIDRatioVertical;
    const auto fits = [&](const tagRECT& r) { return std::fabs(RatioOf(r) - target) <= 0.3; };
    if (n == 1) {
        if (!first && !fits(m_vecCropRect[0])) {
            m_vecCropRect.clear();
            m_vecDirect.clear();
            m_vecAngle.clear();
        }
        return;
    }
    Rects rects;
    std::vector<int> directs;
    std::vector<float> angles;
    for (size_t i = 0; i < n; ++i) {
        if ((i == 0 && first) || (i == 1 && second) || fits(m_vecCropRect[i])) {
            rects.push_back(m_vecCropRect[i]);
            directs.push_back(m_vecDirect[i]);
            angles.push_back(m_vecAngle[i]);
        }
    }
    if (rects.size() == 2) {
        const tagRECT &a = rects[0], &b = rects[1];
        const int64_t aA = Area(a), aB = Area(b);
        const int64_t small = std::min(aA, aB), large = std::max(aA, aB);
        bool conflict = small != 0 && large / small > 2;
        tagRECT common;
        if (!conflict && CalOverLapRegion(a, b, common)) conflict = Area(common) > small / 2;
        int keep = -1;  // -1 both, else the index that stays
        if (conflict) {
            keep = first ? 0 : second ? 1 : (aA > aB ? 0 : 1);
        } else if (!m_vecIDNumber.empty() && StrictlyInside(m_vecIDNumber[0], a) &&
                   StrictlyInside(m_vecIDNumber[0], b)) {
            keep = first ? 0 : second ? 1 : -1;
        }
        if (keep >= 0) {
            rects = {rects[keep]};
            directs = {directs[keep]};
            angles = {angles[keep]};
        }
    }
    if (rects.size() == 2 && second) {
        std::swap(rects[0], rects[1]);
        std::swap(directs[0], directs[1]);
        std::swap(angles[0], angles[1]);
    }
    m_vecCropRect = std::move(rects);
    m_vecDirect = std::move(directs);
    m_vecAngle = std::move(angles);
}

void CAutoCrop::MergeLine(Lines& hor, Lines& ver) {
    MergeList(hor, true);
    MergeList(ver, false);
}

void CAutoCrop::CalSingleRegion(CRawImage& /*image*/, Rects& rects, tagRECT& region, bool horizontal) {
    int64_t &L = region.left, &T = region.top, &R = region.right, &B = region.bottom;
    const int W = RectW(region), H = RectH(region);
    if (W < 1 || H < 1) return;
    // Along the text: the long side and its two ends; across: the short side.
    const int along = horizontal ? W : H, across = horizontal ? H : W;
    int64_t& lo = horizontal ? L : T;  // first end along the text
    int64_t& hi = horizontal ? R : B;
    int64_t& clo = horizontal ? T : L;  // first end across
    int64_t& chi = horizontal ? B : R;
    bool moveLo = false, moveHi = false, moveCLo = false, moveCHi = false;
    if (across < along) {
        if (along / across < 2) return;
        const auto len = static_cast<int64_t>(1.8 * across);
        const auto half = static_cast<int64_t>(0.9 * across);
        if (m_nTextPos == 0) {
            hi = lo + len;
            moveHi = true;
        } else if (m_nTextPos == 1) {
            const int64_t c = (lo + hi) / 2;
            lo = c - half;
            hi = c + half;
            moveLo = moveHi = true;
        } else {
            lo = hi - len;
            moveLo = true;
        }
    } else {
        if (m_nTextPos == 0) {
            chi = clo + along;
            moveCHi = true;
        } else if (m_nTextPos == 1) {
            const int64_t a = clo, b = chi;
            clo = (a + b - along) / 2;
            chi = (a + b + along) / 2;
            moveCLo = moveCHi = true;
        } else {
            clo = chi - along;
            moveCLo = true;
        }
    }
    const bool moveL = horizontal ? moveLo : moveCLo, moveR = horizontal ? moveHi : moveCHi;
    const bool moveT = horizontal ? moveCLo : moveLo, moveB = horizontal ? moveCHi : moveHi;
    // Each moved side comes inward to the nearest text edge inside it.
    if (moveL) L += NearestText(rects, [&](const tagRECT& r) { return r.left - L; });
    if (moveT) T += NearestText(rects, [&](const tagRECT& r) { return r.top - T; });
    if (moveR) R -= NearestText(rects, [&](const tagRECT& r) { return R - r.right; });
    if (moveB) B -= NearestText(rects, [&](const tagRECT& r) { return B - r.bottom; });
}

void CAutoCrop::RemoveInRegionLine(Rects& rects, Lines& hor, Lines& ver, bool horizontal, tagRECT region) {
    Lines& lines = horizontal ? hor : ver;
    // Along the lines: L..R for horizontal text; across: T..B.
    const int64_t lo = horizontal ? region.top : region.left, hi = horizontal ? region.bottom : region.right;
    const int64_t slo = horizontal ? region.left : region.top, shi = horizontal ? region.right : region.bottom;
    const int span = static_cast<int>(shi - slo);
    // The split row lies two thirds down the region (the split column two thirds across).
    const int64_t split = lo + 2 * (hi - lo) / 3;
    Lines kept;
    for (LIINE_INFO& line : lines) {
        const int64_t c = horizontal ? LineCY(line) : LineCX(line);
        bool remove = false;
        if (c > lo + 20 && c < hi - 20 && !(c > split && LineLen(line) > 4 * span / 5)) {
            for (const tagRECT& r : rects) {
                const int64_t mid = horizontal ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
                if (!(slo + span / 5 < mid && mid < shi - span / 5)) continue;
                const int64_t e1 = horizontal ? r.top : r.left, e2 = horizontal ? r.bottom : r.right;
                const bool nearFirst = std::llabs(c - e1) < 20, nearSecond = std::llabs(c - e2) < 20;
                // Horizontal text: above the split a line along a text top or bottom goes, below
                // it a line along a text top; vertical text: along either edge on both parts.
                if (nearFirst || (nearSecond && (!horizontal || c < split))) {
                    remove = c != split || !horizontal;
                    if (remove) break;
                }
            }
        }
        if (!remove) kept.push_back(line);
    }
    lines = std::move(kept);
}
