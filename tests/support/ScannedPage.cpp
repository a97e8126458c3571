/*
 * Composes a 1-bit page from text, borders, specks and holes, and measures what a cleaning
 * operation did to it. The text mask is made first and the boxes of specks and holes are listed,
 * then one pass over the page blackens every pixel that belongs to any of them. The same mask and
 * border test stay with the page, so the counts compare a result with what was drawn.
 */
#include "ScannedPage.h"

#include <random>

#include "BoxImages.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

// Depth of a border at position t of n along its side, linear between its two ends.
int DepthAt(const BorderDepth& depth, int t, int n) {
    // A side of one pixel has no slope, and the division below would be by zero.
    if (n <= 1) return depth.first;
    // Multiplying before dividing keeps the slope in whole numbers: from 10 to 30 over 1000
    // pixels, position 500 gives 10 + 10000 / 999 = 20.
    return depth.first + (depth.last - depth.first) * t / (n - 1);
}

}  // namespace

bool ScannedPage::InBorder(int x, int y) const {
    const int w = desc.width, h = desc.height;
    return y < DepthAt(desc.top, x, w) || y >= h - DepthAt(desc.bottom, x, w) || x < DepthAt(desc.left, y, h) ||
           x >= w - DepthAt(desc.right, y, h);
}

int ScannedPage::TextPixels() const {
    int n = 0;
    for (const unsigned char ink : text.ink) n += ink ? 1 : 0;
    return n;
}

// Text lying under a border counts as well, so erasing such a border together with the letters
// raises this number.
int ScannedPage::TextLost(const CDib& result) const {
    int n = 0;
    for (int y = 0; y < desc.height; ++y) {
        for (int x = 0; x < desc.width; ++x) n += text.At(x, y) && !Black(result, x, y) ? 1 : 0;
    }
    return n;
}

// On an untouched page this is the black of borders, specks and holes outside the text.
int ScannedPage::StrayBlack(const CDib& result) const {
    int n = 0;
    for (int y = 0; y < desc.height; ++y) {
        for (int x = 0; x < desc.width; ++x) n += !text.At(x, y) && Black(result, x, y) ? 1 : 0;
    }
    return n;
}

ScannedPage MakeScannedPage(const ScannedPageSpec& desc) {
    ScannedPage page;
    page.desc = desc;
    TextPageLayout layout;
    layout.width = desc.width;
    layout.height = desc.height;
    layout.left = desc.textLeft;
    layout.top = 220;
    layout.lines = desc.text ? 12 : 0;
    layout.lineSpacing = 100;
    layout.lineLength = desc.textLength;
    layout.seed = desc.seed;
    page.text = MakeInkPage(layout);

    // Specks sit halfway down the gap below a line, away from every glyph and border.
    std::mt19937 rng(desc.seed);
    std::uniform_int_distribution<int> speckX(250, 750);
    for (int i = 0; i < desc.specks; ++i) {
        const int x = speckX(rng);
        // Twelve lines leave eleven gaps, so the twelfth speck goes back to the first gap.
        const int y = layout.top + (i % 11) * layout.lineSpacing + layout.capHeight + 30;
        page.specks.push_back(Rect(x, y, x + desc.speckSide, y + desc.speckSide));
    }
    for (int i = 0; i < desc.holes; ++i) {
        // Dividing by one more than the number of holes keeps them off the page's ends: three
        // holes on 1600 rows lie at 400, 800 and 1200.
        const int cy = desc.height * (i + 1) / (desc.holes + 1);
        const int r = desc.holeDiameter / 2;
        page.holes.push_back(Rect(desc.holeX - r, cy - r, desc.holeX + r + 1, cy + r + 1));
    }

    CRawImage& image = page.image;
    if (!image.Init(desc.width, desc.height, 1, desc.dpi)) return page;
    auto inBox = [](const tagRECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (int y = 0; y < desc.height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < desc.width; ++x) {
            bool black = page.text.At(x, y) || page.InBorder(x, y);
            for (const tagRECT& s : page.specks) black = black || inBox(s, x, y);
            for (const tagRECT& hole : page.holes) {
                // The radius and centre are recovered from the box. Diameter 70 gives radius 35
                // and a box 71 wide, and 71 / 2 is 35 again. The 64-bit type keeps the squares
                // from overflowing.
                const int64_t r = (hole.right - hole.left) / 2, dx = x - (hole.left + r), dy = y - (hole.top + r);
                black = black || dx * dx + dy * dy <= r * r;
            }
            if (black) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return page;
}

}  // namespace testsupport
