// An ID card with its number line (and other cards) photographed on a desk, for the automatic cropping suites and
// benchmark: a light 85:55 card with four rendered text lines (DejaVu Sans), the 18-digit number
// line last and spaced out, warped by a slight perspective onto a darker, unevenly lit surface.
// The corners where the card lies are known.  Self-contained (no test framework).
#pragma once

#include <random>
#include <vector>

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
    int backTitleSize = 56;            // the back's title (card pixels): em size and the
    int backTitleSpacing = 16;         //   pixels added after each character
};

// The 8-bit photo; false when the font is missing.  corners: top-left, top-right, bottom-left,
// bottom-right of the card on the page.
bool IdCardPhoto(const IdCardPhotoDesc& desc, CRawImage& photo, double (&corners)[4][2]);
// Two cards on one page: the same desc for each, with the second card's box.
bool TwoIdCardPhoto(const IdCardPhotoDesc& desc, const tagRECT& second, CRawImage& photo);

// A character printed on a card, with its ink box where it lies in the photo.
struct PhotoChar {
    char32_t code = 0;
    tagRECT box;
};

// The front and the back side of an ID card on one page, laid out as the cards are: the front
// (in desc.card, with desc.skew) has its number line in the right two thirds near the bottom; the
// back carries the national title, the card's name, the issuing-authority and validity lines
// (Noto Sans CJK) and a few lines of fine print, and lies upright in `back` (no perspective).
// An empty `back` leaves the back out.  backChars: the back's Chinese characters in the photo.  False when a font is missing.
bool IdCardSidesPhoto(const IdCardPhotoDesc& desc, const tagRECT& back, CRawImage& photo,
                      std::vector<PhotoChar>& backChars);

// A driving licence's main page (880 x 600: the title 中华人民共和国机动车驾驶证 in Noto Sans CJK,
// six text lines, a photo box and four black 14 x 14 markers 40 pixels in from the corners) on
// the desk, cardWidth pixels wide, centred at (centreX, centreY) and turned by turnDegrees
// (positive: anticlockwise on the photo), tilted away from the camera by tiltDegrees about an
// axis in the page (CardPose.h; focal length in pixels, 0: the photo's width).
struct LicencePhotoDesc {
    int pageWidth = 1100;
    int pageHeight = 900;
    double centreX = 550, centreY = 450;
    double cardWidth = 620;
    double turnDegrees = 0;
    double tiltDegrees = 0, tiltAxisDegrees = 0;
    double focal = 0;
    bool vehicle = false;  // the vehicle licence's title 中华人民共和国机动车行驶证 instead
    int surface = 90;
};
constexpr int kLicenceWidth = 880, kLicenceHeight = 600, kLicenceMarkerInset = 40, kLicenceMarkerSide = 14;

// corners: top-left, top-right, bottom-left, bottom-right of the page in the photo; titleChars:
// the title's characters with their ink boxes in the photo; labels (when asked for): an 8-bit
// image of the photo's size holding k + 1 inside the ink box of the title's k-th character and
// 0 elsewhere.  False when a font is missing.
bool LicencePhoto(const LicencePhotoDesc& desc, CRawImage& photo, double (&corners)[4][2],
                  std::vector<PhotoChar>& titleChars, CRawImage* labels = nullptr);

// The printed sides the photos show, upright and unwarped: the ID card's front (856 x 540, the
// number line last) and the licence's main page (880 x 600).  False when a font is missing.
bool IdCardFrontImage(CRawImage& card);
bool LicencePageImage(bool vehicle, CRawImage& card);

// Photos drawn at random for accuracy measurements, each taken by a phone camera (focal length
// 0.9-1.2 x the photo's width) with the card tilted up to 20 degrees about an axis in any
// direction (CardPose.h): an ID-card front 460 to 640 pixels wide on a desk of grey 40 to 140,
// and a licence page 520 to 760 pixels wide also turned up to 20 degrees either way.  False when
// a font is missing.
bool RandomIdCardPhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]);
bool RandomLicencePhoto(std::mt19937& random, bool vehicle, CRawImage& photo, double (&corners)[4][2]);
// The back of an ID card (title, names, authority and validity lines) photographed as the fronts
// are.  False when a font is missing.
bool RandomIdCardBackPhoto(std::mt19937& random, CRawImage& photo, double (&corners)[4][2]);

}  // namespace testsupport
