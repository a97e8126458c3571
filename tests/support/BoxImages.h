// Rectangles and 1-bit pictures made of solid boxes, for the suites that place components by
// their boxes and count what an operation left in them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

inline tagRECT Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) { return tagRECT{left, top, right, bottom}; }

// A white 1-bit image with every box (right and bottom exclusive) painted black.
CRawImage BinaryWithBoxes(int width, int height, const std::vector<tagRECT>& boxes, int dpi = 300);

// Black pixels of a 1-bit image inside a box, clipped to the image.
int BlackIn(const CDib& image, const tagRECT& box);

}  // namespace testsupport
