// A synthetic printed page for the stitching and colour suites: dense lines of blocky glyphs
// (random 5 x 7 cell patterns, cells of 4 x 4 pixels) in dark ink on light paper with crisp
// edges: two crops of one page agree pixel for pixel where they overlap and binarise alike away
// from their borders, and any 400 x 100 window of the text is textured and unique.
#pragma once

#include <cstdint>

#include "foundation/image/RawImage.h"

namespace testsupport {

// Paper and ink as blue, green, red.  Neither holds a 0 byte, so a 0 pixel in a result means
// "not covered".
constexpr unsigned char kPaperBgr[3] = {228, 236, 242};
constexpr unsigned char kInkBgr[3] = {60, 40, 30};

// A 24-bit page of the given size; text starts `margin` pixels in from every edge.
CRawImage MakePrintedPage(int width, int height, uint32_t seed, int margin = 6);

// The page's ink as a 1-bit image (black where a pixel holds ink).
CRawImage InkOf(const CRawImage& page);

// A rectangle of an image copied into a new image of that size and depth.
CRawImage CropOf(const CRawImage& image, int left, int top, int width, int height);

}  // namespace testsupport
