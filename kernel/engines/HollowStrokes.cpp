// The highlights inside outlined strokes filled (see HollowStrokes.h).
#include "kernel/engines/HollowStrokes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace libRURuzuKernal {
namespace {

// The chessboard distance of each pixel of mask to the nearest pixel outside it (the box's
// outside counting as outside): 1 on its border, 0 off it.
std::vector<int> Depths(const std::vector<uint8_t>& mask, int width, int height) {
    std::vector<int> depth(mask.size(), 0);
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height ? 0 : depth[static_cast<size_t>(y) * width + x]; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<size_t>(y) * width + x])
                depth[static_cast<size_t>(y) * width + x] =
                    1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)});
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x) {
            int& d = depth[static_cast<size_t>(y) * width + x];
            if (d > 0) d = std::min({d, 1 + at(x + 1, y), 1 + at(x + 1, y + 1), 1 + at(x, y + 1), 1 + at(x - 1, y + 1)});
        }
    return depth;
}

// The depth that four fifths of the listed pixels do not pass (the crossings of strokes, deeper,
// are few of them); 0 for none.
int TypicalDepth(std::vector<int> depths) {
    if (depths.empty()) return 0;
    const size_t fifth = depths.size() * 4 / 5;
    std::nth_element(depths.begin(), depths.begin() + static_cast<long>(fifth), depths.end());
    return depths[fifth];
}

// The light parts of a glyph's box: the outside (light reaching the box's edge) and the holes.
// part holds, for every light pixel, 0 on the outside or the number of its hole from 1; -1 for a
// dark pixel.
struct LightParts {
    std::vector<int> part;
    std::vector<size_t> holes;     // the holes' pixels, hole by hole
    std::vector<size_t> holeEnds;  // where each hole's pixels end in holes
};

// The 4-connected light components of the box: a hole does not reach the box's edge, or touches
// it in a pixel or two no lighter than a highlight (the anti-aliased edge of an outline cut by a
// box); the rest is the outside.
LightParts FindLightParts(const unsigned char* packed, const std::vector<uint8_t>& light, int width, int height, int ink,
                          int paper) {
    const size_t n = light.size();
    LightParts parts;
    parts.part.assign(n, -1);
    std::vector<size_t> stack;
    for (size_t start = 0; start < n; ++start) {
        if (!light[start] || parts.part[start] >= 0) continue;
        const size_t first = parts.holes.size();
        const int number = static_cast<int>(parts.holeEnds.size()) + 1;
        stack.assign(1, start);
        parts.part[start] = number;
        int edge = 0;  // pixels on the box's edge; paper there counts as many
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            parts.holes.push_back(p);
            const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) edge += 10 * (paper - packed[p]) < paper - ink ? 3 : 1;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const size_t q = static_cast<size_t>(ny) * width + nx;
                if (light[q] && parts.part[q] < 0) {
                    parts.part[q] = number;
                    stack.push_back(q);
                }
            }
        }
        if (edge > 2) {
            for (size_t k = first; k < parts.holes.size(); ++k) parts.part[parts.holes[k]] = 0;
            parts.holes.resize(first);
        } else {
            parts.holeEnds.push_back(parts.holes.size());
        }
    }
    return parts;
}

// The light parts on a grid a pixel wider than the box on every side, the border outside (the
// box's outside is the glyph's outside too), with the remnants of the highlights taken in.  A
// highlight too faint to count as light where it narrows leaves a remnant: a dark pixel lighter,
// by a quarter of the ink's contrast or more, than the dark pixels on both sides of it (across a
// row, a column or a diagonal), a thin bright line between two outlines.  A remnant joins the
// light part it touches (a highlight's own, or the outside's, as a dent in an outline), or,
// touching none, makes part `remnants`, the pieces of a highlight that broke up.  The rings of a
// counter ringed by such a broken highlight cross what is left of it.
std::vector<int> RingParts(const unsigned char* packed, const std::vector<uint8_t>& dark, const std::vector<int>& part,
                           int contrast, int remnants, int width, int height) {
    const std::ptrdiff_t w = width, stride = w + 2;
    std::vector<int> grid(static_cast<size_t>(stride * (height + 2)), 0);
    for (int y = 0; y < height; ++y) std::copy_n(&part[static_cast<size_t>(y * w)], width, &grid[static_cast<size_t>((y + 1) * stride + 1)]);
    const int margin = contrast / 4;
    const std::ptrdiff_t across[4][2] = {{-1, 1}, {-w, w}, {-w - 1, w + 1}, {-w + 1, w - 1}};
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            const std::ptrdiff_t i = y * w + x;
            if (!dark[static_cast<size_t>(i)]) continue;
            const int grey = packed[i];
            bool remnant = false;
            for (const auto& sides : across) {
                const std::ptrdiff_t a = i + sides[0], b = i + sides[1];
                remnant = remnant || (dark[static_cast<size_t>(a)] && dark[static_cast<size_t>(b)] && grey - packed[a] >= margin &&
                                      grey - packed[b] >= margin);
            }
            if (!remnant) continue;
            int joined = remnants;
            for (int dy = -1; dy <= 1 && joined == remnants; ++dy)
                for (int dx = -1; dx <= 1 && joined == remnants; ++dx)
                    if (part[static_cast<size_t>(i + dy * w + dx)] >= 0) joined = part[static_cast<size_t>(i + dy * w + dx)];
            grid[static_cast<size_t>((y + 1) * stride + x + 1)] = joined;
        }
    return grid;
}

// What lies beyond the dark round the light parts (on the grid of RingParts, `stride` wide): for
// each dark pixel, the three nearest light parts (the outside 0, a hole from 1; -1 for none) that
// a way through dark pixels alone reaches, 8-connected, with the dark pixels each way crosses (the
// pixel itself included: 1 next to the light), up to `farthest` of them.
struct Beyond {
    std::array<int, 3> part{{-1, -1, -1}};
    std::array<int, 3> ring{{0, 0, 0}};
};

std::vector<Beyond> LightBeyondTheDark(const std::vector<int>& part, int farthest, std::ptrdiff_t stride) {
    std::vector<Beyond> beyond(part.size());
    struct Step {
        std::ptrdiff_t pixel;
        int part;
    };
    std::vector<Step> next, wave;
    // Each dark pixel keeps the first three parts to reach it, the nearest (the ways go out from
    // every part a pixel a round).
    auto reach = [&](std::ptrdiff_t q, int from, int ring) {
        Beyond& b = beyond[static_cast<size_t>(q)];
        for (int k = 0; k < 3; ++k) {
            if (b.part[k] == from) return;
            if (b.part[k] < 0) {
                b.part[k] = from;
                b.ring[k] = ring;
                next.push_back({q, from});
                return;
            }
        }
    };
    const std::ptrdiff_t around[8] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
    // The dark pixels beside the light (every dark pixel lies inside the grid's border).
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(part.size()); ++i)
        if (part[static_cast<size_t>(i)] < 0)
            for (const std::ptrdiff_t d : around)
                if (part[static_cast<size_t>(i + d)] >= 0) reach(i, part[static_cast<size_t>(i + d)], 1);
    for (int ring = 2; ring <= farthest && !next.empty(); ++ring) {
        wave.swap(next);
        next.clear();
        for (const Step& s : wave)
            for (const std::ptrdiff_t d : around)
                if (part[static_cast<size_t>(s.pixel + d)] < 0) reach(s.pixel + d, s.part, ring);
    }
    return beyond;
}

// A glyph as its holes are judged: its box, its ink and light, and what lies beyond its dark.
struct Glyph {
    int width = 0, height = 0;
    int glyphHeight = 0;  // the rows its ink spans
    int outline = 0;      // the typical depth of its ink
    std::vector<uint8_t> dark;
    std::vector<int> lightDepth;
    std::vector<int> ringPart;  // RingParts
    std::vector<Beyond> beyond;
};

// How thick the dark ring round hole pixel p is where the outside lies beyond it as near as any
// other light (the ring's dark pixels, 1 for an outline a pixel wide); 0 where another light part
// is nearer: a counter lies beyond the highlight round it, or what is left of it.
int RingToOutside(const Glyph& glyph, size_t p) {
    const std::ptrdiff_t stride = glyph.width + 2;
    const std::ptrdiff_t at = (static_cast<std::ptrdiff_t>(p) / glyph.width + 1) * stride + static_cast<std::ptrdiff_t>(p) % glyph.width + 1;
    const int hole = glyph.ringPart[static_cast<size_t>(at)];
    int outside = 1 << 30, other = 1 << 30;
    const std::ptrdiff_t around[8] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
    for (const std::ptrdiff_t d : around) {
        const size_t q = static_cast<size_t>(at + d);
        if (glyph.ringPart[q] >= 0) continue;
        for (int k = 0; k < 3; ++k) {
            const int beyondPart = glyph.beyond[q].part[k];
            if (beyondPart == 0) outside = std::min(outside, glyph.beyond[q].ring[k]);
            else if (beyondPart > 0 && beyondPart != hole) other = std::min(other, glyph.beyond[q].ring[k]);
        }
    }
    return outside <= other && outside < (1 << 30) ? outside : 0;
}

using HolePixels = std::vector<size_t>::const_iterator;

// The shape of a hole: how deep it is as a rule (four fifths of it no deeper), how far it spans,
// and whether it is thin and long as a highlight is.  Thin: at most a twelfth of the glyph's height
// deep.  Long: a pixel deep (a line two pixels wide at most) with as many pixels as the glyph has
// rows, or at least twice as deep as the outline and sixteen times its depth squared; a hole a
// pixel deep only among ink a pixel or two thick (a bold glyph's counter closes to such a slit
// too).  A glyph resampled to a smaller size spreads its outline as deep as the highlight it
// rings: a hole as deep as the outline is thin where it runs twice the glyph's height and nowhere
// swells more than a pixel deeper (a counter, swelling in its middle, does).
struct HoleShape {
    int thickness = 0;
    int span = 0;  // the longer side of its box
    bool thinLine = false;
};

HoleShape ShapeOf(const Glyph& glyph, HolePixels first, HolePixels last) {
    HoleShape shape;
    std::vector<int> depths;
    int left = glyph.width, right = -1, top = glyph.height, bottom = -1;
    for (auto it = first; it != last; ++it) {
        depths.push_back(glyph.lightDepth[*it]);
        const int x = static_cast<int>(*it % glyph.width), y = static_cast<int>(*it / glyph.width);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    shape.span = std::max(right - left, bottom - top) + 1;
    const int deepest = depths.empty() ? 0 : *std::max_element(depths.begin(), depths.end());
    const int t = shape.thickness = TypicalDepth(std::move(depths));
    const int64_t area = last - first;
    const int outline = glyph.outline, glyphHeight = glyph.glyphHeight;
    const bool shallow = 12 * t <= glyphHeight;
    const bool even = outline <= t && deepest <= t + 1 && area >= 2 * int64_t{t} * glyphHeight;
    const bool line = t == 1 ? outline == 1 && area >= glyphHeight : (2 * outline <= t && area >= 16 * int64_t{t} * t) || even;
    shape.thinLine = shallow && line;
    return shape;
}

// Whether a thin hole runs along the glyph's outside as a highlight does: on a quarter of its edge
// or more, the nearest light beyond the dark is the outside, across a ring no thicker than the
// hole is deep (an outline is thinner than the highlight it rings).  A counter is ringed by a
// stroke thicker than it is deep, or lies beyond the highlight (a ring measured to the outside
// across the highlight would be as thin as a small glyph's counter is deep), or beyond the
// highlight's pieces and remnants where it broke up.  A blur or a resampling spreads an outline
// round a highlight a pixel deep to two or three pixels: such a hole runs along the outside where
// the ring is no wider than the ink's own strokes (twice their depth and a pixel) and the hole
// runs along a stroke, spanning half the glyph's height or more (a small solid glyph's counter
// that deep, as an 8's upper bowl, spans far less).
bool RunsAlongOutside(const Glyph& glyph, HolePixels first, HolePixels last, const HoleShape& shape) {
    const int width = glyph.width, height = glyph.height;
    int64_t edgePixels = 0, nearOutside = 0, withinOutline = 0;
    for (auto it = first; it != last; ++it) {
        const size_t p = *it;
        const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
        if ((x > 0 && glyph.dark[p - 1]) || (x + 1 < width && glyph.dark[p + 1]) || (y > 0 && glyph.dark[p - width]) ||
            (y + 1 < height && glyph.dark[p + width])) {
            ++edgePixels;
            const int ring = RingToOutside(glyph, p);
            nearOutside += ring > 0 && ring <= shape.thickness;
            withinOutline += ring > 0 && ring <= 2 * glyph.outline + 1;
        }
    }
    return 4 * nearOutside >= edgePixels ||
           (shape.thickness == 1 && 4 * withinOutline >= edgePixels && 2 * shape.span >= glyph.glyphHeight);
}

// How FillHollowStrokes runs on this thread.
thread_local HollowFill t_fill = HollowFill::kUsual;

}  // namespace

HollowStrokesScope::HollowStrokesScope(HollowFill fill) : m_before(t_fill) { t_fill = fill; }

HollowStrokesScope::~HollowStrokesScope() { t_fill = m_before; }

int FillHollowStrokes(unsigned char* packed, int width, int height) {
    constexpr int kMinHeight = 20;
    if (t_fill == HollowFill::kLeft || !packed || width < 3 || height < kMinHeight) return 0;
    const size_t n = static_cast<size_t>(width) * height;
    // The ink's grey (the darkest 2 % of the pixels) and the paper's (the lightest 5 %: the paper
    // round a glyph of outlined strokes may be less of its box than their highlights).
    int histogram[256] = {0};
    for (size_t i = 0; i < n; ++i) ++histogram[packed[i]];
    int ink = 0, paper = 255;
    for (int64_t seen = 0; ink < 255 && (seen += histogram[ink]) * 50 < static_cast<int64_t>(n);) ++ink;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) * 20 < static_cast<int64_t>(n);) --paper;
    if (paper - ink < 16) return 0;
    // Light: less than two fifths of the way from the paper to the ink (a highlight is far lighter
    // than the outline round it, and noise over it leaves it in fewer pieces than a stricter cut);
    // asked for dim highlights, less than three fifths.
    const int lightFifths = t_fill == HollowFill::kDim ? 3 : 2;
    Glyph glyph;
    glyph.width = width;
    glyph.height = height;
    std::vector<uint8_t> light(n);
    glyph.dark.resize(n);
    for (size_t i = 0; i < n; ++i) {
        light[i] = 5 * (paper - packed[i]) < lightFifths * (paper - ink);
        glyph.dark[i] = !light[i];
    }
    // The glyph's height: the rows its ink spans.
    int firstRow = height, lastRow = -1;
    int64_t inkPixels = 0;
    for (size_t i = 0; i < n; ++i)
        if (glyph.dark[i]) {
            firstRow = std::min(firstRow, static_cast<int>(i / width));
            lastRow = static_cast<int>(i / width);
            ++inkPixels;
        }
    glyph.glyphHeight = lastRow - firstRow + 1;
    if (glyph.glyphHeight < kMinHeight) return 0;
    // Most glyphs have no holes, or counters too small to make up an eighth of the ink between
    // them; the depths and rings below are measured only for a glyph whose holes could.
    const LightParts parts = FindLightParts(packed, light, width, height, ink, paper);
    if (8 * static_cast<int64_t>(parts.holes.size()) < inkPixels) return 0;
    // How thick the glyph's ink is: an outline is a pixel or two, where a solid stroke of a glyph
    // this tall is deeper.
    const std::vector<int> inkDepth = Depths(glyph.dark, width, height);
    std::vector<int> depths;
    for (size_t i = 0; i < n; ++i)
        if (glyph.dark[i]) depths.push_back(inkDepth[i]);
    glyph.outline = TypicalDepth(depths);
    glyph.lightDepth = Depths(light, width, height);
    // The highlights: the thin, long holes that run along the outside.  The rings are measured only
    // for a glyph whose thin, long holes could make an eighth of its ink.
    std::vector<HoleShape> shapes;
    int64_t thinLines = 0;
    int deepestLine = 0;
    for (size_t h = 0, first = 0; h < parts.holeEnds.size(); first = parts.holeEnds[h++]) {
        shapes.push_back(ShapeOf(glyph, parts.holes.begin() + static_cast<std::ptrdiff_t>(first),
                                 parts.holes.begin() + static_cast<std::ptrdiff_t>(parts.holeEnds[h])));
        if (!shapes.back().thinLine) continue;
        thinLines += static_cast<int64_t>(parts.holeEnds[h] - first);
        deepestLine = std::max(deepestLine, shapes.back().thickness);
    }
    if (8 * thinLines < inkPixels) return 0;
    glyph.ringPart = RingParts(packed, glyph.dark, parts.part, paper - ink, static_cast<int>(parts.holeEnds.size()) + 1, width, height);
    // No ring thicker than the deepest thin hole, or than the ink's own strokes, makes a hole a
    // highlight.
    glyph.beyond = LightBeyondTheDark(glyph.ringPart, std::max(deepestLine, 2 * glyph.outline + 1), width + 2);
    std::vector<size_t> thin;
    for (size_t h = 0, first = 0; h < parts.holeEnds.size(); first = parts.holeEnds[h++]) {
        const auto from = parts.holes.begin() + static_cast<std::ptrdiff_t>(first);
        const auto to = parts.holes.begin() + static_cast<std::ptrdiff_t>(parts.holeEnds[h]);
        if (shapes[h].thinLine && RunsAlongOutside(glyph, from, to, shapes[h])) thin.insert(thin.end(), from, to);
    }
    // A glyph of outlined strokes: its thin holes are an eighth of its ink or more (the slit a
    // blur leaves of a bold glyph's counter is far less).
    if (8 * static_cast<int64_t>(thin.size()) < inkPixels) return 0;
    for (const size_t p : thin) packed[p] = static_cast<unsigned char>(std::min<int>(packed[p], ink));
    return static_cast<int>(thin.size());
}

}  // namespace libRURuzuKernal
