// The seam through which the connected-list line detector reaches the ruling-line finder of the
// pre-processing steps (CFrameLine).  The finder takes a 1-bit image and a region and leaves a
// list of horizontal and a list of vertical lines; this port hands those lines back as plain
// records so that the detectors need only this header.
//
// By default the port runs the pre-processing's CFrameLine; tests put a scripted finder in its
// place with SetFrameLineFinder, and ResetFrameLineFinder restores the default.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

// One ruling line: end points (x2 - x1 is a horizontal line's length, y2 - y1 a vertical one's)
// and its angle in radians with y pointing up (about +-pi/2 for vertical lines).
struct FrameLineSegment {
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double angle = 0.0;
};

// Finds the ruling lines of a 1-bit image inside the region: 0 on success, -1 when the image has
// no pixels or a step fails (the lists then hold whatever the finder left).
using FrameLineFinderFn = int (*)(CRawImage* image, tagRECT region, std::vector<FrameLineSegment>& horizontal,
                                  std::vector<FrameLineSegment>& vertical);

void SetFrameLineFinder(FrameLineFinderFn finder);
void ResetFrameLineFinder();
int DetectFrameLines(CRawImage* image, tagRECT region, std::vector<FrameLineSegment>& horizontal,
                     std::vector<FrameLineSegment>& vertical);
