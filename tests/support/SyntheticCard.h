// A synthetic card photographed at an angle, for the geometry tests.
//
// The card is cardWidth x cardHeight pixels of mid grey (128) with four black square markers
// (side kCardMarkerSide) centred kCardMarkerInset pixels in from each corner.  Its corner pixel
// centres (0, 0), (cardWidth - 1, 0), (0, cardHeight - 1), (cardWidth - 1, cardHeight - 1) appear
// at corners[0..3] (top-left, top-right, bottom-left, bottom-right) of a white image; each image
// pixel takes the card pixel under its centre, by the projective map of those corners.
#pragma once

#include "foundation/image/RawImage.h"

namespace testsupport {

constexpr int kCardMarkerSide = 9;
constexpr int kCardMarkerInset = 20;

CRawImage RenderCardPhoto(int width, int height, int bitCount, int cardWidth, int cardHeight,
                          const double (&corners)[4][2]);

// An 8-bit photo of a slightly turned card (the card above, its corners scaled from a 1000 x 700
// layout) on a desk with wood-like stripes (150 +- 30), plus Gaussian sensor noise of the given
// sigma from a fixed sequence.
CRawImage RenderDeskPhoto(int width, int height, double noiseSigma = 4.0, unsigned seed = 7);

// An 8-bit card image (pixel centres (0, 0) .. (w - 1, h - 1)) photographed at an angle: its
// corners appear at corners[0..3] (top-left, top-right, bottom-left, bottom-right) of a
// width x height image of the background grey; each pixel takes the nearest card pixel under its
// centre.
CRawImage WarpCardPhoto(const CRawImage& card, int width, int height, int bitCount, const double (&corners)[4][2],
                        int background);

// The centroid of the pixels darker than 64 inside the square window of side `window` centred at
// (x, y) of an 8- or 24-bit image (first byte of each pixel); false when there are none.
bool DarkCentroid(const CRawImage& image, int x, int y, int window, double& cx, double& cy);

}  // namespace testsupport
