// CLineToRect: grows a rectangle of text around a line segment the caller already knows, in a
// black-and-white version of an image, and writes the rectangle cut from the image to a file.
// The four int in/out arguments are, on entry, the segment's end points (x1, y1) and (x2, y2) in
// either order; on return the found left, top, right and bottom.
#pragma once

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CLineToRect {
public:
    // Pixels of value 0 in row position between columns from..to (horizontal) or in column
    // position between rows from..to, both ends included; 0 when to < from.
    static int CalculateBlackPoint(const CRawImage& image, int from, int to, int position, bool horizontal);
    // On an 8-bit black-and-white grey image: 0 found (rect is the found rectangle with three
    // rows of margin), 1 refused (the segment does not lie inside the image; rect zeroed).
    int GetRectPosFromLine(const CRawImage& grey, int& x1, int& y1, int& x2, int& y2, int unused, tagRECT& rect);
    // 0 when a rectangle at least 11 pixels high was cut and written (JPEG) to path; 1 otherwise.
    int GetRectPos(const CRawImage& image, int& x1, int& y1, int& x2, int& y2, int unused, const wchar_t* path);
    // The same for light characters on a dark plate, searched in a window around the segment:
    // 0 when a rectangle more than 10 pixels high was written; 1 otherwise.
    int GetRectPosVehicleNum(const CRawImage& image, int& x1, int& y1, int& x2, int& y2, int unused,
                             const wchar_t* path);
};

}  // namespace libRURuzuKernal
