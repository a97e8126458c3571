// A card image with printed text lines, for the line-locating tests: lines of text rendered with
// a Debian font pasted one under the other on grainy paper lit unevenly (brighter on the left,
// darker towards the right), optionally sheared by a slight rotation.  Each line's ink box (union of its
// characters' ink, after the shear) is kept in card coordinates (right and bottom one past).
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/image/Geometry.h"

namespace testsupport {

struct LineCardOptions {
    int width = 1000;
    int height = 640;
    int left = 60;          // left end of every line
    int firstTop = 80;      // top of the first line's image
    int pitch = 90;         // from one line's image top to the next
    int pixelSize = 40;     // font em size
    int paperLeft = 235;    // paper grey at the left edge
    int paperRight = 185;   // paper grey at the right edge
    double slope = 0.0;     // rows of drop per column (a slight rotation is about 0.005)
    int noise = 8;          // paper grain: each pixel differs by up to this much (fixed sequence)
};

struct LineCard {
    CRawImage image;                 // 8-bit grey
    std::vector<tagRECT> inkBoxes;   // one per line, in order
};

// The lines are rendered with DejaVu Sans.  False when the font or rendering fails.
bool MakeLineCard(const std::vector<std::string>& lines, const LineCardOptions& options, LineCard& out);

// The card's ink as a 1-bit image (pixels darker than 128 black).
CRawImage InkBinary(const CRawImage& grey);

}  // namespace testsupport
