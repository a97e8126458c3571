#include "TurnedTextPage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;

class PagePainter {
public:
    explicit PagePainter(InkPage& page) : m_page(page) {}

    void Box(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, m_page.height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, m_page.width); ++x) {
                m_page.ink[static_cast<size_t>(y) * m_page.width + x] = 1;
            }
        }
    }

    // A pen of t x t pixels dragged from (x0, y0) to (x1, y1), its top-left corner on the line.
    void Stroke(double x0, double y0, double x1, double y1, int t) {
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * i / steps));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * i / steps));
            Box(x, y, x + t, y + t);
        }
    }

    // The outline of an ellipse inside the box (x, y, x + w, y + h), drawn with the same pen.
    void Bowl(int x, int y, int w, int h, int t) {
        const double rx = (w - t) / 2.0, ry = (h - t) / 2.0, cx = x + rx, cy = y + ry;
        const int steps = 96;
        for (int a = 0; a < steps; ++a) {
            const double p = 2 * kPi * a / steps, q = 2 * kPi * (a + 1) / steps;
            Stroke(cx + rx * std::cos(p), cy + ry * std::sin(p), cx + rx * std::cos(q), cy + ry * std::sin(q), t);
        }
    }

    // One capital-like glyph in the box (x, y, x + w, y + h): every shape touches the top and the
    // bottom row of the box and is one connected blob.
    void Glyph(int kind, int x, int y, int w, int h, int t) {
        const int r = x + w - t, b = y + h - t, mx = x + (w - t) / 2, my = y + (h - t) / 2;
        switch (kind) {
        case 0: Stroke(x, y, x, b, t); Stroke(r, y, r, b, t); Stroke(x, my, r, my, t); break;            // H
        case 1: Stroke(x, y, x, b, t); Stroke(x, y, r, b, t); Stroke(r, y, r, b, t); break;              // N
        case 2: Bowl(x, y, w, h, t); break;                                                              // O
        case 3: Stroke(x, y, r, b, t); Stroke(r, y, x, b, t); break;                                     // X
        case 4: Stroke(x, y, r, y, t); Stroke(r, y, x, b, t); Stroke(x, b, r, b, t); break;              // Z
        case 5: Stroke(x, y, x, b, t); Stroke(x, y, r, y, t); Stroke(x, my, r - 2, my, t); Stroke(x, b, r, b, t); break;  // E
        case 6: Stroke(x, b, mx, y, t); Stroke(mx, y, r, b, t); Stroke(x + w / 4, my + 2, r - w / 4, my + 2, t); break;  // A
        case 7: Stroke(x, y, x, b, t); Stroke(x, b, r, b, t); Stroke(r, y, r, b, t); break;              // U
        case 8: Stroke(x, y, x, b, t); Stroke(x, y, mx, my, t); Stroke(mx, my, r, y, t); Stroke(r, y, r, b, t); break;  // M
        default: Stroke(x, y, mx, b, t); Stroke(mx, b, r, y, t); break;                                  // V
        }
    }

private:
    InkPage& m_page;
};

// The upright page sampled at the inverse-turned position of (x, y) (pixel units, centre-based).
class Turn {
public:
    Turn(const InkPage& page, double degrees)
        : m_page(page), m_cos(std::cos(degrees * kPi / 180)), m_sin(std::sin(degrees * kPi / 180)),
          m_cx(page.width / 2.0), m_cy(page.height / 2.0) {}

    bool Ink(double x, double y) const {
        const double dx = x - m_cx, dy = y - m_cy;
        const double u = m_cx + dx * m_cos - dy * m_sin;
        const double v = m_cy + dx * m_sin + dy * m_cos;
        return m_page.At(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)));
    }

private:
    const InkPage& m_page;
    double m_cos, m_sin, m_cx, m_cy;
};

// A new image of the page's size in which pixel(turn, x, y, row) writes every pixel.
template <typename Pixel>
CRawImage Render(const InkPage& page, double degrees, int bitCount, Pixel pixel) {
    CRawImage image;
    if (!image.Init(page.width, page.height, bitCount, 300)) return image;
    const Turn turn(page, degrees);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) pixel(turn, x, y, image.m_ppRows[y]);
    }
    return image;
}

}  // namespace

InkPage MakeInkPage(const TextPageLayout& layout) {
    InkPage page;
    page.width = layout.width;
    page.height = layout.height;
    page.ink.assign(static_cast<size_t>(layout.width) * layout.height, 0);
    PagePainter painter(page);
    std::mt19937 rng(layout.seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> glyphWidth(layout.capHeight * 3 / 5, layout.capHeight * 4 / 5);
    std::uniform_int_distribution<int> wordLength(3, 7);
    const int gap = std::max(2, layout.capHeight / 5);
    const int space = layout.capHeight / 2;
    for (int line = 0; line < layout.lines; ++line) {
        const int y = layout.top + line * layout.lineSpacing;
        int x = layout.left;
        int left = wordLength(rng);
        for (;;) {
            const int w = glyphWidth(rng);
            if (x + w > layout.left + layout.lineLength) break;
            painter.Glyph(kind(rng), x, y, w, layout.capHeight, layout.stroke);
            x += w + gap;
            if (--left == 0) {
                x += space;
                left = wordLength(rng);
            }
        }
    }
    return page;
}

CRawImage TurnedBinary(const InkPage& page, double degrees) {
    return Render(page, degrees, 1, [](const Turn& turn, int x, int y, unsigned char* row) {
        if (turn.Ink(x + 0.5, y + 0.5)) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
    });
}

CRawImage TurnedGrey(const InkPage& page, double degrees) {
    return Render(page, degrees, 8, [](const Turn& turn, int x, int y, unsigned char* row) {
        int inked = 0;
        for (double sy : {0.25, 0.75}) {
            for (double sx : {0.25, 0.75}) inked += turn.Ink(x + sx, y + sy) ? 1 : 0;
        }
        row[x] = static_cast<unsigned char>(255 - 255 * inked / 4);
    });
}

}  // namespace testsupport
