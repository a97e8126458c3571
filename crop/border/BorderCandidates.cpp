// Border route: normalising the line lists, four-line candidates with their closure, parallelism
// and card-size checks, the integral image and the choice of the best candidate.
//
// After ProdReSetLines a line's nAngle is its signed deviation in degrees from its axis, its end
// points run left to right (horizontal) or top to bottom (vertical) and nLength is its length.
// Size unit u = scale x image width / 1920: one pixel of a 1920-wide capture in working pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "crop/border/BorderJudge.h"
#include "detect/QXLineDetector.h"

using border::IntegralSum;
using border::MidX;
using border::MidY;

namespace {

// Both kinds of caller, the line normalising and the side lengths of a candidate, measure through
// this one function, so a line's nLength and a card's nPerimeter use the same whole-pixel measure
// and can be divided by each other in the score.
int Length(const tagPOINT& a, const tagPOINT& b) { return SegmentLength(a, b); }

bool InBand(double v, double lo, double hi, bool loInclusive, bool hiInclusive) {
    return (loInclusive ? v >= lo : v > lo) && (hiInclusive ? v <= hi : v < hi);
}

// One row of the card-size table: first side in (w0, w1), second in (h0, h1), quotient in (q0, q1).
struct SizeBand {
    // Sides are in pixels of a 1920-wide capture; BandHolds multiplies them by u, so at u = 0.5 a
    // limit of 750 becomes 375 working pixels.
    double w0, w1;
    // Applies to the upper limit alone: BandHolds passes false for the lower one, so a side
    // exactly on w0 or h0 is outside the band.
    bool w1Inclusive;
    double h0, h1;
    bool h1Inclusive;
    float q0, q1;
    // When false, the first side must be the box's width. The 1650 to 2050 row is the one with
    // false, so it takes a card lying across but not the same card upright.
    bool eitherWay;
};

// The rows overlap and a box needs to fit just one of them, so their order does not change the
// answer. Widening a row can admit boxes that a neighbouring row was turning away.
const SizeBand kBands[] = {
    {750, 850, true, 1150, 1350, true, 1.45f, 1.7f, true},    {1270, 1400, false, 840, 950, true, 1.45f, 1.7f, true},
    {1100, 1300, false, 680, 810, false, 1.4f, 1.8f, true},   {1450, 1500, false, 1000, 1050, false, 1.38f, 1.55f, true},
    {1500, 1550, false, 1050, 1100, false, 1.38f, 1.55f, true}, {1550, 1680, false, 1080, 1140, false, 1.38f, 1.55f, true},
    {1650, 2050, false, 1000, 1400, false, 1.38f, 1.55f, false}, {1250, 1360, false, 850, 960, false, 1.4f, 1.5f, true},
    {1300, 1400, false, 880, 960, true, 1.37f, 1.49f, true},  {1380, 1450, false, 950, 1000, true, 1.37f, 1.49f, true},
};

// Tests the quotient first, then the sides as given and, where the row allows, exchanged. Example
// for the first row with u = 0.5: a 600 x 380 box has q = 1.58, within 1.45 to 1.7; 600 is above
// 425 so the first try fails, but exchanged, 380 lies in 375 to 425 and 600 in 575 to 675, so the
// row holds.
bool BandHolds(const SizeBand& b, double u, int w, int h, float q) {
    const auto fits = [&](int a, int c) {
        return InBand(a, b.w0 * u, b.w1 * u, false, b.w1Inclusive) && InBand(c, b.h0 * u, b.h1 * u, false, b.h1Inclusive);
    };
    if (!(q > b.q0 && q < b.q1)) return false;
    return fits(w, h) || (b.eitherWay && fits(h, w));
}

}  // namespace

// Must run before the closure checks: they take ptStart as the left or top end of a line and ptEnd
// as the other, and the candidate scores add up the nLength set here.
void CAutoCrop::ProdReSetLines(Lines& hor, Lines& ver) {
    for (LIINE_INFO& l : hor) {
        const int n = l.nAngle;
        if (n >= 0 && n <= 10) {
        } else if (n >= 170 && n <= 190) {
            // A line drawn from right to left gets the same deviation as its mirror drawn left to
            // right: 175 becomes -5, just as 355 does in the next branch.
            l.nAngle = n - 180;
        } else if (n >= 350 && n <= 360) {
            l.nAngle = n - 360;
        } else {
            // Beyond ten degrees the nearest axis direction gives the size of the deviation
            // without a sign: 160 yields min(160, 200, 20) = 20.
            l.nAngle = std::min({n, 360 - n, std::abs(180 - n)});
        }
        // Swapping the ends after the angle is settled does no harm, since the deviation repeats
        // every half turn.
        if (l.ptEnd.x < l.ptStart.x) std::swap(l.ptStart, l.ptEnd);
        l.nLength = Length(l.ptStart, l.ptEnd);
    }
    for (LIINE_INFO& l : ver) {
        const int n = l.nAngle;
        if (n >= 80 && n <= 100) {
            l.nAngle = n - 90;
        } else if (n >= 260 && n <= 280) {
            l.nAngle = n - 270;
        } else {
            // As for the horizontal lines, the size alone, here measured from 90 or 270: 120
            // yields min(30, 150) = 30.
            l.nAngle = std::min(std::abs(n - 90), std::abs(270 - n));
        }
        if (l.ptEnd.y < l.ptStart.y) std::swap(l.ptStart, l.ptEnd);
        l.nLength = Length(l.ptStart, l.ptEnd);
    }
}

namespace {

// The `keep` longest lines of a list sorted by position (the first among equals), in its order.
std::vector<LIINE_INFO> Longest(const std::vector<LIINE_INFO>& sorted, size_t keep) {
    // A short list passes through whole, so nothing is reordered unless lines have to be dropped.
    if (sorted.size() <= keep) return sorted;
    std::vector<size_t> order(sorted.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Sorts indices rather than lines, so the positions survive the cut. Lengths 70, 50, 90 with
    // keep = 2 rank as indices 2, 0, 1; the cut leaves 2, 0 and the second sort gives 0, 2, which
    // is position order again.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sorted[a].nLength > sorted[b].nLength; });
    order.resize(keep);
    std::sort(order.begin(), order.end());
    std::vector<LIINE_INFO> kept;
    kept.reserve(order.size());
    for (size_t i : order) kept.push_back(sorted[i]);
    return kept;
}

// n(n-1)/2 in floating point: an empty list gives zero instead of wrapping size_t, and the product
// of two large counts cannot overflow.
double PairCount(size_t n) { return 0.5 * static_cast<double>(n) * (static_cast<double>(n) - 1); }

}  // namespace

// Expects both lists sorted by position, because Longest keeps their order and the pairing relies
// on it. The inputs stay whole; the shortened copies go to the two outputs.
void border::PairedLines(const std::vector<LIINE_INFO>& hor, const std::vector<LIINE_INFO>& ver,
                         std::vector<LIINE_INFO>& pairedHor, std::vector<LIINE_INFO>& pairedVer) {
    // The longer list gives up a line at a time until the combinations fit the limit. For example,
    // 40 and 30 lines make 780 x 435 = 339300 combinations, and the 40 shrinks first. A list of
    // one line has no pairs, so the product reaches zero and the loop ends.
    size_t h = hor.size(), v = ver.size();
    while (PairCount(h) * PairCount(v) > kFourLineTrials) (h >= v ? h : v)--;
    pairedHor = Longest(hor, h);
    pairedVer = Longest(ver, v);
}

// Tries each pair of upright lines with each pair of level ones and appends those that pass
// Check4LinesValid. The result also counts candidates already in the list on entry, as it is not
// cleared here.
bool CAutoCrop::ProdSelectByLinesEx(Lines& hor, Lines& ver, std::vector<FOUR_LIINES>& candidates) {
    if (hor.size() < 2 || ver.size() < 2) return false;
    // The lists stay sorted by position for the steps after this one.
    std::sort(hor.begin(), hor.end(), sort_by_Ly);
    std::sort(ver.begin(), ver.end(), sort_by_Lx);
    // The least distance between opposite sides, in working pixels: a scale of 0.5 asks for 300.
    const float spacing = 600 * m_fProdScale;
    using Pair = std::pair<size_t, size_t>;
    // The lists are sorted by start point but the gap is taken between midpoints, signed, so in an
    // accepted pair the first line is the left or upper one whenever the spacing is positive.
    const auto pairs = [spacing](const Lines& lines, int (*mid)(const LIINE_INFO&)) {
        std::vector<Pair> out;
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (!(spacing > static_cast<float>(mid(lines[j]) - mid(lines[i])))) out.emplace_back(i, j);
        return out;
    };
    Lines pairedHor, pairedVer;
    border::PairedLines(hor, ver, pairedHor, pairedVer);
    const std::vector<Pair> verPairs = pairs(pairedVer, MidX), horPairs = pairs(pairedHor, MidY);
    for (const Pair& hp : horPairs)
        for (const Pair& vp : verPairs) {
            FOUR_LIINES c;
            // The slots are fixed as left, right, top, bottom; CheckClosedRect reads them by
            // index, so exchanging two would make its overshoot tests look at the wrong ends.
            c.lines[0] = pairedVer[vp.first];
            c.lines[1] = pairedVer[vp.second];
            c.lines[2] = pairedHor[hp.first];
            c.lines[3] = pairedHor[hp.second];
            if (Check4LinesValid(c)) candidates.push_back(c);
        }
    return !candidates.empty();
}

// Crosses the four lines as endless lines and tests where the corners fall. A line may run at most
// 35 pixels past a corner, but may stop short by any distance: with the top line starting at x =
// 100, a corner at x = 140 is refused and one at x = 60 passes. Parallel lines cross at (-1, -1),
// which the inside test refuses. `corners` is written on success alone.
bool CAutoCrop::CheckClosedRect(FOUR_LIINES& c, FOUR_POINTS& corners) {
    const LIINE_INFO &left = c.lines[0], &right = c.lines[1], &top = c.lines[2], &bottom = c.lines[3];
    const auto inside = [this](const tagPOINT& p) { return p.x >= 0 && p.x < m_nWidth && p.y >= 0 && p.y < m_nHeight; };
    const tagPOINT tl = GetCrossPoint(left.ptStart, left.ptEnd, top.ptStart, top.ptEnd);
    if (!inside(tl) || tl.x > top.ptStart.x + 35 || tl.y > left.ptStart.y + 35) return false;
    const tagPOINT tr = GetCrossPoint(right.ptStart, right.ptEnd, top.ptStart, top.ptEnd);
    if (!inside(tr) || tr.x < top.ptEnd.x - 35 || tr.y > right.ptStart.y + 35) return false;
    const tagPOINT bl = GetCrossPoint(left.ptStart, left.ptEnd, bottom.ptStart, bottom.ptEnd);
    if (!inside(bl) || bl.x > bottom.ptStart.x + 35 || bl.y < left.ptEnd.y - 35) return false;
    const tagPOINT br = GetCrossPoint(right.ptStart, right.ptEnd, bottom.ptStart, bottom.ptEnd);
    if (!inside(br) || br.x < bottom.ptEnd.x - 35 || br.y < right.ptEnd.y - 35) return false;
    // Stored row by row, not round the outline; code that walks the outline has to take them as 0,
    // 2, 3, 1.
    corners.pt[0] = tl;
    corners.pt[1] = tr;
    corners.pt[2] = bl;
    corners.pt[3] = br;
    // The eight overshoots past the corners, positive when a line runs beyond its corner. The
    // leading 0 keeps the maximum from going negative when all the lines stop short, which would
    // otherwise turn the score's penalty into a bonus.
    const int offsets[] = {0,
                           int(tl.x - top.ptStart.x),
                           int(tl.y - left.ptStart.y),
                           int(top.ptEnd.x - tr.x),
                           int(tr.y - right.ptStart.y),
                           int(bl.x - bottom.ptStart.x),
                           int(left.ptEnd.y - bl.y),
                           int(bottom.ptEnd.x - br.x),
                           int(right.ptEnd.y - br.y)};
    c.nMaxOffset = *std::max_element(std::begin(offsets), std::end(offsets));
    return true;
}

// Fills the box, line sum and perimeter that ProdGetBestRectEx scores by. A candidate that fails
// may be left partly filled, so use it only after a true result.
bool CAutoCrop::Check4LinesValid(FOUR_LIINES& c) {
    FOUR_POINTS corners = c.points;
    if (!CheckClosedRect(c, corners)) return false;
    const tagPOINT &tl = corners.pt[0], &tr = corners.pt[1], &bl = corners.pt[2], &br = corners.pt[3];
    const int leftSide = Length(tl, bl), rightSide = Length(tr, br), topSide = Length(tl, tr),
              bottomSide = Length(bl, br);
    const auto ratio = [](int a, int b) {
        return static_cast<float>(cropgeom::Ratio(std::max(a, b), std::min(a, b)));
    };
    // Opposite sides may differ by about a tenth. This goes before the size check, which sees just
    // the upright bounding box and cannot tell a skewed outline from a square one.
    if (ratio(leftSide, rightSide) > 1.1f || ratio(topSide, bottomSide) > 1.1f) return false;
    c.rcBound = tagRECT{std::min(tl.x, bl.x), std::min(tl.y, tr.y), std::max(tr.x, br.x), std::max(bl.y, br.y)};
    c.nLineSum = c.lines[0].nLength + c.lines[1].nLength + c.lines[2].nLength + c.lines[3].nLength;
    c.nPerimeter = leftSide + rightSide + topSide + bottomSide;
    c.points = corners;
    return ProdCheckRcValidEx(c.rcBound);
}

tagPOINT CAutoCrop::GetCrossPoint(tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d) {
    const int32_t dxab = int32_t(b.x - a.x), dyab = int32_t(b.y - a.y);
    const int32_t dxcd = int32_t(d.x - c.x), dycd = int32_t(d.y - c.y);
    // 32-bit products, wrapping as the integer arithmetic of the other crossing helpers does.
    const auto mul = [](int32_t p, int32_t q) { return static_cast<int32_t>(static_cast<uint32_t>(p) * static_cast<uint32_t>(q)); };
    // Zero when the lines are parallel or either has no length. The 32-bit products are exact
    // while the spans stay within 46340 pixels.
    const double den = static_cast<double>(mul(dxcd, dyab)) - static_cast<double>(mul(dycd, dxab));
    if (den > -1e-6 && den < 1e-6) return tagPOINT{-1, -1};
    // Both line equations solved for x. For (0,0)-(10,0) and (4,-5)-(4,5), den is -100 and the sum
    // above it -400, so X = 4.
    const double X = (static_cast<double>(mul(dxcd, dyab)) * static_cast<double>(a.x) -
                      static_cast<double>(mul(dycd, dxab)) * static_cast<double>(c.x) +
                      static_cast<double>(mul(dxab, dxcd)) * static_cast<double>(c.y - a.y)) /
                     den;
    double x, y;
    // A vertical first line has no slope to divide by, so y comes from the second line. dxcd
    // cannot be zero here: with dxab zero, that would have made den zero and returned above.
    if (dxab == 0) {
        x = static_cast<double>(a.x);
        y = static_cast<double>(c.y + static_cast<int64_t>(dycd) * (a.x - c.x) / dxcd);
    } else {
        x = X;
        y = (dyab * (X - static_cast<double>(a.x)) + static_cast<double>(dxab) * static_cast<double>(a.y)) / dxab;
    }
    // Far crossings are limited to the int range before the rounding conversion.
    const auto round = [](double v) {
        v = std::min(std::max(v + 0.5, -2147483647.0), 2147483647.0);
        return static_cast<int64_t>(static_cast<int32_t>(v));
    };
    return tagPOINT{round(x), round(y)};
}

// Cheap limits first, then the table: the box must cover 28 % of the working image, measure at
// least 680 u each way and be no longer than 1.8 times its width or height. With a positive u the
// second limit also keeps zero sides out of the quotient below.
bool CAutoCrop::ProdCheckRcValidEx(tagRECT r) {
    const int w = cropgeom::RectW(r), h = cropgeom::RectH(r);
    const double u = static_cast<float>(m_fProdScale * m_nProdImageWidth / 1920.0f);
    if (0.28 * m_nWidth * m_nHeight > static_cast<double>(w) * h) return false;
    if (w < 680 * u || h < 680 * u) return false;
    if (1.8 * w < h || 1.8 * h < w) return false;
    const float q = static_cast<float>(cropgeom::Ratio(std::max(w, h), std::min(w, h)));
    for (const SizeBand& b : kBands)
        if (BandHolds(b, u, w, h, q)) return true;
    return false;
}

bool CAutoCrop::ProdCheckRcValid(tagRECT r, bool horizontal) {
    const int w = cropgeom::RectW(r), h = cropgeom::RectH(r);
    const double u = static_cast<float>(m_fProdScale * m_nProdImageWidth / 1920.0f);
    if (0.28 * m_nWidth * m_nHeight > static_cast<double>(w) * h || 680 * u > w || 680 * u > h) return false;
    return horizontal ? (1.75 * h >= w && w >= h) : (1.75 * w >= h && h >= w);
}

// `I` must already hold a row of m_nWidth entries for each image row. Each entry becomes the sum
// of all pixels above and to the left, its own included, with no extra zero row or column. An
// image that is not 8-bit leaves the table untouched.
void CAutoCrop::ProdGetIntegralImage(CRawImage grey, unsigned** I) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8 || !I) return;
    const int W = grey.m_nWidth, H = grey.m_nHeight;
    // Sums run down the columns first, then across the rows: rows (1, 2) and (3, 4) become (1, 2),
    // (4, 6) and finally (1, 3), (4, 10).
    for (int x = 0; x < W; ++x) I[0][x] = grey.m_ppRows[0][x];
    for (int y = 1; y < H; ++y)
        for (int x = 0; x < W; ++x) I[y][x] = I[y - 1][x] + grey.m_ppRows[y][x];
    for (int y = 0; y < H; ++y)
        for (int x = 1; x < W; ++x) I[y][x] += I[y][x - 1];
}

bool CAutoCrop::ProdGetBestRectEx(tagRECT& rect, CRawImage&, std::vector<FOUR_LIINES>& candidates, unsigned** I,
                                  libIPLayout::CAutoLayout& layout) {
    if (candidates.empty()) return false;
    Rects boxes;
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines)
        boxes.insert(boxes.end(), line.vecCharRect.begin(), line.vecCharRect.end());
    std::vector<tagPOINT> centres;
    RECT2XYPoint(boxes, centres);
    // With fewer than six characters the share inside a candidate says too little to choose by.
    if (centres.size() < 6) return false;
    bool scored = false;
    for (FOUR_LIINES& c : candidates) {
        // Candidates skipped below keep this mark, which lies under any score the formula gives to
        // closed candidates, so they cannot outrank a scored one.
        c.fScore = -100.0f;
        const int w = cropgeom::RectW(c.rcBound), h = cropgeom::RectH(c.rcBound);
        if (h < 1 || w < 1 || c.nPerimeter <= 0) continue;
        const tagPOINT* p = c.points.pt;
        size_t in = 0;
        for (const tagPOINT& q : centres) in += PtInRect(q, p[0], p[2], p[3], p[1]) ? 1 : 0;
        const float inside = static_cast<float>(double(in) / double(centres.size()));
        if (inside < 0.5f) continue;
        // The rectangle lies inside the line image (its corners were checked), so the four
        // lookups stay in the table.
        const int top = int(c.rcBound.top), bottom = std::min(int(c.rcBound.bottom), m_nHeight - 1);
        const int left = int(c.rcBound.left), right = std::min(int(c.rcBound.right), m_nWidth - 1);
        const float mean = static_cast<float>(IntegralSum(I, top, bottom, left, right)) / static_cast<float>(w * h);
        const float brightness = 20.0f * mean / 255.0f;
        // Example: lines of 1600 on a perimeter of 2000 give 40, a mean grey of 153 gives 12, nine
        // centres of ten inside give 45 and an overshoot of 9 costs 4, in all 93.
        c.fScore = static_cast<float>(50.0 * c.nLineSum / c.nPerimeter + brightness + 50.0 * inside -
                                      20.0 * c.nMaxOffset / 45.0);
        scored = true;
    }
    if (!scored) return false;
    // Reorders the caller's list. The box and the stored corners are both read from its front, so
    // they describe the same card; on failure the corner members keep their earlier values.
    std::sort(candidates.begin(), candidates.end(), sort_score);
    rect = candidates.front().rcBound;
    m_bProdCornerValid = true;
    m_ptProdCorner = candidates.front().points;
    return true;
}

// Counts the edges that a ray to the right of p meets; an odd count means inside. In a square from
// 0 to 10, the point (5, 4) meets the right edge alone and is inside, while (-3, 4) meets two
// edges and is outside. The corners must come in order round the outline.
bool CAutoCrop::PtInRect(tagPOINT p, tagPOINT a, tagPOINT b, tagPOINT c, tagPOINT d) {
    const tagPOINT poly[4] = {a, b, c, d};
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const tagPOINT& e = poly[i];
        const tagPOINT& f = poly[(i + 1) % 4];
        // A level edge is passed over, as the division by its height would be by zero.
        if (e.y == f.y) continue;
        if (p.y < std::min(e.y, f.y) || p.y > std::max(e.y, f.y)) continue;
        const double x = double(p.y - e.y) * double(f.x - e.x) / double(f.y - e.y) + double(e.x);
        if (x > double(p.x)) ++count;
    }
    return count % 2 == 1;
}

void CAutoCrop::RECT2XYPoint(Rects rects, std::vector<tagPOINT>& points) {
    points.clear();
    // The shift rounds down: edges at 3 and 6 give 4.
    for (const tagRECT& r : rects) points.push_back(tagPOINT{(r.left + r.right) >> 1, (r.top + r.bottom) >> 1});
}

// The same test as in ProdGetBestRectEx, returning the count instead of a share.
int CAutoCrop::GetNumOfInRect(FOUR_LIINES c, std::vector<tagPOINT> points) {
    int n = 0;
    const tagPOINT* p = c.points.pt;
    for (const tagPOINT& q : points) n += PtInRect(q, p[0], p[2], p[3], p[1]) ? 1 : 0;
    return n;
}

// Moves the point itself to the nearest pixel of the image and reports whether it was inside
// already: (-4, 20) becomes (0, 20) with a false result.
bool CAutoCrop::CheckPointValid(tagPOINT& p) {
    const tagPOINT before = p;
    p.x = std::min<int64_t>(std::max<int64_t>(p.x, 0), m_nWidth - 1);
    p.y = std::min<int64_t>(std::max<int64_t>(p.y, 0), m_nHeight - 1);
    return before.x == p.x && before.y == p.y;
}

int CAutoCrop::qxgetDistance(const tagPOINT& a, const tagPOINT& b) { return Length(a, b); }

// These orders compare strictly, as std::sort requires; lines that tie come out in no set order.
bool CAutoCrop::sort_by_Ly(const LIINE_INFO& a, const LIINE_INFO& b) { return a.ptStart.y < b.ptStart.y; }
bool CAutoCrop::sort_by_Lx(const LIINE_INFO& a, const LIINE_INFO& b) { return a.ptStart.x < b.ptStart.x; }
bool CAutoCrop::sort_by_LyMax(const LIINE_INFO& a, const LIINE_INFO& b) { return a.ptStart.y > b.ptStart.y; }
bool CAutoCrop::sort_by_Len(const LIINE_INFO& a, const LIINE_INFO& b) { return a.nLength > b.nLength; }
