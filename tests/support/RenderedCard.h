// Rendered card-like images with known character boxes, for the orientation and layout suites
// and benchmarks: a light card (640 x 400, 8-bit grey, a little noise) carrying a Chinese title,
// a name in capitals, a line of small letters, a number line, a second Chinese line and a
// machine-readable-style line, in DejaVu Sans, OCR-B and Noto Sans CJK.  The variant picks the
// texts, the paper tone and a small shift.  The same variant gives the same pixels.
//
// Self-contained (no test framework) so that the benchmarks can draw the same cards.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace testsupport {

struct CardChar {
    char32_t code = 0;
    tagRECT rect;  // ink box in the image
};

struct RenderedCard {
    CRawImage image;  // 8-bit grey; empty when the fonts are not installed
    std::vector<CardChar> chars;
};

RenderedCard RenderCard(unsigned variant);

// The Chinese characters the cards print.
const std::u32string& CardChineseChars();

// The image turned by option 1 (a quarter turn clockwise), 2 (a half turn) or 3 (a quarter turn
// anticlockwise); 0 leaves it.
CRawImage TurnedCard(const CRawImage& image, int option);

}  // namespace testsupport
