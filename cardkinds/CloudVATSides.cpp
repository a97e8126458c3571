// The invoice frame's sides among the line segments and text lines of CloudVAT.
//
// One side on its own is the segment at which most long segments of the other direction end
// (left side: the left ends of the horizontal rules; at least 2, the longer on a tie).  The two
// sides across it are found as a pair, spaced the kind's frame height (0.468 or 0.643 of the
// frame width) apart and supported by the ends of the sides already found.  A side still missing
// is searched again next to the text line nearest the text region's edge.  The searches across
// the text (the vertical-text roads) are the horizontal ones with x and y exchanged.
//
// D(P; L) is the distance of P from the line through L's ends, G(L1, L2) the mean of the two
// lines' midpoint distances from each other; the gap of two ranges is the space between them
// (zero or negative when they overlap).
#include <algorithm>
#include <cstdlib>

#include "cardkinds/CloudVAT.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = CloudVAT::Lines;
using TextLines = CloudVAT::TextLines;

LIINE_INFO Transposed(LIINE_INFO l) {
    std::swap(l.ptStart.x, l.ptStart.y);
    std::swap(l.ptEnd.x, l.ptEnd.y);
    return l;
}

Lines Transposed(const Lines& lines) {
    Lines out;
    out.reserve(lines.size());
    for (const LIINE_INFO& l : lines) out.push_back(Transposed(l));
    return out;
}

tagRECT Transposed(const tagRECT& r) { return tagRECT{r.top, r.left, r.bottom, r.right}; }

int Distance(const tagPOINT& p, const LIINE_INFO& l) {
    tagPOINT a = l.ptStart, b = l.ptEnd, q = p;
    return CQXLineDetector().qxgetDistancePoint2Line(a, b, q);
}

tagPOINT Mid(const LIINE_INFO& l) { return tagPOINT{(l.ptStart.x + l.ptEnd.x) >> 1, (l.ptStart.y + l.ptEnd.y) >> 1}; }

int Apart(const LIINE_INFO& a, const LIINE_INFO& b) { return CloudVAT::LinesApart(a, b); }

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }

int64_t Gap(int64_t a1, int64_t a2, int64_t b1, int64_t b2) { return CloudVAT::RangeGap(a1, a2, b1, b2); }

// The candidate (length span / 4 .. 3 span / 4) at which most supporting segments (length
// other / 4 .. 0.99 other) have their first or second end within 34 pixels.
bool OneSide(const Lines& candidates, const Lines& supports, int span, int other, bool firstEnd, LIINE_INFO& side) {
    const LIINE_INFO* best = nullptr;
    int bestSupport = 0;
    for (const LIINE_INFO& c : candidates) {
        if (!Within(c.nLength, 0.25 * span, 0.75 * span)) continue;
        int support = 0;
        for (const LIINE_INFO& s : supports)
            if (Within(s.nLength, other / 4, 0.99 * other) && Distance(firstEnd ? s.ptStart : s.ptEnd, c) < 35)
                ++support;
        if ((support > bestSupport && support >= 2) || (best && support == bestSupport && c.nLength > best->nLength)) {
            best = &c;
            bestSupport = support;
        }
    }
    if (!best) return false;
    side = *best;
    return true;
}

// An end of a supporting segment meets a side: on its line within 34 pixels and within 35 of
// one of its ends.
bool Meets(const tagPOINT& end, const LIINE_INFO& side) {
    return Distance(end, side) <= 34 && (SegmentLength(end, side.ptStart) < 35 || SegmentLength(end, side.ptEnd) < 35);
}

// The top and bottom sides between the left side Ls and the right side Rs (the horizontal
// frame); the vertical frame is this with x and y exchanged.
bool SidePair(const Lines& horizontal, const Lines& vertical, const LIINE_INFO& Ls, const LIINE_INFO& Rs, int kind,
              LIINE_INFO& top, LIINE_INFO& bottom) {
    const int w = Apart(Ls, Rs);
    const double fraction = kind == 1 ? 0.468 : kind == 4 ? 0.643 : 0.0;
    const int o = int(w * fraction);
    enum { None, ToLeft, ToRight } anchor = None;
    if (fraction > 0.0 && o >= 2) {
        const float rL = float(std::abs(double(Ls.nLength) - o) / o), rR = float(std::abs(double(Rs.nLength) - o) / o);
        if (std::min(rL, rR) <= 0.1f) anchor = rL <= rR ? ToLeft : ToRight;
    }
    if (horizontal.size() < 2) return false;
    int bestSupport = 0;
    PARALLEL_2LINES best;
    for (size_t i = 0; i + 1 < horizontal.size(); ++i)
        for (size_t j = i + 1; j < horizontal.size(); ++j) {
            const LIINE_INFO &T = horizontal[i], &B = horizontal[j];
            if (!Within(T.nLength, w / 3, w + 50) || !Within(B.nLength, w / 3, w + 50)) continue;
            if (anchor == ToLeft && !(Within(double(T.ptStart.y), Ls.ptStart.y - 0.15 * o, Ls.ptStart.y + 20) &&
                                      Within(double(B.ptStart.y), Ls.ptEnd.y - 20, Ls.ptEnd.y + 0.15 * o)))
                continue;
            if (anchor == ToRight && !(Within(double(T.ptEnd.y), Rs.ptStart.y - 0.15 * o, Rs.ptStart.y + 20) &&
                                       Within(double(B.ptEnd.y), Rs.ptEnd.y - 20, Rs.ptEnd.y + 0.15 * o)))
                continue;
            if (!Within(Apart(T, B), 0.9 * o, 1.2 * o)) continue;
            int support = 0;
            for (const LIINE_INFO& v : vertical) support += Meets(v.ptStart, T) + Meets(v.ptEnd, B);
            if (support > bestSupport) {
                bestSupport = support;
                best.line1 = T;
                best.line2 = B;
                best.nScore = support;
            }
        }
    if (bestSupport == 0) return false;
    top = best.line1;
    bottom = best.line2;
    return true;
}

// A vertical side again, next to the text line (lying along the given side S) nearest the text
// region's edge E; the segment whose x-range comes nearest that line's, within 100 pixels.
bool SideAgain(const TextLines& textLines, const Lines& vertical, const LIINE_INFO& S, const tagRECT& Q, int64_t E,
               LIINE_INFO& side) {
    if (textLines.empty()) return false;
    const int64_t q = (Q.right - Q.left) / 4;
    const tagRECT* chosen = nullptr;
    int64_t nearest = 10000;
    for (const libIPLayout::TextLineInfo& line : textLines) {
        const tagRECT& r = line.rcLine;
        if (r.top < S.ptStart.y || r.bottom > S.ptEnd.y || r.left < E - q || r.right > E + q) continue;
        const int64_t d = std::llabs((r.left + r.right) / 2 - E);
        if (d < nearest) {
            nearest = d;
            chosen = &r;
        }
    }
    if (!chosen) return false;
    const LIINE_INFO* best = nullptr;
    int64_t bestGap = 10000;
    for (const LIINE_INFO& v : vertical) {
        const int64_t gap = Gap(std::min(v.ptStart.x, v.ptEnd.x), std::max(v.ptStart.x, v.ptEnd.x), chosen->left,
                                chosen->right);
        if (gap <= 100 && gap < bestGap) {
            bestGap = gap;
            best = &v;
        }
    }
    if (!best) return false;
    side = *best;
    return true;
}

TextLines Transposed(const TextLines& lines) {
    TextLines out = lines;
    for (libIPLayout::TextLineInfo& l : out) l.rcLine = Transposed(l.rcLine);
    return out;
}

// SideAgain for a horizontal side (vertical text): x and y exchanged.
bool SideAgainAcross(const TextLines& textLines, const Lines& horizontal, const LIINE_INFO& S, const tagRECT& Q,
                     int64_t E, LIINE_INFO& side) {
    LIINE_INFO found;
    if (!SideAgain(Transposed(textLines), Transposed(horizontal), Transposed(S), Transposed(Q), E, found)) return false;
    side = Transposed(found);
    return true;
}

}  // namespace

int CloudVAT::LinesApart(const LIINE_INFO& a, const LIINE_INFO& b) {
    return (Distance(Mid(b), a) + Distance(Mid(a), b)) / 2;
}

void CloudVAT::ReSetLines(Lines& horizontal, Lines& vertical) {
    for (LIINE_INFO& l : horizontal)
        if (l.ptStart.x > l.ptEnd.x) std::swap(l.ptStart, l.ptEnd);
    for (LIINE_INFO& l : vertical)
        if (l.ptStart.y > l.ptEnd.y) std::swap(l.ptStart, l.ptEnd);
    for (Lines* list : {&horizontal, &vertical})
        for (LIINE_INFO& l : *list) l.nLength = SegmentLength(l.ptStart, l.ptEnd);
}

int CloudVAT::qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p) {
    return CQXLineDetector().qxgetDistancePoint2Line(a, b, p);
}

int CloudVAT::GetVerTextLine(libIPLayout::CAutoLayout& layout, TextLines& out) {
    out.clear();
    for (const libIPLayout::TextLineInfo& line : layout.m_vecLines) {
        if (line.vecCharRect.size() < 3) continue;
        const int64_t w = line.rcLine.right - line.rcLine.left, h = line.rcLine.bottom - line.rcLine.top;
        if (m_bHorText ? h > 2 * w : w > 2 * h) out.push_back(line);
    }
    return 0;
}

bool CloudVAT::FindLeftLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO& side) {
    return OneSide(vertical, horizontal, m_nWorkHeight, m_nWorkWidth, true, side);
}

bool CloudVAT::FindRightLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO& side) {
    return OneSide(vertical, horizontal, m_nWorkHeight, m_nWorkWidth, false, side);
}

bool CloudVAT::FindTopLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& side) {
    return OneSide(horizontal, vertical, m_nWorkWidth, m_nWorkHeight, true, side);
}

bool CloudVAT::FindBotLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& side) {
    return OneSide(horizontal, vertical, m_nWorkWidth, m_nWorkHeight, false, side);
}

bool CloudVAT::FindTopBotLineHor(Lines& horizontal, Lines& vertical, LIINE_INFO left, LIINE_INFO right,
                                 LIINE_INFO& top, LIINE_INFO& bottom) {
    return SidePair(horizontal, vertical, left, right, m_nInvoiceType, top, bottom);
}

bool CloudVAT::FindLeftRightLineVer(Lines& horizontal, Lines& vertical, LIINE_INFO& left, LIINE_INFO& right,
                                    LIINE_INFO top, LIINE_INFO bottom) {
    LIINE_INFO first, second;
    if (!SidePair(Transposed(vertical), Transposed(horizontal), Transposed(top), Transposed(bottom), m_nInvoiceType,
                  first, second))
        return false;
    left = Transposed(first);
    right = Transposed(second);
    return true;
}

bool CloudVAT::ReFindLeftLineHor(TextLines& textLines, Lines&, Lines& vertical, LIINE_INFO& left, LIINE_INFO right,
                                 tagRECT textRegion) {
    return SideAgain(textLines, vertical, right, textRegion, textRegion.left, left);
}

bool CloudVAT::ReFindRightLineHor(TextLines& textLines, Lines&, Lines& vertical, LIINE_INFO left, LIINE_INFO& right,
                                  tagRECT textRegion) {
    return SideAgain(textLines, vertical, left, textRegion, textRegion.right, right);
}

bool CloudVAT::ReFindTopLineVer(TextLines& textLines, Lines& horizontal, Lines&, LIINE_INFO& top, LIINE_INFO bottom,
                                tagRECT textRegion) {
    return SideAgainAcross(textLines, horizontal, bottom, textRegion, textRegion.top, top);
}

bool CloudVAT::ReFindBotLineVer(TextLines& textLines, Lines& horizontal, Lines&, LIINE_INFO top, LIINE_INFO& bottom,
                                tagRECT textRegion) {
    return SideAgainAcross(textLines, horizontal, top, textRegion, textRegion.bottom, bottom);
}
