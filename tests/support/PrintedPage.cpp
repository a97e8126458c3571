/*
 * Makes pages of random block glyphs that look like lines of words, and derives an ink mask or a
 * cut-out from a page. MakePrintedPage marks the ink in a byte map first and colours it
 * afterwards; InkOf relies on those exact colours.
 */
#include "PrintedPage.h"

#include <random>
#include <vector>

#include "TestSupport.h"
#include "imagelib/Cropper.h"

namespace testsupport {

namespace {

constexpr int kCell = 4;
constexpr int kGlyphCols = 5, kGlyphRows = 7;
// A glyph is 20 pixels wide and 28 high; with the gaps, glyphs repeat every 24 pixels and lines
// every 36.
constexpr int kAdvance = kGlyphCols * kCell + 4;
constexpr int kLinePitch = kGlyphRows * kCell + 8;
constexpr int kWordGap = 12;

}  // namespace

// Glyph cells and word lengths come from one generator, so changing the order of the draws changes
// the page for a given seed.
CRawImage MakePrintedPage(int width, int height, uint32_t seed, int margin) {
    std::vector<unsigned char> ink(static_cast<size_t>(width) * height, 0);
    std::mt19937 rng(seed);
    std::bernoulli_distribution cellInked(0.5);
    std::uniform_int_distribution<int> wordLength(2, 7);
    // Only lines that fit whole above the bottom margin are set, and likewise glyphs before the
    // right one.
    for (int top = margin; top + kGlyphRows * kCell <= height - margin; top += kLinePitch) {
        int x = margin;
        int left = wordLength(rng);
        while (x + kGlyphCols * kCell <= width - margin) {
            for (int r = 0; r < kGlyphRows; ++r) {
                for (int c = 0; c < kGlyphCols; ++c) {
                    if (!cellInked(rng)) continue;
                    for (int y = 0; y < kCell; ++y) {
                        for (int k = 0; k < kCell; ++k) {
                            ink[static_cast<size_t>(top + r * kCell + y) * width + x + c * kCell + k] = 1;
                        }
                    }
                }
            }
            x += kAdvance;
            if (--left == 0) {
                // The word gap adds to the glyph gap, leaving 4 + 12 = 16 pixels between words.
                x += kWordGap;
                left = wordLength(rng);
            }
        }
    }
    return MakeImage(width, height, 24, [&](int x, int y, int c) {
        return ink[static_cast<size_t>(y) * width + x] ? kInkBgr[c] : kPaperBgr[c];
    });
}

CRawImage InkOf(const CRawImage& page) {
    return MakeImage(page.m_nWidth, page.m_nHeight, 1, [&](int x, int y, int) {
        // Compares the first of a pixel's three bytes, so the page must be 24-bit and still have
        // its exact ink colour.
        return page.m_ppRows[y][3 * x] == kInkBgr[0] ? 1 : 0;
    });
}

CRawImage CropOf(const CRawImage& image, int left, int top, int width, int height) {
    CRawImage source(image), crop;
    CCropper cropper(&source);
    // The rectangle takes edges, not sizes: left 10, top 20, width 30, height 40 becomes 10, 20,
    // 40, 60.
    cropper.SetRect(tagRECT{left, top, left + width, top + height});
    cropper.ProcessTo(&crop);
    return crop;
}

}  // namespace testsupport
