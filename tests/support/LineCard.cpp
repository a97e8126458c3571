/*
 * Paints a grey card one pixel at a time and prints text lines on it, recording where each line's
 * ink landed so a test can compare a locator's findings with the truth. MakeLineCard lays the
 * whole paper first, then renders the lines one by one and multiplies their ink into it. InkBinary
 * then turns such a card into a 1-bit image. No random state is shared, so equal options and lines
 * give equal cards.
 */
#include "LineCard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/render/GlyphRender.h"

namespace testsupport {

// A false return can come after the card has been painted and some lines printed, so the content
// of out is complete only when the result is true.
bool MakeLineCard(const std::vector<std::string>& lines, const LineCardOptions& o, LineCard& out) {
    const auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) return false;
    CRawImage& card = out.image;
    if (!card.Init(o.width, o.height, 8, 300)) return false;
    uint32_t grain = 12345;
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            // A linear congruential step in 32-bit unsigned arithmetic, which wraps by definition.
            // The upper bits are used below because the low bits of such a sequence repeat
            // quickly. With noise 8 the remainder is 0 to 16, so the jitter is -8 to 8.
            grain = grain * 1103515245u + 12345u;
            const int jitter = o.noise > 0 ? static_cast<int>((grain >> 16) % (2 * o.noise + 1)) - o.noise : 0;
            const int paper = o.paperLeft + (o.paperRight - o.paperLeft) * x / std::max(o.width - 1, 1) + jitter;
            card.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(paper, 0, 255));
        }
    out.inkBoxes.clear();
    render::LineOptions options;
    options.pixelSize = o.pixelSize;
    options.margin = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        render::RenderedLine rendered;
        if (!render::RenderLine(*font, render::FromUtf8(lines[i]), options, rendered)) return false;
        const CRawImage& src = rendered.image;
        const int top = o.firstTop + static_cast<int>(i) * o.pitch;
        // The box starts inside out so that the first dark pixel sets all four sides. A line
        // without dark pixels on the card, such as an empty or wholly clipped one, keeps this
        // inverted box, and inkBoxes still has one entry per line.
        tagRECT box{o.width, o.height, 0, 0};
        for (int y = 0; y < src.m_nHeight; ++y)
            for (int x = 0; x < src.m_nWidth; ++x) {
                const int v = src.m_ppRows[y][x];
                if (v >= 250) continue;
                const int cx = o.left + x;
                // Each column is shifted down by whole rows, a shear rather than a true rotation:
                // at slope 0.005, column 600 drops 3 rows.
                const int cy = top + y + static_cast<int>(std::lround(o.slope * cx));
                if (cx < 0 || cy < 0 || cx >= o.width || cy >= o.height) continue;
                // Ink darkens the paper in proportion to its coverage.
                unsigned char& p = card.m_ppRows[cy][cx];
                p = static_cast<unsigned char>(p * v / 255);
                // Only pixels at least half inked widen the box, so the faint anti-aliased fringe
                // lies outside it.
                if (v < 128) {
                    box.left = std::min<int64_t>(box.left, cx);
                    box.top = std::min<int64_t>(box.top, cy);
                    box.right = std::max<int64_t>(box.right, cx + 1);
                    box.bottom = std::max<int64_t>(box.bottom, cy + 1);
                }
            }
        out.inkBoxes.push_back(box);
    }
    return true;
}

// The cut at 128 suits the default paper, whose darkest grey is 185 - 8 = 177 and therefore stays
// white.
CRawImage InkBinary(const CRawImage& grey) {
    CRawImage bin;
    bin.Init(grey.m_nWidth, grey.m_nHeight, 1, 300);
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x)
            if (grey.m_ppRows[y][x] < 128) bin.Setpointcolor(y, x, true);
    return bin;
}

}  // namespace testsupport
