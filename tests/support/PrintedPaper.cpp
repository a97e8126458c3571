// A sheet of ordinary print for a page to lie on (PrintedPaper.h).
#include "PrintedPaper.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "tools/render/GlyphRender.h"

namespace testsupport {

namespace {

// Degrees become radians through this constant, since cos and sin in LayTurned take radians.
constexpr double kPi = 3.14159265358979323846;

// Words of running text, short and long, as a newspaper's columns print them.
const char* const kWords[] = {"the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "was", "on", "with",
                              "he", "as", "be", "at", "by", "this", "had", "not", "are", "but", "from", "or", "have",
                              "an", "they", "which", "one", "you", "were", "her", "all", "she", "there", "would",
                              "their", "we", "him", "been", "has", "when", "who", "will", "more", "no", "if", "out",
                              "council", "minister", "yesterday", "according", "government", "announced", "weather",
                              "market", "prices", "people", "morning", "station", "children", "district", "report",
                              "said", "week", "city", "year", "local", "police", "school", "water", "between"};

// One column's line: words drawn until the next would pass `characters`.
std::string ColumnLine(std::mt19937& random, int characters) {
    // Both bounds are inclusive, so the upper one is the number of words less one.
    std::uniform_int_distribution<size_t> word(0, sizeof(kWords) / sizeof(kWords[0]) - 1);
    std::string line;
    for (;;) {
        const std::string next = kWords[word(random)];
        // The 1 stands for the separating space and is counted before the first word too. With 33
        // characters, a line of 27 takes a word of 5 (27 + 1 + 5 = 33) but not one of 6. The word
        // that does not fit is dropped, yet its draw has already moved the generator on.
        if (line.size() + 1 + next.size() > static_cast<size_t>(characters)) break;
        line += (line.empty() ? "" : " ") + next;
    }
    return line;
}

// The block's columns upright, black ink on white.
CRawImage UprightBlock(const render::Font& font, const TextColumns& block, std::mt19937& random) {
    // At pixelSize 30 this gives an advance of 17, a column of 33 * 17 = 561, a gutter of 60 and a
    // line spacing of 39. Two columns of 20 lines then make a block of 1182 x 810.
    const int advance = static_cast<int>(std::lround(0.56 * block.pixelSize));  // the face's mean advance
    const int columnWidth = block.characters * advance, gutter = 2 * block.pixelSize;
    const int spacing = static_cast<int>(std::lround(1.3 * block.pixelSize));
    CRawImage image;
    const int width = block.columns * columnWidth + (block.columns - 1) * gutter;
    // The extra pixelSize of height leaves room for the last line, which may reach below its own
    // spacing.
    if (!image.Init(width, block.lines * spacing + block.pixelSize, 8, 300)) return image;
    for (int y = 0; y < image.m_nHeight; ++y) std::fill(image.m_ppRows[y], image.m_ppRows[y] + width, 255);
    render::LineOptions options;
    options.pixelSize = block.pixelSize;
    options.margin = 0;
    for (int column = 0; column < block.columns; ++column)
        for (int line = 0; line < block.lines; ++line) {
            render::RenderedLine rendered;
            // The text is drawn from the generator before rendering starts, so a line that fails
            // to render leaves a gap without changing the words of later lines.
            if (!render::RenderLine(font, render::FromUtf8(ColumnLine(random, block.characters)), options, rendered)) continue;
            const int x0 = column * (columnWidth + gutter), y0 = line * spacing;
            // The column width rests on a mean advance, so a line of wide letters can come out
            // longer. It is cut at the column's edge to keep the gutter clear.
            for (int r = 0; r < rendered.image.m_nHeight && y0 + r < image.m_nHeight; ++r)
                for (int c = 0; c < rendered.image.m_nWidth && c < columnWidth; ++c) {
                    unsigned char& dst = image.m_ppRows[y0 + r][x0 + c];
                    // Taking the darker value keeps the white background of one line's image from
                    // erasing ink of the line above where the two overlap.
                    dst = std::min(dst, rendered.image.m_ppRows[r][c]);
                }
        }
    return image;
}

// The upright block laid on the sheet turned about its centre, its ink darkening the sheet.
void LayTurned(CRawImage& sheet, const CRawImage& block, const TextColumns& where, int paper, int ink) {
    const double cx = where.centreX * sheet.m_nWidth, cy = where.centreY * sheet.m_nHeight;
    const double t = where.angleDegrees * kPi / 180, c = std::cos(t), s = std::sin(t);
    // Half the diagonal reaches every corner at any angle, so the box below needs no corner
    // positions. A 1182 x 810 block has a reach of about 716.
    const double bw = block.m_nWidth, bh = block.m_nHeight, reach = std::hypot(bw, bh) / 2;
    // Clamping to the sheet lets a block hang over an edge; the part outside is not drawn.
    const int x0 = std::max(0, static_cast<int>(cx - reach)), x1 = std::min(sheet.m_nWidth, static_cast<int>(cx + reach) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - reach)), y1 = std::min(sheet.m_nHeight, static_cast<int>(cy + reach) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Anticlockwise on the sheet (y down): the block's own axes turned back.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Each sheet pixel is traced back into the block, which leaves no holes as a forward
            // mapping could. The 0.5 terms go from pixel index to pixel centre and back. At 90
            // degrees u = -dy + bw / 2 - 0.5, so text runs up the sheet.
            const double u = dx * c - dy * s + bw / 2 - 0.5, v = dx * s + dy * c + bh / 2 - 0.5;
            // The test precedes the casts because truncation would turn -0.5 into 0. The upper
            // limits keep iu + 1 and iv + 1 inside the block.
            if (u < 0 || v < 0 || u >= bw - 1 || v >= bh - 1) continue;
            const int iu = static_cast<int>(u), iv = static_cast<int>(v);
            const double fu = u - iu, fv = v - iv;
            const unsigned char* r0 = block.m_ppRows[iv];
            const unsigned char* r1 = block.m_ppRows[iv + 1];
            const double white = ((r0[iu] * (1 - fu) + r0[iu + 1] * fu) * (1 - fv) + (r1[iu] * (1 - fu) + r1[iu + 1] * fu) * fv) / 255;
            // The blended sample, 0 for ink to 1 for paper, is mapped onto the sheet's own greys.
            // With ink 45 and paper 200, a sample of 51 gives 0.2 and so 45 + 31 = 76.
            const int value = static_cast<int>(std::lround(ink + (paper - ink) * white));
            unsigned char& dst = sheet.m_ppRows[y][x];
            dst = static_cast<unsigned char>(std::min<int>(dst, value));
        }
}

}  // namespace

// One generator runs through the blocks in order, so changing a block's lines or characters can
// change the words of the blocks after it, while appending a block leaves earlier ones alone. The
// paper must be filled first, because LayTurned only darkens.
CRawImage PrintedPaper(int width, int height, const std::vector<TextColumns>& blocks, uint32_t seed, int paper, int ink) {
    const auto font = render::Font::Open(render::DejaVuSansPath());
    CRawImage sheet;
    if (!font || !sheet.Init(width, height, 8, 300)) return CRawImage();
    for (int y = 0; y < height; ++y) std::fill(sheet.m_ppRows[y], sheet.m_ppRows[y] + width, static_cast<unsigned char>(paper));
    std::mt19937 random(seed);
    for (const TextColumns& block : blocks) {
        const CRawImage upright = UprightBlock(*font, block, random);
        if (!upright.IsEmpty()) LayTurned(sheet, upright, block, paper, ink);
    }
    return sheet;
}

}  // namespace testsupport
