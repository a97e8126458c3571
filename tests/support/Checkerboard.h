// A checkerboard: squares of two grey levels, the hardest frame for a finder that pairs straight
// lines (every square's edge is a line).  Self-contained (no test framework) so that the
// benchmarks can draw the same frames.
#pragma once

#include "foundation/image/RawImage.h"

namespace testsupport {

// An 8-bit grey frame of width x height, squares of `square` pixels, dark 40 and light 215,
// the top-left square dark.  Empty when a side or the square is below 1.
CRawImage Checkerboard(int width, int height, int square);

}  // namespace testsupport
