// FreeType rendering of lines and single characters (see GlyphRender.h).
#include "tools/render/GlyphRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>

namespace render {
namespace {

// Gives the path back only when it names a regular file; a missing file or a directory gives an
// empty string, which Font::Open turns into null.
std::string IfPresent(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? std::string(path) : std::string();
}

// A pixel counts as ink in a box when its coverage reaches half.
constexpr int kInkCoverage = 128;

struct PlacedGlyph {
    int x = 0, y = 0;  // top-left of the bitmap on the canvas before the final shift
    int width = 0, rows = 0;
    std::vector<unsigned char> coverage;
};

}  // namespace

std::string OcrBFontPath() { return IfPresent("/usr/share/fonts/opentype/ocr-b/OCRB.otf"); }
std::string DejaVuSansPath() { return IfPresent("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
std::string DejaVuSansMonoPath() {
    return IfPresent("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
}
std::string NotoSansCjkPath() {
    return IfPresent("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
}
std::string NotoSansArabicPath() {
    return IfPresent("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
}
std::string NotoNaskhArabicPath() {
    return IfPresent("/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf");
}
std::string NotoKufiArabicPath() {
    return IfPresent("/usr/share/fonts/truetype/noto/NotoKufiArabic-Regular.ttf");
}

// Owns the FreeType handles of one font. The face goes before its library, because
// FT_Done_FreeType also destroys the faces it still holds. The null checks let a half-opened Impl
// be destroyed.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, where Impl is complete: the header only declares it, and unique_ptr needs the full
// type to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const std::string& path, int faceIndex) {
    if (path.empty() || faceIndex < 0) return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
    if (FT_New_Face(impl->library, path.c_str(), faceIndex, &impl->face) != 0) return nullptr;
    if (!(impl->face->face_flags & FT_FACE_FLAG_SCALABLE)) return nullptr;
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

// FreeType returns index 0 for an unmapped character. RenderLine does not ask this and draws the
// face's missing-glyph shape instead, so callers who care must check first.
bool Font::HasGlyph(char32_t code) const {
    return FT_Get_Char_Index(m_impl->face, static_cast<FT_ULong>(code)) != 0;
}

struct Renderer {
    // Loads, optionally emboldens and renders one character into `glyph` at pen (penX, baseline).
    static bool Place(const Font& font, char32_t code, double boldness, int penX, int baseline,
                      PlacedGlyph& glyph, int& advance) {
        FT_Face face = font.m_impl->face;
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_NO_BITMAP) != 0) return false;
        // The face has one glyph slot, overwritten by the next load, hence the copy of the
        // coverage below.
        FT_GlyphSlot slot = face->glyph;
        if (boldness != 0.0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // FreeType outlines use 1/64 pixel units, so 0.5 becomes 32. Only the outline grows;
            // the advance read below stays as designed, so bold characters stand closer together.
            FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(boldness * 64.0));
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.x = penX + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while image rows count downwards: baseline
        // 29 and bitmap_top 24 give row 5.
        glyph.y = baseline - slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
        for (int r = 0; r < glyph.rows; ++r) {
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            std::memcpy(&glyph.coverage[static_cast<size_t>(r) * glyph.width], src, glyph.width);
        }
        // Rounds 1/64 pixels to the nearest whole pixel: 1000 becomes 1032 >> 6 = 16.
        advance = static_cast<int>((slot->advance.x + 32) >> 6);
        return true;
    }

    static FT_Face Face(const Font& font) { return font.m_impl->face; }
};

// Works in two passes: the first places every glyph and finds the bounds, the second paints onto
// an image of that size. `out` is untouched until the size has been accepted.
bool RenderLine(const Font& font, const std::u32string& text, const LineOptions& options,
                RenderedLine& out) {
    if (text.empty() || options.pixelSize < 4 || options.pixelSize > 512 || options.margin < 0) {
        return false;
    }
    FT_Face face = Renderer::Face(font);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.pixelSize)) != 0) return false;
    // Both are rounded up to whole pixels: 1850/64 gives 29. FreeType's descender is negative
    // below the baseline, hence the sign change.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);

    std::vector<PlacedGlyph> glyphs(text.size());
    std::vector<int> pens(text.size());
    int pen = 0;
    // The height starts from the font's own metrics, so lines of one font, size and margin are
    // equally tall unless a glyph reaches beyond them.
    int minX = 0, maxX = 0, minY = 0, maxY = ascender + descender;
    for (size_t i = 0; i < text.size(); ++i) {
        int advance = 0;
        pens[i] = pen;
        if (!Renderer::Place(font, text[i], options.boldness, pen, ascender, glyphs[i], advance)) {
            return false;
        }
        const PlacedGlyph& g = glyphs[i];
        if (g.width > 0 && g.rows > 0) {
            minX = std::min(minX, g.x);
            maxX = std::max(maxX, g.x + g.width);
            minY = std::min(minY, g.y);
            maxY = std::max(maxY, g.y + g.rows);
        }
        pen += advance + options.extraSpacing;
        maxX = std::max(maxX, pen);
    }
    const int width = maxX - minX + 2 * options.margin;
    const int height = maxY - minY + 2 * options.margin;
    if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15) return false;

    CRawImage& image = out.image;
    if (!image.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) std::memset(image.m_ppRows[y], options.paper, width);
    out.boxes.assign(text.size(), InkBox{});

    // Moves the leftmost and topmost bounds onto the margin: minX -2 with margin 8 gives a shift
    // of 10, so that glyph starts at column 8.
    const int shiftX = options.margin - minX;
    const int shiftY = options.margin - minY;
    const int span = options.paper - options.ink;
    for (size_t i = 0; i < text.size(); ++i) {
        const PlacedGlyph& g = glyphs[i];
        InkBox box;
        box.code = text[i];
        // Reversed extremes let the first counted pixel set all four sides; left still at INT_MAX
        // afterwards means none was counted.
        box.left = INT_MAX;
        box.top = INT_MAX;
        box.right = INT_MIN;
        box.bottom = INT_MIN;
        for (int r = 0; r < g.rows; ++r) {
            unsigned char* row = image.m_ppRows[g.y + shiftY + r];
            for (int c = 0; c < g.width; ++c) {
                const int cover = g.coverage[static_cast<size_t>(r) * g.width + c];
                if (cover == 0) continue;
                const int x = g.x + shiftX + c;
                // Overlapping glyphs keep the darker value.
                const int level = options.paper - (cover * span + 127) / 255;
                // At paper 255 and ink 0, coverage 128 gives level 127. With ink lighter than
                // paper, span is negative and the comparison turns round, so the value nearer the
                // ink wins.
                if (span >= 0 ? level < row[x] : level > row[x]) row[x] = static_cast<unsigned char>(level);
                // Fainter edge pixels are painted but leave the box alone, so a glyph with no
                // pixel at half coverage ends with an empty box.
                if (cover >= kInkCoverage) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x + 1);
                    box.top = std::min(box.top, g.y + shiftY + r);
                    box.bottom = std::max(box.bottom, g.y + shiftY + r + 1);
                }
            }
        }
        if (box.left == INT_MAX) {  // no ink: an empty box at the pen position
            box.left = box.right = pens[i] + shiftX;
            box.top = box.bottom = ascender + shiftY;
        }
        out.boxes[i] = box;
    }
    return true;
}

// Lays the character out as a line of one and copies its box and margin out of that image, so the
// margin can hold faint edge pixels that lie outside the box.
bool RenderGlyph(const Font& font, char32_t code, const LineOptions& options, CRawImage& out) {
    RenderedLine line;
    LineOptions single = options;
    if (!RenderLine(font, std::u32string(1, code), single, line)) return false;
    const InkBox& box = line.boxes[0];
    if (box.Empty()) return false;
    const int m = std::max(0, options.margin);
    const int width = box.right - box.left + 2 * m;
    const int height = box.bottom - box.top + 2 * m;
    if (!out.Init(width, height, 8, 300)) return false;
    for (int y = 0; y < height; ++y) {
        std::memset(out.m_ppRows[y], options.paper, width);
        const int sy = box.top - m + y;
        if (sy < 0 || sy >= line.image.m_nHeight) continue;
        for (int x = 0; x < width; ++x) {
            const int sx = box.left - m + x;
            if (sx >= 0 && sx < line.image.m_nWidth) out.m_ppRows[y][x] = line.image.m_ppRows[sy][sx];
        }
    }
    return true;
}

std::u32string FromUtf8(const std::string& text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // The mask keeps the payload bits of the lead byte: E6 8A A4 yields 6, then 18A, then
        // 62A4.
        char32_t code = extra <= 0 ? b : (b & (0x3F >> extra));
        // A sequence cut off by the end of the text fails here, before the loop could read past
        // it.
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Skips one byte only, so a valid character after a broken lead is kept: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

}  // namespace render
