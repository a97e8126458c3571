// The highlights inside outlined strokes filled (see HollowStrokes.h).
#include "kernel/engines/HollowStrokes.h"

#include <algorithm>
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

}  // namespace

int FillHollowStrokes(unsigned char* packed, int width, int height) {
    constexpr int kMinHeight = 20;
    if (!packed || width < 3 || height < kMinHeight) return 0;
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
    // than the outline round it, and noise over it leaves it in fewer pieces than a stricter cut).
    std::vector<uint8_t> light(n), dark(n);
    for (size_t i = 0; i < n; ++i) {
        light[i] = 5 * (paper - packed[i]) < 2 * (paper - ink);
        dark[i] = !light[i];
    }
    // The glyph's height: the rows its ink spans.
    int firstRow = height, lastRow = -1;
    int64_t inkPixels = 0;
    for (size_t i = 0; i < n; ++i)
        if (dark[i]) {
            firstRow = std::min(firstRow, static_cast<int>(i / width));
            lastRow = static_cast<int>(i / width);
            ++inkPixels;
        }
    const int glyphHeight = lastRow - firstRow + 1;
    if (glyphHeight < kMinHeight) return 0;
    // Holes: 4-connected light components that do not reach the box's edge, or touch it in a
    // pixel or two no lighter than a highlight (the anti-aliased edge of an outline cut by a box).
    // Most glyphs have none, or counters too small to make up an eighth of the ink between them;
    // the depths below are measured only for a glyph whose holes could.
    std::vector<uint8_t> seen(n, 0), outside(n, 0);
    std::vector<size_t> stack, holes;
    std::vector<size_t> holeEnds;  // where each hole's pixels end in holes
    for (size_t start = 0; start < n; ++start) {
        if (!light[start] || seen[start]) continue;
        const size_t first = holes.size();
        stack.assign(1, start);
        seen[start] = 1;
        int edge = 0;  // pixels on the box's edge; paper there counts as many
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            holes.push_back(p);
            const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                edge += 10 * (paper - packed[p]) < paper - ink ? 3 : 1;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const size_t q = static_cast<size_t>(ny) * width + nx;
                if (light[q] && !seen[q]) {
                    seen[q] = 1;
                    stack.push_back(q);
                }
            }
        }
        if (edge > 2) {
            for (size_t k = first; k < holes.size(); ++k) outside[holes[k]] = 1;
            holes.resize(first);
        } else {
            holeEnds.push_back(holes.size());
        }
    }
    if (8 * static_cast<int64_t>(holes.size()) < inkPixels) return 0;
    // How thick the glyph's ink is: an outline is a pixel or two, where a solid stroke of a glyph
    // this tall is deeper.
    const std::vector<int> inkDepth = Depths(dark, width, height);
    std::vector<int> depths;
    for (size_t i = 0; i < n; ++i)
        if (dark[i]) depths.push_back(inkDepth[i]);
    const int outline = TypicalDepth(depths);
    const std::vector<int> lightDepth = Depths(light, width, height);
    // How far each pixel lies from the glyph's outside (the light reaching the box's edge, and
    // beyond the box): a highlight is parted from it by its outline alone, a counter by a whole
    // stroke (solid, or an outline, a highlight and an outline again).
    std::vector<uint8_t> notOutside(n);
    for (size_t i = 0; i < n; ++i) notOutside[i] = !outside[i];
    const std::vector<int> reach = Depths(notOutside, width, height);
    // The thin holes: at most a twelfth of the glyph's height deep, and long: a pixel deep (a line
    // two pixels wide at most) with as many pixels as the glyph has rows, or at least twice as
    // deep as the outline and sixteen times its depth squared; a hole a pixel deep only among
    // ink a pixel or two thick (a bold glyph's counter closes to such a slit too).  A glyph
    // resampled to a smaller size spreads its outline as deep as the highlight it rings: a hole
    // as deep as the outline is thin where it runs twice the glyph's height and nowhere swells
    // more than a pixel deeper (a counter, swelling in its middle, does).
    // A highlight also runs along the glyph's outside: on a quarter of its edge or more, the dark
    // ring between it and the outside is no thicker than the hole is deep (an outline is thinner
    // than the highlight it rings).  A counter is ringed by a stroke thicker than it is deep, or,
    // in an outlined glyph, lies beyond the highlight.  A blur or a resampling spreads an outline
    // round a highlight a pixel deep to two or three pixels: such a hole runs along the outside
    // where the ring is no wider than the ink's own strokes (twice their depth and a pixel) and the
    // hole runs along a stroke, spanning half the glyph's height or more (a small solid glyph's
    // counter that deep, as an 8's upper bowl, spans far less).
    std::vector<size_t> thin;
    for (size_t h = 0, first = 0; h < holeEnds.size(); first = holeEnds[h++]) {
        depths.clear();
        for (size_t k = first; k < holeEnds[h]; ++k) depths.push_back(lightDepth[holes[k]]);
        const int deepest = depths.empty() ? 0 : *std::max_element(depths.begin(), depths.end());
        const int thickness = TypicalDepth(depths);
        const int64_t area = static_cast<int64_t>(holeEnds[h] - first);
        int64_t edgePixels = 0, nearOutside = 0, withinOutline = 0;
        int left = width, right = -1, top = height, bottom = -1;
        for (size_t k = first; k < holeEnds[h]; ++k) {
            const size_t p = holes[k];
            const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if ((x > 0 && dark[p - 1]) || (x + 1 < width && dark[p + 1]) || (y > 0 && dark[p - width]) ||
                (y + 1 < height && dark[p + width])) {
                ++edgePixels;
                nearOutside += reach[p] - 1 <= thickness;
                withinOutline += reach[p] - 1 <= 2 * outline + 1;
            }
        }
        const int span = std::max(right - left, bottom - top) + 1;
        const bool shallow = 12 * thickness <= glyphHeight;
        const bool even = outline <= thickness && deepest <= thickness + 1 && area >= 2 * int64_t{thickness} * glyphHeight;
        const bool line = thickness == 1 ? outline == 1 && area >= glyphHeight
                                         : (2 * outline <= thickness && area >= 16 * int64_t{thickness} * thickness) || even;
        const bool alongOutside = 4 * nearOutside >= edgePixels ||
                                  (thickness == 1 && 4 * withinOutline >= edgePixels && 2 * span >= glyphHeight);
        if (shallow && line && alongOutside)
            thin.insert(thin.end(), holes.begin() + static_cast<std::ptrdiff_t>(first), holes.begin() + static_cast<std::ptrdiff_t>(holeEnds[h]));
    }
    // A glyph of outlined strokes: its thin holes are an eighth of its ink or more (the slit a
    // blur leaves of a bold glyph's counter is far less).
    if (8 * static_cast<int64_t>(thin.size()) < inkPixels) return 0;
    for (const size_t p : thin) packed[p] = static_cast<unsigned char>(std::min<int>(packed[p], ink));
    const int filled = static_cast<int>(thin.size());
    return filled;
}

}  // namespace libRURuzuKernal
