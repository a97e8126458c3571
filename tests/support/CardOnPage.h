// A card photographed lying on a plain surface, for the automatic cropping suites and benchmark:
// one of the rendered card kinds (CardKinds.h) pasted upright at a known rectangle onto a darker,
// slightly noisy page.  The same desc gives the same pixels.
//
// Self-contained (no test framework) so that the benchmarks can draw the same pages.
#pragma once

#include <cstdint>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

struct CardOnPageDesc {
    int pageWidth = 900;
    int pageHeight = 650;
    int kind = 0;             // card kind of CardKinds.h
    unsigned variant = 0;     // text, tones and the card's print turn
    tagRECT card{150, 120, 575, 395};  // where the card lies (right and bottom one past)
    int surface = 110;        // grey level of the page around the card
    uint32_t seed = 1;        // surface noise
};

// The 8-bit grey page.
CRawImage CardOnPage(const CardOnPageDesc& desc);

}  // namespace testsupport
