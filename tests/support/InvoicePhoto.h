// An invoice photographed on a cluttered desk, for the image-processing interface's accuracy
// suite and benchmark: a light page laid out as the value-added-tax invoice the invoice locator
// models (2390 x 1400 model units drawn at half size, the ruled frame from (100, 150) to
// (1100, 625)) with inner rules and DejaVu Sans text above, inside and below the frame, warped
// with perspective into a 1600 x 1200 photo.  Also the desk the suites share: dark and light
// clutter kept off the document and light falling off across the frame.  Self-contained (no test
// framework).
#pragma once

#include <functional>
#include <random>

#include "foundation/image/RawImage.h"

namespace testsupport {

// Draws a number uniformly from [lo, hi).
using UniformDraw = std::function<double(double, double)>;

// Eight clutter blocks (drawn in turn, each dropped when it comes within 30 pixels of the
// document's bounding box, alternately light 150-200 and dark 0-30), then light falling off to
// the left by a factor drawn from 0.55-0.85.  corners: where the document lies (any order).
void ClutterDeskAndLight(CRawImage& photo, const double (&corners)[4][2], const UniformDraw& uniform);

// Where a document is photographed on the desk: the frame, and the ranges its width (facing the
// camera) and its centre are drawn from.
struct DeskShot {
    int frameWidth, frameHeight;
    double widthLow, widthHigh;
    double centreXLow, centreXHigh, centreYLow, centreYHigh;
};

// The document photographed by a phone camera with the document tilted up to 20 degrees
// (CardPose.h) at a size and place drawn from the shot, on a desk of grey 50-110, then clutter and
// falling light (ClutterDeskAndLight).  corners: top-left, top-right, bottom-left, bottom-right of
// the document.  False when the photo could not be made.
bool PhotographOnDesk(const CRawImage& document, const DeskShot& shot, const UniformDraw& uniform, CRawImage& photo,
                      double (&corners)[4][2]);

// The invoice photo: page about 1000-1200 pixels wide near the middle, photographed by a phone
// camera with the page tilted up to 20 degrees (CardPose.h), the desk grey 50-110, clutter and
// falling light.  corners:
// top-left, top-right, bottom-left, bottom-right of the page.  False when the font is missing.
bool RandomInvoicePhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]);

}  // namespace testsupport
