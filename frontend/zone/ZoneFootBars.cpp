// Zone letters told apart by a bar at their foot (see ZoneFootBars.h).
#include "frontend/zone/ZoneFootBars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace frontend {

namespace {

// A glyph's cell clipped to an 8-bit image, with the grey histogram of its pixels and its paper
// level (the grey a fifth of its pixels reach from the light end: uneven light leaves the paper
// darker at one end of a line than at the other).  Empty (x1 - x0 < 4 or y1 - y0 < 8) when the cell
// is too small to tell a glyph's parts.
struct CellGreys {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    std::vector<int64_t> histogram;
    int64_t pixels = 0;
    int paper = 255;

    bool Empty() const { return x1 - x0 < 4 || y1 - y0 < 8; }
};

CellGreys MeasureCell(const CRawImage& image, const tagRECT& cell) {
    CellGreys out;
    if (image.IsEmpty() || image.m_nBitCount != 8) return out;
    out.x0 = static_cast<int>(std::max<int64_t>(0, cell.left));
    out.x1 = static_cast<int>(std::min<int64_t>(image.m_nWidth, cell.right));
    out.y0 = static_cast<int>(std::max<int64_t>(0, cell.top));
    out.y1 = static_cast<int>(std::min<int64_t>(image.m_nHeight, cell.bottom));
    if (out.Empty()) return out;
    out.histogram.assign(256, 0);
    for (int y = out.y0; y < out.y1; ++y)
        for (int x = out.x0; x < out.x1; ++x) ++out.histogram[image.m_ppRows[y][x]];
    out.pixels = static_cast<int64_t>(out.x1 - out.x0) * (out.y1 - out.y0);
    for (int64_t seen = 0; out.paper > 0 && (seen += out.histogram[out.paper]) < out.pixels / 5;) --out.paper;
    return out;
}

}  // namespace

double FootToTopInk(const CRawImage& image, const tagRECT& cell) {
    const CellGreys greys = MeasureCell(image, cell);
    if (greys.Empty()) return -1;
    const int x0 = greys.x0, x1 = greys.x1, y0 = greys.y0, y1 = greys.y1, paper = greys.paper;
    const int band = (y1 - y0) / 4;
    double top = 0, foot = 0;
    for (int y = y0; y < y1; ++y) {
        const bool inTop = y < y0 + band, inFoot = y >= y1 - band;
        if (!inTop && !inFoot) continue;
        for (int x = x0; x < x1; ++x) (inTop ? top : foot) += std::max(0, paper - image.m_ppRows[y][x]);
    }
    // Less than a fiftieth of the band's darkest ink: no glyph's top.
    const double least = 0.02 * (paper + 1) * (x1 - x0) * band;
    return top < least ? -1 : foot / top;
}

double FootArmToTopArm(const CRawImage& image, const tagRECT& cell) {
    const CellGreys greys = MeasureCell(image, cell);
    if (greys.Empty()) return -1;
    const int x0 = greys.x0, x1 = greys.x1, y0 = greys.y0, y1 = greys.y1, paper = greys.paper;
    const std::vector<int64_t>& histogram = greys.histogram;
    const int64_t pixels = greys.pixels;
    int ink = 0;
    for (int64_t seen = 0; ink < 255 && (seen += histogram[ink]) < pixels / 20;) ++ink;
    const int floor = static_cast<int>(kArmInkFloor * std::max(0, paper - ink));
    const auto inkAt = [&](int x, int y) { return std::max(0, paper - floor - image.m_ppRows[y][x]); };
    const int band = (y1 - y0) / 4;
    // The stem: the darkest column of the top quarter; the arms start an eighth of the pitch (a
    // seventh of the cell) past it.
    int stem = x0;
    int64_t darkest = -1;
    for (int x = x0; x < x1; ++x) {
        int64_t column = 0;
        for (int y = y0; y < y0 + band; ++y) column += inkAt(x, y);
        if (column > darkest) darkest = column, stem = x;
    }
    const int from = stem + std::max(2, (x1 - x0) / 7);
    if (from >= x1) return -1;
    double top = 0, foot = 0;
    for (int y = y0; y < y1; ++y) {
        const bool inTop = y < y0 + band, inFoot = y >= y1 - band;
        if (!inTop && !inFoot) continue;
        for (int x = from; x < x1; ++x) (inTop ? top : foot) += inkAt(x, y);
    }
    // Less than a fiftieth of the band's darkest ink: no arm at the top.
    const double least = 0.02 * (paper + 1) * (x1 - from) * band;
    return top < least ? -1 : foot / top;
}

namespace {

// The paper of each row of a glyph's box (in image, 8 bits): the grey a tenth of the row's pixels
// reach from the light end a pitch and a half either side of the box's centre; empty where the box
// holds no rows of the image or the window is narrower than 4 pixels.
std::vector<int> RowPaper(const CRawImage& image, const tagRECT& box, int64_t pitch) {
    std::vector<int> paper, row;
    const int64_t y0 = std::max<int64_t>(0, box.top), y1 = std::min<int64_t>(image.m_nHeight, box.bottom);
    const int64_t centre = (box.left + box.right) / 2;
    const int64_t x0 = std::max<int64_t>(0, centre - pitch * 3 / 2), x1 = std::min<int64_t>(image.m_nWidth, centre + pitch * 3 / 2 + 1);
    if (y1 <= y0 || x1 - x0 < 4) return paper;
    for (int64_t y = y0; y < y1; ++y) {
        row.assign(image.m_ppRows[y] + x0, image.m_ppRows[y] + x1);
        const auto tenth = row.begin() + static_cast<std::ptrdiff_t>(row.size() / 10);
        std::nth_element(row.begin(), tenth, row.end(), std::greater<int>());
        paper.push_back(*tenth);
    }
    return paper;
}

}  // namespace

void LevelGlyphRows(CRawImage& image, const std::vector<tagRECT>& boxes, int64_t pitch) {
    if (image.IsEmpty() || image.m_nBitCount != 8 || pitch < 4) return;
    const CRawImage source = image;
    for (const tagRECT& box : boxes) {
        const std::vector<int> paper = RowPaper(source, box, pitch);
        if (paper.empty()) continue;
        const int64_t y0 = std::max<int64_t>(0, box.top), y1 = y0 + static_cast<int64_t>(paper.size());
        const int brightest = *std::max_element(paper.begin(), paper.end());
        // Only a box across a level step darker under it: the mean paper of its foot third of rows
        // under that of its top third by a twelfth of its contrast or more.
        int darkest = 255;
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = std::max<int64_t>(0, box.left); x < std::min<int64_t>(image.m_nWidth, box.right); ++x)
                darkest = std::min<int>(darkest, source.m_ppRows[y][x]);
        const size_t third = paper.size() / 3;
        double top = 0, foot = 0;
        for (size_t i = 0; i < third; ++i) top += paper[i], foot += paper[paper.size() - 1 - i];
        if (third == 0 || brightest <= darkest ||
            12 * (top - foot) < static_cast<double>(brightest - darkest) * static_cast<double>(third))
            continue;
        const tagRECT cell = ZoneCharCell(box, pitch);
        for (int64_t y = y0; y < y1; ++y)
            for (int64_t x = std::max<int64_t>(0, cell.left); x < std::min<int64_t>(image.m_nWidth, cell.right); ++x) {
                const int lifted = source.m_ppRows[y][x] + brightest - paper[static_cast<size_t>(y - y0)];
                image.m_ppRows[y][x] = static_cast<unsigned char>(std::min(255, lifted));
            }
    }
}

int64_t ZoneCharPitch(const std::vector<_OCR_RESULT*>& chars, size_t first) {
    std::vector<int64_t> steps;
    for (size_t i = first + 1; i < chars.size(); ++i) {
        const tagRECT &a = chars[i - 1]->rcChar, &b = chars[i]->rcChar;
        steps.push_back((b.left + b.right - a.left - a.right) / 2);
    }
    if (steps.empty()) return 0;
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    return steps[steps.size() / 2];
}

tagRECT ZoneCharCell(const tagRECT& box, int64_t pitch) {
    const int64_t centre = (box.left + box.right) / 2;
    return tagRECT{centre - pitch * 9 / 20, box.top, centre + pitch * 9 / 20 + 1, box.bottom};
}

std::vector<size_t> SettleFootBars(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first) {
    // The rival is taken where the measure lies from `low` up to below `high`, and, where `tie`,
    // only where it was read within a fifth of the letter read.
    static const struct {
        uint16_t rival, read;
        double (*measure)(const CRawImage&, const tagRECT&);
        double low, high;
        bool tie;
    } kPairs[] = {{'E', 'F', FootArmToTopArm, kFootArmOfE, HUGE_VAL, false},
                  {'L', 'I', FootToTopInk, 1.6, HUGE_VAL, false},
                  {'E', 'L', FootArmToTopArm, 0, 1 / kTopArmOfE, true}};
    return SettleRivals(image, chars, first, kPairs,
                        [&image](const auto& pair, const _OCR_RESULT& r, int k, const tagRECT& cell) {
                            if (pair.tie && 5 * static_cast<int>(r.wDistance[k]) > 6 * static_cast<int>(r.wDistance[0]))
                                return false;
                            const double measured = pair.measure(image, cell);
                            return measured >= pair.low && measured < pair.high;
                        });
}

std::vector<size_t> KeepFsWithoutAFootArm(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first,
                                          const std::vector<size_t>& looked) {
    std::vector<size_t> changed;
    if (image.IsEmpty() || image.m_nBitCount != 8 || chars.size() < first + 3) return changed;
    const int64_t pitch = ZoneCharPitch(chars, first);
    if (pitch < 4 || pitch > image.m_nWidth) return changed;
    for (const size_t i : looked) {
        if (i < first || i >= chars.size()) continue;
        _OCR_RESULT& r = *chars[i];
        if (r.wCandidate[0] != 'E' || r.wCandidate[1] != 'F') continue;
        const double measured = FootArmToTopArm(image, ZoneCharCell(r.rcChar, pitch));
        if (measured < 0 || measured > kNoFootArm) continue;
        std::swap(r.wCandidate[0], r.wCandidate[1]);
        std::swap(r.wDistance[0], r.wDistance[1]);
        changed.push_back(i);
    }
    return changed;
}

}  // namespace frontend
