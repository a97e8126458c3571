// A synthetic scanned text page for the binariser suites: lines of glyph-like pen strokes
// (anti-aliased by supersampling) printed dark on paper lit unevenly by a soft light spot, with
// a little sensor noise.  The page keeps where the ink is, so that a test can score a binary
// result against it.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace testsupport {

struct TextPageSpec {
    int width = 640;
    int height = 480;
    int lines = 6;               // text lines, spread evenly over the page
    int margin = 40;             // blank paper around the text
    double paperDark = 200;      // paper level far from the light spot
    double paperBright = 218;    // paper level under the spot
    double inkReflectance = 0.28;  // ink level as a share of the paper level under it
    int noise = 2;               // uniform noise of +-noise grey levels
    uint32_t seed = 1;
};

struct TextPage {
    CRawImage grey;  // 8-bit page
    // Ink cover of each pixel (row-major, width * height), 0 .. 16 sixteenths.
    std::vector<unsigned char> cover;
    // 1 for a paper pixel: no ink on it or within 2 pixels of it.
    std::vector<unsigned char> paper;

    int Cover(int x, int y) const { return cover[static_cast<size_t>(y) * grey.m_nWidth + x]; }
    // A text pixel: fully inked.
    bool IsText(int x, int y) const { return Cover(x, y) == 16; }
    bool IsPaper(int x, int y) const { return paper[static_cast<size_t>(y) * grey.m_nWidth + x] != 0; }
};

TextPage MakeTextPage(const TextPageSpec& desc = {});

// How a 1-bit result scores on a page: the share of text pixels that are black and the share of
// paper pixels that are white (each 1.0 when the page has none).
struct PageScore {
    double textBlack = 0;
    double paperWhite = 0;
};
PageScore ScorePage(const TextPage& page, const CRawImage& binary);

}  // namespace testsupport
