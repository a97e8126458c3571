// The approximate turn by a small angle made of two strip shears, shared by CSmallAngleRotator
// and CRotateProcessor::RotateSmallAngle.
//
// With step d (one pixel of shift per d pixels):
//  - column shear, when d < W: the W columns are cut into l = ceil(W / d) strips of d columns;
//    strip k moves down by u_k rows (up when negative) onto a canvas W wide and H (keep size)
//    or H + l high: for a positive angle u_k = floor(l / 2) - 1 - k (keep) or l - 1 - k, else
//    u_k = k - floor(l / 2) (keep) or k;
//  - row shear, when d < H1 (the height of the column-sheared image, else of the input): the
//    rows are cut into m = ceil(H1 / d) strips counted from the bottom; strip i moves right by
//    v_i columns onto a canvas of the same size (keep) or W + m wide, with v_i as u_k above.
// A positive angle turns the picture anticlockwise as displayed.  Canvases are 300 dpi, of the
// input's depth, and start filled with fillByte; strips are copied into them and clipped to them.
#pragma once

#include "foundation/image/RawImage.h"

namespace geometry {

// Fills every pixel of a canvas fresh from CDib::Init (all zero) with fillByte; at 1 bit the row
// padding stays clear.
void FillCanvas(CRawImage& canvas, int fillByte);

// The step of an angle: trunc(1 / |angle|), computed in the angle's precision; 0 when the angle
// is below 1e-6 in magnitude or not a number, and when it exceeds 1 radian (no whole step).
int ShearStep(double angle);
int ShearStep(float angle);

// False when nothing was turned (d < 1, d at least both sides, an empty input, or a canvas that
// could not be allocated); output is then untouched.  Otherwise output receives the result.
bool ShearByStrips(const CRawImage& input, CRawImage& output, int step, bool positive, bool keepSize,
                   int fillByte);

}  // namespace geometry
