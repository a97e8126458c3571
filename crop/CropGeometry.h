// Small arithmetic shared by the cropping engine's files: rectangle sides as 32-bit ints (the
// layout analyser's RectW and RectH) and the guarded ratio of two lengths.
#pragma once

#include <cmath>

#include "detect/layout/AutoLayout.h"

namespace cropgeom {

using libIPLayout::RectH;
using libIPLayout::RectW;

// a / b in double precision; a zero b gives +infinity (0 / 0 included, never NaN), so a
// degenerate side takes the branch of a very large ratio and a zero-distance candidate never fits.
inline double Ratio(double a, double b) { return b != 0 ? a / b : HUGE_VAL; }

}  // namespace cropgeom
