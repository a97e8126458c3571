/*
 * Paints a page in layers: RenderPage fills in the paper, sets the portrait over it and then has
 * DrawPrintedLine add each line. A line is first rendered to an image of its own and merged by
 * keeping the darker value, so paper and portrait stay visible around the strokes. Fonts owns the
 * faces; Open must run first, since a face that is not loaded makes its line fail, and with it the
 * page.
 */
#include "tools/sampledata/PageRender.h"

#include <algorithm>
#include <cmath>

namespace sampledata {

namespace {

unsigned char Clamp(double v) { return static_cast<unsigned char>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)); }

// Pixels off the page are dropped, so a line reaching past an edge is clipped.
void Darken(CRawImage& img, int x, int y, int value) {
    if (x < 0 || y < 0 || x >= img.m_nWidth || y >= img.m_nHeight) return;
    unsigned char& p = img.m_ppRows[y][x];
    p = static_cast<unsigned char>(std::min<int>(p, value));
}

}  // namespace

bool DrawPrintedLine(CRawImage& page, const PrintedLine& line, const Fonts& fonts) {
    const render::Font* font = fonts.Get(line.face);
    if (font == nullptr) return false;
    render::LineOptions options;
    options.pixelSize = line.pixelSize;
    options.margin = 4;
    render::RenderedLine out;
    if (!render::RenderLine(*font, render::FromUtf8(line.text), options, out)) return false;
    // Finds the ink's own corner, so that the render's margin is taken off and the line's position
    // applies to the ink.
    int minLeft = out.image.m_nWidth, minTop = out.image.m_nHeight;
    for (const render::InkBox& box : out.boxes) {
        if (box.Empty()) continue;
        minLeft = std::min(minLeft, box.left);
        minTop = std::min(minTop, box.top);
    }
    // Widened before multiplying to avoid overflow; the division truncates, so x 500 on a page
    // 1250 wide gives 62.
    const int x0 = static_cast<int>(static_cast<long long>(line.x) * page.m_nWidth / 10000);
    const int y0 = static_cast<int>(static_cast<long long>(line.y) * page.m_nHeight / 10000);
    if (line.pitch == 0) {
        for (int y = 0; y < out.image.m_nHeight; ++y)
            for (int x = 0; x < out.image.m_nWidth; ++x)
                Darken(page, x0 + x - minLeft, y0 + y - minTop, out.image.m_ppRows[y][x]);
        return true;
    }
    // Fixed pitch: every character centred in its cell.
    for (size_t i = 0; i < out.boxes.size(); ++i) {
        const render::InkBox& box = out.boxes[i];
        if (box.Empty()) continue;
        // With pitch 25, ink 15 wide at index 2 starts at x0 + 50 + 5. Blanks draw nothing but
        // still use up their cell.
        const int cell = x0 + static_cast<int>(i) * line.pitch + (line.pitch - (box.right - box.left)) / 2;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                Darken(page, cell + x - box.left, y0 + y - minTop, out.image.m_ppRows[y][x]);
    }
    return true;
}

const render::Font* Fonts::Get(Face face) const {
    switch (face) {
        case Face::OcrB: return ocrb.get();
        case Face::DejaVuMono: return mono.get();
        case Face::NotoCjk: return cjk.get();
        default: return dejavu.get();
    }
}

bool Fonts::Open() {
    ocrb = render::Font::Open(render::OcrBFontPath());
    dejavu = render::Font::Open(render::DejaVuSansPath());
    mono = render::Font::Open(render::DejaVuSansMonoPath());
    cjk = render::Font::Open(render::NotoSansCjkPath(), render::kNotoSansCjkScFace);
    return ocrb && dejavu && mono && cjk;
}

bool RenderPage(const Document& doc, const Fonts& fonts, CRawImage& page) {
    const Kind& kind = *doc.kind;
    page.Init(kind.width, kind.height, 8, 300);
    for (int y = 0; y < kind.height; ++y)
        for (int x = 0; x < kind.width; ++x) {
            // Paper with a faint wavy security pattern.
            const double wave = 0.5 + 0.5 * std::sin(x * 0.045 + 7.0 * std::sin(y * 0.012));
            // Paper stays between 231 and 240.
            page.m_ppRows[y][x] = Clamp(240.0 - 9.0 * wave);
        }
    const Box photo = PhotoBox(doc);
    const int cx = (photo.left + photo.right) / 2, w = photo.right - photo.left, h = photo.bottom - photo.top;
    for (int y = photo.top; y < photo.bottom; ++y)
        for (int x = photo.left; x < photo.right; ++x) {
            const double hx = (x - cx) / (0.2 * w), hy = (y - (photo.top + 0.36 * h)) / (0.24 * h);
            // This ellipse is centred on the box's bottom edge, so only its upper half shows, as
            // shoulders below the head.
            const double sx = (x - cx) / (0.46 * w), sy = (y - photo.bottom) / (0.36 * h);
            const bool silhouette = hx * hx + hy * hy <= 1.0 || sx * sx + sy * sy <= 1.0;
            page.m_ppRows[y][x] = silhouette ? 118 : 206;
        }
    for (const PrintedLine& line : doc.lines)
        if (!DrawPrintedLine(page, line, fonts)) return false;
    return true;
}

}  // namespace sampledata
