/*
 * Draws ruled forms whose true ink is known, and scores erasers and line detectors against them.
 * Each ruling or text pixel is set in the combined image and in the mask of its kind, so the
 * combined image is the union of the two masks. Pixel counts over these images tell how much of
 * each kind an operation left. MatchLines works on coordinates alone and compares detected lines
 * with the drawn list.
 */
#include "RuledForm.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "tools/render/GlyphRender.h"

namespace testsupport {

namespace {

void SetBlack(CRawImage& bin, int x, int y) {
    // Points off the page are ignored, so rulings and text may run over an edge.
    if (x < 0 || y < 0 || x >= bin.m_nWidth || y >= bin.m_nHeight) return;
    // The leftmost pixel is the highest bit of its byte, and a set bit is black. For x = 10 the
    // byte is 1 and the mask 0x80 >> 2 = 0x20.
    bin.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// Unlike SetBlack this checks no range. CountBlackBoth takes its bounds from its first image, so
// the second must be at least as large.
bool IsBlack(const CRawImage& bin, int x, int y) {
    return (bin.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) != 0;
}

}  // namespace

// Swapping the axes here lets one loop serve both directions. Both ends are drawn, so 200 to 2280
// covers 2081 pixels; a line whose first end lies beyond its second draws nothing.
void DrawRuledLine(CRawImage& bin, const RuledLine& line) {
    const int along0 = line.horizontal ? line.x1 : line.y1;
    const int along1 = line.horizontal ? line.x2 : line.y2;
    const int across0 = line.horizontal ? line.y1 : line.x1;
    const int across1 = line.horizontal ? line.y2 : line.x2;
    const int period = line.dashOn + line.dashOff;
    for (int p = along0; p <= along1; ++p) {
        // The dash pattern starts at the line's first pixel. With dashOn 6 and dashOff 4, offsets
        // 0 to 5 are drawn and 6 to 9 skipped, then it repeats.
        if (line.dashOn > 0 && period > 0 && (p - along0) % period >= line.dashOn) continue;
        const double t = along1 == along0 ? 0.0 : double(p - along0) / (along1 - along0);
        const double centre = across0 + t * (across1 - across0);
        // The centre moves in a straight line between the two ends, which gives a slanted ruling
        // its steps. Width 3 around 300 starts at 299 and fills 299 to 301.
        const int start = int(std::lround(centre - (line.width - 1) / 2.0));
        for (int k = 0; k < line.width; ++k) {
            if (line.horizontal) SetBlack(bin, p, start + k);
            else SetBlack(bin, start + k, p);
        }
    }
}

bool MakeRuledForm(int width, int height, const std::vector<RuledLine>& lines,
                   const std::vector<RuledText>& texts, RuledForm& out) {
    // The result is cleared before the inputs are read, so the lines passed in must not be those
    // held by out.
    out = RuledForm{};
    if (!out.bin.Init(width, height, 1, 300) || !out.lineInk.Init(width, height, 1, 300) ||
        !out.textInk.Init(width, height, 1, 300))
        return false;
    out.lines = lines;
    for (const RuledLine& l : lines) {
        DrawRuledLine(out.bin, l);
        DrawRuledLine(out.lineInk, l);
    }
    // A form without text needs no font, so it can be made where the face is missing.
    if (texts.empty()) return true;
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return false;
    for (const RuledText& t : texts) {
        render::LineOptions options;
        options.pixelSize = t.pixelSize;
        options.margin = 0;
        render::RenderedLine rendered;
        // Each byte becomes one character with no UTF-8 decoding, so texts should be plain ASCII.
        std::u32string text(t.text.begin(), t.text.end());
        // On failure out keeps the rulings and the texts drawn so far; callers must go by the
        // returned value.
        if (!render::RenderLine(*font, text, options, rendered)) return false;
        const CRawImage& g = rendered.image;
        // The rendered greys are cut at 128 to suit a 1-bit page: 127 becomes ink and 128 stays
        // white.
        for (int y = 0; y < g.m_nHeight; ++y)
            for (int x = 0; x < g.m_nWidth; ++x)
                if (g.m_ppRows[y][x] < 128) {
                    SetBlack(out.bin, t.x + x, t.y + y);
                    SetBlack(out.textInk, t.x + x, t.y + y);
                }
    }
    return true;
}

int CountBlackBoth(const CRawImage& a, const CRawImage& b) {
    int n = 0;
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < a.m_nWidth; ++x) n += IsBlack(a, x, y) && IsBlack(b, x, y);
    return n;
}

int CountBlack(const CRawImage& a) {
    int n = 0;
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < a.m_nWidth; ++x) n += IsBlack(a, x, y);
    return n;
}

namespace {

// Gives the line's position across its direction at pos, by linear interpolation. A horizontal
// line from (100, 50) to (300, 54) gives 52 at 200. A line of no length gives its first end's
// offset, which avoids dividing by zero.
double OffsetAt(const libRURuzuKernal::FormLineStruct& l, bool horizontal, double pos) {
    const double p1 = double(horizontal ? l.x1 : l.y1), p2 = double(horizontal ? l.x2 : l.y2);
    const double o1 = double(horizontal ? l.y1 : l.x1), o2 = double(horizontal ? l.y2 : l.x2);
    return p1 == p2 ? o1 : o1 + (o2 - o1) * (pos - p1) / (p2 - p1);
}

}  // namespace

// Drawn lines are taken in order, and each claims the first unclaimed detected line within
// tolerance, not the nearest. A detected line is claimed at most once, so a second detection of
// the same ruling counts as spurious.
LineMatch MatchLines(const std::vector<RuledLine>& drawn, const libRURuzuKernal::FormLineStruct* lines, int count,
                     bool horizontal, double tolerance) {
    LineMatch m;
    // A negative count would turn into a huge size, so it is treated as 0.
    std::vector<bool> used(size_t(std::max(count, 0)), false);
    for (const RuledLine& d : drawn) {
        if (d.horizontal != horizontal) continue;
        ++m.truth;
        const double a0 = horizontal ? d.x1 : d.y1, a1 = horizontal ? d.x2 : d.y2;
        const double o0 = horizontal ? d.y1 : d.x1, o1 = horizontal ? d.y2 : d.x2;
        // The drawn centre of an even width lies half a pixel before the nominal one.
        const double shift = d.width % 2 == 0 ? -0.5 : 0.0;
        auto truthAt = [&](double p) { return o0 + shift + (o1 - o0) * (p - a0) / std::max(1.0, a1 - a0); };
        for (int i = 0; i < count; ++i) {
            const libRURuzuKernal::FormLineStruct& l = lines[i];
            const double s = double(horizontal ? l.x1 : l.y1), e = double(horizontal ? l.x2 : l.y2);
            // For a ruling from 200 to 2280 a quarter is 520, so a detected line ending before 720
            // or starting after 1760 is passed over.
            if (e < a0 + (a1 - a0) * 0.25 || s > a1 - (a1 - a0) * 0.25) continue;
            const double lo = std::max(s, a0), hi = std::min(e, a1);
            // Both lines are straight, so their distance is greatest at one end of the common
            // stretch and two checks are enough.
            const double err = std::max(std::fabs(OffsetAt(l, horizontal, lo) - truthAt(lo)),
                                        std::fabs(OffsetAt(l, horizontal, hi) - truthAt(hi)));
            if (err <= tolerance && !used[size_t(i)]) {
                used[size_t(i)] = true;
                ++m.found;
                m.worstError = std::max(m.worstError, err);
                break;
            }
        }
    }
    // The array must hold lines of the tested direction only, as others left unclaimed would be
    // counted here.
    for (bool u : used) m.spurious += u ? 0 : 1;
    return m;
}

bool MakeScannedForm(RuledForm& out) {
    const int width = 2480, height = 3508;
    const int left = 200, right = 2280, top = 300, rowHeight = 96, rows = 30;
    const int columns[] = {200, 700, 1300, 1800, 2280};
    std::vector<RuledLine> lines;
    // Thirty rows need 31 rulings, hence the inclusive bound. They run from y = 300 to 300 + 30 *
    // 96 = 3180.
    for (int r = 0; r <= rows; ++r) {
        RuledLine l;
        l.x1 = left, l.x2 = right, l.y1 = l.y2 = top + r * rowHeight, l.width = 3;
        lines.push_back(l);
    }
    for (int c : columns) {
        RuledLine l;
        l.horizontal = false;
        l.y1 = top, l.y2 = top + rows * rowHeight, l.x1 = l.x2 = c, l.width = 3;
        lines.push_back(l);
    }
    std::vector<RuledText> texts;
    // Five vertical rulings bound four cells. Text starts 20 right of and 30 below a cell's
    // corner, from "Field 0" at (220, 330) to "Field 119".
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 4; ++c)
            texts.push_back({columns[c] + 20, top + r * rowHeight + 30, "Field " + std::to_string(r * 4 + c), 40});
    return MakeRuledForm(width, height, lines, texts, out);
}

}  // namespace testsupport
