// What printing and optics do to rendered lines (8-bit grey images, dark ink on light paper),
// shared by the tests' page makers and the capture model.
#pragma once

#include "foundation/image/RawImage.h"

namespace render {

// Turns the solid strokes of a rendered line, thickened by `grow` pixels a side (the darkest
// pixel within grow), into outlines `outline` pixels wide round an inside of grey `inside`, as
// embossed or engraved glyphs show: an ink pixel (darker than mid-grey) whose every neighbour
// within `outline` (a square) is ink too lies inside a stroke.
void HollowStrokes(CRawImage& line, int grow, int outline, unsigned char inside);

// A separable Gaussian blur of an 8-bit image in place (edges repeated), sigmaX across, sigmaY
// down (a camera or scanner moving along one axis blurs along it alone).
void GaussianBlur(CRawImage& image, double sigmaX, double sigmaY);

}  // namespace render
