// A card of one of the rendered kinds (CardKinds.h) photographed on a desk, for the corner
// accuracy suite and benchmark: the printed card (its layout upright, the variant's text, tones
// and noise) seen by a phone camera in a 1280 x 960 frame, 520-720 pixels wide near the middle,
// tilted up to 20 degrees about an axis in any direction (CardPose.h), on a desk of grey 50-110
// with dark and light clutter and light falling off across the frame (ClutterDeskAndLight).
// Self-contained (no test framework).
#pragma once

#include "InvoicePhoto.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

// Card sizes in pixels for the proportions the roads serve: a business card (90 x 54 mm), a
// passport page (125 x 88 mm) and an ID card (85 x 55 mm).
constexpr int kBusinessCardWidth = 540, kBusinessCardHeight = 324;
constexpr int kPassportPageWidth = 500, kPassportPageHeight = 352;
constexpr int kIdCardKindWidth = 510, kIdCardKindHeight = 330;

// corners: top-left, top-right, bottom-left, bottom-right of the card in the photo.  False when
// the photo could not be made.
bool RandomCardKindPhoto(int kind, int cardWidth, int cardHeight, unsigned variant, const UniformDraw& uniform,
                         CRawImage& photo, double (&corners)[4][2]);

}  // namespace testsupport
