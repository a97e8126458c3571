// Image steps the corner checks share: the bounding boxes of the black components of a 1-bit
// image, in the labeller's order (ascending top, then left).
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace corners {

// Empty for an image that is not 1-bit or has no pixels.
std::vector<tagRECT> ConnectedRects(CRawImage& binary);

}  // namespace corners
