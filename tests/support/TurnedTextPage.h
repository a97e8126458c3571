// Synthetic text pages for the skew tests and benchmarks: lines of glyph-shaped blobs (stems,
// bars, diagonals and bowls of one cap height, each glyph one connected blob) on white, then
// turned by an exact angle.
//
// Self-contained (no test framework) so that the benchmarks can draw the same pages.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace testsupport {

// The defaults: six lines of 30-pixel capitals (10-point type at 300 dots per inch) spaced
// widely enough that they stay apart when the page is turned by 5 degrees.
struct TextPageLayout {
    int width = 1500;
    int height = 1200;
    int left = 210;           // x of every line's first glyph
    int top = 180;            // top row of the first line
    int lines = 6;
    int lineSpacing = 150;    // rows from one line's top to the next
    int lineLength = 1050;    // pixels of text per line (glyphs stop before it)
    int capHeight = 30;       // every glyph spans exactly these rows of its line
    int stroke = 4;
    uint32_t seed = 7;
};

// One byte per pixel, 1 for ink, rows top to bottom.
struct InkPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;

    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<size_t>(y) * width + x] != 0;
    }
};

InkPage MakeInkPage(const TextPageLayout& layout);

// The page turned counter-clockwise on screen by degrees about its centre (negative: clockwise),
// so that text lines rise to the right for a positive angle; each pixel samples the upright page
// at its inverse-turned centre.  1-bit: the nearest sample; 8-bit: 255 minus 255 x the inked
// share of a 2 x 2 grid of samples.  Made in memory (no file resolution), 300 dots per inch.
CRawImage TurnedBinary(const InkPage& page, double degrees);
CRawImage TurnedGrey(const InkPage& page, double degrees);

}  // namespace testsupport
