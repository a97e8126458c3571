// Faint glyphs of a fixed-pitch line found in its empty places; see FaintGlyphs.h.
#include "kernel/flow/FaintGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "foundation/math/Median.h"
#include "kernel/flow/CharBoxes.h"
#include "kernel/flow/FixedPitch.h"

namespace libRURuzuKernal {
namespace fixedpitch {

using charbox::W;

namespace {

using foundation::Median;

// The line's rows reach this share of the glyphs' height above and below the line's centre: a
// glyph stands half of it either side, and ink crossing the whole band is no glyph's.
constexpr double kBandReach = 0.75;
// The share of a cell the brightest of which shows its paper (a glyph covers far less of it),
// and the share its faint ink fills at least (a filler's two strokes fill a twelfth).
constexpr double kPaperQuantile = 0.9;
constexpr double kInkQuantile = 0.02;
// The paper's own spread is what its middle four fifths span.
constexpr double kMiddleSpan = 0.1;
// A glyph's ink holds at least this share of the sure glyphs' usual ink (a filler half of it; a
// fibre of the paper or a hair a few pixels wide far less).
constexpr double kLeastInk = 0.25;
// A glyph's ink under the cell's threshold stands at least this share of the glyphs' height tall
// (a filler two thirds), on the line's centre within kOffCentre of it.
constexpr double kLeastHeight = 0.5;
constexpr double kOffCentre = 0.2;
// The cell's contrast is at least this share of the sure glyphs' (ink against paper).
constexpr double kLeastContrast = 1.0 / 6;

double Centre(const tagRECT& r) { return (static_cast<double>(r.left) + static_cast<double>(r.right)) / 2; }

bool Black(const CRawImage& image, int64_t x, int64_t y) {
    return (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
}

int Quantile(std::vector<int> values, double share) {
    if (values.empty()) return 0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(share * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// What the line's sure glyphs show: their rows, their ink's grey, and the grey of the paper
// between them with how far it darkens of itself.
struct LineLevels {
    double centre = 0, height = 0;   // the line's centre row and the glyphs' height
    int ink = 0, paper = 0;          // the sure ink's median grey, the paper's brightest tenth
    int paperSpread = 0;             // how far the paper darkens of itself
    double inkPixels = 0;            // the sure glyphs' median count of ink pixels
};

// A place of the line: its centre column and the pitch round it.
struct Place {
    double centre = 0, pitch = 0;
};

// The places between neighbouring boxes of the line that no box holds.  The pitch
// is measured round each gap on the neighbouring one-glyph boxes (up to four steps either side,
// within a sixth of their median of each other): a photographed line, its perspective not quite
// undone, narrows along its length.  A gap holds places where it spans a whole number of those
// pitches, two or more, within a quarter pitch; the line then holds no more than `count` and one (a
// mark before its first glyph, which the next step drops).
bool EmptyCells(const std::vector<tagRECT>& ink, int count, const LinePitch& line, std::vector<Place>& empty) {
    const size_t n = ink.size();
    auto single = [&](size_t k) { return W(ink[k]) <= 1.3 * line.glyph; };
    std::vector<double> steps(n - 1, 0);
    for (size_t k = 0; k + 1 < n; ++k)
        if (single(k) && single(k + 1)) steps[k] = Centre(ink[k + 1]) - Centre(ink[k]);
    empty.clear();
    for (size_t k = 0; k + 1 < n; ++k) {
        if (steps[k] < 1.5 * line.pitch) continue;
        std::vector<double> near;
        for (size_t j = k >= 4 ? k - 4 : 0; j < std::min(n - 1, k + 5); ++j)
            if (j != k && steps[j] > 0.5 * line.pitch && steps[j] < 1.5 * line.pitch) near.push_back(steps[j]);
        if (near.size() < 3) return false;
        const double local = Median(near);
        if (std::any_of(near.begin(), near.end(), [&](double s) { return std::fabs(s - local) > local / 6; })) return false;
        const double places = steps[k] / local;
        const long whole = std::lround(places);
        if (whole < 2 || std::fabs(places - static_cast<double>(whole)) >= 0.25) return false;
        const double pitch = steps[k] / static_cast<double>(whole);
        for (long j = 1; j < whole; ++j) empty.push_back(Place{Centre(ink[k]) + pitch * static_cast<double>(j), pitch});
    }
    return !empty.empty() && n + empty.size() <= static_cast<size_t>(count) + 1;
}

// Where the line image holds ink or lies within `reach` pixels of it (across and down).
std::vector<char> NearInk(const CRawImage& binary, int64_t reach) {
    const int64_t w = binary.m_nWidth, h = binary.m_nHeight;
    std::vector<char> across(static_cast<size_t>(w * h), 0), near(static_cast<size_t>(w * h), 0);
    for (int64_t y = 0; y < h; ++y) {
        int64_t last = -(reach + 1);  // the last ink column at or before x
        for (int64_t x = 0; x < w + reach; ++x) {
            if (x < w && Black(binary, x, y)) last = x;
            const int64_t at = x - reach;  // ink within reach after `at` is seen by now
            if (at >= 0 && x - last <= 2 * reach) across[static_cast<size_t>(y * w + at)] = 1;
        }
    }
    for (int64_t x = 0; x < w; ++x) {
        int64_t last = -(reach + 1);
        for (int64_t y = 0; y < h + reach; ++y) {
            if (y < h && across[static_cast<size_t>(y * w + x)]) last = y;
            const int64_t at = y - reach;
            if (at >= 0 && y - last <= 2 * reach) near[static_cast<size_t>(at * w + x)] = 1;
        }
    }
    return near;
}

// How far the line's paper darkens of itself (texture, the camera's noise): each pixel of the
// paper against the brightest tenth of the paper round it (a pitch's columns, so a shade's slope
// along the line is no darkening), the span of the middle four fifths of that, taken as twice
// the span from its tenth to its middle: the darker half takes in what the binarisation left
// of ink (a blurred stroke's rim, a neighbouring line's glyphs reaching into the band) and would
// measure the paper far darker than it is.  The paper is the line's band of rows, a fifth of a
// pitch off all ink and a pitch off the empty places.  -1 where the line leaves too little paper
// to tell (four pixels a row).
int PaperSpread(const CRawImage& grey, const CRawImage& binary, const std::vector<Place>& empty, const tagRECT& band,
                double pitch) {
    const std::vector<char> near = NearInk(binary, std::max<int64_t>(3, std::lround(pitch / 5)));
    const int64_t step = std::max<int64_t>(1, std::lround(pitch));
    std::vector<int> darkening;
    for (int64_t from = band.left; from < band.right; from += step) {
        std::vector<int> greys;
        for (int64_t x = from; x < std::min(band.right, from + step); ++x) {
            if (std::any_of(empty.begin(), empty.end(), [&](const Place& p) { return std::fabs(x - p.centre) < p.pitch; }))
                continue;
            for (int64_t y = band.top; y < band.bottom; ++y)
                if (!near[static_cast<size_t>(y * grey.m_nWidth + x)]) greys.push_back(grey.m_ppRows[y][x]);
        }
        if (greys.size() < 8) continue;
        const int paper = Quantile(greys, kPaperQuantile);
        for (int g : greys) darkening.push_back(paper - g);
    }
    if (darkening.size() < static_cast<size_t>(4 * (band.bottom - band.top))) return -1;
    return 2 * (Quantile(darkening, 0.5) - Quantile(darkening, kMiddleSpan));
}

// The grey smoothed over three by three pixels: the camera's noise, pixel by pixel, falls to a
// third, a stroke's ink (several pixels wide at the line's pitch) stays.
CRawImage Smoothed(const CRawImage& grey) {
    CRawImage out = grey;
    const int w = grey.m_nWidth, h = grey.m_nHeight;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += grey.m_ppRows[std::clamp(y + dy, 0, h - 1)][std::clamp(x + dx, 0, w - 1)];
            out.m_ppRows[y][x] = static_cast<unsigned char>((sum + 4) / 9);
        }
    return out;
}

// The glyphs' height (what one box in eight reaches: a line of names holds more fillers than
// glyphs, and a filler stands two thirds of a glyph's height) and the line's centre row.
bool GlyphRows(const std::vector<tagRECT>& ink, LineLevels& levels) {
    std::vector<double> heights, centres;
    for (const tagRECT& b : ink) {
        heights.push_back(static_cast<double>(b.bottom - b.top));
        centres.push_back((static_cast<double>(b.top) + static_cast<double>(b.bottom)) / 2);
    }
    std::sort(heights.begin(), heights.end());
    levels.height = heights[heights.size() - 1 - heights.size() / 8];
    levels.centre = Median(centres);
    return levels.height >= 4;
}

// The line's levels measured on its glyphs (`ink`, their boxes shrunk to their ink) and the paper
// of its band: the ink's median grey and each glyph's darkest tenth, the paper's brightest tenth.
bool MeasureLine(const CRawImage& grey, const CRawImage& binary, const std::vector<tagRECT>& ink, LineLevels& levels,
                 std::vector<int>& darkest) {
    std::vector<int> inkGreys, paperGreys;
    std::vector<double> inkPixels;
    darkest.clear();
    for (const tagRECT& b : ink) {
        std::vector<int> own;
        for (int64_t y = b.top; y < b.bottom; ++y)
            for (int64_t x = b.left; x < b.right; ++x)
                if (Black(binary, x, y)) own.push_back(grey.m_ppRows[y][x]);
        inkPixels.push_back(static_cast<double>(own.size()));
        darkest.push_back(Quantile(own, 0.1));
        inkGreys.insert(inkGreys.end(), own.begin(), own.end());
    }
    levels.inkPixels = Median(inkPixels);
    const int64_t top = std::max<int64_t>(0, std::lround(levels.centre - kBandReach * levels.height));
    const int64_t bottom = std::min<int64_t>(grey.m_nHeight, std::lround(levels.centre + kBandReach * levels.height));
    for (int64_t y = top; y < bottom; ++y)
        for (int64_t x = std::max<int64_t>(0, ink.front().left); x < std::min<int64_t>(grey.m_nWidth, ink.back().right); ++x)
            if (!Black(binary, x, y)) paperGreys.push_back(grey.m_ppRows[y][x]);
    if (inkGreys.empty() || paperGreys.empty()) return false;
    levels.ink = Quantile(inkGreys, 0.5);
    levels.paper = Quantile(paperGreys, kPaperQuantile);
    return levels.paper > levels.ink;
}

// An 8-connected piece of the pixels of a window under a threshold.
struct Piece {
    std::vector<std::pair<int64_t, int64_t>> pixels;  // (x, y)
    tagRECT box{0, 0, 0, 0};
};

std::vector<Piece> PiecesUnder(const CRawImage& grey, const tagRECT& window, int threshold) {
    const int64_t w = W(window), h = window.bottom - window.top;
    std::vector<char> seen(static_cast<size_t>(w * h), 0);
    auto dark = [&](int64_t x, int64_t y) { return grey.m_ppRows[y][x] < threshold; };
    std::vector<Piece> pieces;
    std::vector<std::pair<int64_t, int64_t>> stack;
    for (int64_t y = window.top; y < window.bottom; ++y)
        for (int64_t x = window.left; x < window.right; ++x) {
            char& s0 = seen[static_cast<size_t>((y - window.top) * w + (x - window.left))];
            if (s0 || !dark(x, y)) continue;
            s0 = 1;
            Piece piece;
            piece.box = tagRECT{x, y, x + 1, y + 1};
            stack.emplace_back(x, y);
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                piece.pixels.emplace_back(px, py);
                piece.box = UnionRect(piece.box, tagRECT{px, py, px + 1, py + 1});
                for (int64_t ny = std::max(py - 1, window.top); ny <= std::min(py + 1, window.bottom - 1); ++ny)
                    for (int64_t nx = std::max(px - 1, window.left); nx <= std::min(px + 1, window.right - 1); ++nx) {
                        char& s = seen[static_cast<size_t>((ny - window.top) * w + (nx - window.left))];
                        if (s || !dark(nx, ny)) continue;
                        s = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            pieces.push_back(std::move(piece));
        }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.pixels.size() > b.pixels.size(); });
    return pieces;
}

// The glyph's ink in the window round a cell centred at `centre` (columns), at the cell's own
// threshold; empty when the cell holds none (see FaintGlyphs.h).
std::vector<std::pair<int64_t, int64_t>> FaintInk(const CRawImage& grey, const tagRECT& window, double centre,
                                                  double pitch, const LineLevels& levels, tagRECT& box) {
    std::vector<int> greys;
    for (int64_t y = window.top; y < window.bottom; ++y)
        for (int64_t x = window.left; x < window.right; ++x) greys.push_back(grey.m_ppRows[y][x]);
    const int paper = Quantile(greys, kPaperQuantile), ink = Quantile(greys, kInkQuantile);
    if (paper - ink <= 2 * levels.paperSpread || paper - ink < kLeastContrast * (levels.paper - levels.ink)) return {};
    const std::vector<Piece> pieces = PiecesUnder(grey, window, (paper + ink + 1) / 2);
    const auto body = std::find_if(pieces.begin(), pieces.end(),
                                   [&](const Piece& p) { return std::fabs(Centre(p.box) - centre) < pitch / 4; });
    if (body == pieces.end()) return {};
    std::vector<std::pair<int64_t, int64_t>> pixels;
    box = body->box;
    for (const Piece& p : pieces) {
        const bool atSide = p.box.left == window.left || p.box.right == window.right;
        if (&p != &*body && (atSide || 6 * p.pixels.size() < body->pixels.size())) continue;
        box = UnionRect(box, p.box);
        pixels.insert(pixels.end(), p.pixels.begin(), p.pixels.end());
    }
    const double height = static_cast<double>(box.bottom - box.top);
    const double offCentre = std::fabs((static_cast<double>(box.top) + static_cast<double>(box.bottom)) / 2 - levels.centre);
    const bool crossesBand = box.top == window.top && box.bottom == window.bottom;
    if (height < kLeastHeight * levels.height || offCentre > kOffCentre * levels.height || crossesBand ||
        static_cast<double>(pixels.size()) < kLeastInk * levels.inkPixels ||
        std::fabs(Centre(box) - centre) >= pitch / 4)
        return {};
    return pixels;
}

}  // namespace

namespace {
thread_local int t_ordinaryCutScopes = 0;
}  // namespace

OrdinaryCutOnly::OrdinaryCutOnly() { ++t_ordinaryCutScopes; }
OrdinaryCutOnly::~OrdinaryCutOnly() { --t_ordinaryCutScopes; }

bool CutFaintGlyphs(const CRawImage& grey, CRawImage& binary, int count, std::vector<tagRECT>& boxes) {
    if (t_ordinaryCutScopes > 0) return false;
    if (count < 5 || boxes.size() < 5 || boxes.size() >= static_cast<size_t>(count)) return false;
    if (grey.IsEmpty() || binary.IsEmpty() || grey.m_nBitCount != 8 || binary.m_nBitCount != 1 ||
        grey.m_nWidth != binary.m_nWidth || grey.m_nHeight != binary.m_nHeight)
        return false;
    std::vector<tagRECT> ink;
    for (const tagRECT& b : boxes) {
        const tagRECT own = InkOf(binary, b);
        if (W(own) <= 0) return false;
        ink.push_back(own);
    }
    LineLevels levels;
    std::vector<int> darkest;
    const CRawImage smooth = Smoothed(grey);
    if (!GlyphRows(ink, levels) || !MeasureLine(smooth, binary, ink, levels, darkest)) return false;
    // The line's sure glyphs: not the specks a faint glyph's crumbs or the paper left (no
    // character stands under a filler's height), nor a faint glyph's crumbs the line's threshold
    // kept (their darkest ink lighter than midway from the line's ink to its paper).
    std::vector<tagRECT> glyphs, glyphBoxes;
    std::vector<bool> crumb(ink.size(), false);
    for (size_t k = 0; k < ink.size(); ++k) {
        crumb[k] = static_cast<double>(ink[k].bottom - ink[k].top) < kLeastHeight * levels.height ||
                   2 * darkest[k] > levels.ink + levels.paper;
        if (crumb[k]) continue;
        glyphs.push_back(ink[k]);
        glyphBoxes.push_back(boxes[k]);
    }
    const LinePitch line = MeasurePitch(glyphBoxes);
    std::vector<Place> empty;
    if (line.pitch <= 0 || line.glyph <= 0 || !EmptyCells(glyphs, count, line, empty)) return false;
    const tagRECT glyphRows{std::max<int64_t>(0, glyphs.front().left), std::max<int64_t>(0, std::lround(levels.centre - kBandReach * levels.height)),
                            std::min<int64_t>(grey.m_nWidth, glyphs.back().right),
                            std::min<int64_t>(grey.m_nHeight, std::lround(levels.centre + kBandReach * levels.height))};
    levels.paperSpread = PaperSpread(smooth, binary, empty, glyphRows, line.pitch);
    if (levels.paperSpread < 0) return false;
    std::vector<tagRECT> found;
    for (const auto& [centre, pitch] : empty) {
        // The cell's window: its pitch across, kept two pixels off its neighbours' ink, over the
        // line's band of rows.
        tagRECT window{std::max<int64_t>(0, std::lround(centre - pitch / 2)),
                       std::max<int64_t>(0, std::lround(levels.centre - kBandReach * levels.height)),
                       std::min<int64_t>(grey.m_nWidth, std::lround(centre + pitch / 2)),
                       std::min<int64_t>(grey.m_nHeight, std::lround(levels.centre + kBandReach * levels.height))};
        for (const tagRECT& b : glyphs) {
            if (Centre(b) < centre) window.left = std::max<int64_t>(window.left, b.right + 2);
            if (Centre(b) > centre) window.right = std::min<int64_t>(window.right, b.left - 2);
        }
        if (W(window) < line.glyph / 2 || window.bottom <= window.top) continue;
        tagRECT box{0, 0, 0, 0};
        const auto pixels = FaintInk(smooth, window, centre, pitch, levels, box);
        if (pixels.empty()) continue;
        for (const auto& [x, y] : pixels) binary.Setpointcolor(static_cast<int>(y), static_cast<int>(x), true);
        found.push_back(box);
    }
    if (found.empty()) return false;
    // A crumb's box within a glyph found held a crumb of that glyph.
    std::vector<tagRECT> kept;
    for (size_t k = 0; k < boxes.size(); ++k)
        if (!crumb[k] || std::none_of(found.begin(), found.end(), [&](const tagRECT& f) {
                return Centre(ink[k]) > f.left && Centre(ink[k]) < f.right;
            }))
            kept.push_back(boxes[k]);
    boxes = std::move(kept);
    boxes.insert(boxes.end(), found.begin(), found.end());
    std::stable_sort(boxes.begin(), boxes.end(), [](const tagRECT& a, const tagRECT& b) { return Centre(a) < Centre(b); });
    return true;
}

}  // namespace fixedpitch
}  // namespace libRURuzuKernal
