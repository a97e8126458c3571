// Small arithmetic shared by the cropping engine's files: rectangle sides as 32-bit ints (the
// layout analyser's RectW and RectH), the guarded ratio of two lengths, frame-line centres and
// lengths, and the character statistics of the number line.
#pragma once

#include <cmath>

#include <algorithm>
#include <vector>

#include "detect/LineRecords.h"
#include "detect/layout/AutoLayout.h"

namespace cropgeom {

using libIPLayout::RectH;
using libIPLayout::RectW;

// a / b in double precision; a zero b gives +infinity (0 / 0 included, never NaN), so a
// degenerate side takes the branch of a very large ratio and a zero-distance candidate never fits.
inline double Ratio(double a, double b) { return b != 0 ? a / b : HUGE_VAL; }

// A frame line's centre, each coordinate the sum of the two ends halved toward zero and taken as
// a 32-bit int, and its length trunc(sqrtf(dx^2 + dy^2)).
inline int LineCX(const LIINE_INFO& l) { return static_cast<int>((l.ptStart.x + l.ptEnd.x) / 2); }
inline int LineCY(const LIINE_INFO& l) { return static_cast<int>((l.ptStart.y + l.ptEnd.y) / 2); }
inline int LineLen(const LIINE_INFO& l) { return SegmentLength(l.ptStart, l.ptEnd); }

// The search for one side's border line.  Lines are visited in [first, last); a line whose centre
// lies beyond `outer` outside the side (below it when outsideLow: the top or left side), or outside
// [alongLo, alongHi] along the side, is passed over; the scan ends at the first other line beyond
// `inner` inside the side; take(line, centre across the side) sees the rest.
template <class It, class Take>
void ScanSide(It first, It last, bool horizontalLines, bool outsideLow, int64_t outer, int64_t inner, int64_t alongLo,
              int64_t alongHi, Take take) {
    for (; first != last; ++first) {
        const int64_t across = horizontalLines ? LineCY(*first) : LineCX(*first);
        const int64_t along = horizontalLines ? LineCX(*first) : LineCY(*first);
        if ((outsideLow ? across < outer : across > outer) || along < alongLo || along > alongHi) continue;
        if (outsideLow ? across > inner : across < inner) break;
        take(*first, across);
    }
}

// Statistics of the number line's characters (element 0, the whole line, left out); all 0 with
// fewer than two elements.
struct CharStats {
    int maxHeight = 0, maxWidth = 0, meanWidth = 0, meanHeight = 0;
};

inline CharStats StatsOf(const std::vector<tagRECT>& number) {
    CharStats s;
    if (number.size() < 2) return s;
    int64_t sumW = 0, sumH = 0;
    for (size_t i = 1; i < number.size(); ++i) {
        sumW += RectW(number[i]);
        sumH += RectH(number[i]);
        s.maxWidth = std::max(s.maxWidth, RectW(number[i]));
        s.maxHeight = std::max(s.maxHeight, RectH(number[i]));
    }
    const int64_t n = static_cast<int64_t>(number.size()) - 1;
    s.meanWidth = static_cast<int>(sumW / n);
    s.meanHeight = static_cast<int>(sumH / n);
    return s;
}

}  // namespace cropgeom
