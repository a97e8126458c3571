// Four-line validity and closure checks of CCloudGeneral, and small services of the roads: the
// mapping of corners back to the caller's image, the grey and binary images of the temporary
// identity card and the business card, the wanted card ratio.
//
// A candidate's corners are the crossings of its unbounded lines: TL = left x top, TR = right x
// top, BL = left x bottom, BR = right x bottom; all four must lie in the work image (0 <= x < W,
// 0 <= y < H).  Lengths are trunc(sqrtf(dx^2 + dy^2)); midpoints are the integer halves of the
// end coordinates' sums.  The checks work on copies until a candidate is finished: then its
// corners, bounding rectangle, perimeter, clipped lines and their summed length are written.
// Three checks share these steps and differ in what they add:
//   Check4LinesValidNew       span test first, ratio max/min against m_fDstRatio when known, line
//                             coverage 70..100 %, not small, share of text centres inside
//   Check4LinesValidNewForDV  as above with the ratio given and without the text share
//   SlantCheck4LinesValid     span test after the angles, ratio width/height, not small
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cardkinds/CloudGeneral.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerMath.h"

namespace {

constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3;
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;

int32_t MidOf(int64_t a, int64_t b) { return static_cast<int32_t>((a + b) / 2); }

// The larger of two lengths over the smaller (double, then single precision); no quotient for a
// zero length.
bool Spread(int a, int b, float& q) {
    if (std::min(a, b) <= 0) return false;
    q = static_cast<float>(static_cast<double>(std::max(a, b)) / static_cast<double>(std::min(a, b)));
    return true;
}

// The angle between u and v in whole degrees: acos of the 32-bit dot product over the truncated
// lengths; false when a length is below 1.
bool AngleBetween(int64_t ux, int64_t uy, int64_t vx, int64_t vy, int& degrees) {
    const int lu = SegmentLength(tagPOINT{0, 0}, tagPOINT{ux, uy});
    const int lv = SegmentLength(tagPOINT{0, 0}, tagPOINT{vx, vy});
    if (lu < 1 || lv < 1) return false;
    const int32_t dot = static_cast<int32_t>(
        static_cast<uint32_t>(corners::Mul32(static_cast<int32_t>(ux), static_cast<int32_t>(vx))) +
        static_cast<uint32_t>(corners::Mul32(static_cast<int32_t>(uy), static_cast<int32_t>(vy))));
    // The truncated lengths can push the quotient past 1 for nearly parallel sides.
    const double cosine = std::max(-1.0, std::min(1.0, static_cast<double>(dot) / lu / lv));
    degrees = corners::TruncToInt(std::acos(cosine) * kDegreesPerRadian);
    return true;
}

}  // namespace

bool CCloudGeneral::CheckClosedRect(FOUR_LIINES set, FOUR_POINTS& corners) {
    const int firsts[4] = {kLeft, kRight, kLeft, kRight};
    const int seconds[4] = {kTop, kTop, kBottom, kBottom};
    tagPOINT c[4];
    for (int i = 0; i < 4; ++i) {
        const LIINE_INFO& a = set.lines[firsts[i]];
        const LIINE_INFO& b = set.lines[seconds[i]];
        c[i] = GetCrossPoint(a.ptStart, a.ptEnd, b.ptStart, b.ptEnd);
        if (c[i].x < 0 || c[i].x >= m_nWorkWidth || c[i].y < 0 || c[i].y >= m_nWorkHeight) return false;
    }
    for (int i = 0; i < 4; ++i) corners.pt[i] = c[i];
    return true;
}

bool CCloudGeneral::SlantCheckClosedRect(FOUR_LIINES set, FOUR_POINTS& corners) {
    FOUR_POINTS c = corners;
    if (!CheckClosedRect(set, c)) return false;
    const LIINE_INFO &L = set.lines[kLeft], &R = set.lines[kRight], &T = set.lines[kTop], &B = set.lines[kBottom];
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    if (!(TL.x <= T.ptStart.x + 20 && TL.y <= L.ptStart.y + 20)) return false;
    if (!(TR.x >= T.ptEnd.x - 20 && TR.y <= R.ptStart.y + 20)) return false;
    if (!(BL.x <= B.ptStart.x + 20 && BL.y >= L.ptEnd.y - 20)) return false;
    if (!(BR.x >= B.ptEnd.x - 20 && BR.y >= R.ptEnd.y - 20)) return false;
    corners = c;
    return true;
}

bool CCloudGeneral::CheckAngle(FOUR_POINTS c) {
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    const int64_t t[2] = {TR.x - TL.x, TR.y - TL.y}, l[2] = {BL.x - TL.x, BL.y - TL.y};
    const int64_t r[2] = {BR.x - TR.x, BR.y - TR.y}, b[2] = {BR.x - BL.x, BR.y - BL.y};
    const int64_t* pairs[4][2] = {{t, l}, {r, t}, {b, l}, {r, b}};
    for (const auto& p : pairs) {
        int degrees = 0;
        if (!AngleBetween(p[0][0], p[0][1], p[1][0], p[1][1], degrees)) return false;
        if (degrees < 60 || degrees > 120) return false;
    }
    return true;
}

int CCloudGeneral::qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p) {
    return CConfirmRURuzuCorners().qxgetDistancePoint2Line(a, b, p);
}

namespace {

// Height and width of a quadrilateral TL, TR, BL, BR: each the mean distance of two corners from
// the opposite side's line (integer halves).
void QuadSize(CCloudGeneral& engine, FOUR_POINTS c, int& h, int& w) {
    tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    h = (engine.qxgetDistancePoint2Line(BL, BR, TL) + engine.qxgetDistancePoint2Line(BL, BR, TR)) / 2;
    w = (engine.qxgetDistancePoint2Line(TR, BR, BL) + engine.qxgetDistancePoint2Line(TR, BR, TL)) / 2;
}

// The distance between two opposite lines: the midpoint of the shorter one (by length field; the
// second on equal lengths) from the line through the other one's ends.
int Across(CCloudGeneral& engine, LIINE_INFO& first, LIINE_INFO& second) {
    const bool firstShorter = first.nLength < second.nLength;
    LIINE_INFO& from = firstShorter ? first : second;
    LIINE_INFO& to = firstShorter ? second : first;
    tagPOINT mid{MidOf(from.ptStart.x, from.ptEnd.x), MidOf(from.ptStart.y, from.ptEnd.y)};
    return engine.qxgetDistancePoint2Line(to.ptStart, to.ptEnd, mid);
}

// The top and bottom lines' midpoints lie between the left line's smaller and the right line's
// larger x; the left and right lines' midpoints between the top's smaller and the bottom's
// larger y.
bool SpanTest(const FOUR_LIINES& set) {
    const LIINE_INFO &L = set.lines[kLeft], &R = set.lines[kRight], &T = set.lines[kTop], &B = set.lines[kBottom];
    const int64_t xmin = std::min(L.ptStart.x, L.ptEnd.x), xmax = std::max(R.ptStart.x, R.ptEnd.x);
    const int64_t ymin = std::min(T.ptStart.y, T.ptEnd.y), ymax = std::max(B.ptStart.y, B.ptEnd.y);
    auto within = [](int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; };
    return within(MidOf(T.ptStart.x, T.ptEnd.x), xmin, xmax) && within(MidOf(B.ptStart.x, B.ptEnd.x), xmin, xmax) &&
           within(MidOf(L.ptStart.y, L.ptEnd.y), ymin, ymax) && within(MidOf(R.ptStart.y, R.ptEnd.y), ymin, ymax);
}

// Both pairs of opposite sides differ by at most the factor limit.
bool OppositeSidesAlike(const FOUR_POINTS& c, float limit) {
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    float q1 = 0.0f, q2 = 0.0f;
    if (!Spread(SegmentLength(TL, BL), SegmentLength(TR, BR), q1)) return false;
    if (!Spread(SegmentLength(TL, TR), SegmentLength(BL, BR), q2)) return false;
    return double(q1) <= double(limit) && double(q2) <= double(limit);
}

// Writes the measured corners, bounding rectangle and perimeter, clips the lines at their
// corners and sums the clipped lengths.
void Finish(FOUR_LIINES& set, const FOUR_POINTS& c, bool landscape) {
    const tagPOINT &TL = c.pt[0], &TR = c.pt[1], &BL = c.pt[2], &BR = c.pt[3];
    for (int i = 0; i < 4; ++i) set.points.pt[i] = c.pt[i];
    set.points.bWide = landscape ? 1 : 0;
    set.rcBound = tagRECT{std::min(TL.x, BL.x), std::min(TL.y, TR.y), std::max(TR.x, BR.x), std::min(BL.y, BR.y)};
    set.nPerimeter = SegmentLength(TL, BL) + SegmentLength(TR, BR) + SegmentLength(TL, TR) + SegmentLength(BL, BR);
    LIINE_INFO &L = set.lines[kLeft], &R = set.lines[kRight], &T = set.lines[kTop], &B = set.lines[kBottom];
    if (T.ptStart.x < TL.x) T.ptStart = TL;
    if (T.ptEnd.x > TR.x) T.ptEnd = TR;
    if (B.ptStart.x < BL.x) B.ptStart = BL;
    if (B.ptEnd.x > BR.x) B.ptEnd = BR;
    if (L.ptStart.y < TL.y) L.ptStart = TL;
    if (L.ptEnd.y > BL.y) L.ptEnd = BL;
    if (R.ptStart.y < TR.y) R.ptStart = TR;
    if (R.ptEnd.y > BR.y) R.ptEnd = BR;
    int64_t sum = 0;
    for (const LIINE_INFO& line : set.lines) sum += SegmentLength(line.ptStart, line.ptEnd);
    set.nLineSum = static_cast<int>(sum);
}

// Percentage of the perimeter that the clipped lines cover; false without a perimeter.
bool Coverage(const FOUR_LIINES& set, int& cover) {
    if (set.nPerimeter <= 0) return false;
    cover = corners::TruncToInt(static_cast<double>(corners::Mul32(set.nLineSum, 100)) / set.nPerimeter);
    return true;
}

}  // namespace

bool CCloudGeneral::IsImgRectSmall(FOUR_POINTS& corners) {
    int h = 0, w = 0;
    QuadSize(*this, corners, h, w);
    const int64_t image = int64_t(m_nWorkWidth) * m_nWorkHeight;
    if (image <= 0) return true;
    const float share = static_cast<float>(static_cast<double>(corners::Mul32(h, w)) / static_cast<double>(image));
    return share <= 0.15f;
}

bool CCloudGeneral::Check4LinesValid(FOUR_LIINES& set) {
    FOUR_POINTS c = set.points;
    if (!CheckClosedRect(set, c)) return false;
    if (!OppositeSidesAlike(c, 1.2f)) return false;
    if (!CheckAngle(c)) return false;
    const int height = Across(*this, set.lines[kTop], set.lines[kBottom]);
    const int width = Across(*this, set.lines[kLeft], set.lines[kRight]);
    if (width < height || height <= 0) return false;
    if (m_bDstRatioValid && std::fabs(double(m_fDstRatio) - double(width) / height) > 0.3) return false;
    Finish(set, c, true);
    return !IsImgRectSmall(set.points);
}

namespace {

enum class RatioRule { None, LongOverShort, WidthOverHeight };

}  // namespace

// The steps the three current checks share.  ratioRule says how the measured ratio is formed;
// minCover < 0 skips the coverage limits.
static bool CheckFourLines(CCloudGeneral& engine, FOUR_LIINES& set, bool spanFirst, bool spanAfterAngles,
                           RatioRule rule, float wanted, int minCover) {
    if (spanFirst && !SpanTest(set)) return false;
    FOUR_POINTS c = set.points;
    if (!engine.CheckClosedRect(set, c)) return false;
    if (!OppositeSidesAlike(c, 1.4f)) return false;
    if (!engine.CheckAngle(c)) return false;
    if (spanAfterAngles && !SpanTest(set)) return false;
    const int height = Across(engine, set.lines[kTop], set.lines[kBottom]);
    const int width = Across(engine, set.lines[kLeft], set.lines[kRight]);
    if (rule != RatioRule::None) {
        double measured = 0.0;
        if (rule == RatioRule::LongOverShort) {
            if (std::min(width, height) <= 0) return false;
            measured = double(std::max(width, height)) / std::min(width, height);
        } else {
            if (height <= 0) return false;
            measured = double(width) / height;
        }
        set.fRatioDiff = std::fabs(wanted - static_cast<float>(measured));
        if (double(set.fRatioDiff) > 0.4) return false;
    }
    Finish(set, c, width >= height);
    if (minCover >= 0) {
        int cover = 0;
        if (!Coverage(set, cover) || cover < minCover || cover > 100) return false;
    }
    return !engine.IsImgRectSmall(set.points);
}

bool CCloudGeneral::Check4LinesValidNew(FOUR_LIINES& set, std::vector<tagPOINT>& centres, bool span, int minCover,
                                        int minInside) {
    const RatioRule rule = m_bDstRatioValid ? RatioRule::LongOverShort : RatioRule::None;
    if (!CheckFourLines(*this, set, span, false, rule, m_fDstRatio, std::max(minCover, 0))) return false;
    int& inside = TextInside(set);
    inside = 0;
    if (!centres.empty()) {
        const int n = CConfirmRURuzuCorners().GetNumOfInRect(set, centres);
        inside = corners::TruncToInt(n * 100.0 / static_cast<double>(centres.size()));
    }
    return inside >= minInside;
}

bool CCloudGeneral::Check4LinesValidNewForDV(FOUR_LIINES& set, bool span, int minCover, float ratio) {
    return CheckFourLines(*this, set, span, false, RatioRule::LongOverShort, ratio, std::max(minCover, 0));
}

bool CCloudGeneral::SlantCheck4LinesValid(FOUR_LIINES& set) {
    const RatioRule rule = m_bDstRatioValid ? RatioRule::WidthOverHeight : RatioRule::None;
    return CheckFourLines(*this, set, false, true, rule, m_fDstRatio, -1);
}

bool CCloudGeneral::CheckPointValid(tagPOINT& point) {
    const tagPOINT before = point;
    point.x = std::max<int64_t>(0, std::min<int64_t>(point.x, m_nWorkWidth - 1));
    point.y = std::max<int64_t>(0, std::min<int64_t>(point.y, m_nWorkHeight - 1));
    return point.x == before.x && point.y == before.y;
}

int CCloudGeneral::GetLine2LineAngle(tagPOINT a1, tagPOINT a2, tagPOINT b1, tagPOINT b2) {
    return CConfirmRURuzuCorners().GetLine2LineAngle(a1, a2, b1, b2);
}

void CCloudGeneral::GetCGRatio() {
    m_bDstRatioValid = false;
    m_fDstRatio = 0.0f;
    if (m_nDstHeight == 0 || m_nDstWidth == 0) return;
    const float r = float(double(m_nDstWidth) / double(m_nDstHeight));
    if (r >= 0.5f && r <= 2.0f) {
        m_bDstRatioValid = true;
        m_fDstRatio = r;
    }
}

int CCloudGeneral::PointGetDirectPoints(FOUR_POINTS& out, float scale, FOUR_POINTS& in) {
    if (m_nDirect < 0 || m_nDirect > 3) return 0;
    const int64_t W1 = int64_t(m_nWorkWidth) - 1, H1 = int64_t(m_nWorkHeight) - 1;
    auto map = [scale](int64_t v) { return int64_t(corners::TruncToInt(double(float(v) / scale))); };
    for (int i = 0; i < 4; ++i) {
        const int64_t x = in.pt[i].x, y = in.pt[i].y;
        switch (m_nDirect) {
            case 0: out.pt[i] = tagPOINT{map(x), map(y)}; break;
            case 1: out.pt[i] = tagPOINT{map(y), map(W1 - x)}; break;
            case 2: out.pt[i] = tagPOINT{map(W1 - x), map(H1 - y)}; break;
            default: out.pt[i] = tagPOINT{map(H1 - y), map(x)}; break;
        }
    }
    return 0;
}

void CCloudGeneral::GetGrayBinImgTemporaryID(CRawImage& grey, CRawImage& binary) {
    if (m_imgWork.IsEmpty()) return;
    GetGrayBinImg(grey, binary);
    if (m_imgWork.m_nBitCount == 8) binary.binErode(nullptr, 2, 1);
}

void CCloudGeneral::GetGrayBinImgBC(CRawImage& grey, CRawImage& binary) {
    if (m_imgWork.IsEmpty()) return;
    if (m_imgWork.m_nBitCount == 8)
        grey = m_imgWork;
    else if (m_imgWork.m_nBitCount == 24)
        m_imgWork.TrueColorToGray(&grey, 0);
    else
        return;
    if (grey.m_nBitCount != 8) return;
    IsBlackImage(grey);
    grey.GrayToBinary(&binary, 6);
}
