// Helpers of the line suites: detector parameters as the frame-line detector sets them, drawn
// lines, and the matching of detected lines against the drawn ones.
#pragma once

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

// A width-2 horizontal rule from x 40 to 640 at y 100, in dashes of 30 with gaps of 4.
inline RuledLine DashedRule() {
    RuledLine dashed = Hor(40, 640, 100, 2);
    dashed.dashOn = 30, dashed.dashOff = 4;
    return dashed;
}

// The whole image but its outermost pixels.
inline tagRECT Inner(const CRawImage& image) { return tagRECT{1, 1, image.m_nWidth - 1, image.m_nHeight - 1}; }

using testsupport::LineMatch;
using testsupport::MatchLines;

}  // namespace linetest
