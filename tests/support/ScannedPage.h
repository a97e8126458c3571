// A synthetic scanned 1-bit page for the cleaning suites: lines of glyph-shaped text (the skew
// suites' ink page), framed by the black borders a scanner leaves around a page that is smaller
// than its bed, with optional dust specks between the lines and punched holes in the left margin.
// The page remembers where each of these lies, so that a test can check what an operation
// erased and what it kept.
//
// Self-contained (no test framework) so that benchmarks can draw the same pages.
#pragma once

#include <cstdint>
#include <vector>

#include "TurnedTextPage.h"
#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

// How deep a black border reaches into the page at its two ends (top and bottom borders: at the
// first and last column; left and right: at the first and last row).  0 and 0: no border.
struct BorderDepth {
    int first = 0;
    int last = 0;
};

struct ScannedPageSpec {
    int width = 1000;
    int height = 1600;
    int dpi = 300;
    bool text = true;  // twelve lines of 30-pixel capitals from x = textLeft, textLength long
    int textLeft = 150;
    int textLength = 700;
    BorderDepth top, right, bottom, left;
    int specks = 0;          // square specks, one in the middle of the gap below each of the first lines
    int speckSide = 4;
    int holes = 0;           // filled discs centred at x = holeX, spread evenly down the page
    int holeDiameter = 70;
    int holeX = 95;
    uint32_t seed = 7;
};

struct ScannedPage {
    CRawImage image;  // 1 bit per pixel
    InkPage text;     // the text ink alone
    std::vector<tagRECT> specks;  // bounding boxes, right and bottom exclusive
    std::vector<tagRECT> holes;
    ScannedPageSpec desc;

    // True for a pixel under one of the black borders.
    bool InBorder(int x, int y) const;

    // Over a 1-bit result of the page's size: the text pixels in all, the text pixels that came
    // out white, and the black pixels that are not text.
    int TextPixels() const;
    int TextLost(const CDib& result) const;
    int StrayBlack(const CDib& result) const;
};

ScannedPage MakeScannedPage(const ScannedPageSpec& desc);

}  // namespace testsupport
