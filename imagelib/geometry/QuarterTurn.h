// Quarter and half turns shared by CRotator and CRotateProcessor.
//
// TurnQuarters writes the source turned by a whole number of quarter turns into dst:
//   1  clockwise as displayed:     (x, y) -> (H - 1 - y, x), dst H wide and W high
//   2  half turn:                  (x, y) -> (W - 1 - x, H - 1 - y)
//   3  anticlockwise as displayed: (x, y) -> (y, W - 1 - x), dst H wide and W high
// dst is initialised at the source's depth and horizontal resolution; pixels are moved whole
// (three-byte pixels keep their byte order, 1-bit pixels are set bit by bit, the row padding
// never carried).  Returns 1, or 0 for an empty source, a null destination, an unknown turn or
// a failed CDib::Init (any depth other than 1, 8 and 24 bits fails there).
#pragma once

#include <cmath>

#include "foundation/image/RawImage.h"

namespace geometry {

int TurnQuarters(const CRawImage& source, CRawImage* dst, int quarters);

// The option dispatch of CRotator and CRotateProcessor, up to their turns by an angle: 0 for a
// missing or empty source; for options 1, 2, 3 the result of TurnQuarters; 1 when the angle is
// below 1e-7 in magnitude (dst is not written); otherwise -1: the caller turns by its angle.
int TurnByOption(const CRawImage* source, CRawImage* dst, unsigned long option, double angle);

// Whether TurnByOption has nothing to do for this option and angle: no quarter turn and an angle
// below 1e-7 in magnitude.  An image turned in place by them stays as it is, with no copy made.
inline bool NothingToTurn(unsigned long option, double angle) {
    return (option < 1 || option > 3) && std::fabs(angle) < 1e-7;
}

}  // namespace geometry
