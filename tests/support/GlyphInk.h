// How print and capture change rendered glyphs: strokes embossed or engraved (an outline round a
// light inside), and a Gaussian blur.  Drawn on 8-bit grey images of dark ink on light paper;
// they need no test framework, so the benchmarks draw with them too.
#pragma once

#include "foundation/image/RawImage.h"

namespace testsupport {

// Turns the solid strokes of a rendered line (8-bit grey, dark ink), thickened by `grow` pixels a
// side (the darkest pixel within grow), into outlines `outline` pixels wide round an inside of grey
// `inside`, as embossed or engraved glyphs show: an ink pixel (darker than mid-grey) whose every
// neighbour within `outline` (a square) is ink too lies inside a stroke.
void HollowStrokes(CRawImage& line, int grow, int outline, unsigned char inside);

// A separable Gaussian blur of an 8-bit image in place (edges repeated), sigmaX across, sigmaY
// down (a camera or scanner moving along one axis blurs along it alone).
void GaussianBlur(CRawImage& image, double sigmaX, double sigmaY);

}  // namespace testsupport
