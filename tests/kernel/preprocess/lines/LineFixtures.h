// Helpers of the line suites: detector parameters as the frame-line detector sets them, drawn
// lines, and the matching of detected lines against the drawn ones.
#pragma once

#include <cmath>
#include <cstdio>
#include <vector>

#include "RuledForm.h"
#include "kernel/preprocess/lines/DirLine.h"
#include "kernel/preprocess/lines/FrameLine.h"

namespace linetest {

using libRURuzuKernal::CDirLine;
using libRURuzuKernal::FormLineStruct;
using libRURuzuKernal::ParameterStruct;
using testsupport::RuledLine;

inline ParameterStruct FrameParams() { return libRURuzuKernal::CFrameLine::FrameParams(); }

inline RuledLine Hor(int x1, int x2, int y, int width = 3) {
    RuledLine l;
    l.x1 = x1, l.x2 = x2, l.y1 = l.y2 = y, l.width = width;
    return l;
}

inline RuledLine Ver(int y1, int y2, int x, int width = 3) {
    RuledLine l;
    l.horizontal = false;
    l.y1 = y1, l.y2 = y2, l.x1 = l.x2 = x, l.width = width;
    return l;
}

// The whole image but its outermost pixels.
inline tagRECT Inner(const CRawImage& image) { return tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}; }

// How well detected lines of one direction match the drawn ones: a drawn line is found when a
// detected line's centre lies within `tolerance` of it at both ends of the drawn line.
struct LineMatch {
    int truth = 0;
    int found = 0;
    int spurious = 0;
    double worstError = 0;  // largest distance across the line at the drawn ends, over found lines
};

inline double OffsetAt(const FormLineStruct& l, bool horizontal, double pos) {
    const double p1 = double(horizontal ? l.x1 : l.y1), p2 = double(horizontal ? l.x2 : l.y2);
    const double o1 = double(horizontal ? l.y1 : l.x1), o2 = double(horizontal ? l.y2 : l.x2);
    return p1 == p2 ? o1 : o1 + (o2 - o1) * (pos - p1) / (p2 - p1);
}

inline LineMatch MatchLines(const std::vector<RuledLine>& drawn, const FormLineStruct* lines, int count,
                            bool horizontal, double tolerance) {
    LineMatch m;
    std::vector<bool> used(size_t(count), false);
    for (const RuledLine& d : drawn) {
        if (d.horizontal != horizontal) continue;
        ++m.truth;
        const double a0 = horizontal ? d.x1 : d.y1, a1 = horizontal ? d.x2 : d.y2;
        const double o0 = horizontal ? d.y1 : d.x1, o1 = horizontal ? d.y2 : d.x2;
        // The drawn centre of an even width lies half a pixel before the nominal one.
        const double shift = d.width % 2 == 0 ? -0.5 : 0.0;
        for (int i = 0; i < count; ++i) {
            const FormLineStruct& l = lines[i];
            const double s = double(horizontal ? l.x1 : l.y1), e = double(horizontal ? l.x2 : l.y2);
            if (e < a0 + (a1 - a0) * 0.25 || s > a1 - (a1 - a0) * 0.25) continue;  // not along the same stretch
            const double lo = std::max(s, a0), hi = std::min(e, a1);
            const double err = std::max(std::fabs(OffsetAt(l, horizontal, lo) - (o0 + shift + (o1 - o0) * (lo - a0) / std::max(1.0, a1 - a0))),
                                        std::fabs(OffsetAt(l, horizontal, hi) - (o0 + shift + (o1 - o0) * (hi - a0) / std::max(1.0, a1 - a0))));
            if (err <= tolerance && !used[size_t(i)]) {
                used[size_t(i)] = true;
                ++m.found;
                m.worstError = std::max(m.worstError, err);
                break;
            }
        }
    }
    for (bool u : used) m.spurious += u ? 0 : 1;
    return m;
}

}  // namespace linetest
