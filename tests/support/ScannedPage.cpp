#include "ScannedPage.h"

#include <random>

#include "BoxImages.h"
#include "TestSupport.h"

namespace testsupport {

namespace {

// Depth of a border at position t of n along its side, linear between its two ends.
int DepthAt(const BorderDepth& depth, int t, int n) {
    if (n <= 1) return depth.first;
    return depth.first + (depth.last - depth.first) * t / (n - 1);
}

}  // namespace

bool ScannedPage::InBorder(int x, int y) const {
    const int w = spec.width, h = spec.height;
    return y < DepthAt(spec.top, x, w) || y >= h - DepthAt(spec.bottom, x, w) || x < DepthAt(spec.left, y, h) ||
           x >= w - DepthAt(spec.right, y, h);
}

int ScannedPage::TextPixels() const {
    int n = 0;
    for (const unsigned char ink : text.ink) n += ink ? 1 : 0;
    return n;
}

int ScannedPage::TextLost(const CDib& result) const {
    int n = 0;
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) n += text.At(x, y) && !Black(result, x, y) ? 1 : 0;
    }
    return n;
}

int ScannedPage::StrayBlack(const CDib& result) const {
    int n = 0;
    for (int y = 0; y < spec.height; ++y) {
        for (int x = 0; x < spec.width; ++x) n += !text.At(x, y) && Black(result, x, y) ? 1 : 0;
    }
    return n;
}

ScannedPage MakeScannedPage(const ScannedPageSpec& spec) {
    ScannedPage page;
    page.spec = spec;
    TextPageLayout layout;
    layout.width = spec.width;
    layout.height = spec.height;
    layout.left = 150;
    layout.top = 220;
    layout.lines = spec.text ? 12 : 0;
    layout.lineSpacing = 100;
    layout.lineLength = 700;
    layout.seed = spec.seed;
    page.text = MakeInkPage(layout);

    // Specks sit halfway down the gap below a line, away from every glyph and border.
    std::mt19937 rng(spec.seed);
    std::uniform_int_distribution<int> speckX(250, 750);
    for (int i = 0; i < spec.specks; ++i) {
        const int x = speckX(rng);
        const int y = layout.top + (i % 11) * layout.lineSpacing + layout.capHeight + 30;
        page.specks.push_back(Rect(x, y, x + spec.speckSide, y + spec.speckSide));
    }
    for (int i = 0; i < spec.holes; ++i) {
        const int cy = spec.height * (i + 1) / (spec.holes + 1);
        const int r = spec.holeDiameter / 2;
        page.holes.push_back(Rect(spec.holeX - r, cy - r, spec.holeX + r + 1, cy + r + 1));
    }

    CRawImage& image = page.image;
    if (!image.Init(spec.width, spec.height, 1, spec.dpi)) return page;
    auto inBox = [](const tagRECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    for (int y = 0; y < spec.height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < spec.width; ++x) {
            bool black = page.text.At(x, y) || page.InBorder(x, y);
            for (const tagRECT& s : page.specks) black = black || inBox(s, x, y);
            for (const tagRECT& hole : page.holes) {
                const int64_t r = (hole.right - hole.left) / 2, dx = x - (hole.left + r), dy = y - (hole.top + r);
                black = black || dx * dx + dy * dy <= r * r;
            }
            if (black) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return page;
}

}  // namespace testsupport
