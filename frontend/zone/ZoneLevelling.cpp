// A photograph's zone cut levelled against glare, shade and faint ink (PhotoZone.h), as the
// Normalise stage chooses (NormaliseZoneCut, ZoneNormalise.cpp).
#include "frontend/zone/PhotoZone.h"

#include "frontend/zone/PhotoZoneParts.h"
#include "frontend/zone/ZoneRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace frontend {

namespace {

// The lowest or highest of in[i - back .. i + ahead] (cut short at the line's ends) for each i of
// a line of n, in one pass: `queue` holds the positions that can still be the extreme of a
// window, their values in order.
void LineExtreme(const int* in, int n, int back, int ahead, bool highest, int* out, std::vector<int>& queue) {
    queue.resize(static_cast<size_t>(n));
    int head = 0, tail = 0, next = 0;
    for (int i = 0; i < n; ++i) {
        for (const int last = std::min(n - 1, i + ahead); next <= last; ++next) {
            while (tail > head && (highest ? in[next] >= in[queue[tail - 1]] : in[next] <= in[queue[tail - 1]])) --tail;
            queue[tail++] = next;
        }
        while (queue[head] < i - back) ++head;
        out[i] = in[queue[head]];
    }
}

// The k-th smallest (from 0) of value(0) .. value(n - 1), k < n: what std::nth_element leaves at
// k, counted by value (greys and their differences span a few hundred values) with no copy to
// reorder.
template <class Value>
int KthValue(size_t n, size_t k, Value value) {
    int low = value(0), high = low;
    for (size_t i = 1; i < n; ++i) {
        const int v = value(i);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    std::vector<size_t> counts(static_cast<size_t>(high - low) + 1);
    for (size_t i = 0; i < n; ++i) ++counts[static_cast<size_t>(value(i) - low)];
    size_t below = 0;
    for (size_t v = 0;; ++v) {
        below += counts[v];
        if (below > k) return low + static_cast<int>(v);
    }
}

// The lowest (darkest) or highest grey within radius of each pixel along one axis.
void RunningExtreme(std::vector<int>& values, int w, int h, int radius, bool across, bool highest) {
    const int n = across ? w : h, lines = across ? h : w;
    std::vector<int> line(static_cast<size_t>(n)), out(line.size()), queue;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[i] = values[across ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l];
        LineExtreme(line.data(), n, radius, radius, highest, out.data(), queue);
        // Greys: the extreme is taken from black (highest) or white (lowest) up.
        for (int i = 0; i < n; ++i)
            values[across ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l] =
                highest ? std::max(0, out[i]) : std::min(255, out[i]);
    }
}

// The mean within radius of each pixel (a box, edges cut short).
void BoxMean(std::vector<int>& values, int w, int h, int radius) {
    const photozone::BoxSums<int> sums(w, h, [&values, w](int x, int y) { return values[static_cast<size_t>(y) * w + x]; });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int area = 0;
            const int sum = sums.Around(x, y, radius, area);
            values[static_cast<size_t>(y) * w + x] = sum / area;
        }
}

// The lowest or highest grey in a box of (2 rx + 1) x (2 ry + 1) round each pixel.
void BoxExtreme(std::vector<int>& values, int w, int h, int rx, int ry, bool highest) {
    RunningExtreme(values, w, h, rx, true, highest);
    RunningExtreme(values, w, h, ry, false, highest);
}

}  // namespace

bool LevelPhotoZoneCut(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    std::vector<int> paper(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = cut.m_ppRows[y][x];
    // The paper's grey round each pixel: the brightest within a pitch (a character's ink never
    // fills that much), smoothed.
    RunningExtreme(paper, w, h, pitch, true, true);
    RunningExtreme(paper, w, h, pitch, false, true);
    BoxMean(paper, w, h, std::max(1, pitch / 2));
    // The paper's own grey: the darker quarter's bound (glare brightens a part of it only).
    const double own = std::max(1, KthValue(paper.size(), paper.size() / 4, [&paper](size_t i) { return paper[i]; }));
    // Where the paper is brighter than its own grey, glare added light: each grey v = v0 + (255 -
    // v0) g, the glare's share g known from the paper, is taken back to v0 (a share past 0.9 is
    // left at 0.9: little ink is left to recover there).  Where it is darker, a shadow scaled it.
    // The paper's own grey then becomes white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double around = paper[static_cast<size_t>(y) * w + x], v = cut.m_ppRows[y][x];
            double value = v;
            if (around <= own) {
                value = v * own / std::max(1.0, around);
            } else if (own < 255) {
                const double g = std::min(0.9, (around - own) / (255 - own));
                value = (v - 255 * g) / (1 - g);
            }
            value *= 255 / own;  // the paper white, as on a scan
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    return true;
}

std::vector<int> PaperGreysInShade(const CRawImage& cut, int pitch) {
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    // The brightest within three eighths of a pitch either way along the line (a character's cell
    // always holds some of the gap beside it) and three sixteenths across, a little smoothed.
    // Near enough to follow the sharp edge of a blind's shadow, which a wider reach would carry
    // the light side's paper across, darkening a band of characters on the shaded side.
    // A phone's sharpening leaves a bright rim along every stroke, brighter than the paper beside
    // it, most of all in a shade: the paper is looked for with each pixel first taken to the
    // darkest within the rim's reach, so that a rim is no paper and the shaded paper round the
    // characters becomes white, not a grey halo that binarises as ink and joins the fillers.
    std::vector<int> paper(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = cut.m_ppRows[y][x];
    const int rim = static_cast<int>(std::lround(pitch * kZoneRoad.sharpeningRimPitches));
    if (rim > 0) BoxExtreme(paper, w, h, rim, rim, false);
    BoxExtreme(paper, w, h, std::max(1, pitch * 3 / 8), std::max(1, pitch * 3 / 16), true);
    BoxMean(paper, w, h, std::max(1, pitch / 9));
    return paper;
}

bool LevelPhotoZoneCutInShade(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    const std::vector<int> paper = PaperGreysInShade(cut, pitch);
    // A shade scales the ink and the paper under it alike: each grey divided by its paper's grey
    // gives the page as it would show in even light, the paper white.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double around = std::max(1, paper[static_cast<size_t>(y) * w + x]);
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(255.0 * cut.m_ppRows[y][x] / around), 0L, 255L));
        }
    return true;
}

bool LevelPhotoZoneCutLocally(CRawImage& cut, int pitch) {
    if (cut.IsEmpty() || cut.m_nBitCount != 8 || pitch <= 0) return false;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    const size_t n = static_cast<size_t>(w) * h;
    // The cut a little smoothed (1 2 1 each way): where a glare left the ink a few levels below
    // the paper, the stretch below would raise the sensor's noise with it.
    std::vector<int> grey(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int yy = std::clamp(y + dy, 0, h - 1), xx = std::clamp(x + dx, 0, w - 1);
                    sum += cut.m_ppRows[yy][xx] * (2 - std::abs(dx)) * (2 - std::abs(dy));
                }
            grey[static_cast<size_t>(y) * w + x] = (sum + 8) / 16;
        }
    // The paper's grey round each pixel: the brightest within a pitch along the line before it and
    // the brightest within a pitch after it (each holds a gap between two characters, which is
    // paper), the darker of the two, smoothed.  A shade's edge across the line (a window blind's)
    // is a step in the paper's grey: the paper a pixel in the shade is measured against is the
    // shade's, not the light's beyond the edge, which would print the shade beside the edge as a
    // dark bar over the characters there.
    std::vector<int> paper(n);
    const int reach = std::max(1, pitch);
    std::vector<int> before(static_cast<size_t>(w)), after(before.size()), queue;
    for (int y = 0; y < h; ++y) {
        const int* row = &grey[static_cast<size_t>(y) * w];
        LineExtreme(row, w, reach, 0, true, before.data(), queue);
        LineExtreme(row, w, 0, reach, true, after.data(), queue);
        for (int x = 0; x < w; ++x) paper[static_cast<size_t>(y) * w + x] = std::min(before[x], after[x]);
    }
    RunningExtreme(paper, w, h, std::max(1, pitch / 4), false, true);
    BoxMean(paper, w, h, std::max(1, pitch / 3));
    // The ink's contrast round each pixel: how far the darkest ink within half a pitch either way
    // lies below that paper.  Glare adds light to ink and paper alike (v = v0 + (255 - v0) g leaves
    // 1 - g of the contrast) and a shadow scales both: either way the contrast is measured where
    // the characters stand, as near as they stand (a glare band or spot rises and falls within a
    // few characters), not against a grey of the whole cut.
    std::vector<int> ink = grey;
    BoxExtreme(ink, w, h, std::max(1, pitch / 2), std::max(1, pitch / 2), false);
    // Where no ink lies that near (above and below the zone, the desk beyond a card's edge) the
    // contrast measured is the paper's own texture and noise, which stretched would print specks.
    // The least contrast taken is what the zone's ink would show at that paper's grey were the
    // grey's distance from the cut's usual paper made by light alone: a shadow scales the usual
    // contrast with the paper's grey, glare with its room below white; of the two the lower, and
    // of that half (a glare's own light stops short of white: the ink left shows more contrast
    // than the room suggests).  A glare's room is that of the paper over two pitches round: a
    // glare band or spot spans characters, while a phone's sharpening leaves a bright rim along
    // every stroke that the brightest paper near a glyph takes in; measured there, the room of the
    // plain paper a half pitch before a line's first glyph (or after its last) came out as a
    // glare's, its few levels of shading stretched to a dark bar that was read as a character.
    const double usualPaper = std::max(1, KthValue(n, n / 2, [&paper](size_t i) { return paper[i]; }));
    const double usualContrast = std::max(0, KthValue(n, n * 3 / 4, [&paper, &ink](size_t i) { return paper[i] - ink[i]; }));
    constexpr int kLeastContrast = 16;  // a few noise levels
    std::vector<int> wide = paper;
    BoxMean(wide, w, h, 2 * pitch);
    std::vector<int> contrast(n);
    for (size_t i = 0; i < n; ++i) {
        const double shadowed = usualContrast * paper[i] / usualPaper;
        const double glared = 0.5 * usualContrast * std::max(0, 255 - wide[i]) / std::max(1.0, 255 - usualPaper);
        const double least = std::max<double>(kLeastContrast, std::min(shadowed, glared));
        contrast[i] = static_cast<int>(std::max<double>(least, paper[i] - ink[i]));
    }
    // Each pixel placed between its paper (white) and its ink: a stroke that reaches 0.6 of the
    // contrast is black (a photograph's blur leaves a character's strokes short of its darkest
    // grey; a scan prints them solid).
    constexpr double kSolid = 0.6;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const double below = paper[i] - grey[i];
            const double value = 255 * (1 - below / (kSolid * contrast[i]));
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(value), 0L, 255L));
        }
    return true;
}

}  // namespace frontend
