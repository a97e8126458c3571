// The zone road's Normalise stage (ZoneRoad.h): the measures of a cut zone's grey and the steps
// they call for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "frontend/zone/ZoneRoad.h"

namespace frontend {

namespace {

// The K-th brightest grey of each block of one row (blocks of `block` pixels, `blocks` of them
// from the left) into out: the row's pixels laid out column by column (the i-th pixel of every
// block side by side), each column passed down the blocks' lists of their K brightest greys, every
// place keeping the brighter.  No branches, and the blocks side by side go through together.
template <int K>
void KthBrightestOfBlocks(const unsigned char* row, int block, int blocks, std::vector<unsigned char>& columns,
                          std::vector<unsigned char>& kept, unsigned char* out) {
    const size_t n = static_cast<size_t>(blocks);
    for (size_t b = 0; b < n; ++b)
        for (int i = 0; i < block; ++i) columns[static_cast<size_t>(i) * n + b] = row[b * static_cast<size_t>(block) + i];
    std::fill(kept.begin(), kept.end(), 0);
    for (int i = 0; i < block; ++i) {
        const unsigned char* column = &columns[static_cast<size_t>(i) * n];
        for (size_t b = 0; b < n; ++b) {
            unsigned char v = column[b];
            for (int place = 0; place < K; ++place) {
                unsigned char& brighter = kept[place * n + b];
                const unsigned char higher = std::max(brighter, v);
                v = std::min(brighter, v);
                brighter = higher;
            }
        }
    }
    std::copy_n(&kept[(K - 1) * n], n, out);
}

// Each block's grey on each row of a grey image (blocks of `block` pixels across, `blocks` of them
// from the left, row by row): the grey that four fifths of its pixels are darker than, the k-th
// brightest (k = 3 in a block of 16, 4 up to 21).
std::vector<unsigned char> BlockGreys(const CRawImage& grey, int block, int blocks) {
    const int h = grey.m_nHeight;
    std::vector<unsigned char> out(static_cast<size_t>(blocks) * h);
    const int k = block - block * 13 / 16;
    std::vector<unsigned char> columns(static_cast<size_t>(block) * blocks), kept(static_cast<size_t>(4) * blocks);
    std::vector<unsigned char> values(static_cast<size_t>(block));
    for (int y = 0; y < h; ++y) {
        unsigned char* to = &out[static_cast<size_t>(y) * blocks];
        if (k == 3) {
            KthBrightestOfBlocks<3>(grey.m_ppRows[y], block, blocks, columns, kept, to);
        } else if (k == 4) {
            KthBrightestOfBlocks<4>(grey.m_ppRows[y], block, blocks, columns, kept, to);
        } else {
            for (int b = 0; b < blocks; ++b) {
                std::copy_n(grey.m_ppRows[y] + b * block, block, values.begin());
                std::nth_element(values.begin(), values.begin() + (block - k), values.end());
                to[b] = values[static_cast<size_t>(block - k)];
            }
        }
    }
    return out;
}

// A rule's piece in one block: its darkest row y, the rows top..bottom it darkens and each of
// those rows' block grey (the rule's own grey there, at most 8 rows).
struct RulePiece {
    int b, y, top, bottom;
    int level[16];
};

// The block greys of a grey image (BlockGreys) and what a rule looks like in them.
struct RuleBlocks {
    static constexpr int kMinDarkness = 24;
    int w, h, thickness, block, blocks;
    std::vector<unsigned char> greys;

    int At(int y, int b) const { return greys[static_cast<size_t>(y) * blocks + b]; }

    // The paper's grey either side of row y in block b (the darker of the brightest rows 2 to
    // thickness away above and below), -1 near the image's edges.
    int PaperAround(int y, int b) const {
        if (y - thickness < 0 || y + thickness >= h) return -1;
        int above = 0, below = 0;
        for (int k = 2; k <= thickness; ++k) {
            above = std::max(above, At(y - k, b));
            below = std::max(below, At(y + k, b));
        }
        return std::min(above, below);
    }

    // The rows of each block darker, by kMinDarkness, than the paper round them.
    std::vector<std::vector<int>> RuleRows() const {
        std::vector<std::vector<int>> rows(static_cast<size_t>(blocks));
        for (int b = 0; b < blocks; ++b)
            for (int y = thickness; y + thickness < h; ++y) {
                const int m = At(y, b);
                if (m > At(y - 1, b) || m >= At(y + 1, b)) continue;
                if (PaperAround(y, b) - m >= kMinDarkness) rows[b].push_back(y);
            }
        return rows;
    }

    // The piece of a rule whose darkest row in block b is y: the rows next to it it darkens.
    RulePiece PieceAt(int b, int y) const {
        RulePiece piece{b, y, y, y, {}};
        const int paper = PaperAround(y, b), core = At(y, b);
        const int darkened = paper - (paper - core) / 3;
        const int reach = std::min(thickness, 8) - 1;
        while (piece.top - 1 > 0 && y - piece.top < reach && At(piece.top - 1, b) < darkened) --piece.top;
        while (piece.bottom + 2 < h && piece.bottom - y < reach && At(piece.bottom + 1, b) < darkened) ++piece.bottom;
        for (int r = piece.top; r <= piece.bottom; ++r) piece.level[r - piece.top] = At(r, b);
        return piece;
    }
};

// The rule that starts at rows[b0][i0], followed block by block to the right (each block's row at
// most a row from the last, the nearest not yet taken), across at most kGap blocks where its row is
// hidden (glyphs dense enough to darken the rows beside it), which take the last piece's rows and
// greys.  The pieces into rule; the number of blocks it was found in.
int FollowRule(const RuleBlocks& blocks, const std::vector<std::vector<int>>& rows, std::vector<std::vector<bool>>& used,
               int b0, size_t i0, std::vector<RulePiece>& rule) {
    constexpr int kGap = 2;
    rule.assign(1, blocks.PieceAt(b0, rows[b0][i0]));
    used[b0][i0] = true;
    int found = 1;
    for (int b = b0 + 1; b < blocks.blocks && b - rule.back().b <= kGap + 1; ++b) {
        const int last = rule.back().y;
        size_t next = rows[b].size();
        for (size_t i = 0; i < rows[b].size(); ++i)
            if (!used[b][i] && std::abs(rows[b][i] - last) <= 1 &&
                (next == rows[b].size() || std::abs(rows[b][i] - last) < std::abs(rows[b][next] - last)))
                next = i;
        if (next == rows[b].size()) continue;
        used[b][next] = true;
        for (int gap = rule.back().b + 1; gap < b; ++gap) {
            rule.push_back(rule.back());
            rule.back().b = gap;
        }
        rule.push_back(blocks.PieceAt(b, rows[b][next]));
        ++found;
    }
    return found;
}

// A rule's rows brought to the paper: a pixel takes the brighter of the greys just above and below
// the rule, unless it is clearly darker than the rule's own grey (a glyph's stroke).  The number of
// pixels changed.
int64_t PaintOverRule(CRawImage& grey, const RuleBlocks& blocks, const std::vector<RulePiece>& rule) {
    int64_t changed = 0;
    for (const RulePiece& piece : rule) {
        const int right = piece.b == blocks.blocks - 1 ? blocks.w : (piece.b + 1) * blocks.block;
        for (int x = piece.b * blocks.block; x < right; ++x) {
            const unsigned char around = std::max(grey.m_ppRows[piece.top - 1][x], grey.m_ppRows[piece.bottom + 1][x]);
            for (int y = piece.top; y <= piece.bottom; ++y) {
                const int level = piece.level[y - piece.top];
                unsigned char& p = grey.m_ppRows[y][x];
                if (p < std::min(level - 12, level * 7 / 10) || p >= around) continue;
                p = around;
                ++changed;
            }
        }
    }
    return changed;
}

}  // namespace

// Erases from a grey image the thin straight rules of a form's background (ruled paper, a
// table's lines) that cross text.  The image is looked at in blocks of 16 pixels across (more on
// wide images), each block's row by the grey that four fifths of its pixels are darker than: a
// rule shows in a block as a row darker, by at least RuleBlocks::kMinDarkness, than the brightest
// rows a little above and a little below it (2 to `thickness` rows away: 3, or a 120th of the
// shorter side), which a row of glyphs seldom is, paper showing between their strokes.  Block rows
// joined from block to block (one row up or down, for a page at a slight slant) over at least a
// sixth of the image (and 40 pixels), at most a quarter of the blocks between missing (glyphs dense
// around the rule), are a rule; rows next to it darkened by it belong to it.  On a rule's rows a
// pixel takes the brighter of the greys just above and below the rule, unless it is clearly darker
// than the rule's own grey: a glyph stroke lying along the rule or crossing it stays, as printed
// ink covers the rule.  The number of pixels changed.
int64_t EraseRules(CRawImage& grey) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return 0;
    RuleBlocks blocks;
    blocks.w = grey.m_nWidth;
    blocks.h = grey.m_nHeight;
    blocks.thickness = std::max(3, std::min(blocks.w, blocks.h) / 120);
    blocks.block = std::max(16, blocks.w / 64);
    blocks.blocks = blocks.w / blocks.block;
    const int minBlocks = (std::max(40, blocks.w / 6) + blocks.block - 1) / blocks.block;
    if (blocks.blocks < minBlocks || blocks.h < 2 * blocks.thickness + 3) return 0;
    blocks.greys = BlockGreys(grey, blocks.block, blocks.blocks);
    const std::vector<std::vector<int>> rows = blocks.RuleRows();
    std::vector<std::vector<bool>> used(rows.size());
    for (size_t b = 0; b < rows.size(); ++b) used[b].assign(rows[b].size(), false);
    std::vector<RulePiece> rule;
    int64_t changed = 0;
    for (int b0 = 0; b0 < blocks.blocks; ++b0)
        for (size_t i0 = 0; i0 < rows[b0].size(); ++i0) {
            if (used[b0][i0]) continue;
            const int found = FollowRule(blocks, rows, used, b0, i0, rule);
            if (static_cast<int>(rule.size()) < minBlocks || 4 * found < 3 * static_cast<int>(rule.size())) continue;
            changed += PaintOverRule(grey, blocks, rule);
        }
    return changed;
}

namespace {

// The ink and paper levels of a grey image: the level the darkest 2 % of its pixels reach and the
// level 30 % of them reach from the light end; false when they stand less than 16 apart.
bool InkAndPaper(const CRawImage& image, int& ink, int& paper) {
    if (image.IsEmpty() || image.m_nBitCount != 8) return false;
    std::vector<int64_t> histogram(256, 0);
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) ++histogram[image.m_ppRows[y][x]];
    const int64_t total = static_cast<int64_t>(image.m_nWidth) * image.m_nHeight;
    ink = 0, paper = 255;
    for (int64_t seen = 0; ink < 255 && (seen += histogram[ink]) < total * 2 / 100;) ++ink;
    for (int64_t seen = 0; paper > 0 && (seen += histogram[paper]) < total * 30 / 100;) --paper;
    return paper > ink + 16;
}

// A grey image with the texture behind its print cleared: a laminate's speckles or a security
// print's fine pattern are lighter than the zone's ink, yet dark enough against the paper around
// them for a binarisation that sets its threshold block by block to keep them, where they join
// glyphs or stand between them as marks of their own.  Each pixel keeps the part of its darkness
// beyond half the ink's contrast, stretched back to the whole: the ink stays as dark, whatever is
// lighter than halfway to the paper becomes paper.
void ClearTexture(CRawImage& image) {
    int ink = 0, paper = 255;
    if (!InkAndPaper(image, ink, paper)) return;
    unsigned char curve[256];
    for (int v = 0; v < 256; ++v) {
        const double darkness = static_cast<double>(paper - v) / (paper - ink);
        const double kept = std::clamp((darkness - 0.5) / 0.5, 0.0, 1.0);
        curve[v] = static_cast<unsigned char>(v >= paper ? v : std::lround(paper - kept * (paper - ink)));
    }
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) image.m_ppRows[y][x] = curve[image.m_ppRows[y][x]];
}

// The q-quantile of values (0..1), reordering them.
int Quantile(std::vector<int>& values, double q) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

// The rows of the cut that hold its lines: runs of rows where the ink (darker than halfway from
// the paper to the ink) covers a tenth of the width or more, runs a row or two apart joined.
std::vector<std::pair<int, int>> LineBands(const CRawImage& cut, int threshold) {
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < cut.m_nHeight; ++y) {
        int dark = 0;
        for (int x = 0; x < cut.m_nWidth; ++x) dark += cut.m_ppRows[y][x] < threshold;
        if (10 * dark < cut.m_nWidth) continue;
        if (!bands.empty() && y - bands.back().second <= 2)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    // Runs much lower than the tallest are specks or a rule, no line.
    int tallest = 0;
    for (const auto& b : bands) tallest = std::max(tallest, b.second - b.first + 1);
    bands.erase(std::remove_if(bands.begin(), bands.end(),
                               [tallest](const std::pair<int, int>& b) { return 2 * (b.second - b.first + 1) < tallest; }),
                bands.end());
    return bands;
}

// The contrast of each character cell of the lines (a pitch wide, a line's rows tall): the
// spread from its darkest to its brightest twentieth; and each cell's paper (its brightest).
struct Cell {
    int contrast, paper;
};

std::vector<Cell> LineCells(const CRawImage& cut, const std::vector<std::pair<int, int>>& bands) {
    std::vector<Cell> cells;
    std::vector<int> values;
    for (const auto& [top, bottom] : bands)
        for (int left = 0; left + kZoneRoad.cutPitch <= cut.m_nWidth; left += kZoneRoad.cutPitch) {
            values.clear();
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x < left + kZoneRoad.cutPitch; ++x) values.push_back(cut.m_ppRows[y][x]);
            const int dark = Quantile(values, 0.05), bright = Quantile(values, 0.95);
            cells.push_back(Cell{bright - dark, bright});
        }
    return cells;
}

// The specks on the paper between and round the lines: marks of at least a third of the ink's
// contrast (a laminate's speckles, a printed dot pattern) no larger than a twentieth of a
// character's cell, apart from the lines' bands, for every thousand pixels of that paper.  A blur
// spreads the glyphs into the rows beside their bands, where its ink touches them; a speck stands
// alone.
double SpecksBetween(const CRawImage& cut, const std::vector<std::pair<int, int>>& bands, int ink, int paper) {
    if (bands.empty()) return 0;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    const int reach = bands.front().second - bands.front().first + 1;
    const int top = std::max(0, bands.front().first - reach), bottom = std::min(h - 1, bands.back().second + reach);
    std::vector<uint8_t> marked(static_cast<size_t>(w) * h, 0);  // 1 a mark, 2 a line's ink, 0 paper
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < w; ++x) marked[static_cast<size_t>(y) * w + x] = 3 * (paper - cut.m_ppRows[y][x]) >= paper - ink;
    std::vector<bool> line(static_cast<size_t>(h), false);
    for (const auto& [from, to] : bands)
        for (int y = std::max(0, from - 2); y <= std::min(h - 1, to + 2); ++y) line[static_cast<size_t>(y)] = true;
    const size_t largest = static_cast<size_t>(kZoneRoad.cutPitch * kZoneRoad.cutPitch / 20);
    int specks = 0;
    int64_t area = 0;
    std::vector<int> stack;
    for (int y = top; y <= bottom; ++y) {
        if (!line[static_cast<size_t>(y)]) area += w;
        for (int x = 0; x < w; ++x) {
            if (marked[static_cast<size_t>(y) * w + x] != 1) continue;
            // The mark's pixels (8-neighbours), whether it reaches a line's band.
            size_t size = 0;
            bool touches = false;
            stack.assign(1, y * w + x);
            marked[static_cast<size_t>(y) * w + x] = 2;
            while (!stack.empty()) {
                const int at = stack.back();
                stack.pop_back();
                ++size;
                const int py = at / w, px = at % w;
                touches = touches || line[static_cast<size_t>(py)];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int ny = py + dy, nx = px + dx;
                        if (ny < top || ny > bottom || nx < 0 || nx >= w) continue;
                        uint8_t& m = marked[static_cast<size_t>(ny) * w + nx];
                        if (m != 1) continue;
                        m = 2;
                        stack.push_back(ny * w + nx);
                    }
            }
            if (!touches && size <= largest) ++specks;
        }
    }
    return area > 0 ? 1000.0 * specks / static_cast<double>(area) : 0;
}

// A dark cut brightened as the camera's exposure would have: every grey scaled so that the
// paper's level becomes white (a dark room leaves the paper a few tens of levels and the ink a
// dozen under it, which the recogniser's binarising and glyph distances do not read), a little
// smoothed (1 2 1 each way) first: the sensor's noise, strong in a dark room, is brightened with
// the rest and would print specks on the glyphs and the paper.  A glare over part of the cut
// lifts the paper and the ink there over the paper's level, and the one scale takes them both to
// white; byPaperAround scales each grey no further than its own paper's grey (as the shade's
// levelling measures it) becomes white, so that the glyphs under the glare keep their ink.
void BrightenDarkCut(CRawImage& cut, int paper, bool byPaperAround) {
    const CRawImage before = cut;
    const int w = cut.m_nWidth, h = cut.m_nHeight;
    const std::vector<int> around = byPaperAround ? PaperGreysInShade(before, kZoneRoad.cutPitch) : std::vector<int>();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    sum += before.m_ppRows[std::clamp(y + dy, 0, h - 1)][std::clamp(x + dx, 0, w - 1)] * (2 - std::abs(dx)) * (2 - std::abs(dy));
            const int white = byPaperAround ? std::max(paper, around[static_cast<size_t>(y) * w + x]) : paper;
            const double gain = 255.0 / std::max(1, white);
            cut.m_ppRows[y][x] = static_cast<unsigned char>(std::min(255L, std::lround(sum * gain / 16)));
        }
}

// A cut lit flat stretched as a usual light would have printed it: every grey's depth under the
// paper scaled so that the ink stands kZoneRoad.flatCutStretchedTo under a white paper (a grey
// over the paper's level becomes white).  The scale is linear, so a stroke's edge keeps its place
// between ink and paper.
void StretchFlatCut(CRawImage& cut, int ink, int paper) {
    const double gain = static_cast<double>(kZoneRoad.flatCutStretchedTo) / std::max(1, paper - ink);
    unsigned char curve[256];
    for (int v = 0; v < 256; ++v) curve[v] = static_cast<unsigned char>(std::clamp(255L - std::lround((paper - v) * gain), 0L, 255L));
    for (int y = 0; y < cut.m_nHeight; ++y)
        for (int x = 0; x < cut.m_nWidth; ++x) cut.m_ppRows[y][x] = curve[cut.m_ppRows[y][x]];
}

}  // namespace

bool LitFlat(const ZoneMeasures& m) {
    return m.paper >= kZoneRoad.darkCutBelow && m.paper > m.ink && m.paper - m.ink < kZoneRoad.flatCutBelow;
}

void DarkenFaintStrokes(CRawImage& image) {
    int ink = 0, paper = 255;
    if (!InkAndPaper(image, ink, paper)) return;
    unsigned char curve[256];
    for (int v = 0; v < 256; ++v) {
        const double darkness = std::min(1.0, static_cast<double>(paper - v) / (paper - ink));
        curve[v] = static_cast<unsigned char>(v >= paper ? v : std::lround(paper - std::pow(darkness, 0.7) * (paper - ink)));
    }
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) image.m_ppRows[y][x] = curve[image.m_ppRows[y][x]];
}

ZoneMeasures MeasureZoneCut(const CRawImage& cut) {
    ZoneMeasures m;
    if (!InkAndPaper(cut, m.ink, m.paper)) return m;
    const std::vector<std::pair<int, int>> bands = LineBands(cut, (m.ink + m.paper) / 2);
    m.texture = SpecksBetween(cut, bands, m.ink, m.paper);
    const std::vector<Cell> cells = LineCells(cut, bands);
    if (cells.size() < 8) return m;
    std::vector<int> contrast;
    for (const Cell& c : cells) contrast.push_back(c.contrast);
    // The ink's contrast in the faintest tenth of the cells against the usual.
    m.faintInk = static_cast<double>(Quantile(contrast, 0.1)) / std::max(1, Quantile(contrast, 0.5));
    std::vector<int> share;
    for (const Cell& c : cells) share.push_back(1000 * c.contrast / std::max(1, c.paper));
    m.faintShare = static_cast<double>(Quantile(share, 0.1)) / std::max(1, Quantile(share, 0.5));
    // The cells whose ink a glare lifted to the paper's level or over: a mark's contrast (a third
    // of the ink's depth, as SpecksBetween takes one) with its darkest at or over the paper.  The
    // plain paper beyond a line's ends holds no mark.
    for (const Cell& c : cells) m.cellsOverPaper += c.paper - c.contrast >= m.paper && 3 * c.contrast >= m.paper - m.ink;
    // The ink's share of the lines' rows.
    int64_t dark = 0, all = 0;
    const int threshold = (m.ink + m.paper) / 2;
    for (const auto& [top, bottom] : bands)
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < cut.m_nWidth; ++x) dark += cut.m_ppRows[y][x] < threshold;
            all += cut.m_nWidth;
        }
    if (all > 0) m.inkShare = static_cast<double>(dark) / static_cast<double>(all);
    return m;
}

std::vector<std::string> NormaliseZoneCut(CRawImage& cut, const ZoneMeasures& m, ZoneLevelling levelling,
                                          ZoneTexture texture) {
    std::vector<std::string> steps;
    if (m.paper < kZoneRoad.darkCutBelow && m.paper > m.ink) {
        // The first reading brightens the cut as a whole.  The other levelling, which a second
        // reading asks for (ZoneSecondReadings.h), brightens a cut whose glyphs a glare lifted
        // over the paper's level by the paper round each pixel.
        const bool secondLevelling = levelling == ZoneLevelling::kShade || levelling == ZoneLevelling::kByContrast;
        BrightenDarkCut(cut, m.paper, secondLevelling && m.cellsOverPaper > 0);
        steps.push_back(kBrightenStep);
    }
    if (levelling == ZoneLevelling::kAsMeasured && m.faintInk < kZoneRoad.levelBelowFaintInk)
        levelling = m.faintShare >= kZoneRoad.shadeFromFaintShare ? ZoneLevelling::kShade : ZoneLevelling::kByContrast;
    if (levelling == ZoneLevelling::kStretched) {
        if (LitFlat(m)) {
            StretchFlatCut(cut, m.ink, m.paper);
            steps.push_back(kStretchStep);
        }
    } else if (levelling == ZoneLevelling::kShade) {
        LevelPhotoZoneCutInShade(cut, kZoneRoad.cutPitch);
        steps.push_back(kLevelShadeStep);
    } else if (levelling == ZoneLevelling::kByContrast) {
        LevelPhotoZoneCutLocally(cut, kZoneRoad.cutPitch);
        steps.push_back(kLevelByContrastStep);
    }
    if (texture == ZoneTexture::kAsMeasured && m.texture >= kZoneRoad.clearFromTexture) {
        ClearTexture(cut);
        steps.push_back(kClearTextureStep);
    }
    if (EraseRules(cut) > 0) steps.push_back("rules");
    if (m.inkShare > kZoneRoad.thinAboveInkShare) {
        cut.GammaCorrection(nullptr, kZoneRoad.thinningGamma);
        steps.push_back("thin");
    }
    return steps;
}

std::vector<std::string> NormaliseZoneSet(ImageSet& set, ZoneLevelling levelling, ZoneTexture texture) {
    std::vector<std::string> steps;
    if (set.empty()) return steps;
    const ZoneMeasures measures = MeasureZoneCut(set.front().m_ColorImage);
    for (ImageSetEntry& entry : set) {
        if (entry.m_ColorImage.IsEmpty()) continue;
        std::vector<std::string> taken = NormaliseZoneCut(entry.m_ColorImage, measures, levelling, texture);
        if (&entry == &set.front()) steps = std::move(taken);
    }
    return steps;
}

}  // namespace frontend
