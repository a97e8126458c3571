// Rendered photographs of five card kinds for the image classifier's tests and benchmarks.
//
// Each kind has its own layout on a light card ground: photo box, title band, stripes, and text
// lines rendered with FreeType (DejaVu Sans; OCR-B for the two machine-readable lines of kind 3).
// The variant picks the text of every line (letters and digits), the ground and ink tones, a
// shift of up to 3 % of the card, a turn of up to 3 degrees about the centre and pixel noise, as
// between two photographs of different cards of one kind.  The same kind, size and variant give
// the same pixels.
#pragma once

#include <vector>

namespace testsupport {

constexpr int kCardKinds = 5;

// 8-bit grey pixels, width x height, rows back to back without padding.  photographed false: the
// card as printed, its layout upright and in place (the ground tone, ink, text and noise of the
// variant), for suites that photograph the whole card themselves.
std::vector<unsigned char> CardKindPixels(int kind, int width, int height, unsigned variant, bool photographed = true);
// The same photograph as rows of the image container (each padded to a multiple of 4 bytes), at
// 8 bits or as 24-bit grey colour (blue = green = red).
std::vector<unsigned char> CardKindRows(int kind, int width, int height, unsigned variant, int bitCount);

}  // namespace testsupport
