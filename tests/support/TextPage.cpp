/*
 * Builds a page in stages and scores binary results against it. Strokes are first sampled into ink
 * cover, and the grey levels are later computed from that cover, the light and the noise. One
 * seeded generator supplies word lengths, glyphs and noise in turn, so an extra draw at any point
 * changes what follows it.
 */
#include "TextPage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace testsupport {

namespace {

// 4 x 4 samples make a full cover of 16, the number IsText and the ink share below count on; they
// must change together.
constexpr int kSub = 4;  // supersampling per axis: cover in sixteenths

struct Segment {
    double x0, y0, x1, y1;
};

// Projects the point onto the line and clamps to the ends, which gives strokes round tips. For a
// segment from (0, 0) to (10, 0) and the point (13, 4), t is cut from 1.3 to 1 and the distance is
// 5. A segment of no length is treated as its start point.
double DistanceToSegment(double px, double py, const Segment& s) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// A glyph: 2 to 4 strokes between the nodes of a 3 x 3 grid over its cell, like the pieces of
// a letter (stems, bars, diagonals).
std::vector<Segment> MakeGlyph(std::mt19937& rng, double left, double top, double w, double h) {
    // Each row is a start and an end node as column, row, column, row, with values 0 to 2; {0, 0,
    // 0, 2} is a left stem.
    static const int kPairs[][4] = {
        {0, 0, 0, 2}, {2, 0, 2, 2}, {1, 0, 1, 2}, {0, 0, 2, 0}, {0, 1, 2, 1}, {0, 2, 2, 2},
        {0, 0, 2, 2}, {0, 2, 2, 0}, {0, 0, 1, 2}, {1, 0, 2, 2}, {0, 1, 0, 2}, {2, 0, 2, 1},
    };
    constexpr int kCount = sizeof(kPairs) / sizeof(kPairs[0]);
    std::uniform_int_distribution<int> pick(0, kCount - 1), strokes(2, 4);
    std::vector<Segment> glyph;
    const int n = strokes(rng);
    for (int i = 0; i < n; ++i) {
        // The same pair can be picked twice, so a glyph may show fewer distinct strokes than n.
        const int* p = kPairs[pick(rng)];
        glyph.push_back({left + p[0] * w / 2, top + p[1] * h / 2, left + p[2] * w / 2, top + p[3] * h / 2});
    }
    return glyph;
}

}  // namespace

TextPage MakeTextPage(const TextPageSpec& desc) {
    const int w = desc.width, h = desc.height;
    std::mt19937 rng(desc.seed);
    TextPage page;
    page.cover.assign(static_cast<size_t>(w) * h, 0);

    // Text: lines of words of glyphs 10 x 14 pixels, pen 2.6 pixels wide.
    const double glyphW = 10, glyphH = 14, advance = 14, pen = 1.3;
    // Spreads the lines so that the last one ends at the bottom margin. By default the step is
    // (480 - 80 - 14) / 5 = 77.2, and the last top is 40 + 386 = 426. A single line needs no step
    // and would divide by zero.
    const double lineStep = desc.lines > 1 ? (h - 2.0 * desc.margin - glyphH) / (desc.lines - 1) : 0;
    std::uniform_int_distribution<int> wordLength(2, 7);
    for (int line = 0; line < desc.lines; ++line) {
        const double top = desc.margin + line * lineStep;
        double x = desc.margin;
        while (true) {
            const int n = wordLength(rng);
            // A word is placed whole or ends the line. With the right limit at 600 and x = 540,
            // four glyphs reach 596 and fit, while five reach 610 and do not.
            if (x + n * advance > w - desc.margin) break;
            for (int i = 0; i < n; ++i, x += advance) {
                const std::vector<Segment> glyph = MakeGlyph(rng, x, top, glyphW, glyphH);
                // The box must hold the ink, which reaches 1.3 pixels past the cell. For x = 40
                // the ink spans 38.7 to 51.3 and the box covers pixels 38 to 52, its end being
                // exclusive.
                const int x0 = static_cast<int>(x - 2), x1 = static_cast<int>(x + glyphW + 3);
                const int y0 = static_cast<int>(top - 2), y1 = static_cast<int>(top + glyphH + 3);
                for (int py = std::max(y0, 0); py < std::min(y1, h); ++py) {
                    for (int px = std::max(x0, 0); px < std::min(x1, w); ++px) {
                        int covered = 0;
                        for (int sy = 0; sy < kSub; ++sy) {
                            for (int sx = 0; sx < kSub; ++sx) {
                                const double qx = px + (sx + 0.5) / kSub, qy = py + (sy + 0.5) / kSub;
                                for (const Segment& s : glyph) {
                                    if (DistanceToSegment(qx, qy, s) <= pen) {
                                        ++covered;
                                        // A sample counts once even where strokes cross, which
                                        // keeps the cover within 16.
                                        break;
                                    }
                                }
                            }
                        }
                        unsigned char& c = page.cover[static_cast<size_t>(py) * w + px];
                        // Neighbouring boxes overlap, so the larger cover is kept; adding them
                        // could exceed 16.
                        c = static_cast<unsigned char>(std::max<int>(c, covered));
                    }
                }
            }
            x += advance;  // the space between words
        }
    }

    // Paper: no ink within 2 pixels (the anti-aliased rim and a pixel of tolerance around it).
    constexpr int kClearance = 2;
    page.paper.assign(page.cover.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool clear = true;
            for (int yy = std::max(y - kClearance, 0); clear && yy <= std::min(y + kClearance, h - 1); ++yy) {
                for (int xx = std::max(x - kClearance, 0); xx <= std::min(x + kClearance, w - 1); ++xx) {
                    if (page.Cover(xx, yy) != 0) {
                        clear = false;
                        break;
                    }
                }
            }
            page.paper[static_cast<size_t>(y) * w + x] = clear ? 1 : 0;
        }
    }

    // Paper under a soft light spot, the ink a fixed share of it, then the noise.
    const double spotX = 0.3 * w, spotY = 0.35 * h, spread = 2.0 * (0.45 * w) * (0.45 * w);
    std::uniform_int_distribution<int> noise(-desc.noise, desc.noise);
    page.grey.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d2 = (x - spotX) * (x - spotX) + (y - spotY) * (y - spotY);
            const double paper = desc.paperDark + (desc.paperBright - desc.paperDark) * std::exp(-d2 / spread);
            const double share = page.Cover(x, y) / 16.0;
            // Ink dims the paper in proportion to its cover. On paper of 200 with reflectance
            // 0.28, full cover gives 56 and half cover 128, before noise.
            const double v = paper * (1.0 - share * (1.0 - desc.inkReflectance)) + noise(rng);
            page.grey.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
        }
    }
    return page;
}

// The binary must be 1-bit with set bits black, and at least as large as the page, since its rows
// are read over the page's whole area.
PageScore ScorePage(const TextPage& page, const CRawImage& binary) {
    int64_t text = 0, textBlack = 0, paper = 0, paperWhite = 0;
    for (int y = 0; y < page.grey.m_nHeight; ++y) {
        for (int x = 0; x < page.grey.m_nWidth; ++x) {
            const bool black = (binary.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
            if (page.IsText(x, y)) {
                ++text;
                textBlack += black;
            } else if (page.IsPaper(x, y)) {
                ++paper;
                paperWhite += !black;
            }
        }
    }
    PageScore score;
    // A page without such pixels scores 1.0, which avoids dividing by zero and passes a
    // minimum-share check.
    score.textBlack = text ? static_cast<double>(textBlack) / text : 1.0;
    score.paperWhite = paper ? static_cast<double>(paperWhite) / paper : 1.0;
    return score;
}

}  // namespace testsupport
