// The video road's four-line choice: the side-line candidates of one frame become a ranked list
// of card quadrilaterals.
//
// Lines are normalised first: a line's angle field then holds its deviation (0 to 90 degrees)
// from its side's ideal direction, horizontal lines run left to right and vertical lines top to
// bottom.  The lists are thinned by length and score, or, while the previous frame's corners are
// held, to the lines inside 50-pixel bands around those corners.  Vertical lines pair into
// left/right, horizontal lines into top/bottom; each pair of pairs is a candidate set, checked
// as a card (closed, opposite sides alike, right angles, plausible size and aspect) and scored by
// the share of its outline backed by lines and, for kinds with a text gate, by the text inside.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"

namespace {

using Lines = CConfirmRURuzuCorners::Lines;

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

int& ValidFlag(FOUR_LIINES& set) { return set.nExtra5; }

bool BothHoldTwo(const Lines& a, const Lines& b) { return a.size() >= 2 && b.size() >= 2; }

// Truncated single-precision length of a vector.
int VectorLength(int64_t dx, int64_t dy) { return static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy))); }

// The angle between u and v in whole degrees (0 to 180): acos of the 32-bit dot product over the
// truncated lengths; false when either length is below 1.
bool AngleBetween(int64_t ux, int64_t uy, int64_t vx, int64_t vy, int& degrees) {
    const int lu = VectorLength(ux, uy), lv = VectorLength(vx, vy);
    if (lu < 1 || lv < 1) return false;
    const int32_t dot = static_cast<int32_t>(static_cast<uint32_t>(corners::Mul32(static_cast<int32_t>(ux), static_cast<int32_t>(vx))) +
                                             static_cast<uint32_t>(corners::Mul32(static_cast<int32_t>(uy), static_cast<int32_t>(vy))));
    double cosine = static_cast<double>(dot) / lu / lv;
    // The truncated lengths can push the quotient a hair past 1 for (nearly) parallel vectors.
    cosine = std::max(-1.0, std::min(1.0, cosine));
    degrees = corners::TruncToInt(std::acos(cosine) * kDegreesPerRadian);
    return true;
}

tagPOINT HalfSum(const tagPOINT& a, const tagPOINT& b) { return tagPOINT{(a.x + b.x) >> 1, (a.y + b.y) >> 1}; }

// The distance between two opposite side lines: the shorter line's midpoint (the second line's
// when both are equally long) measured from the line through the other's end points.
int Across(CConfirmRURuzuCorners& engine, LIINE_INFO& first, LIINE_INFO& second) {
    const bool firstShorter = first.nLength < second.nLength;
    LIINE_INFO& from = firstShorter ? first : second;
    LIINE_INFO& to = firstShorter ? second : first;
    tagPOINT mid = HalfSum(from.ptStart, from.ptEnd);
    return engine.qxgetDistancePoint2Line(to.ptStart, to.ptEnd, mid);
}

// The larger of two lengths over the smaller, the quotient in double rounded to float; a zero
// length gives an unbounded spread.
float Spread(int a, int b) {
    if (std::min(a, b) <= 0) return HUGE_VALF;
    return static_cast<float>(static_cast<double>(std::max(a, b)) / static_cast<double>(std::min(a, b)));
}

// Pairs (i, j), i < j, of a list sorted along the axis whose midpoints lie at least gap apart and
// whose deviations differ by at most 10 degrees.
std::vector<std::pair<size_t, size_t>> ParallelPairs(const Lines& lines, int gap, bool vertical) {
    std::vector<std::pair<size_t, size_t>> pairs;
    auto mid = [vertical](const LIINE_INFO& l) {
        return static_cast<int32_t>(vertical ? (l.ptStart.x + l.ptEnd.x) >> 1 : (l.ptStart.y + l.ptEnd.y) >> 1);
    };
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (static_cast<int64_t>(mid(lines[j])) - mid(lines[i]) >= gap &&
                std::abs(lines[i].nAngle - lines[j].nAngle) <= 10)
                pairs.emplace_back(i, j);
    return pairs;
}

// The band from min - 50 to max + 50 of two coordinates, kept inside 0 .. limit - 1.
void BandRange(int64_t a, int64_t b, int limit, int64_t& low, int64_t& high) {
    const int32_t lo = static_cast<int32_t>(std::min(a, b)), hi = static_cast<int32_t>(std::max(a, b));
    low = lo < 50 ? 0 : lo - 50;
    high = static_cast<int64_t>(hi) + 50 >= limit ? limit - 1 : hi + 50;
}

bool Inside(const tagRECT& band, const tagPOINT& p) {
    return p.x >= band.left && p.x <= band.right && p.y >= band.top && p.y <= band.bottom;
}

bool SameLine(const LIINE_INFO& a, const LIINE_INFO& b) {
    return a.ptStart.x == b.ptStart.x && a.ptStart.y == b.ptStart.y && a.ptEnd.x == b.ptEnd.x && a.ptEnd.y == b.ptEnd.y;
}

// The signed distance of (px, py) from the line through l's end points (positive on the left of
// start -> end in image coordinates); 0 for a line without length.
double SignedDistance(const LIINE_INFO& l, double px, double py) {
    const double dx = static_cast<double>(l.ptEnd.x - l.ptStart.x), dy = static_cast<double>(l.ptEnd.y - l.ptStart.y);
    const double length = std::hypot(dx, dy);
    if (length == 0) return 0;
    return (dx * (py - static_cast<double>(l.ptStart.y)) - dy * (px - static_cast<double>(l.ptStart.x))) / length;
}

double MidX(const LIINE_INFO& l) { return 0.5 * static_cast<double>(l.ptStart.x + l.ptEnd.x); }
double MidY(const LIINE_INFO& l) { return 0.5 * static_cast<double>(l.ptStart.y + l.ptEnd.y); }

// A card's outline is the outermost of its edges: a printed band, frame or photograph edge near
// a side and parallel to it lies inside.  Such an inner edge is often longer and straighter than
// the card's own (whose ends the rounded corners shorten), so the two sets can score alike and the
// choice falls on either from frame to frame.  Starting from `best`, each side (left, right, top,
// bottom) moves to the farthest line outside it among the eligible sets that share the other
// three lines, when that line is nearly parallel (within 3 degrees), at least four fifths as long
// and no farther than a tenth of the distance to the opposite side.  Answers the set to put first.
size_t OutermostSet(const std::vector<FOUR_LIINES>& sets, const std::vector<size_t>& eligible, size_t best) {
    const double parallel = std::sin(3.0 / kDegreesPerRadian);
    for (int side = 0; side < 4; ++side) {
        const LIINE_INFO& inner = sets[best].lines[side];
        const LIINE_INFO& opposite = sets[best].lines[side ^ 1];
        const double across = SignedDistance(inner, MidX(opposite), MidY(opposite));
        const double innerLength = std::hypot(static_cast<double>(inner.ptEnd.x - inner.ptStart.x),
                                              static_cast<double>(inner.ptEnd.y - inner.ptStart.y));
        if (across == 0 || innerLength == 0) continue;
        size_t chosen = best;
        double farthest = 0;
        for (size_t i : eligible) {
            const FOUR_LIINES& set = sets[i];
            bool sharesOthers = i != best;
            for (int k = 0; k < 4 && sharesOthers; ++k)
                if (k != side) sharesOthers = SameLine(set.lines[k], sets[best].lines[k]);
            if (!sharesOthers) continue;
            const LIINE_INFO& outer = set.lines[side];
            if (static_cast<int64_t>(outer.nLength) * 5 < static_cast<int64_t>(inner.nLength) * 4) continue;
            const double ox = static_cast<double>(outer.ptEnd.x - outer.ptStart.x);
            const double oy = static_cast<double>(outer.ptEnd.y - outer.ptStart.y);
            const double outerLength = std::hypot(ox, oy);
            if (outerLength == 0) continue;
            const double ix = static_cast<double>(inner.ptEnd.x - inner.ptStart.x);
            const double iy = static_cast<double>(inner.ptEnd.y - inner.ptStart.y);
            if (std::fabs(ix * oy - iy * ox) > parallel * innerLength * outerLength) continue;
            // Outside: on the other side of the inner line than the opposite side.
            const double d = -SignedDistance(inner, MidX(outer), MidY(outer)) * (across > 0 ? 1 : -1);
            if (d <= 0 || d > 0.1 * std::fabs(across) || d <= farthest) continue;
            farthest = d;
            chosen = i;
        }
        best = chosen;
    }
    return best;
}

}  // namespace

bool CConfirmRURuzuCorners::RTSelectLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_POINTS>& corners,
                                          int kind, std::vector<tagRECT> textRects) {
    if (!BothHoldTwo(vertical, horizontal)) return false;
    RTGetWHRatio(kind);
    ResetLinePoint(vertical, horizontal);
    if (kind != 9 && m_bLastExist)
        RTSelectFilterLinesEx(vertical, horizontal);
    else
        RTSelectFilterLines(vertical, horizontal);
    // The pairs of pairs are scored as they are formed (RTSelectByParallelLines followed by
    // RTSelectBestLines, without holding every set): a textured frame gives thousands of pairs a
    // side, and only the few sets that close a card plausibly are worth keeping.
    std::vector<FOUR_LIINES> kept;
    if (!RTScoreParallelSets(vertical, horizontal, kept)) return false;
    return RTChooseBestSets(kept, corners, kind, textRects);
}

bool CConfirmRURuzuCorners::RTScoreParallelSets(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& kept) {
    kept.clear();
    if (!BothHoldTwo(vertical, horizontal)) return false;
    std::stable_sort(vertical.begin(), vertical.end(), sort_x);
    std::stable_sort(horizontal.begin(), horizontal.end(), sort_y);
    const int w = m_nImgWidth, h = m_nImgHeight;
    const int gapV = h <= w ? w / 5 : w / 3, gapH = h <= w ? h / 3 : h / 5;
    const auto verticalPairs = ParallelPairs(vertical, gapV, true);
    const auto horizontalPairs = ParallelPairs(horizontal, gapH, false);
    if (verticalPairs.empty() || horizontalPairs.empty()) return false;
    // The width and height of a set depend on one pair each: a pair whose distance already fails
    // the size test, or whose distance and the other pair's fail the aspect test, cannot give a
    // valid set (RTCheck4LinesValid), so those sets are not built.
    std::vector<int> heights;
    std::vector<size_t> plausible;
    for (size_t b = 0; b < horizontalPairs.size(); ++b) {
        const int J = Across(*this, horizontal[horizontalPairs[b].first], horizontal[horizontalPairs[b].second]);
        if (J > h || J < h / 5) continue;
        plausible.push_back(b);
        heights.push_back(J);
    }
    for (const auto& v : verticalPairs) {
        const int K = Across(*this, vertical[v.first], vertical[v.second]);
        if (K > w || K < w / 5) continue;
        for (size_t i = 0; i < plausible.size(); ++i) {
            if (m_bCheckRatio && static_cast<double>(std::fabs(m_fWHRatio - Spread(heights[i], K))) > 0.3) continue;
            const auto& hp = horizontalPairs[plausible[i]];
            FOUR_LIINES set;
            set.lines[0] = vertical[v.first];
            set.lines[1] = vertical[v.second];
            set.lines[2] = horizontal[hp.first];
            set.lines[3] = horizontal[hp.second];
            if (RTScoreSet(set)) kept.push_back(set);
        }
    }
    return true;
}

void CConfirmRURuzuCorners::RTGetWHRatio(int kind) {
    switch (kind) {
        case 0: m_fWHRatio = 1.585f; break;
        case 1: m_fWHRatio = 1.42f; break;
        case 2: m_fWHRatio = 1.65f; break;
        case 6: m_fWHRatio = 1.43f; break;
        case 3:
        case 7:
        case 9:
            if (m_nCardRatioW >= 50 && m_nCardRatioH >= 50)
                m_fWHRatio = static_cast<float>(static_cast<double>(m_nCardRatioW) / m_nCardRatioH);
            else
                m_bCheckRatio = false;
            break;
        default: m_bCheckRatio = false; break;
    }
}

void CConfirmRURuzuCorners::ResetLinePoint(Lines& vertical, Lines& horizontal) {
    for (LIINE_INFO& l : horizontal) {
        const int a = l.nAngle;
        l.nAngle = std::min({a, 360 - a, std::abs(180 - a)});
        if (l.ptStart.x > l.ptEnd.x) std::swap(l.ptStart, l.ptEnd);
    }
    for (LIINE_INFO& l : vertical) {
        const int a = l.nAngle;
        l.nAngle = std::min(std::abs(a - 90), std::abs(270 - a));
        if (l.ptStart.y > l.ptEnd.y) std::swap(l.ptStart, l.ptEnd);
    }
}

void CConfirmRURuzuCorners::FilterLinesByLength(Lines& vertical, Lines& horizontal) {
    const int minimum = std::min(m_nImgWidth, m_nImgHeight) >> 3;
    auto shortLine = [minimum](const LIINE_INFO& l) { return l.nLength < minimum; };
    for (Lines* list : {&vertical, &horizontal}) list->erase(std::remove_if(list->begin(), list->end(), shortLine), list->end());
}

void CConfirmRURuzuCorners::RTSelectFilterLines(Lines& vertical, Lines& horizontal) {
    if (!BothHoldTwo(vertical, horizontal)) return;
    FilterLinesByLength(vertical, horizontal);
    if (!BothHoldTwo(vertical, horizontal)) return;
    for (Lines* list : {&vertical, &horizontal}) {
        for (LIINE_INFO& l : *list) LineScore(l) = corners::Mul32(2, l.nLength);
        std::stable_sort(list->begin(), list->end(), reSort_line_score);
        if (list->size() > 50) list->resize(50);
    }
}

void CConfirmRURuzuCorners::RTSelectFilterLinesEx(Lines& vertical, Lines& horizontal) {
    if (!BothHoldTwo(vertical, horizontal)) return;
    FilterLinesByLength(vertical, horizontal);
    if (!BothHoldTwo(vertical, horizontal)) return;
    Lines allVertical, allHorizontal;
    allVertical.swap(vertical);
    allHorizontal.swap(horizontal);
    tagRECT bands[4];
    Get4RECT(bands[0], bands[1], bands[2], bands[3]);
    for (const tagRECT& band : bands) GetLinesInRECT(band, allVertical, allHorizontal, vertical, horizontal);
}

void CConfirmRURuzuCorners::Get4RECT(tagRECT& left, tagRECT& right, tagRECT& top, tagRECT& bottom) {
    auto band = [this](tagRECT& r, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
        BandRange(xa, xb, m_nImgWidth, r.left, r.right);
        BandRange(ya, yb, m_nImgHeight, r.top, r.bottom);
    };
    band(left, m_LTX, m_LTY, m_LBX, m_LBY);
    band(right, m_RTX, m_RTY, m_RBX, m_RBY);
    band(top, m_LTX, m_LTY, m_RTX, m_RTY);
    band(bottom, m_LBX, m_LBY, m_RBX, m_RBY);
}

void CConfirmRURuzuCorners::GetLinesInRECT(tagRECT band, Lines vertical, Lines horizontal, Lines& verticalOut,
                                           Lines& horizontalOut) {
    for (const LIINE_INFO& l : vertical)
        if (Inside(band, l.ptStart) && Inside(band, l.ptEnd)) verticalOut.push_back(l);
    for (const LIINE_INFO& l : horizontal)
        if (Inside(band, l.ptStart) && Inside(band, l.ptEnd)) horizontalOut.push_back(l);
}

void CConfirmRURuzuCorners::RTSelectByParallelLines(Lines& vertical, Lines& horizontal, std::vector<FOUR_LIINES>& sets) {
    if (!BothHoldTwo(vertical, horizontal)) return;
    std::stable_sort(vertical.begin(), vertical.end(), sort_x);
    std::stable_sort(horizontal.begin(), horizontal.end(), sort_y);
    const int w = m_nImgWidth, h = m_nImgHeight;
    const int gapV = h <= w ? w / 5 : w / 3, gapH = h <= w ? h / 3 : h / 5;
    const auto verticalPairs = ParallelPairs(vertical, gapV, true);
    const auto horizontalPairs = ParallelPairs(horizontal, gapH, false);
    for (const auto& v : verticalPairs)
        for (const auto& hp : horizontalPairs) {
            FOUR_LIINES set;
            set.lines[0] = vertical[v.first];
            set.lines[1] = vertical[v.second];
            set.lines[2] = horizontal[hp.first];
            set.lines[3] = horizontal[hp.second];
            sets.push_back(set);
        }
}

bool CConfirmRURuzuCorners::RTCheck4LinesValid(FOUR_LIINES& set) {
    FOUR_POINTS c;
    if (!CheckClosedRect(set, c)) return false;
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    const int left = SegmentLength(TL, BL), right = SegmentLength(TR, BR);
    const int top = SegmentLength(TL, TR), bottom = SegmentLength(BL, BR);
    if (static_cast<double>(Spread(left, right)) > 1.4 || static_cast<double>(Spread(top, bottom)) > 1.4) return false;
    if (!RTCheckAngle(c)) return false;
    const int J = Across(*this, set.lines[2], set.lines[3]);
    const int K = Across(*this, set.lines[0], set.lines[1]);
    if (K > m_nImgWidth || K < m_nImgWidth / 5 || J > m_nImgHeight || J < m_nImgHeight / 5) return false;
    c.bWide = K >= J ? 1 : 0;
    if (m_bCheckRatio) {
        set.fRatioDiff = std::fabs(m_fWHRatio - Spread(J, K));
        if (static_cast<double>(set.fRatioDiff) > 0.3) return false;
    }
    uint32_t sum = 0;
    for (const LIINE_INFO& l : set.lines) sum += static_cast<uint32_t>(l.nLength);
    set.nLineSum = static_cast<int32_t>(sum);
    set.nPerimeter = left + right + top + bottom;
    set.points = c;
    return true;
}

bool CConfirmRURuzuCorners::RTCheckAngle(FOUR_POINTS c) {
    const tagPOINT &P0 = c.pt[0], &P1 = c.pt[1], &P2 = c.pt[2], &P3 = c.pt[3];
    const tagPOINT pairs[4][4] = {{P0, P1, P0, P2}, {P0, P1, P1, P3}, {P0, P2, P2, P3}, {P1, P3, P2, P3}};
    for (const auto& q : pairs) {
        int degrees = 0;
        if (!AngleBetween(q[1].x - q[0].x, q[1].y - q[0].y, q[3].x - q[2].x, q[3].y - q[2].y, degrees)) return false;
        if (degrees < 70 || degrees > 110) return false;
    }
    return true;
}

bool CConfirmRURuzuCorners::RTScoreSet(FOUR_LIINES& set) {
    ValidFlag(set) = RTCheck4LinesValid(set) ? 1 : 0;
    if (!ValidFlag(set) || set.nPerimeter < 1) return false;
    if (m_bCheckRatio) {
        const float ratioTerm = 10.0f * (1.0f - 10.0f * set.fRatioDiff / 3.0f);
        set.fScore = static_cast<float>(static_cast<double>(corners::Mul32(90, set.nLineSum)) / set.nPerimeter +
                                        static_cast<double>(ratioTerm));
    } else {
        set.fScore = static_cast<float>(static_cast<double>(corners::Mul32(100, set.nLineSum)) / set.nPerimeter);
    }
    return true;
}

bool CConfirmRURuzuCorners::RTSelectBestLines(std::vector<FOUR_LIINES>& sets, std::vector<FOUR_POINTS>& corners, int kind,
                                              std::vector<tagRECT> textRects) {
    if (sets.empty()) return false;
    std::vector<FOUR_LIINES> kept;
    for (FOUR_LIINES& set : sets)
        if (RTScoreSet(set)) kept.push_back(set);
    return RTChooseBestSets(kept, corners, kind, textRects);
}

bool CConfirmRURuzuCorners::RTChooseBestSets(std::vector<FOUR_LIINES>& kept, std::vector<FOUR_POINTS>& corners, int kind,
                                             const std::vector<tagRECT>& textRects) {
    if (kept.empty()) return false;
    corners.clear();
    if (kind == 0 || kind == 8) {
        // The first of the best scores, as a stable sort would put it in front, then its sides
        // moved out to the card's outline.
        size_t best = 0;
        for (size_t i = 1; i < kept.size(); ++i)
            if (sort_score(kept[i], kept[best])) best = i;
        std::vector<size_t> all(kept.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = i;
        corners.push_back(kept[OutermostSet(kept, all, best)].points);
        return true;
    }
    std::stable_sort(kept.begin(), kept.end(), sort_score);
    // Without text rectangles no set can earn the text share the thresholds below ask for.
    if (textRects.empty()) return true;
    std::vector<tagPOINT> centres;
    RECT2XYPoint(textRects, centres);
    // The centres in rows (a stable sort by y): a set counts only the rows its corners span.
    std::stable_sort(centres.begin(), centres.end(), [](const tagPOINT& a, const tagPOINT& b) { return a.y < b.y; });
    const double n = static_cast<double>(textRects.size());
    for (FOUR_LIINES& set : kept) {
        if (set.fScore < 40.0f) continue;
        const float share = static_cast<float>(CountCentresInside(set.points, centres) * 100.0 / n);
        if (kind == 2 || share >= 50.0f) set.fScore += share;
    }
    std::stable_sort(kept.begin(), kept.end(), sort_score);
    const float threshold = kind == 2 ? 60.0f : 110.0f;
    std::vector<size_t> output;
    for (size_t i = 0; i < kept.size(); ++i)
        if (kept[i].fScore > threshold) output.push_back(i);
    if (output.empty()) return true;
    // The first set's sides moved out to the card's outline (among the sets handed out); the
    // others follow in their order.
    const size_t first = OutermostSet(kept, output, output.front());
    corners.push_back(kept[first].points);
    for (size_t i : output)
        if (i != first) corners.push_back(kept[i].points);
    return true;
}

int CConfirmRURuzuCorners::CountCentresInside(const FOUR_POINTS& quad, const std::vector<tagPOINT>& centres) {
    const tagPOINT* c = quad.pt;
    int64_t top = c[0].y, bottom = c[0].y, right = c[0].x;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, c[i].y);
        bottom = std::max(bottom, c[i].y);
        right = std::max(right, c[i].x);
    }
    // A point above or below every corner meets no edge, and one right of every corner lies right
    // of every edge's crossing: PtInRect counts it outside either way.
    auto first = std::lower_bound(centres.begin(), centres.end(), top,
                                  [](const tagPOINT& p, int64_t y) { return p.y < y; });
    int count = 0;
    for (auto it = first; it != centres.end() && it->y <= bottom; ++it)
        if (it->x <= right && PtInRect(*it, c[0], c[2], c[3], c[1])) ++count;
    return count;
}

void CConfirmRURuzuCorners::RECT2XYPoint(std::vector<tagRECT> rects, std::vector<tagPOINT>& points) {
    points.clear();
    for (const tagRECT& r : rects) points.push_back(tagPOINT{(r.left + r.right) >> 1, (r.top + r.bottom) >> 1});
}

bool CConfirmRURuzuCorners::PtInRect(tagPOINT p, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d) {
    const tagPOINT* ring[5] = {&a, &b, &c, &d, &a};
    int crossings = 0;
    for (int i = 0; i < 4; ++i) {
        const tagPOINT& p1 = *ring[i];
        const tagPOINT& p2 = *ring[i + 1];
        if (p1.y == p2.y || p.y < std::min(p1.y, p2.y) || p.y > std::max(p1.y, p2.y)) continue;
        const double x = static_cast<double>(p.y - p1.y) * static_cast<double>(p2.x - p1.x) /
                             static_cast<double>(p2.y - p1.y) +
                         static_cast<double>(p1.x);
        if (x > static_cast<double>(p.x)) ++crossings;
    }
    return crossings % 2 == 1;
}

int CConfirmRURuzuCorners::GetNumOfInRect(FOUR_LIINES set, std::vector<tagPOINT> points) {
    const tagPOINT* c = set.points.pt;
    int count = 0;
    for (const tagPOINT& p : points)
        if (PtInRect(p, c[0], c[2], c[3], c[1])) ++count;
    return count;
}

int CConfirmRURuzuCorners::GetLine2LineAngle(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2) {
    int degrees = 0;
    return AngleBetween(a2.x - a1.x, a2.y - a1.y, b2.x - b1.x, b2.y - b1.y, degrees) ? degrees : 0;
}
