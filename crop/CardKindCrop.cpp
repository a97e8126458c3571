// Business-card, organisation-certificate and Taiwan-ID refinement:
//   AccurateCropOrganization  border lines near each side of the region R, each side placed a few
//                             pixels off its line, opposite lines cross-checked; appends N
//   AccuratePhotoCropBSCard   the same, then ResizeBSCardSide snaps the sides to close lines
//   ResizeRegionByGradient    a business card's side moved out to a border line when the layout
//                             analyser sees text between them
//   ResizeByTextLine          side by side, the frame region or the text region bounds the card
//   CalTaiWanIDRegion         a Taiwan ID card from its widest text line
// and the small members without a caller (CalLineRegion, CalBSRegion, IsValidNNC,
// ExtractRedColor, BeIntersection).
//
// Line centres are the end coordinates' sums halved toward zero (32-bit), lengths
// trunc(sqrtf(dx^2 + dy^2)); selection modes as for the licence refinement.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "crop/AutoCrop.h"
#include "crop/CropGeometry.h"
#include "detect/QXLineDetector.h"

using cropgeom::LineCX;
using cropgeom::LineCY;
using cropgeom::LineLen;
using cropgeom::RectH;
using cropgeom::RectW;
using libIPLayout::TextLineInfo;

namespace {

// Clamps without knowing the order of the bounds: for 60, 100 and 95 the inner minima are 60 and
// 95, and the larger, 95, is the middle value. RegionCrop uses it to let a crossing line's end
// move a side only between two given positions.
int64_t Median(int64_t a, int64_t b, int64_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Rectangles overlap or touch, compared as 32-bit ints.
bool Touch(const tagRECT& a, const tagRECT& b) {
    const auto i32 = [](int64_t v) { return static_cast<int32_t>(v); };
    // Both comparisons include equality, so rectangles sharing just an edge count, and a strip of
    // zero thickness is still hit by a rectangle lying across it.
    return std::max(i32(a.left), i32(b.left)) <= std::min(i32(a.right), i32(b.right)) &&
           std::max(i32(a.top), i32(b.top)) <= std::min(i32(a.bottom), i32(b.bottom));
}

int Touching(const CAutoCrop::Rects& rects, const tagRECT& strip) {
    return static_cast<int>(std::count_if(rects.begin(), rects.end(), [&](const tagRECT& r) { return Touch(r, strip); }));
}

// One side of ResizeBSCardSide.  pos is a line's centre across the side, (e1, e2) its extent
// along it; span the card's extent along the side.
struct SideSnap {
    // Taken before any side moves, so the thresholds below stay the same for a whole scan.
    int size;  // the card's size across the side
    int far;   // how far beyond the side a line is looked at
    int64_t spanLo, spanHi;
    // With inside set, a short line passes if it stays within the span widened by slack; otherwise
    // both its ends must lie near the ends of the span. For a span of 100 to 700, a line from 90
    // to 400 passes the first test with slack 20 but fails the second with slack 80.
    bool Along(int64_t e1, int64_t e2, int slack, bool inside) const {
        return inside ? e1 > spanLo - slack && e2 < spanHi + slack
                      : std::llabs(e1 - spanLo) < slack && std::llabs(e2 - spanHi) < slack;
    }
    // A low side (top or left): lines in order, ending at the first not 20 pixels outside it.
    void Low(int64_t& side, int64_t pos, int64_t e1, int64_t e2, bool& stop) const {
        // This also ends the scan after a snap: side is then pos + 5, and in ascending order the
        // next line cannot be 20 pixels below that. The outermost accepted line therefore wins.
        if (side < pos + 20) {
            stop = true;
            return;
        }
        if (pos < side - far) return;
        // A near line may be short, a farther one must span the card. With size 400 and side 200
        // the divide is at 150: a line at 160 takes the loose test, one at 140 needs both ends
        // within 80 pixels. The side ends up 5 pixels inside the line.
        if (pos > side - size / 8 && Along(e1, e2, 20, true)) side = pos + 5;
        if (pos < side - size / 8 && Along(e1, e2, 80, false)) side = pos + 5;
    }
    // A high side (bottom or right): lines from last to first.
    void High(int64_t& side, int64_t pos, int64_t e1, int64_t e2, bool& stop) const {
        if (pos - 20 < side) {
            stop = true;
            return;
        }
        // Lines come from the far end here, so those out of reach are passed over and the scan
        // goes on towards the card. For size 300 and side 500, lines beyond 600 are skipped.
        if (pos > side + size / 3) return;
        if (pos < side + size / 8 && Along(e1, e2, 20, true)) side = pos - 5;
        if (pos > side + size / 8 && Along(e1, e2, 80, false)) side = pos - 5;
    }
};

}  // namespace

// Picks up to four lines, horizontals first and then verticals, and derives each side of N from
// its line. The cross-checks and the filling in of sides without a line come last because they
// need to know which of the four were found. T, B, L and Q point into hor and ver, so neither list
// may change during the call.
void CAutoCrop::RegionCrop(const tagRECT& R, Lines& hor, Lines& ver, int tbMode, int lrMode, tagRECT& N) {
    N = R;
    const int W = RectW(R), H = RectH(R);
    // Starting distance for mode 0: a line must be closer to the region's side than the longer
    // image dimension to be taken at all.
    const int64_t far = std::max(m_nWidth, m_nHeight);
    const auto better = [](int mode, int len, int bestLen, int64_t dist, int64_t bestDist) {
        return (mode == 0 && dist < bestDist) || (mode == 1 && len > bestLen);
    };
    int topLen = 0, bottomLen = 0, leftLen = 0, rightLen = 0;
    int64_t topDist = far, bottomDist = far, leftDist = far, rightDist = far;
    const LIINE_INFO *T = nullptr, *B = nullptr, *L = nullptr, *Q = nullptr;
    // A side a few pixels off its line: 10 inside a line well outside the region, else at most 5
    // outside the region.
    const auto lowSide = [](int64_t m, int64_t r) { return m + 10 < r - 5 ? m + 10 : std::max(m, r - 5); };
    for (const LIINE_INFO& l : hor) {
        const int cx = LineCX(l), cy = LineCY(l), len = LineLen(l);
        if (cx < R.left || cx > R.right || len <= W / 3) continue;
        const int64_t dT = std::llabs(cy - R.top), dB = std::llabs(cy - R.bottom);
        // The top is sought in the upper half and the bottom in the lowest third, so a line
        // between them serves neither side. With R.top 0 and H 300, a centre at 170 is ignored.
        if (better(tbMode, len, topLen, dT, topDist) && cy < R.top + H / 2) {
            if (len <= W / 2) continue;
            T = &l, topLen = len, topDist = dT;
            // The line's upper end is used, so a tilted border is not cut. With R.top at 100, an
            // end at 60 gives 70, one at 90 gives 95 and one at 98 stays at 98.
            N.top = lowSide(std::min(l.ptStart.y, l.ptEnd.y), R.top);
        } else if (better(tbMode, len, bottomLen, dB, bottomDist) && cy > R.top + 2 * H / 3 && len > W / 2) {
            B = &l, bottomLen = len, bottomDist = dB;
            const int64_t m = std::max(l.ptStart.y, l.ptEnd.y);
            // With R.bottom at 500, a lower end at 520 gives 515, one at 507 gives 505, and one at
            // 490 is used as it is, even though it lies inside the region.
            N.bottom = m > R.bottom + 5 ? std::max(m - 5, R.bottom + 5) : m;
        }
    }
    // N still has the region's left and right here, so the ends of the horizontals can only widen
    // it. It relies on ptStart being the left end. A vertical line found below overwrites the
    // value.
    for (const LIINE_INFO* l : {T, B}) {
        if (!l) continue;
        N.left = std::min(l->ptStart.x, N.left);
        N.right = std::max(l->ptEnd.x, N.right);
    }
    for (const LIINE_INFO& l : ver) {
        const int cx = LineCX(l), len = LineLen(l);
        // Verticals are filtered by length alone, and a third of the height is enough; where they
        // lie along the height is not tested.
        if (len <= H / 3) continue;
        const int64_t dL = std::llabs(cx - R.left), dR = std::llabs(cx - R.right);
        if (better(lrMode, len, leftLen, dL, leftDist) && cx < R.left + W / 3) {
            L = &l, leftLen = len, leftDist = dL;
            N.left = lowSide(std::min(l.ptStart.x, l.ptEnd.x), R.left);
        } else if (better(lrMode, len, rightLen, dR, rightDist) && cx > R.left + 2 * W / 3) {
            Q = &l, rightLen = len, rightDist = dR;
            const int64_t m = std::max(l.ptStart.x, l.ptEnd.x);
            // The right side comes in by up to 10 pixels where the bottom uses 5: with R.right at
            // 800, an end at 830 gives 820, one at 808 gives 805, and one at 790 stays.
            N.right = m > R.right + 5 ? std::max(m - 10, R.right + 5) : m;
        }
    }
    // Cross-checks: a side line lying well inside the ends of the two lines across it is not the
    // border; ends far apart near the region's side put the side just outside the region.
    const auto check = [](int64_t a, int64_t b, int64_t centre, int64_t region, int64_t outward, int64_t limit,
                          bool low, int64_t& side) {
        // a and b are the ends of the two crossing lines. For a left side with ends 100 and 110
        // and the line's centre at 140, 110 + 20 < 140 holds: a region side at 120 gives 110,
        // while one at 105, between the ends, gives 100.
        const int64_t lo = std::min(a, b), hi = std::max(a, b);
        const int64_t out = low ? std::max(region - 5, limit) : std::min(region + 5, limit);
        if (low ? hi + 20 < centre : lo - 20 > centre) side = lo < region && region < hi ? out : outward;
        // Runs second and so overrides the result above. Ends 40 and 110 with a region side at 120
        // are 70 apart and the larger is 10 away, so a left side becomes 115.
        if (std::llabs(a - b) >= 61 && std::llabs(hi - region) <= 19) side = out;
    };
    // The checks read the lines and R but not N, so a side corrected by one check does not
    // influence the next.
    if (T && B) {
        if (L) {
            const int64_t a = T->ptStart.x, b = B->ptStart.x;
            check(a, b, LineCX(*L), R.left, std::max(a, b), 0, true, N.left);
        }
        if (Q) {
            const int64_t a = T->ptEnd.x, b = B->ptEnd.x;
            check(a, b, LineCX(*Q), R.right, std::min(a, b), m_nWidth, false, N.right);
        }
    }
    // Here ptStart must be the upper end of a vertical line and ptEnd the lower one, since starts
    // are compared for the top and ends for the bottom.
    if (L && Q) {
        if (T) {
            const int64_t a = L->ptStart.y, b = Q->ptStart.y;
            check(a, b, LineCY(*T), R.top, std::max(a, b), 0, true, N.top);
        }
        if (B) {
            const int64_t a = L->ptEnd.y, b = Q->ptEnd.y;
            check(a, b, LineCY(*B), R.bottom, std::min(a, b), m_nHeight, false, N.bottom);
        }
    }
    if (L) {
        // Without a top line N.top still equals R.top, so the left line's start can raise it by at
        // most 5 pixels. With R.top at 100, a start at 60 gives 95, one at 97 gives 97 and one at
        // 130 gives 100.
        if (!T) N.top = Median(L->ptStart.y, N.top, R.top - 5);
        if (!B) N.bottom = Median(L->ptEnd.y, N.bottom, R.bottom + 5);
    }
    if (Q) {
        // Works from N.top as the left line left it, so both side lines together can raise the top
        // by 10 pixels, for instance from 100 to 95 and then to 90.
        if (!T) N.top = Median(Q->ptStart.y, N.top, N.top - 5);
        if (!B) N.bottom = Median(Q->ptEnd.y, N.bottom, N.bottom + 5);
    }
}

void CAutoCrop::AccurateCropOrganization(CRawImage&, Rects&, tagRECT region, Lines& hor, Lines& ver, bool,
                                         int topBottomMode, int leftRightMode) {
    tagRECT n;
    RegionCrop(region, hor, ver, topBottomMode, leftRightMode, n);
    AppendResult(n, 0, m_fAngle);
}

void CAutoCrop::AccuratePhotoCropBSCard(CRawImage&, Rects&, tagRECT region, Lines& hor, Lines& ver, bool horizontal,
                                        bool, int topBottomMode, int leftRightMode) {
    tagRECT n;
    RegionCrop(region, hor, ver, topBottomMode, leftRightMode, n);
    // Must come before AppendResult, which stores a copy of n.
    ResizeBSCardSide(hor, ver, horizontal, n);
    AppendResult(n, 0, m_fAngle);
}

// Moves only the pair of sides across the card's shorter direction as given by horizontal: top and
// bottom, or left and right. The other pair stays fixed and serves as the span that candidate
// lines are measured against. Both lists must be sorted by position, as each scan stops early.
void CAutoCrop::ResizeBSCardSide(Lines& hor, Lines& ver, bool horizontal, tagRECT& n) {
    const int H = RectH(n), W = RectW(n);
    bool stop = false;
    if (horizontal) {
        // The top looks farther out than the bottom: for a height of 400 that is 160 pixels
        // against 133.
        SideSnap top{H, 2 * H / 5, n.left, n.right};
        for (auto it = hor.begin(); it != hor.end() && !stop; ++it)
            top.Low(n.top, LineCY(*it), it->ptStart.x, it->ptEnd.x, stop);
        // The flag is shared by both scans; left set, it would keep the second one from starting.
        stop = false;
        SideSnap bottom{H, H / 3, n.left, n.right};
        for (auto it = hor.rbegin(); it != hor.rend() && !stop; ++it)
            bottom.High(n.bottom, LineCY(*it), it->ptStart.x, it->ptEnd.x, stop);
        return;
    }
    SideSnap left{W, W / 3, n.top, n.bottom};
    for (auto it = ver.begin(); it != ver.end() && !stop; ++it) left.Low(n.left, LineCX(*it), it->ptStart.y, it->ptEnd.y, stop);
    stop = false;
    SideSnap right{W, W / 3, n.top, n.bottom};
    for (auto it = ver.rbegin(); it != ver.rend() && !stop; ++it)
        right.High(n.right, LineCX(*it), it->ptStart.y, it->ptEnd.y, stop);
}

void CAutoCrop::ResizeRegionByGradient(CRawImage& grey, Lines& hor, Lines& ver, bool horizontal) {
    // Works on the first stored result in place, so a crop must have been appended before. The
    // grey image has to be 8 bits deep because its rows are read at one byte per pixel.
    if (m_vecCropRect.empty() || grey.IsEmpty() || grey.m_nBitCount != 8) return;
    tagRECT& c = m_vecCropRect[0];
    // Fixed before any side moves, so widening one side does not lengthen the reach for the
    // opposite one. A card of 900 by 500 allows 450 pixels.
    const int g = std::max(RectW(c), RectH(c)) / 2;
    // Text between the side and the line: one line longer than a third of the card along the
    // side, or elongated lines adding up to more than that.
    const auto textBetween = [&](tagRECT band, bool alongX) {
        CRawImage work;
        // The copy has the full image size, so band and card share coordinates and a band reaching
        // past the image needs no clipping. If it cannot be created the answer is no text, and the
        // side stays where it is.
        if (!work.Init(grey.m_nWidth, grey.m_nHeight, 8, 300)) return false;
        for (int y = 0; y < work.m_nHeight; ++y)
            for (int x = 0; x < work.m_nWidth; ++x) {
                const bool inside = y >= band.top && y <= band.bottom && x >= band.left && x <= band.right;
                // Grey values are inverted inside the band, 40 becoming 215, and everything
                // outside is flat 255, which keeps the card's own print out of the analysis.
                work.m_ppRows[y][x] = inside ? static_cast<unsigned char>(255 - grey.m_ppRows[y][x]) : 255;
            }
        CRawImage binary;
        work.GrayToBinary(&binary, 6);
        // The analysed rectangle is inset by one pixel, so a width or height of 2 would leave it
        // empty.
        if (binary.m_nWidth <= 2 || binary.m_nHeight <= 2) return false;
        libIPLayout::CAutoLayout layout;
        layout.SetLayoutAtttib(true, true);
        if (layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300) != 0) return false;
        // For a card 900 wide the limit is 300. One line of 310 is enough, and so are two of 160
        // by 20, each with ratio 8, adding up to 320. Pieces no more than three times as long as
        // thick add nothing to the sum.
        const int limit = (alongX ? RectW(c) : RectH(c)) / 3;
        int64_t s = 0;
        for (const TextLineInfo& l : layout.m_vecLines) {
            const int along = alongX ? RectW(l.rcLine) : RectH(l.rcLine);
            const int across = alongX ? RectH(l.rcLine) : RectW(l.rcLine);
            if (along > limit) return true;
            if (across > 0 && static_cast<double>(along) / across > 3) {
                s += along;
                if (s > limit) return true;
            }
        }
        return false;
    };
    // The strictly longest border line beyond a side, more than 40 pixels out and within g, with
    // an end near one of the card's corners.
    const auto target = [&](auto first, auto last, auto pos, auto beyond, auto ends, int64_t& at) {
        // Lines must arrive in order of growing distance from the side, because the first one
        // beyond g ends the search. Lines on the card's side of the edge give a negative distance
        // and are skipped. Nothing is written to at unless a line qualifies.
        int best = 0;
        bool found = false;
        for (; first != last; ++first) {
            const int64_t p = pos(*first);
            const int64_t d = beyond(p);
            if (d < 0) continue;
            if (d > g) break;
            if (ends(*first) && d > 40 && LineLen(*first) > best) {
                best = LineLen(*first);
                at = p;
                found = true;
            }
        }
        return found;
    };
    const auto nearX = [&](const LIINE_INFO& l) {
        return std::llabs(l.ptStart.x - c.left) < 40 || std::llabs(l.ptEnd.x - c.right) < 40;
    };
    const auto nearY = [&](const LIINE_INFO& l) {
        return std::llabs(l.ptStart.y - c.top) < 40 || std::llabs(l.ptEnd.y - c.bottom) < 40;
    };
    const auto cy = [](const LIINE_INFO& l) { return static_cast<int64_t>(LineCY(l)); };
    const auto cx = [](const LIINE_INFO& l) { return static_cast<int64_t>(LineCX(l)); };
    int64_t at = 0;
    if (horizontal) {
        // The reversed list visits lines from the top edge upwards. The search has to stand before
        // textBetween: it sets at, which the band is built from, and it spares the costly layout
        // analysis when no line was found.
        if (target(hor.rbegin(), hor.rend(), cy, [&](int64_t p) { return c.top - p; }, nearX, at) &&
            textBetween({c.left, at, c.right, c.top}, true))
            c.top = at;
        if (target(hor.begin(), hor.end(), cy, [&](int64_t p) { return p - c.bottom; }, nearX, at) &&
            textBetween({c.left, c.bottom, c.right, at}, true))
            c.bottom = at;
        return;
    }
    if (target(ver.rbegin(), ver.rend(), cx, [&](int64_t p) { return c.left - p; }, nearY, at) &&
        textBetween({at, c.top, c.left, c.bottom}, false))
        c.left = at;
    if (target(ver.begin(), ver.end(), cx, [&](int64_t p) { return p - c.right; }, nearY, at) &&
        textBetween({c.right, c.top, at, c.bottom}, false))
        c.right = at;
}

// Each side is decided by how many rectangles touch the strip between the two candidate positions:
// few mean the side of e, more keep that of a. Without rectangles e is taken whole.
void CAutoCrop::ResizeByTextLine(Rects& rects, tagRECT a, tagRECT e, tagRECT& out) {
    if (rects.empty()) {
        out = e;
        return;
    }
    out = a;
    const int64_t l0 = std::min(a.left, e.left), r0 = std::max(a.right, e.right);
    const int64_t t0 = std::min(a.top, e.top), b0 = std::max(a.bottom, e.bottom);
    // The permitted count depends on orientation. For a horizontal card with tops at 100 and 160,
    // two rectangles touching that strip give the top of e, three keep that of a.
    const int across = m_bHorizontal ? 2 : 4, along = m_bHorizontal ? 4 : 2;
    // The strips are built from a and e, not from out, so the four decisions are independent of
    // their order.
    if (Touching(rects, {l0, std::min(a.top, e.top), r0, std::max(a.top, e.top)}) <= across) out.top = e.top;
    if (Touching(rects, {l0, std::min(a.bottom, e.bottom), r0, std::max(a.bottom, e.bottom)}) <= across)
        out.bottom = e.bottom;
    if (Touching(rects, {std::min(a.left, e.left), t0, std::max(a.left, e.left), b0}) <= along) out.left = e.left;
    if (Touching(rects, {std::min(a.right, e.right), t0, std::max(a.right, e.right), b0}) <= along)
        out.right = e.right;
}

// b is both limit and result: the new sides are clipped to it, and it is left unchanged when false
// is returned.
bool CAutoCrop::CalTaiWanIDRegion(const TextLines& lines, tagRECT& b) {
    if (lines.empty() || b.left >= b.right || b.top >= b.bottom) return false;
    TextLines sorted = lines;
    std::sort(sorted.begin(), sorted.end(), sort_text_line_width_reverse);
    tagRECT s = sorted[0].rcLine;
    if (sorted.size() > 1) {
        const tagRECT& s2 = sorted[1].rcLine;
        const int w1 = RectW(s), w2 = RectW(s2);
        // Shared width of the two widest lines, negative when they lie apart. Spans 100 to 500 and
        // 200 to 500 give 400 + 300 - 400 = 300, above 0.4 * 300 = 120, so the second replaces the
        // first if it is at least as tall.
        const int64_t overlap = w1 + w2 - (std::max(s.right, s2.right) - std::min(s.left, s2.left));
        if (std::min(w1, w2) * 0.4 < static_cast<double>(overlap) && RectH(s2) >= RectH(s)) s = s2;
    }
    const int h = RectH(s);
    // Some line must start at least 3.5 line heights below the chosen one, or the layout is
    // refused. A bottom at 200 with height 40 asks for a line starting at 340 or lower.
    const auto t = static_cast<int64_t>(static_cast<double>(s.bottom) + 3.5 * h);
    if (t < 1 || std::none_of(lines.begin(), lines.end(), [&](const TextLineInfo& l) { return l.rcLine.top >= t; }))
        return false;
    const int64_t cx = (s.left + s.right) / 2;
    const int w = RectW(s);
    // For a line from 300 to 700 across and 160 to 200 down, cx is 500, w 400 and h 40, which
    // gives left 100, top 130, right 1150 and bottom 440 before clipping to b.
    b.left = std::max(b.left, cx - w);
    b.top = std::max(b.top, s.top - h + 10);
    b.right = std::min(b.right, static_cast<int64_t>(static_cast<double>(cx) + 1.6 * w + 10));
    b.bottom = std::min(b.bottom, s.bottom + 6 * static_cast<int64_t>(h));
    return true;
}

bool CAutoCrop::FindRegion(TextLines& lines, tagRECT& rect, int kind) {
    // Kind 1 is the only one handled; for another kind, or without lines, the result is false and
    // rect is not touched.
    return kind == 1 && !lines.empty() && CalTaiWanIDRegion(lines, rect);
}

bool CAutoCrop::CalLineRegion(Lines& hor, Lines& ver, tagRECT& rect) {
    CQXLineDetector detector;
    detector.qxGetBusinessCardRegion(hor, ver, std::min(m_nWidth / 5, m_nHeight / 5), rect);
    return true;
}

void CAutoCrop::CalBSRegion(Rects& rects, tagRECT a, tagRECT e, tagRECT& out) {
    const auto area = [](const tagRECT& r) { return static_cast<double>(RectW(r)) * RectH(r); };
    // a is considered only when it exceeds four fifths of e's area: against 100000, an area of
    // 85000 goes on to the side-by-side choice, while 70000 gives e. The areas are doubles, so
    // large sides do not overflow an int.
    if (0.8 * area(e) < area(a)) {
        out = a;
        ResizeByTextLine(rects, a, e, out);
    } else {
        out = e;
    }
}

// Tests whether b can follow a in one row, or one column when not horizontal: similar size, small
// gap and aligned centres. Heights 40 and 44 give m = 10, so the gap must be under 48 and the
// centres within 10. Overlap gives a negative gap and passes; a size below 4 makes m zero and
// fails.
bool CAutoCrop::IsValidNNC(tagRECT a, tagRECT b, bool horizontal) {
    const int sa = horizontal ? RectH(a) : RectW(a), sb = horizontal ? RectH(b) : RectW(b);
    const int m = std::min(sa / 4, sb / 4);
    const int64_t gap = horizontal ? b.left - a.right : b.top - a.bottom;
    const int64_t ca = horizontal ? (a.top + a.bottom) / 2 : (a.left + a.right) / 2;
    const int64_t cb = horizontal ? (b.top + b.bottom) / 2 : (b.left + b.right) / 2;
    return std::abs(sa - sb) < m && gap < static_cast<int64_t>(1.2 * sa) && std::llabs(ca - cb) <= m;
}

void CAutoCrop::ExtractRedColor(CRawImage& image, tagRECT rect, int& count) {
    // Cleared first, so an empty image or another bit depth reports zero.
    count = 0;
    if (image.IsEmpty() || image.m_nBitCount != 24) return;
    const int64_t y0 = std::max<int64_t>(0, rect.top), y1 = std::min<int64_t>(image.m_nHeight, rect.bottom);
    const int64_t x0 = std::max<int64_t>(0, rect.left), x1 = std::min<int64_t>(image.m_nWidth, rect.right);
    for (int64_t y = y0; y < y1; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        for (int64_t x = x0; x < x1; ++x) {
            const int bl = row[3 * x], gr = row[3 * x + 1], rd = row[3 * x + 2];
            // Pixels are stored blue, green, red. With red at 200, green and blue must both be
            // below 180, which keeps bright greys and whites out of the count.
            if (rd > 128 && rd - gr > 20 && rd - bl > 20) ++count;
        }
    }
}

bool CAutoCrop::BeIntersection(tagRECT a, tagRECT b) { return Touch(a, b); }
