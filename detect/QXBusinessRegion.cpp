// Business-card region: among the horizontal and vertical lines of a whole image, the card's
// sides are the lines whose ends meet perpendicular lines (corners), found by four side passes;
// the rectangle is then built from the closed sides, filling missing ones from line ends, and
// moved outwards where perpendicular lines reach beyond it.
//
// A side chosen through a partner or best index that is -1 has no line: such a side keeps its
// value and passes -1 on (no line is ever read for -1).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "detect/FrameLineMerge.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = CQXLineDetector::Lines;

// The midpoint helpers use integer division, so the half is dropped: ends at x 10 and 15 give 12.
// A slightly tilted line is thus represented by one position.
int64_t MX(const LIINE_INFO& l) { return (l.ptStart.x + l.ptEnd.x) / 2; }
int64_t MY(const LIINE_INFO& l) { return (l.ptStart.y + l.ptEnd.y) / 2; }
// An index is usable only inside the list, so this one test rejects both the -1 of a side that was
// not found and a value past the end.
bool Valid(const Lines& lines, int i) { return i >= 0 && i < static_cast<int>(lines.size()); }
// Prefers the line that meets a corner of a closed side over the best line found by that side's
// own pass. The result can still be -1, which is why callers pass it through v or h.
int Pick(int partner, const SIDE_INFO& side) { return partner != -1 ? partner : side.nBestIndex; }
// Narrows to 32 bits so that both arguments of std::min and std::max have one type; the coordinate
// has to fit.
int32_t I(int64_t v) { return static_cast<int32_t>(v); }

// Top and Bottom take the horizontal lines as sides and the vertical ones as perpendiculars; Left
// and Right are called with the two lists swapped.
enum class Pass { Top, Bottom, Left, Right };

// One side pass.  Top and left passes walk their lines forwards and look at the near (first) end
// of each perpendicular line; bottom and right passes walk backwards down to just past the
// opposite pass's choice and look at the far (second) end.  A line with one partner wins by the
// longest total; a line closed at both ends wins by the smallest corner gap (a gap of at most 19
// always replaces).  While no perpendicular line has reached past it, a line is the pass's outer
// line.
SIDE_INFO SidePass(CQXLineDetector& d, Pass pass, Lines& sides, Lines& perps, int tol, const SIDE_INFO* earlier,
                   const Lines& earlierLines) {
    SIDE_INFO info;
    const int n = static_cast<int>(sides.size());
    const bool forwards = pass == Pass::Top || pass == Pass::Left;
    int from = 0, to = n - 1;
    if (!forwards) {
        from = n - 1;
        // Stopping just past the opposite choice keeps one line from serving as both sides. If the
        // top pass chose index 2 of 6, the bottom pass visits 5, 4 and 3; if it chose the last
        // line, the loop does not run and every index stays -1.
        to = earlier != nullptr && earlier->nBestIndex != -1 ? earlier->nBestIndex + 1 : 0;
    }
    const bool horizontalSides = pass == Pass::Top || pass == Pass::Bottom;
    const bool nearStart = forwards;
    // Only the bottom pass compares itself with the earlier choice's geometry; the right pass uses
    // its earlier result solely for the loop limit.
    const LIINE_INFO* chosenTop =
        pass == Pass::Bottom && earlier != nullptr && Valid(earlierLines, earlier->nBestIndex) ? &earlierLines[earlier->nBestIndex]
                                                                                          : nullptr;
    // Declared outside the loop on purpose: once a perpendicular line has reached past a side, the
    // flag stays false for all later sides, so nOuterIndex ends as the last line visited before
    // that happened.
    bool outer = true;
    int bestTotal = 0;
    int bestGap = INT_MAX;
    for (int idx = from; forwards ? idx <= to : idx >= to; idx += forwards ? 1 : -1) {
        LIINE_INFO& s = sides[idx];
        // first is the perpendicular line at the side's ptStart and second the one at its ptEnd.
        // The tests treat ptStart as the left or upper end.
        int best1 = INT_MAX, best2 = INT_MAX, first = -1, second = -1;
        const int64_t ms = horizontalSides ? MY(s) : MX(s);
        for (int pi = 0; pi < static_cast<int>(perps.size()); ++pi) {
            LIINE_INFO& p = perps[pi];
            tagPOINT nearEnd = nearStart ? p.ptStart : p.ptEnd;
            // The outer flag, then the window test.
            bool window = true;
            switch (pass) {
                case Pass::Top:
                    // The flag is updated before the window and range tests, so a perpendicular
                    // line that those tests go on to skip still counts as reaching past this side.
                    if (p.ptStart.y < ms - tol) outer = false;
                    window = p.ptStart.y >= ms - tol && p.ptStart.y <= ms + tol;
                    break;
                case Pass::Bottom:
                    if (p.ptEnd.y > ms + tol) outer = false;
                    window = p.ptEnd.y >= ms - tol && p.ptEnd.y <= ms + tol;
                    break;
                case Pass::Left:
                    if (p.ptStart.x < ms - tol) outer = false;
                    window = p.ptStart.x >= ms - tol && p.ptStart.x <= ms + tol;
                    break;
                case Pass::Right:
                    if (p.ptEnd.x > ms + tol) outer = false;
                    break;
            }
            if (!window) continue;
            bool range;
            if (horizontalSides) {
                const int64_t m = MX(p);
                // Keeps perpendicular lines whose middle is near or beyond an end of the side,
                // since a corner cannot be in its interior. With a side from x 100 to 900 and tol
                // 40, middles at 130 and 870 pass and 500 does not.
                range = m < s.ptStart.x + tol || m > s.ptEnd.x - tol;
                if (chosenTop != nullptr) {
                    // A vertical line must also be near or beyond an end of the chosen top line,
                    // so that bottom corners are formed by lines that could bound the same card.
                    range = range && (m <= chosenTop->ptStart.x + tol || m >= chosenTop->ptEnd.x - tol);
                }
            } else {
                const int64_t m = MY(p);
                range = m < s.ptStart.y + tol || m > s.ptEnd.y - tol;
                // This pass leaves window true and tests the side's position along the horizontal
                // line instead. With a line from x 100 to 900 and tol 40, a side at 870 is
                // accepted and one at 500, well inside both ends, is not.
                if (pass == Pass::Right) range = range && (MX(s) <= p.ptStart.x + tol || MX(s) >= p.ptEnd.x - tol);
            }
            if (!range) continue;

            const int t = d.qxgetDistancePoint2Line(s.ptStart, s.ptEnd, nearEnd);
            const int d1 = d.qxgetDistancePoint2Line(p.ptStart, p.ptEnd, s.ptStart);
            const int d2 = d.qxgetDistancePoint2Line(p.ptStart, p.ptEnd, s.ptEnd);
            const int e1 = SegmentLength(nearEnd, s.ptStart);
            const int e2 = SegmentLength(nearEnd, s.ptEnd);
            // A corner needs one small distance, either from the perpendicular's end to the side
            // or from the side's end to the perpendicular. Requiring e1 < e2 here and e2 < e1
            // below gives each perpendicular line to its closer end, so first and second never
            // name the same line, and equal distances join neither. The strict comparison with
            // best1 keeps the earlier line on a tie.
            if (std::min(t, d1) < tol && e1 < best1 && e1 < e2) {
                best1 = e1;
                first = pi;
            }
            if (std::min(t, d2) < tol && e2 < best2 && e2 < e1) {
                best2 = e2;
                second = pi;
            }
        }
        const int partners = (first != -1) + (second != -1);
        // The score is the side's length plus those of its partners, so nLength must be current in
        // both lists before a pass starts.
        const int total = s.nLength + (first != -1 ? perps[first].nLength : 0) + (second != -1 ? perps[second].nLength : 0);
        // The strict comparison keeps the line visited first when totals are equal. nClosedIndex
        // is not touched, so it can name a different line from nBestIndex; the partner indices
        // always go with nBestIndex.
        if (partners == 1 && total > bestTotal) {
            info.nBestIndex = idx;
            info.nFirstPartner = first;
            info.nSecondPartner = second;
            bestTotal = total;
        } else if (partners == 2 && total > bestTotal - tol) {
            const LIINE_INFO& f = perps[first];
            const LIINE_INFO& g = perps[second];
            int64_t gap;
            switch (pass) {
                case Pass::Top:
                    // The smaller of the two corner offsets is taken, so one tight corner is
                    // enough: offsets of 3 and 30 give a gap of 3.
                    gap = std::min(std::llabs(f.ptStart.y - s.ptStart.y), std::llabs(g.ptStart.y - s.ptEnd.y));
                    break;
                case Pass::Bottom:
                    gap = std::min(std::llabs(f.ptEnd.y - s.ptStart.y), std::llabs(g.ptEnd.y - s.ptEnd.y));
                    break;
                case Pass::Left:
                    gap = std::min(std::llabs(f.ptStart.x - s.ptStart.x), std::llabs(g.ptStart.x - s.ptEnd.x));
                    break;
                default:
                    gap = std::min(std::llabs(f.ptEnd.x - s.ptStart.x), std::llabs(g.ptEnd.x - s.ptEnd.x));
                    break;
            }
            // Because gaps up to 19 always qualify, bestGap can grow: after a gap of 5, a later
            // line with 12 replaces it and 12 becomes the value to beat. bestTotal can likewise
            // shrink by less than tol at each replacement.
            if (gap < bestGap || gap <= 19) {
                info.nBestIndex = idx;
                info.nClosedIndex = idx;
                info.nFirstPartner = first;
                info.nSecondPartner = second;
                bestGap = static_cast<int>(std::min<int64_t>(gap, INT_MAX));
                bestTotal = total;
            }
        }
        // Recorded only after all perpendicular lines have been checked against this side, and
        // independently of whether it has any partner.
        if (outer) info.nOuterIndex = idx;
    }
    return info;
}

}  // namespace

// Detects lines in an 8-bit image, merges them, keeps the merged lists in the members and derives
// the region from them. An empty image or another depth gives no detected lines. The result is 1
// in every case, so the caller cannot tell from it whether a card was found; roi is only stored
// here.
int CQXLineDetector::qxdetectFrameLineBusinessCardEx(CRawImage& image, tagRECT roi, double scale, tagRECT& region) {
    m_dScale = scale;
    m_vecHorLine.clear();
    m_vecVerLine.clear();
    m_rcROI = roi;
    const int W = image.m_nWidth, Ht = image.m_nHeight;
    Lines hor, ver;
    if (!image.IsEmpty() && image.m_nBitCount == 8) qxlsdFrameLine(image.m_ppRows, W, Ht, scale, hor, ver);
    for (Lines* list : {&hor, &ver}) {
        for (LIINE_INFO& line : *list) line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    }
    // Each direction is measured against its own image dimension. In a 1600 x 1200 image the limit
    // is 150 for vertical lines and 200 for horizontal ones.
    qxBusinessCardMergeLineEx(hor, ver, false, Ht / 8);
    qxBusinessCardMergeLineEx(hor, ver, true, W / 8);
    // The members receive copies of the merged lists, so the lengths recomputed during the region
    // search change only the local lists.
    m_vecHorLine.insert(m_vecHorLine.end(), hor.begin(), hor.end());
    m_vecVerLine.insert(m_vecVerLine.end(), ver.begin(), ver.end());
    // The whole image has to be set first: the region search returns early when either list is
    // empty, and a side for which no line or line end is found keeps this value.
    region.left = 0;
    region.top = 0;
    region.right = W;
    region.bottom = Ht;
    // The corner tolerance is a tenth of the smaller dimension, for example 120 pixels for 1600 x
    // 1200.
    qxGetBusinessCardRegion(hor, ver, std::min(W / 10, Ht / 10), region);
    return 1;
}

// Merges one of the two lists, chosen by horizontal, and leaves the other alone. minLength serves
// both as the gap setting and as the minimum length setting.
void CQXLineDetector::qxBusinessCardMergeLineEx(Lines& hor, Lines& ver, bool horizontal, int minLength) {
    OverlapMergeSettings s;
    s.mergeMax = 29;
    s.verticalByMid = true;
    s.gap = minLength;
    s.dropShort = true;
    s.minLength = minLength;
    s.keepLongerAcross = true;
    OverlapMerge(horizontal ? hor : ver, horizontal, s);
}

void CQXLineDetector::qxGetBusinessCardRegion(Lines& hor, Lines& ver, int tol, tagRECT& region) {
    // Corners need lines of both directions, so with either list empty the caller's region stays
    // as it was.
    if (hor.empty() || ver.empty()) return;
    for (Lines* list : {&hor, &ver}) {
        // The lists may come from a merge, and the passes rank sides by nLength, so the lengths
        // are taken again from the present end points.
        for (LIINE_INFO& line : *list) line.nLength = SegmentLength(line.ptStart, line.ptEnd);
    }
    // Top must run before bottom and left before right, because the second pass of each pair stops
    // at the first one's best index.
    SIDE_INFO top = SidePass(*this, Pass::Top, hor, ver, tol, nullptr, hor);
    SIDE_INFO bottom = SidePass(*this, Pass::Bottom, hor, ver, tol, &top, hor);
    SIDE_INFO left = SidePass(*this, Pass::Left, ver, hor, tol, nullptr, ver);
    SIDE_INFO right = SidePass(*this, Pass::Right, ver, hor, tol, &left, ver);
    qxGetRegionBySideInfo(hor, ver, left, top, right, bottom, tol, region);
}

// Builds the rectangle according to which sides are closed, meaning they have a corner at both
// ends. Opposite pairs are tested before adjacent ones, so with left, top and bottom closed the
// top-bottom branch runs and uses the closed left line too. Each branch ends in
// qxBusinessCardPostProcess, where an index of -1 means that the side rests on no line.
void CQXLineDetector::qxGetRegionBySideInfo(Lines& H, Lines& V, SIDE_INFO& left, SIDE_INFO& top, SIDE_INFO& right,
                                            SIDE_INFO& bottom, int tol, tagRECT& region) {
    const int Lc = Valid(V, left.nClosedIndex) ? left.nClosedIndex : -1;
    const int Tc = Valid(H, top.nClosedIndex) ? top.nClosedIndex : -1;
    const int Rc = Valid(V, right.nClosedIndex) ? right.nClosedIndex : -1;
    const int Bc = Valid(H, bottom.nClosedIndex) ? bottom.nClosedIndex : -1;
    // These reduce any unusable index to -1, so later code can compare with -1 alone before
    // reading a line.
    auto v = [&](int i) { return Valid(V, i) ? i : -1; };
    auto h = [&](int i) { return Valid(H, i) ? i : -1; };
    // Side setters that read nothing for a missing line.
    auto setLeft = [&](int i) { if (Valid(V, i)) region.left = MX(V[i]); };
    auto setRight = [&](int i) { if (Valid(V, i)) region.right = MX(V[i]); };
    auto setTop = [&](int i) { if (Valid(H, i)) region.top = MY(H[i]); };
    auto setBottom = [&](int i) { if (Valid(H, i)) region.bottom = MY(H[i]); };
    // Extremes over the named lines that exist; false when none does.
    auto maxOf = [](std::initializer_list<const LIINE_INFO*> lines, auto field, int64_t& out) {
        bool any = false;
        for (const LIINE_INFO* l : lines) {
            if (l == nullptr) continue;
            out = any ? std::max(out, field(*l)) : field(*l);
            any = true;
        }
        return any;
    };
    auto minOf = [](std::initializer_list<const LIINE_INFO*> lines, auto field, int64_t& out) {
        bool any = false;
        for (const LIINE_INFO* l : lines) {
            if (l == nullptr) continue;
            out = any ? std::min(out, field(*l)) : field(*l);
            any = true;
        }
        return any;
    };
    // A missing line becomes a null pointer, which maxOf and minOf skip.
    auto Hp = [&](int i) { return Valid(H, i) ? &H[i] : nullptr; };
    auto Vp = [&](int i) { return Valid(V, i) ? &V[i] : nullptr; };
    auto x1 = [](const LIINE_INFO& l) { return l.ptStart.x; };
    auto x2 = [](const LIINE_INFO& l) { return l.ptEnd.x; };
    auto y1 = [](const LIINE_INFO& l) { return l.ptStart.y; };
    auto y2 = [](const LIINE_INFO& l) { return l.ptEnd.y; };
    // Shared by all branches and written only when maxOf or minOf returns true, so it must be read
    // only behind that result.
    int64_t value = 0;

    if (Lc != -1 && Tc != -1 && Rc != -1 && Bc != -1) {
        // With four closed sides the inner end of each tilted line is used instead of its middle:
        // a left line running from x 100 to 108 gives 108, where the middle would be 104.
        region.left = std::max(I(V[Lc].ptStart.x), I(V[Lc].ptEnd.x));
        region.top = std::max(I(H[Tc].ptStart.y), I(H[Tc].ptEnd.y));
        region.right = std::min(I(V[Rc].ptStart.x), I(V[Rc].ptEnd.x));
        region.bottom = std::min(I(H[Bc].ptStart.y), I(H[Bc].ptEnd.y));
        qxBusinessCardPostProcess(H, V, Lc, Tc, Rc, Bc, tol, region);
    } else if (Tc != -1 && Bc != -1) {
        region.top = MY(H[Tc]);
        region.bottom = MY(H[Bc]);
        int l = -1, r = -1;
        if (Lc != -1) {
            region.left = MX(V[Lc]);
            l = Lc;
        } else {
            const int p = v(top.nFirstPartner), q = v(bottom.nFirstPartner);
            // Equal indices mean that one vertical line meets both the top and the bottom side, or
            // that both partners are missing. In the second case setLeft does nothing, l stays -1,
            // and the post-processing takes the left side from the ends of the top and bottom
            // lines.
            if (p == q) {
                setLeft(p);
                l = p;
            } else if (v(left.nBestIndex) != -1) {
                l = left.nBestIndex;
                setLeft(l);
            } else {
                const int hi = std::max(p, q), lo = std::min(p, q);
                setLeft(hi);
                if (lo != -1 && MX(V[hi]) - tol >= std::min(H[Tc].ptStart.x, H[Bc].ptStart.x)) setLeft(lo);
            }
        }
        if (Rc != -1) {
            region.right = MX(V[Rc]);
            r = Rc;
        } else {
            const int p = v(top.nSecondPartner), q = v(bottom.nSecondPartner);
            // The right side mirrors the left, using the second partners, which belong to the
            // ptEnd corners of the top and bottom lines.
            if (p == q) {
                setRight(p);
                r = p;
            } else if (v(right.nBestIndex) != -1) {
                r = right.nBestIndex;
                setRight(r);
            } else {
                const int hi = std::max(p, q), lo = std::min(p, q);
                if (lo != -1 && std::max(H[Tc].ptEnd.x, H[Bc].ptEnd.x) < MX(V[lo]) + tol) {
                    setRight(lo);
                } else {
                    setRight(hi);
                }
            }
        }
        qxBusinessCardPostProcess(H, V, l, Tc, r, Bc, tol, region);
    } else if (Lc != -1 && Rc != -1) {
        region.left = MX(V[Lc]);
        region.right = MX(V[Rc]);
        int t = -1, b = -1;
        if (Tc != -1) {
            region.top = MY(H[Tc]);
            t = Tc;
        } else {
            const int p = h(left.nFirstPartner), q = h(right.nFirstPartner);
            // Here the partners are horizontal lines: the first partner of a vertical side is at
            // its upper end, the second at its lower end. If both are -1, t stays -1 and the top
            // comes from the upper ends of the left and right lines.
            if (p == q) {
                setTop(p);
                t = p;
            } else if (h(top.nBestIndex) != -1) {
                t = top.nBestIndex;
                setTop(t);
            } else {
                const int hi = std::max(p, q), lo = std::min(p, q);
                setTop(hi);
                if (lo != -1 && MY(H[hi]) - tol >= std::min(V[Lc].ptStart.y, V[Rc].ptStart.y)) setTop(lo);
            }
        }
        if (Bc != -1) {
            region.bottom = MY(H[Bc]);
            b = Bc;
        } else {
            const int p = h(left.nSecondPartner), q = h(right.nSecondPartner);
            if (p == q) {
                setBottom(p);
                b = p;
            } else if (h(bottom.nBestIndex) != -1) {
                b = bottom.nBestIndex;
                setBottom(b);
            } else {
                const int hi = std::max(p, q), lo = std::min(p, q);
                if (lo != -1 && std::max(V[Lc].ptEnd.y, V[Rc].ptEnd.y) < MY(H[lo]) + tol) {
                    setBottom(lo);
                } else {
                    setBottom(hi);
                }
            }
        }
        qxBusinessCardPostProcess(H, V, Lc, t, Rc, b, tol, region);
    } else if (Lc != -1 && Tc != -1) {
        region.left = MX(V[Lc]);
        region.top = MY(H[Tc]);
        const int f = v(Pick(top.nSecondPartner, right));
        int e = h(Pick(left.nSecondPartner, bottom));
        if (f != -1) {
            region.right = MX(V[f]);
            if (maxOf({&H[Tc], Hp(e)}, x2, value) && MX(V[f]) + tol < value) region.right = value;
        }
        if (e != -1) {
            region.bottom = MY(H[e]);
            // If a vertical line runs more than tol below the chosen bottom line, its end becomes
            // the bottom. With the line at y 700, tol 40 and an end at 760, 740 < 760 moves the
            // side to 760.
            if (maxOf({&V[Lc], Vp(f)}, y2, value) && MY(H[e]) + tol < value) {
                region.bottom = value;
                // The bottom no longer rests on a line. With -1 for both right and bottom, the
                // post-processing has no complete pair and leaves this rectangle unchanged.
                e = -1;
            }
        }
        qxBusinessCardPostProcess(H, V, Lc, Tc, -1, e, tol, region);
    } else if (Lc != -1 && Bc != -1) {
        region.left = MX(V[Lc]);
        region.bottom = MY(H[Bc]);
        const int c0 = v(Pick(bottom.nSecondPartner, right));
        const int d0 = h(Pick(left.nFirstPartner, top));
        // c0 and d0 keep the original lines for both reach tests, while c and d are what is passed
        // on. Clearing d therefore does not alter the test of the right side that follows.
        int c = c0, d = d0;
        setRight(c0);
        setTop(d0);
        // A vertical line that starts more than tol above the chosen top line moves the top there:
        // with the line at y 300, tol 40 and a start at 200, 200 < 260 gives 200.
        if (d0 != -1 && minOf({&V[Lc], Vp(c0)}, y1, value) && value < MY(H[d0]) - tol) {
            region.top = value;
            d = -1;
        }
        if (c0 != -1 && maxOf({Hp(d0), &H[Bc]}, x2, value) && MX(V[c0]) + tol < value) {
            region.right = value;
            c = -1;
        }
        qxBusinessCardPostProcess(H, V, Lc, d, c, Bc, tol, region);
    } else if (Rc != -1 && Tc != -1) {
        region.right = MX(V[Rc]);
        region.top = MY(H[Tc]);
        const int b0 = v(Pick(top.nFirstPartner, left));
        const int e0 = h(Pick(right.nSecondPartner, bottom));
        int b = b0, e = e0;
        setLeft(b0);
        setBottom(e0);
        // The left side moves out when a horizontal line starts more than tol to its left. As
        // above, b0 and e0 stay fixed for both tests, and only b and e are cleared.
        if (b0 != -1 && minOf({&H[Tc], Hp(e0)}, x1, value) && value < MX(V[b0]) - tol) {
            region.left = value;
            b = -1;
        }
        if (e0 != -1 && maxOf({&V[Rc], Vp(b0)}, y2, value) && MY(H[e0]) + tol < value) {
            region.bottom = value;
            e = -1;
        }
        qxBusinessCardPostProcess(H, V, b, Tc, Rc, e, tol, region);
    } else if (Rc != -1 && Bc != -1) {
        region.right = MX(V[Rc]);
        region.bottom = MY(H[Bc]);
        const int b0 = v(Pick(bottom.nFirstPartner, left));
        const int t0 = h(Pick(right.nFirstPartner, top));
        int b = b0;
        setLeft(b0);
        setTop(t0);
        if (t0 != -1 && minOf({&V[Rc], Vp(b0)}, y1, value) && value < MY(H[t0]) - tol) region.top = value;
        if (b0 != -1 && minOf({&H[Bc], Hp(t0)}, x1, value) && value < MX(V[b0]) - tol) {
            region.left = value;
            b = -1;
        }
        qxBusinessCardPostProcess(H, V, b, -1, Rc, Bc, tol, region);
    } else if (Lc != -1) {
        region.left = MX(V[Lc]);
        // With a single closed side, its partners supply the two adjacent sides, and a missing
        // partner is replaced by that side's own best line.
        const int d = h(Pick(left.nFirstPartner, top));
        setTop(d);
        const int e = h(Pick(left.nSecondPartner, bottom));
        setBottom(e);
        // The opposite side has no corner with the closed one, so it comes from its own pass: the
        // best line, then the outer line. Failing both, the farthest right end of the adjacent
        // lines is used, and if those are missing too, the value on entry remains.
        int c = v(right.nBestIndex) != -1 ? right.nBestIndex : v(right.nOuterIndex);
        if (c != -1) {
            setRight(c);
        } else if (maxOf({Hp(d), Hp(e)}, x2, value)) {
            region.right = value;
        }
        qxBusinessCardPostProcess(H, V, Lc, d, c, e, tol, region);
    } else if (Tc != -1) {
        region.top = MY(H[Tc]);
        const int b = v(Pick(top.nFirstPartner, left));
        setLeft(b);
        const int c = v(Pick(top.nSecondPartner, right));
        setRight(c);
        // Same order of choice for the bottom: best line, outer line, then the lowest end of the
        // left and right lines.
        int e = h(bottom.nBestIndex) != -1 ? bottom.nBestIndex : h(bottom.nOuterIndex);
        if (e != -1) {
            setBottom(e);
        } else if (maxOf({Vp(b), Vp(c)}, y2, value)) {
            region.bottom = value;
        }
        qxBusinessCardPostProcess(H, V, b, Tc, c, e, tol, region);
    } else if (Rc != -1) {
        region.right = MX(V[Rc]);
        const int d = h(Pick(right.nFirstPartner, top));
        setTop(d);
        const int e = h(Pick(right.nSecondPartner, bottom));
        setBottom(e);
        // The left side opposite a closed right side falls back to the leftmost start of the top
        // and bottom lines.
        int b = v(left.nBestIndex) != -1 ? left.nBestIndex : v(left.nOuterIndex);
        if (b != -1) {
            setLeft(b);
        } else if (minOf({Hp(d), Hp(e)}, x1, value)) {
            region.left = value;
        }
        qxBusinessCardPostProcess(H, V, b, d, Rc, e, tol, region);
    } else if (Bc != -1) {
        region.bottom = MY(H[Bc]);
        const int b = v(Pick(bottom.nFirstPartner, left));
        setLeft(b);
        const int c = v(Pick(bottom.nSecondPartner, right));
        setRight(c);
        int d = h(top.nBestIndex) != -1 ? top.nBestIndex : h(top.nOuterIndex);
        if (d != -1) {
            setTop(d);
        } else if (minOf({Vp(b), Vp(c)}, y1, value)) {
            region.top = value;
        }
        qxBusinessCardPostProcess(H, V, b, d, c, Bc, tol, region);
    } else {
        // No side is closed, so every side takes its pass's best line, or else its outer line,
        // before the missing ones are filled from line ends.
        const int l = v(left.nBestIndex) != -1 ? left.nBestIndex : v(left.nOuterIndex);
        const int t = h(top.nBestIndex) != -1 ? top.nBestIndex : h(top.nOuterIndex);
        const int r = v(right.nBestIndex) != -1 ? right.nBestIndex : v(right.nOuterIndex);
        const int b = h(bottom.nBestIndex) != -1 ? bottom.nBestIndex : h(bottom.nOuterIndex);
        setLeft(l);
        setTop(t);
        setRight(r);
        setBottom(b);
        const bool L = l != -1, T = t != -1, R = r != -1, B = b != -1;
        if (!(L && T && R && B)) {
            // The order of these cases matters. Once left-right and top-bottom pairs have been
            // handled, the remaining cases have exactly two adjacent sides, and each line's far
            // end supplies the side opposite the other: top and left alone give the right from the
            // top line's end and the bottom from the left line's end. With one side or none, the
            // others keep their values.
            if (L && R && T) {
                region.bottom = std::max(V[l].ptEnd.y, V[r].ptEnd.y);
            } else if (L && R) {
                region.top = std::min(V[l].ptStart.y, V[r].ptStart.y);
                if (!B) region.bottom = std::max(V[l].ptEnd.y, V[r].ptEnd.y);
            } else if (T && B) {
                if (L) {
                    region.right = std::max(H[t].ptEnd.x, H[b].ptEnd.x);
                } else {
                    region.left = std::min(H[t].ptStart.x, H[b].ptStart.x);
                    if (!R) region.right = std::max(H[t].ptEnd.x, H[b].ptEnd.x);
                }
            } else if (T && L) {
                region.right = H[t].ptEnd.x;
                region.bottom = V[l].ptEnd.y;
            } else if (L && B) {
                region.top = V[l].ptStart.y;
                region.right = H[b].ptEnd.x;
            } else if (T && R) {
                region.left = H[t].ptStart.x;
                region.bottom = V[r].ptEnd.y;
            } else if (R && B) {
                region.left = H[b].ptStart.x;
                region.top = V[r].ptStart.y;
            }
        }
        qxBusinessCardPostProcess(H, V, l, t, r, b, tol, region);
    }
}

// Adjusts the rectangle by the reach of the side lines. A side without a line takes the extreme
// end of the perpendicular pair, and a side with a line moves only if that pair extends beyond its
// middle by more than tol. A pair counts only when both its lines exist, so a single one changes
// nothing.
void CQXLineDetector::qxBusinessCardPostProcess(Lines& hor, Lines& ver, int left, int top, int right, int bottom,
                                                int tol, tagRECT& region) {
    const bool L = Valid(ver, left), R = Valid(ver, right), T = Valid(hor, top), B = Valid(hor, bottom);
    if (T && B) {
        const int32_t minX = std::min(I(hor[top].ptStart.x), I(hor[bottom].ptStart.x));
        const int32_t maxX = std::max(I(hor[top].ptEnd.x), I(hor[bottom].ptEnd.x));
        // With the left line's middle at 200 and tol 40, a top line starting at 150 moves the left
        // side to 150, since 190 < 200. A start at 170 gives 210 and leaves it in place.
        if (!L || minX + tol < I(MX(ver[left]))) region.left = minX;
        if (!R || I(MX(ver[right])) < maxX - tol) region.right = maxX;
    }
    // This block changes only top and bottom and the one above only left and right. Both compare
    // with the lines rather than with region, so neither depends on the other's result.
    if (L && R) {
        const int32_t minY = std::min(I(ver[left].ptStart.y), I(ver[right].ptStart.y));
        const int32_t maxY = std::max(I(ver[left].ptEnd.y), I(ver[right].ptEnd.y));
        if (!T || minY + tol < I(MY(hor[top]))) region.top = minY;
        if (!B || I(MY(hor[bottom])) < maxY - tol) region.bottom = maxY;
    }
}
