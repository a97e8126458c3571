#include "CardKinds.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "tools/render/GlyphRender.h"

namespace testsupport {
namespace {

struct Box {
    double left, top, right, bottom;  // fractions of the card
};

// A line of text: where its box starts (fractions), its height as a fraction of the card and
// how many characters it takes.
struct TextLine {
    double left, top, size;
    int length;
    bool ocrB;
    bool light;  // light ink on a dark band
};

struct Layout {
    std::vector<Box> blocks;
    std::vector<TextLine> lines;
};

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        // photo left, four lines right
        {{{0.05, 0.18, 0.33, 0.85}},
         {{0.40, 0.18, 0.08, 10, false, false}, {0.40, 0.36, 0.07, 14, false, false},
          {0.40, 0.52, 0.07, 12, false, false}, {0.40, 0.68, 0.07, 16, false, false}}},
        // header band, photo right, lines left
        {{{0.0, 0.0, 1.0, 0.14}, {0.68, 0.22, 0.95, 0.88}},
         {{0.05, 0.02, 0.09, 12, false, true}, {0.05, 0.30, 0.07, 12, false, false},
          {0.05, 0.48, 0.07, 10, false, false}, {0.05, 0.66, 0.07, 14, false, false}}},
        // dark title band, three long lines, bar stripes at the bottom
        {{{0.0, 0.05, 1.0, 0.24}, {0.08, 0.82, 0.12, 0.95}, {0.16, 0.82, 0.18, 0.95}, {0.22, 0.82, 0.27, 0.95},
          {0.30, 0.82, 0.31, 0.95}, {0.35, 0.82, 0.40, 0.95}},
         {{0.10, 0.08, 0.11, 10, false, true}, {0.06, 0.34, 0.07, 20, false, false},
          {0.06, 0.50, 0.07, 18, false, false}, {0.06, 0.66, 0.07, 20, false, false}}},
        // photo top left, two lines beside it, two machine-readable lines at the bottom
        {{{0.04, 0.06, 0.26, 0.58}},
         {{0.32, 0.10, 0.08, 12, false, false}, {0.32, 0.30, 0.07, 10, false, false},
          {0.03, 0.70, 0.08, 28, true, false}, {0.03, 0.84, 0.08, 28, true, false}}},
        // dark stripe down the left, a large centred number and two small lines
        {{{0.0, 0.0, 0.12, 1.0}},
         {{0.22, 0.12, 0.16, 8, false, false}, {0.22, 0.50, 0.06, 16, false, false},
          {0.22, 0.66, 0.06, 16, false, false}, {0.22, 0.82, 0.06, 12, false, false}}},
    };
    return layouts;
}

const render::Font* FontFor(bool ocrB) {
    static const std::unique_ptr<render::Font> sans = render::Font::Open(render::DejaVuSansPath());
    static const std::unique_ptr<render::Font> mrz = render::Font::Open(render::OcrBFontPath());
    return ocrB && mrz ? mrz.get() : sans.get();
}

std::u32string RandomText(std::mt19937& rng, int length, bool ocrB) {
    static const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::uniform_int_distribution<int> gap(0, 5);
    std::u32string text;
    for (int i = 0; i < length; ++i) {
        // About one character in six is a gap: a filler in machine-readable lines, else a space.
        if (gap(rng) == 0)
            text += ocrB ? U'<' : U' ';
        else
            text += letters[pick(rng)];
    }
    return text;
}

}  // namespace

std::vector<unsigned char> CardKindPixels(int kind, int width, int height, unsigned variant, bool photographed) {
    const Layout& layout = Layouts()[static_cast<size_t>(((kind % kCardKinds) + kCardKinds) % kCardKinds)];
    std::mt19937 rng(variant * 2654435761u + static_cast<unsigned>(kind) * 97u + 1u);
    std::uniform_int_distribution<int> tone(-25, 25);
    std::uniform_real_distribution<double> shift(-0.03, 0.03), turn(-3.0, 3.0);
    const double ground = 205 + tone(rng), ink = 45 + tone(rng) / 2;

    // The upright card on its ground.
    std::vector<double> card(static_cast<size_t>(width) * height, ground);
    auto paint = [&](int x, int y, double value, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        double& p = card[static_cast<size_t>(y) * width + x];
        p = p * (1.0 - alpha) + value * alpha;
    };
    for (const Box& b : layout.blocks)
        for (int y = int(b.top * height); y < int(b.bottom * height); ++y)
            for (int x = int(b.left * width); x < int(b.right * width); ++x) paint(x, y, ink + 20, 1.0);
    for (const TextLine& line : layout.lines) {
        const render::Font* font = FontFor(line.ocrB);
        render::LineOptions options;
        options.pixelSize = std::clamp(static_cast<int>(line.size * height), 4, 512);
        options.margin = 0;
        render::RenderedLine rendered;
        if (!font || !render::RenderLine(*font, RandomText(rng, line.length, line.ocrB), options, rendered)) continue;
        const CRawImage& glyphs = rendered.image;
        const int x0 = int(line.left * width), y0 = int(line.top * height);
        const double value = line.light ? 235.0 : ink;
        for (int y = 0; y < glyphs.m_nHeight; ++y)
            for (int x = 0; x < glyphs.m_nWidth; ++x)
                paint(x0 + x, y0 + y, value, (255 - glyphs.m_ppRows[y][x]) / 255.0);
    }

    // Photographed: shifted and turned about the centre (bilinear), then noisy.  The printed card
    // keeps its layout (the draws are made all the same, so both show the same noise).
    const double turnDrawn = turn(rng), dxDrawn = shift(rng) * width, dyDrawn = shift(rng) * height;
    const double angle = photographed ? turnDrawn * M_PI / 180.0 : 0.0, c = std::cos(angle), s = std::sin(angle);
    const double dx = photographed ? dxDrawn : 0.0, dy = photographed ? dyDrawn : 0.0;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    std::normal_distribution<double> noise(0.0, 8.0);
    std::vector<unsigned char> pixels(card.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = c * (x - cx - dx) + s * (y - cy - dy) + cx;
            const double v = -s * (x - cx - dx) + c * (y - cy - dy) + cy;
            double value = ground;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            if (u0 >= 0 && v0 >= 0 && u0 + 1 < width && v0 + 1 < height) {
                const double fu = u - u0, fv = v - v0;
                auto at = [&](int px, int py) { return card[static_cast<size_t>(py) * width + px]; };
                value = (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) +
                        (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
            }
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<unsigned char>(std::clamp(std::lround(value + noise(rng)), 0L, 255L));
        }
    }
    return pixels;
}

std::vector<unsigned char> CardKindRows(int kind, int width, int height, unsigned variant, int bitCount) {
    const std::vector<unsigned char> grey = CardKindPixels(kind, width, height, variant);
    const int channels = bitCount == 24 ? 3 : 1, stride = (width * channels + 3) / 4 * 4;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                rows[static_cast<size_t>(y) * stride + x * channels + c] = grey[static_cast<size_t>(y) * width + x];
    return rows;
}

}  // namespace testsupport
