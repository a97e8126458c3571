// The sampling engine of the turn by an angle (CRotateProcessor).
//
// For every pixel (j, i) of dst, the source position is
//   X =  c (j - (W' - 1) / 2) + s (i - (H' - 1) / 2) + floor((W - 1) / 2) + 0.5
//   Y = -s (j - (W' - 1) / 2) + c (i - (H' - 1) / 2) + floor((H - 1) / 2) + 0.5
// with c = cos(angle), s = sin(angle): a positive angle turns the picture clockwise as displayed.
// A position whose truncation (toward zero) lies outside the source gives the background: a grey
// or colour pixel takes the byte fill (as does the rows' padding, so that every byte of dst is
// written), a binary pixel is left as it is (the caller has filled dst with the background).  Nearest sampling takes the source pixel at
// the truncated position; bilinear sampling blends it with its right and lower neighbours (the
// edge pixel itself on the last column or row), weighted by the fractions of X and Y, which are
// negative between -1 and 0; blends are clamped to 0..255, and a 1-bit pixel is black when the
// blend of its black neighbours exceeds 0.3.
//
// Results are those of the definition: positions in double precision, summed left to right as
// written, and blends exact (for the fractions of those positions), then truncated.  The fast
// paths step positions in 32.32 fixed point and blend in single precision (eight pixels at a
// time with AVX2 and FMA where the processor has them, else one at a time); a pixel whose
// truncated position or blend they cannot be sure of, and every pixel of the rim, goes through
// the exact rule.  A group of eight pixels at consecutive source columns over one or two rows
// (most of them, in a turn by a few degrees) reads its neighbours with plain loads, any other
// gathers them.  Source and dst have the same depth (1, 8 or 24 bits); dst is another image of
// the output size.
//
// TurnByAngleReference is the same turn with every pixel by the exact rule (and the whole pixel
// block of a grey or colour dst filled first): the yardstick of the fast paths in the tests.
#pragma once

#include "foundation/image/RawImage.h"

namespace geometry {

// The largest side (source or output) the engine accepts: fixed-point positions stay far from
// overflow.  Init refuses much smaller images anyway.
constexpr int kMaxTurnSide = 1 << 28;

void TurnByAngle(const CRawImage& source, CRawImage& dst, double angle, bool bilinear, int fill);
void TurnByAngleReference(const CRawImage& source, CRawImage& dst, double angle, bool bilinear, int fill);

}  // namespace geometry
