// Character blobs and their text rows, shared by the ID-number line check, the region validity
// checks and the code-line detector.
//
//   HalvedBinaryCrop the part of a rectangle inside an 8-bit image, halved by block means and
//                    block-binarised (method 6); empty when nothing is left
//   CharacterBlobs   the 8-connected components of a 1-bit image, in the labeller's order
//                    (ascending top, then left), that stand at least minHeight high, cover
//                    minArea to maxArea pixels of box and are at most three times as high as wide
//   GroupRows        cuts a list in that order into rows: a rectangle whose top lies more than
//                    slack rows below the lowest bottom seen so far opens a new row; rows of fewer
//                    than minCount are dropped
//   MedianStepSlope  the median (upper for even counts) of the slopes between neighbouring
//                    centres, positive when rising to the right; two centres in one column count
//                    as the slope 1.5707965
//
// Rectangles keep left and top inclusive, right and bottom exclusive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace corners {

// cropped receives the rectangle clipped to the image, the crop's origin.
CRawImage HalvedBinaryCrop(CRawImage& image, const tagRECT& rect, tagRECT& cropped);

std::vector<tagRECT> CharacterBlobs(CRawImage& binary, int32_t minHeight, int64_t minArea, int64_t maxArea);

std::vector<std::vector<tagRECT>> GroupRows(const std::vector<tagRECT>& rects, int32_t slack, size_t minCount);

// Needs two rectangles or more (0 otherwise).
double MedianStepSlope(const std::vector<tagRECT>& rects);

}  // namespace corners
