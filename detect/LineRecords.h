// Records in which the line detectors, the automatic cropper, the corner confirmation and the
// card-kind locators exchange segments, four-sided card candidates and corners, with the angle
// convention they share.
//
// Coordinates are pixels, origin top-left, y down.  LIINE_INFO::nAngle is the direction from
// ptStart to ptEnd in whole degrees 0..359, counter-clockwise from the positive x axis with y
// pointing up (LineAngleOf).  Orders: FOUR_LIINES keeps left, right, top, bottom; FOUR_POINTS
// keeps top-left, top-right, bottom-left, bottom-right; the int[4][2] corner arrays of the frame
// searches keep top-left, top-right, bottom-right, bottom-left (clockwise).
#pragma once

#include "foundation/image/Geometry.h"

struct LIINE_INFO {
    tagPOINT ptStart;
    tagPOINT ptEnd;
    int nAngle = 0;
    int nLength = 0;   // integer part of the end points' distance, where a producer sets it
    int nExtra1 = 0;
    int nExtra2 = 0;
    int nLineType = 0;  // 1 horizontal, 2 vertical (a-contrario angle filters only)
    int nExtra3 = 0;
};

struct FOUR_POINTS {
    tagPOINT pt[4];               // top-left, top-right, bottom-left, bottom-right
    unsigned char bWide = 0;
};

struct FOUR_LIINES {
    LIINE_INFO lines[4];          // left, right, top, bottom
    tagRECT rcBound;
    float fRatioDiff = 0.0f;
    int nLineSum = 0;
    int nExtra4 = 0;
    float fScore = 0.0f;
    int nExtra5 = 0;
    int nPerimeter = 0;
    FOUR_POINTS points;
    int nMaxOffset = 0;
};

// One side pass of the business-card region finder.
struct SIDE_INFO {
    int nOuterIndex = -1;
    int nFirstPartner = -1;
    int nSecondPartner = -1;
    int nBestIndex = -1;
    int nClosedIndex = -1;
};

enum RegionEdgeFlag { EDGE_LEFT = 1, EDGE_RIGHT = 2, EDGE_TOP = 3, EDGE_BOTTOM = 4 };

// The direction of (dx, dy) in whole degrees by the shared convention: dx = 0 gives 270 when
// dy > 0, else 90; dy = 0 gives 0 or 180; otherwise the single-precision arctangent of |dy / dx|
// in degrees, placed in its quadrant and truncated.
int LineAngleOf(int dx, int dy);
inline int LineAngleOf(const tagPOINT& start, const tagPOINT& end) {
    return LineAngleOf(static_cast<int>(end.x - start.x), static_cast<int>(end.y - start.y));
}

// Orientation classes of the frame-line detector, and the wide classes of the card-kind
// locators (which drop nothing).
inline bool IsFrameHorizontal(int a) { return a < 15 || a > 345 || (a >= 166 && a <= 194); }
inline bool IsFrameVertical(int a) { return (a >= 76 && a <= 104) || (a >= 256 && a <= 284); }
inline bool IsWideHorizontal(int a) { return a <= 45 || a >= 315 || (a >= 135 && a <= 225); }
inline bool IsWideVertical(int a) { return (a >= 46 && a <= 134) || (a >= 226 && a <= 314); }

// Horizontal lines top to bottom (by y1); vertical lines left to right (by x1).
inline bool sort_hor_line(const LIINE_INFO& a, const LIINE_INFO& b) { return a.ptStart.y < b.ptStart.y; }
inline bool sort_ver_line(const LIINE_INFO& a, const LIINE_INFO& b) { return a.ptStart.x < b.ptStart.x; }

// trunc(sqrtf(dx^2 + dy^2)) of a line's end points, the squares summed in 64 bits.
int SegmentLength(const tagPOINT& a, const tagPOINT& b);
