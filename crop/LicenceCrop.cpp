// Vehicle- and driving-licence refinement:
//   AccurateCropVehicleLicense  the text region R becomes the card rectangle N: border lines
//                               around R taken as sides, side lines cancelling a top or bottom
//                               they contradict, completion by the licence ratio 1.45, snapping
//                               to the image border; appends N (the whole image when too small)
//   AccurateCropDrivingLicense  the same with the differences the passport route relies on
//   ResizeLeft                  the left side moved out to the text when the text reaches further
//   CalDVLDirect                the card's orientation from where its red seal lies
//   AutoCalVLCardBackRect       the text rectangle of a vehicle licence's back page
//
// Line centres are the end coordinates' sums halved toward zero (32-bit), lengths
// trunc(sqrtf(dx^2 + dy^2)).  Selection modes: 0 the nearest line to R's side wins (strictly
// nearer), 1 the longest (strictly longer), any other never selects.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"

using cropgeom::LineCX;
using cropgeom::LineCY;
using cropgeom::LineLen;
using cropgeom::Ratio;
using cropgeom::RectH;
using cropgeom::RectW;

namespace {

// The licence ratio: single-precision 1.45 widened to double.
constexpr double kLicence = static_cast<double>(1.45f);

// The best line so far for one side under a selection mode.
struct SideChoice {
    // Has no default: it is set to the image's longer dimension on creation, so mode 0 takes no
    // line farther away than that.
    int64_t bestDist;
    int bestLen = 0;
    const LIINE_INFO* line = nullptr;
    bool Better(int mode, int len, int64_t dist) const {
        // Both comparisons are strict, so of two equal lines the one visited first is kept.
        return (mode == 0 && dist < bestDist) || (mode == 1 && len > bestLen);
    }
    // All three fields change together so that the next comparison is made against the line
    // actually held. The pointer refers into the caller's list, which must not be resized while it
    // is in use.
    void Take(const LIINE_INFO& l, int len, int64_t dist) {
        line = &l;
        bestLen = len;
        bestDist = dist;
    }
};

// One side is widened before multiplying, as 50000 by 50000 would not fit in 32 bits.
int64_t Area(const tagRECT& r) { return static_cast<int64_t>(RectW(r)) * RectH(r); }

}  // namespace

void CAutoCrop::AccurateCropVehicleLicense(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                                           bool horizontal, int topBottomMode, int leftRightMode) {
    LicenceCrop(image, rects, text, hor, ver, horizontal, topBottomMode, leftRightMode, false);
}

void CAutoCrop::AccurateCropDrivingLicense(CRawImage& image, Rects& rects, tagRECT& text, Lines& hor, Lines& ver,
                                           bool horizontal, int topBottomMode, int leftRightMode) {
    LicenceCrop(image, rects, text, hor, ver, horizontal, topBottomMode, leftRightMode, true);
}

// N starts as the text region and is refined in a fixed order: lines, contradictions, candidates,
// image border, ratio, text. With driving set, short horizontals are not candidates, the right
// side gets no padding, found sides are not moved out to the text, and a result far smaller than
// the text is dropped.
void CAutoCrop::LicenceCrop(CRawImage& image, Rects& rects, const tagRECT& R, Lines& hor, Lines& ver,
                            bool horizontal, int tbMode, int lrMode, bool driving) {
    tagRECT N = R;
    const int W = RectW(R), H = RectH(R);
    const int64_t far = std::max(m_nWidth, m_nHeight);
    Lines horCand, verCand;
    SideChoice top{far}, bottom{far}, left{far}, right{far};

    for (const LIINE_INFO& l : hor) {
        const int cx = LineCX(l), cy = LineCY(l);
        const bool centred = R.left <= cx && cx <= R.right;
        const bool overlaps = l.ptStart.x <= R.right && l.ptEnd.x >= R.left;
        if (!centred && !overlaps) continue;
        // Lines above the reach are skipped but the first one below it ends the loop, so hor must
        // be sorted from top to bottom. For text from 200 to 400 the reach is 100 to 500.
        if (cy < R.top - H / 2) continue;
        if (cy > R.bottom + H / 2) break;
        const int len = LineLen(l);
        // The candidates are copies, while the chosen lines point into hor itself, so growing this
        // list does not invalidate them.
        if (!driving || len > W / 3) horCand.push_back(l);
        if (len <= W / 3) continue;
        const int64_t dTop = std::llabs(cy - R.top), dBottom = std::llabs(cy - R.bottom);
        if (top.Better(tbMode, len, dTop) && cy < R.top + H / 2) {
            if (len <= W / 2) continue;
            top.Take(l, len, dTop);
            N.top = cy;
        } else if (bottom.Better(tbMode, len, dBottom) && cy > R.top + H / 2 && len > W / 2) {
            bottom.Take(l, len, dBottom);
            // The vehicle route uses the lower end of a tilted line and the driving route its
            // centre: ends at 480 and 490 give 490 and 485.
            N.bottom = driving ? cy : std::max(l.ptStart.y, l.ptEnd.y);
        }
    }
    for (const SideChoice* s : {&top, &bottom}) {
        if (!s->line) continue;
        // An end half the text width or more from the text's side is not followed, which keeps a
        // line running on past the card from stretching it. Otherwise the ends can only widen N.
        if (std::llabs(s->line->ptStart.x - R.left) < W / 2) N.left = std::min(s->line->ptStart.x, N.left);
        if (std::llabs(s->line->ptEnd.x - R.right) < W / 2) N.right = std::max(s->line->ptEnd.x, N.right);
    }

    for (const LIINE_INFO& l : ver) {
        const int cx = LineCX(l), cy = LineCY(l);
        if (cy < R.top || cy > R.bottom || cx < R.left - W / 2) continue;
        if (cx > R.right + W / 2) break;
        const int len = LineLen(l);
        if (len <= H / 3) continue;
        // In the outer thirds a line must start in the upper third of the text, or it is dropped
        // altogether. One in the middle third is not made a candidate but can still be chosen as a
        // side below.
        if (cx < R.left + W / 3 || cx > R.left + 2 * W / 3) {
            if (l.ptStart.y > R.top + H / 3) continue;
            verCand.push_back(l);
        }
        const int64_t dLeft = std::llabs(cx - R.left), dRight = std::llabs(cx - R.right);
        if (left.Better(lrMode, len, dLeft) && cx < R.left + W / 2) {
            if (len <= H / 2) continue;
            left.Take(l, len, dLeft);
            N.left = cx;
        } else if (right.Better(lrMode, len, dRight) && cx > R.left + W / 2 && len > H / 2) {
            right.Take(l, len, dRight);
            N.right = std::max(l.ptStart.x, l.ptEnd.x);
        }
    }
    // A side line that stays within the text contradicts a top or bottom line lying well inside
    // its span.
    for (const SideChoice* s : {&left, &right}) {
        if (!s->line) continue;
        const LIINE_INFO& S = *s->line;
        // Where no top or bottom line exists, the side line's own ends may extend N.
        if (!top.line) N.top = std::min(S.ptStart.y, N.top);
        if (!bottom.line) N.bottom = std::max(S.ptEnd.y, N.bottom);
        const bool within = S.ptStart.y + 40 > R.top && S.ptEnd.y - 40 < R.bottom;
        // For text from 100 to 400 the limit is 50. A side line from 90 to 410 counts as within,
        // and a top line at 150 starts 60 below its upper end, so it is cancelled. The right line
        // then sees no top and may extend N.top itself.
        if (top.line && within && LineCY(*top.line) - S.ptStart.y > (R.bottom - R.top) / 6) {
            top.line = nullptr;
            N.top = R.top;
        }
        if (bottom.line && within && S.ptEnd.y - LineCY(*bottom.line) > (R.bottom - R.top) / 6) {
            bottom.line = nullptr;
            N.bottom = R.bottom;
        }
    }
    // The left side is rebuilt from the right one only if the present ratio is off and the line
    // starts support the licence ratio. With height 200, left 100 and right 500 the ratio is 2.0;
    // starts at 200 give 1.5, so left becomes about 210.
    if (!left.line && top.line && bottom.line && horizontal) {
        const int nh = RectH(N);
        if (std::fabs(kLicence - Ratio(RectW(N), nh)) > 0.3) {
            const int64_t m = std::max(top.line->ptStart.x, bottom.line->ptStart.x);
            if (std::fabs(kLicence - Ratio(static_cast<double>(N.right - m), nh)) < 0.3)
                N.left = static_cast<int64_t>(static_cast<double>(N.right) - kLicence * nh);
        }
    }
    ResizeRegionByCandidateLine(horCand, verCand, horizontal, kLicence, R, N);
    // Text reaching the right side gets 10 pixels of margin, held inside the image: in a width of
    // 1000, 990 becomes 999.
    if (!driving && R.right >= N.right) N.right = N.right + 10 >= m_nWidth ? m_nWidth - 1 : N.right + 10;

    // Read after the contradiction test, so a cancelled top or bottom counts as missing and may be
    // snapped or completed by ratio.
    const bool lf = left.line, tf = top.line, rf = right.line, bf = bottom.line;
    if (!lf && N.left <= 19) N.left = 1;
    if (!tf && N.top <= 39) N.top = 1;
    if (!rf && m_nWidth - N.right <= 39) N.right = m_nWidth - 1;
    if (!bf && m_nHeight - N.bottom <= 19) N.bottom = m_nHeight - 1;
    if (!(lf && tf && rf && bf)) ResizeRegionByRatio(lf, tf, rf, bf, horizontal, kLicence, R, N);

    const double r = horizontal ? kLicence : 2.0 / 3.0;
    if (!driving) {
        // A found side inside the text moves out to it when that brings the ratio closer to r.
        const double w = RectW(N), h = RectH(N), now = std::fabs(Ratio(w, h) - r);
        // The ratio now is measured before any of the four moves. With height 200, N from 120 to
        // 380 gives 1.3; text starting at 100 gives 1.4, closer to 1.45, so left becomes 90.
        if (lf && N.left > R.left && now > std::fabs(Ratio(static_cast<double>(N.right - R.left), h) - r))
            N.left = std::max<int64_t>(R.left - 10, 1);
        if (tf && N.top > R.top && now > std::fabs(Ratio(w, static_cast<double>(N.bottom - R.top)) - r))
            N.top = std::max<int64_t>(R.top - 10, 1);
        if (rf && N.right < R.right && now > std::fabs(Ratio(static_cast<double>(R.right - N.left), h) - r))
            N.right = std::min<int64_t>(R.right + 10, m_nWidth - 1);
        if (bf && N.bottom < R.bottom && now > std::fabs(Ratio(w, static_cast<double>(R.bottom - N.top)) - r))
            N.bottom = std::min<int64_t>(R.bottom + 10, m_nHeight - 1);
    }
    const double k = driving ? kLicence : r;
    tagRECT text = R;
    // Sorts the caller's rects as a side effect. It takes its text rectangle by non-const
    // reference, hence the local copy of R.
    ResizeLeft(rects, static_cast<float>(k), text, N);
    // With no right line and a card too narrow for its height, the width becomes 1.5 heights: 270
    // by 200 is below 290, so right moves to left + 300, at most the image width.
    if (horizontal && !rf && k * RectH(N) > RectW(N))
        N.right = std::min<int64_t>(m_nWidth, static_cast<int64_t>(static_cast<double>(N.left) + 1.5 * RectH(N)));

    // Both sides must exceed two thirds of the shorter reference side, 266 for a reference of 600
    // by 400; otherwise the whole image is returned.
    const int minSide = 2 * std::min(m_nRefCardWidth, m_nRefCardHeight) / 3;
    tagRECT result{0, 0, image.m_nWidth, image.m_nHeight};
    if (RectW(N) > minSide && RectH(N) > minSide)
        result = driving && static_cast<double>(Area(N)) < static_cast<double>(Area(R)) / 2 ? R : N;
    AppendResult(result, 0, m_fAngle);
}

void CAutoCrop::AppendResult(const tagRECT& rect, int direct, float angle) {
    // The three lists are parallel: one index addresses a card's rectangle, direction and angle,
    // so they have to grow together.
    m_vecCropRect.push_back(rect);
    m_vecDirect.push_back(direct);
    m_vecAngle.push_back(angle);
}

void CAutoCrop::ResizeLeft(Rects& rects, float k, tagRECT& R, tagRECT& N) {
    const int64_t d = N.left - R.left;
    // Only a modest shift is undone: for text from 100 to 600, N.left must lie between 106 and
    // 200.
    if (d < 6 || d > (R.right - R.left) / 5) return;
    std::sort(rects.begin(), rects.end(), sort_x);
    int count = 0;
    for (const tagRECT& t : rects) {
        // Correct only because the rectangles were just sorted by x; the first one right of N.left
        // ends the count.
        if (t.left > N.left) break;
        if (R.left - 20 < t.left && t.left < N.left) ++count;
    }
    const double ratio = Ratio(static_cast<double>(N.right - R.left), static_cast<double>(N.bottom - N.top));
    // The ratio is computed as if the left side had already moved, so the text's edge is accepted
    // only if at least three rectangles start there and the widened card still fits k.
    if (count >= 3 && std::fabs(ratio - static_cast<double>(k)) < 0.2) N.left = R.left;
}

int CAutoCrop::CalDVLDirect(CRawImage& image, tagRECT c, bool horizontal) {
    if (image.IsEmpty() || image.m_nBitCount != 24) return 0;
    const int64_t cw = c.right - c.left, ch = c.bottom - c.top;
    struct Area {
        int64_t top, bottom, left, right;
    };
    Area a1, a2;
    if (horizontal) {
        // The two areas lie in opposite corners, so a card turned by 180 degrees swaps them. A
        // card of 800 by 480 at the origin gives rows 240 to 450 and columns 50 to 266 against
        // rows 30 to 240 and columns 533 to 750.
        a1 = {c.top + ch / 2, c.bottom - ch / 16, c.left + cw / 16, c.left + cw / 3};
        a2 = {c.top + ch / 16, c.top + ch / 2, c.left + 2 * cw / 3, c.right - cw / 16};
    } else {
        a1 = {c.top + ch / 16, c.top + ch / 3, c.left + cw / 16, c.left + cw / 2};
        a2 = {c.top + 2 * ch / 3, c.bottom - ch / 16, c.left + cw / 2, c.right - cw / 16};
    }
    // Red pixels in an area; the area's own pixel count beside.
    const auto count = [&](const Area& a, int64_t& pixels) {
        // Each side is held at zero first, because two negative sides would multiply to a positive
        // count.
        pixels = std::max<int64_t>(0, a.bottom - a.top) * std::max<int64_t>(0, a.right - a.left);
        int n = 0;
        ExtractRedColor(image, tagRECT{a.left, a.top, a.right, a.bottom}, n);
        return static_cast<int64_t>(n);
    };
    int64_t p1 = 0, p2 = 0;
    const int64_t n1 = count(a1, p1), n2 = count(a2, p2);
    // An area more than nine tenths red is taken as a coloured surface and not a seal, and no
    // direction is given.
    if (static_cast<double>(n1) > 0.9 * static_cast<double>(p1) || static_cast<double>(n2) > 0.9 * static_cast<double>(p2))
        return 0;
    // Small counts decide only when exactly one area has no red at all: 5 against 0 goes on, 5
    // against 800 gives 0. With equal counts above 1000 the second area wins.
    if (n1 <= 1000 && n2 <= 1000 && ((n1 == 0) == (n2 == 0))) return 0;
    if (m_bHorizontal) return n1 > n2 ? 1 : 3;
    return n1 > n2 ? 2 : 4;
}

bool CAutoCrop::AutoCalVLCardBackRect(CRawImage& image, Rects& rects, tagRECT& rect) {
    if (image.IsEmpty() || rects.empty()) return false;
    // Starts as the whole image and is then handed to both region steps in turn. When false is
    // returned above, rect has not been changed.
    rect = tagRECT{0, 0, image.m_nWidth, image.m_nHeight};
    Lines hor, ver;
    DetectLine(image, hor, ver, 0.3);
    MergeLine(hor, ver);
    CalVLTextLineRegion(hor, ver, rects, rect, true, true);
    CalSingleRegion(image, rects, rect, true);
    return true;
}
