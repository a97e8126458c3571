// Records of the directional line detector and the frame-line detector.
//
// Terms: a detector of direction 1 finds horizontal lines, of direction 0 vertical ones.  A
// column is one image column (horizontal detection) or one image row (vertical detection) of a
// strip; its position numbers it (x, or y) and the offset runs along it (y, or x).  A run is a
// stretch of dark pixels of one column.  Every coordinate range here is inclusive at both ends.
#pragma once

#include <cstdint>

namespace libRURuzuKernal {

// One dark run of a column.
struct LineValleyStruct {
    int32_t nPos = 0;         // the column's position
    int32_t nStart = 0;       // first and last offset of the run
    int32_t nEnd = 0;
    int32_t nCoreStart = 0;   // first and last offset of its deep part
    int32_t nCoreEnd = 0;
    uint8_t byBackground = 255;  // grey of the brighter shoulder (255 at 1 bit)
    uint8_t byDarkest = 0;       // darkest grey (0 at 1 bit)
};

// The detection parameters.
struct ParameterStruct {
    int32_t nValleyDepth = 30;
    int32_t nCharSizeAcross = 30;
    int32_t nCharSizeAlong = 50;
    int32_t nMaxLineWidth = 15;
    int32_t bDropShortChains = 1;
    int32_t bSmoothRuns = 0;
    int32_t bKeepSlantLines = 1;
    int32_t nMaxGap = 15;
};

// A maximal stretch of tree nodes connected one to one.
struct ChainStruct {
    int32_t nHeadNode = -1;
    int32_t nTailNode = -1;
    int32_t nPrevChain = -1;  // links inside a line record; both -2: not to be joined
    int32_t nNextChain = -1;
    int32_t nNodeCount = 0;
    int32_t nFirstPos = 0;
    int32_t nLastPos = 0;
    int32_t nFirstOffset = 0;  // fitted offsets at nFirstPos and nLastPos
    int32_t nLastOffset = 0;
    int32_t nFitCount = 0;
    double dStraightness = 0;
    double dWidth = 0;
    double dSumPos = 0;
    double dSumOffset = 0;
    double dSumPos2 = 0;
    double dSumPosOffset = 0;
};

// A line record: chains linked through nPrevChain / nNextChain.
struct ChainsStruct {
    int32_t nFirstChain = -1;
    int32_t nLastChain = -1;
    int32_t nStartPos = 0;
    int32_t nEndPos = 0;
    int32_t nStartOffset = 0;
    int32_t nEndOffset = 0;
    int32_t nFitCount = 0;
    double dStraightness = 0;
    double dQuality = 0;
    double dAngle = 0;
    double dWidth = 0;
    double dSumPos = 0;
    double dSumOffset = 0;
    double dSumPos2 = 0;
    double dSumPosOffset = 0;
};

// An entry of a bucket list of chains (nNext -1 ends the list).
struct IntChainStruct {
    int32_t nChain = -1;
    int32_t nNext = -1;
};

// One detected line in image coordinates (x1 <= x2 for horizontal, y1 <= y2 for vertical lines).
struct FormLineStruct {
    int32_t nChain = -1;   // its line record, -1 when none
    int32_t nKind = 0;     // 3: a line without chains (the erasers skip it)
    int64_t x1 = 0;
    int64_t y1 = 0;
    int64_t x2 = 0;
    int64_t y2 = 0;
    double dAngle = 0;
    double dWidth = 0;
    double dFillRate = 0;
    int32_t bSlant = 0;
    int32_t nEraseMark = 0;  // non-zero: erase whatever the fill rate and length (5 spares a horizontal line in mode 3)
};

// A stretch of one line handed to the eraser; only the four coordinates are read.
struct LineSegStruct {
    int32_t nChain = 0;
    int32_t nKind = 0;
    int64_t x1 = 0;
    int64_t y1 = 0;
    int64_t x2 = 0;
    int64_t y2 = 0;
    double dAngle = 0;
};

// A template line to match detected lines against; only the four coordinates are read.
struct templLineStruc {
    int64_t x1 = 0;
    int64_t y1 = 0;
    int64_t x2 = 0;
    int64_t y2 = 0;
};

// The line angle of a point pair with the y axis pointing up (radians, -pi .. pi).
double LineAngle(double x1, double y1, double x2, double y2);

}  // namespace libRURuzuKernal
