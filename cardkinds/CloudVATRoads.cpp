// CloudVAT members that nothing calls: an older road that finds the frame by segment positions,
// and a road by parallel pairs (a pair of lines next to the text region's edge columns, then the
// region's edges moved to segments and closed by a pair of lines across them).
//
// Positions index the sorted lists (vertical by x1 + x2, horizontal by y1 + y2); -1 is none.  A
// side is the segment at which most long segments of the other direction end: 2 or more (for
// the top and bottom lines 2 to 5), strictly more than the best before it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cardkinds/CloudVAT.h"
#include "corners/CornerMath.h"

namespace {

using Lines = CloudVAT::Lines;

// Which end of a supporting segment is tested, and how far it may lie from the candidate.
enum class End { First, Second };

}  // namespace

// A vertical side (length at least H / 4) by the left (first) or right (second) ends of the
// horizontal segments at least W / 4 long, scanning forwards or backwards.
static int VerticalSide(CloudVAT& vat, Lines& horizontal, Lines& vertical, End end, bool backwards) {
    int best = -1, bestCount = 0;
    const int n = int(vertical.size());
    for (int k = 0; k < n; ++k) {
        const int i = backwards ? n - 1 - k : k;
        LIINE_INFO& c = vertical[size_t(i)];
        if (c.nLength < vat.m_nWorkHeight / 4) continue;
        int count = 0;
        for (LIINE_INFO& s : horizontal) {
            if (s.nLength < vat.m_nWorkWidth / 4) continue;
            tagPOINT p = end == End::First ? s.ptStart : s.ptEnd;
            if (vat.qxgetDistancePoint2Line(c.ptStart, c.ptEnd, p) < 35) ++count;
        }
        if (count >= 2 && count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

// A horizontal side (length W / 4 to d + 100) by the upper (first) or lower (second) ends of
// the vertical segments at least H / 4 long that lie on it within 34 and near one of its ends.
static int HorizontalSide(CloudVAT& vat, Lines& horizontal, Lines& vertical, int d, End end, bool backwards) {
    int best = -1, bestCount = 0;
    const int n = int(horizontal.size());
    for (int k = 0; k < n; ++k) {
        const int i = backwards ? n - 1 - k : k;
        LIINE_INFO& c = horizontal[size_t(i)];
        if (c.nLength < vat.m_nWorkWidth / 4 || int64_t(c.nLength) > int64_t(d) + 100) continue;
        int count = 0;
        for (LIINE_INFO& s : vertical) {
            if (s.nLength < vat.m_nWorkHeight / 4) continue;
            tagPOINT p = end == End::First ? s.ptStart : s.ptEnd;
            if (vat.qxgetDistancePoint2Line(c.ptStart, c.ptEnd, p) <= 34 &&
                (SegmentLength(p, c.ptStart) < 35 || SegmentLength(p, c.ptEnd) < 35))
                ++count;
        }
        if (count >= 2 && count <= 5 && count > bestCount) {
            best = i;
            bestCount = count;
        }
    }
    return best;
}

int CloudVAT::qxfindLeftVerline(Lines& horizontal, Lines& vertical) {
    return VerticalSide(*this, horizontal, vertical, End::First, false);
}

int CloudVAT::qxfindRightVerline(Lines& horizontal, Lines& vertical) {
    return VerticalSide(*this, horizontal, vertical, End::Second, true);
}

int CloudVAT::qxfindTopHorline(Lines& horizontal, Lines& vertical, int d) {
    return HorizontalSide(*this, horizontal, vertical, d, End::First, false);
}

int CloudVAT::qxfindBottomHorline(Lines& horizontal, Lines& vertical, int d) {
    return HorizontalSide(*this, horizontal, vertical, d, End::Second, true);
}

bool CloudVAT::qxfindFramelineCornersEx(Lines& horizontal, Lines& vertical, int left, int right, int top, int bottom,
                                        int corners[4][2]) {
    auto valid = [](const Lines& list, int i) { return i >= 0 && size_t(i) < list.size(); };
    auto put = [corners](int k, const tagPOINT& p) {
        corners[k][0] = int(p.x);
        corners[k][1] = int(p.y);
    };
    const bool l = valid(vertical, left), r = valid(vertical, right), t = valid(horizontal, top),
               b = valid(horizontal, bottom);
    if (l && r && t && b) {
        int c[4][2];  // TL, TR, BL, BR
        if (!GetCorners(vertical[size_t(left)], vertical[size_t(right)], horizontal[size_t(top)],
                        horizontal[size_t(bottom)], c))
            return false;
        const int order[4] = {0, 1, 3, 2};
        for (int k = 0; k < 4; ++k) put(k, tagPOINT{c[order[k]][0], c[order[k]][1]});
        return true;
    }
    if (l && r && std::abs(vertical[size_t(left)].nLength - vertical[size_t(right)].nLength) <= 99) {
        const LIINE_INFO &L = vertical[size_t(left)], &R = vertical[size_t(right)];
        put(0, L.ptStart);
        put(1, R.ptStart);
        put(2, R.ptEnd);
        put(3, L.ptEnd);
        return true;
    }
    if (t && b && std::abs(horizontal[size_t(top)].nLength - horizontal[size_t(bottom)].nLength) <= 199) {
        const LIINE_INFO &T = horizontal[size_t(top)], &B = horizontal[size_t(bottom)];
        put(0, T.ptStart);
        put(1, T.ptEnd);
        put(2, B.ptEnd);
        put(3, B.ptStart);
        return true;
    }
    return false;
}

int CloudVAT::SelectLinesEx(CRawImage& out, libIPLayout::CAutoLayout&, Lines& horizontal, Lines& vertical,
                            tagRECT) {
    ReSetLines(horizontal, vertical);
    std::sort(vertical.begin(), vertical.end(), sort_x);
    std::sort(horizontal.begin(), horizontal.end(), sort_y);
    const int left = qxfindLeftVerline(horizontal, vertical), right = qxfindRightVerline(horizontal, vertical);
    int d = 0;
    if (left >= 0 && right >= 0) {
        const LIINE_INFO &L = vertical[size_t(left)], &R = vertical[size_t(right)];
        d = int(std::max(std::llabs(R.ptStart.x - L.ptStart.x), std::llabs(R.ptEnd.x - L.ptEnd.x)));
    }
    const int top = qxfindTopHorline(horizontal, vertical, d), bottom = qxfindBottomHorline(horizontal, vertical, d);
    int c[4][2];
    if (!qxfindFramelineCornersEx(horizontal, vertical, left, right, top, bottom, c)) return 0;
    if (m_nDirection != 0) return 0;
    CRawImage copy(m_imgWork);
    // Corners TL, TR, BR, BL to the output's TL, TR, BL, BR.
    copy.PerspectiveTransform(&out, c[0][0], c[0][1], c[1][0], c[1][1], c[3][0], c[3][1], c[2][0], c[2][1], 1280, 720);
    return 1;
}

bool CloudVAT::CheckExistLine(tagRECT rect, Lines& segments, bool byX) {
    for (const LIINE_INFO& s : segments) {
        const int64_t gap = byX ? RangeGap(std::min(s.ptStart.x, s.ptEnd.x), std::max(s.ptStart.x, s.ptEnd.x), rect.left,
                                      rect.right)
                                : RangeGap(std::min(s.ptStart.y, s.ptEnd.y), std::max(s.ptStart.y, s.ptEnd.y), rect.top,
                                      rect.bottom);
        if (gap <= 30) return true;
    }
    return false;
}

void CloudVAT::FiltText(TextLines& lines, Lines& horizontal, Lines& vertical) {
    TextLines kept;
    for (const libIPLayout::TextLineInfo& line : lines)
        if (CheckExistLine(line.rcLine, m_bHorText ? vertical : horizontal, m_bHorText)) kept.push_back(line);
    lines.swap(kept);
}

void CloudVAT::GetSecondParaLine(PARALLEL_2LINES& pair, tagRECT& region) {
    const LIINE_INFO &a = pair.line1, &b = pair.line2;
    const double r = LinesApart(a, b) * 15.0 / 32.0;
    if (!(r > 1.0)) return;
    const double da = std::abs(a.nLength - r) / r, db = std::abs(b.nLength - r) / r;
    const LIINE_INFO& nearer = da <= db ? a : b;
    if (std::min(da, db) > 0.1) return;
    if (m_bHorText) {
        region.top = std::min(nearer.ptStart.y, nearer.ptEnd.y);
        region.bottom = std::max(nearer.ptStart.y, nearer.ptEnd.y);
    } else {
        region.left = std::min(nearer.ptStart.x, nearer.ptEnd.x);
        region.right = std::max(nearer.ptStart.x, nearer.ptEnd.x);
    }
}

int CloudVAT::GetFirstParaLine(TextLines& textLines, Lines& horizontal, Lines& vertical, tagRECT& region,
                               PARALLEL_2LINES& pair, bool& found1, bool& found2) {
    found1 = found2 = false;
    FiltText(textLines, horizontal, vertical);
    const Lines& across = m_bHorText ? vertical : horizontal;
    if (across.size() < 2) return -4;
    // Positions along the axis that crosses the text: x with horizontal text, y otherwise.
    const bool byX = m_bHorText;
    auto low = [byX](const tagRECT& r) { return byX ? r.left : r.top; };
    auto high = [byX](const tagRECT& r) { return byX ? r.right : r.bottom; };
    auto first = [byX](const LIINE_INFO& l) { return byX ? l.ptStart.x : l.ptStart.y; };
    auto second = [byX](const LIINE_INFO& l) { return byX ? l.ptEnd.x : l.ptEnd.y; };

    // The text line whose centre lies nearest the edge, within a fifth of the region's size.
    const int64_t reach = (high(region) - low(region)) / 5;
    auto nearest = [&](int64_t edge) -> const libIPLayout::TextLineInfo* {
        const libIPLayout::TextLineInfo* best = nullptr;
        int64_t bestDistance = 0;
        for (const libIPLayout::TextLineInfo& line : textLines) {
            const int64_t d = std::llabs((low(line.rcLine) + high(line.rcLine)) / 2 - edge);
            if (d <= reach && (best == nullptr || d < bestDistance)) {
                best = &line;
                bestDistance = d;
            }
        }
        return best;
    };
    // The longest segment across the text whose range lies within 50 of the position.
    auto longest = [&](int64_t at, LIINE_INFO& line) {
        bool found = false;
        for (const LIINE_INFO& s : across) {
            const int64_t a = std::min(first(s), second(s)), b = std::max(first(s), second(s));
            if (RangeGap(a, b, at, at) > 50 || (found && s.nLength <= line.nLength)) continue;
            line = s;
            found = true;
        }
        return found;
    };
    const libIPLayout::TextLineInfo* near = nearest(low(region));
    const libIPLayout::TextLineInfo* far = nearest(high(region));
    if (near != nullptr && longest(high(near->rcLine), pair.line1)) {
        found1 = true;
        (byX ? region.left : region.top) = (first(pair.line1) + second(pair.line1)) / 2;
    }
    if (far != nullptr && longest(low(far->rcLine), pair.line2)) {
        found2 = true;
        (byX ? region.right : region.bottom) = first(pair.line2);
    }
    return 0;
}

int CloudVAT::ExpFirstParaLine(CRawImage& out, Lines& horizontal, Lines& vertical, tagRECT region,
                               const PARALLEL_2LINES& pair, bool found1, bool found2) {
    // With horizontal text the edges across it are the region's left and right, held by vertical
    // segments, and the pair is horizontal; otherwise the axes change roles.
    const bool byX = m_bHorText;
    Lines& edgeLines = byX ? vertical : horizontal;
    Lines& pairLines = byX ? horizontal : vertical;
    auto across = [byX](const tagPOINT& p) { return byX ? p.x : p.y; };
    auto along = [byX](const tagPOINT& p) { return byX ? p.y : p.x; };
    auto centre = [](int64_t a, int64_t b) { return (a + b) / 2; };
    int64_t& lowEdge = byX ? region.left : region.top;
    int64_t& highEdge = byX ? region.right : region.bottom;

    const double size = found1 && found2 ? double(LinesApart(pair.line1, pair.line2)) : double(highEdge - lowEdge);
    const double margin = 0.08 * size, gap = size * 2.0 / 3.0;
    lowEdge = corners::TruncToInt64(double(lowEdge) - margin);
    highEdge = corners::TruncToInt64(double(highEdge) + margin);

    // The best segment (sort_LineScore's first) centred within margin + 1 of the edge.
    auto moveEdge = [&](int64_t& edge, LIINE_INFO& side) {
        const LIINE_INFO* best = nullptr;
        for (LIINE_INFO& s : edgeLines) {
            const int64_t d = std::llabs(centre(across(s.ptStart), across(s.ptEnd)) - edge);
            const bool near = double(d) < margin + 1.0;
            s.nExtra1 = near ? int(s.nLength - 10 * d) : -10000;
            if (near && (best == nullptr || sort_LineScore(s, *best))) best = &s;
        }
        if (best == nullptr) return false;
        side = *best;
        edge = centre(across(best->ptStart), across(best->ptEnd));
        return true;
    };
    LIINE_INFO lowSide, highSide;
    const bool lowFound = moveEdge(lowEdge, lowSide), highFound = moveEdge(highEdge, highSide);

    // The best pair (sort_Para_Score's first) of the other direction's segments.
    const double middle = double(byX ? centre(region.top, region.bottom) : centre(region.left, region.right));
    PARALLEL_2LINES best;
    bool paired = false;
    for (size_t i = 0; i + 1 < pairLines.size(); ++i)
        for (size_t j = i + 1; j < pairLines.size(); ++j) {
            const LIINE_INFO &a = pairLines[i], &b = pairLines[j];
            const double apart = LinesApart(a, b);
            if (apart < 0.9 * gap || apart > 1.2 * gap) continue;
            const int64_t ma = centre(along(a.ptStart), along(a.ptEnd)), mb = centre(along(b.ptStart), along(b.ptEnd));
            PARALLEL_2LINES candidate;
            candidate.line1 = ma <= mb ? a : b;
            candidate.line2 = ma <= mb ? b : a;
            candidate.nScore = corners::TruncToInt(double(a.nLength) + b.nLength -
                                                   5.0 * std::fabs(double(ma + mb) / 2.0 - middle) -
                                                   10.0 * std::fabs(apart - gap));
            if (!paired || sort_Para_Score(candidate, best)) best = candidate;
            paired = true;
        }

    int c[4][2];
    if (lowFound && highFound && paired &&
        (byX ? GetCorners(lowSide, highSide, best.line1, best.line2, c)
             : GetCorners(best.line1, best.line2, lowSide, highSide, c))) {
        int p[4][2];
        for (int k = 0; k < 4; ++k) {
            p[k][0] = c[PageCornerOf(m_nDirection, k)][0];
            p[k][1] = c[PageCornerOf(m_nDirection, k)][1];
        }
        CRawImage copy(m_imgWork);
        copy.PerspectiveTransform(&out, p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1], p[3][0], p[3][1], 1280,
                                  720);
        return 1;
    }
    // The region, kept inside the work image.
    region.left = std::max<int64_t>(region.left, 0);
    region.top = std::max<int64_t>(region.top, 0);
    region.right = std::min<int64_t>(region.right, m_imgWork.m_nWidth);
    region.bottom = std::min<int64_t>(region.bottom, m_imgWork.m_nHeight);
    if (m_imgWork.IsEmpty() || region.right <= region.left || region.bottom <= region.top) return -1;
    if (m_imgWork.Crop(&out, region) == 0 || out.IsEmpty()) return -1;
    out.Rotate(nullptr, static_cast<unsigned long>(m_nDirection >= 0 && m_nDirection <= 3 ? m_nDirection : 0), 0.0);
    return 0;
}

int CloudVAT::SelectLines(CRawImage& out, libIPLayout::CAutoLayout& layout, Lines& horizontal, Lines& vertical,
                          tagRECT textRegion) {
    TextLines text;
    GetVerTextLine(layout, text);
    PARALLEL_2LINES pair;
    bool found1 = false, found2 = false;
    GetFirstParaLine(text, horizontal, vertical, textRegion, pair, found1, found2);
    ExpFirstParaLine(out, horizontal, vertical, textRegion, pair, found1, found2);
    return 0;
}
