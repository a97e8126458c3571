// An ID card with its number line photographed on a desk, for the automatic cropping suites and
// benchmark: a light 85:55 card with four rendered text lines (DejaVu Sans), the 18-digit number
// line last and spaced out, warped by a slight perspective onto a darker, unevenly lit surface.
// The corners where the card lies are known.  Self-contained (no test framework).
#pragma once

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

struct IdCardPhotoDesc {
    int pageWidth = 1000;
    int pageHeight = 800;
    tagRECT card{200, 150, 740, 499};  // the card's bounding box before the perspective
    int skew = 6;                      // pixels the top corners move inward (perspective)
    bool upsideDown = false;           // the card lies turned by a half turn
    int surface = 90;                  // desk grey at its darkest; light rises to the right
};

// The 8-bit photo; false when the font is missing.  corners: top-left, top-right, bottom-left,
// bottom-right of the card on the page.
bool IdCardPhoto(const IdCardPhotoDesc& desc, CRawImage& photo, double (&corners)[4][2]);
// Two cards on one page: the same desc for each, with the second card's box.
bool TwoIdCardPhoto(const IdCardPhotoDesc& desc, const tagRECT& second, CRawImage& photo);

}  // namespace testsupport
