// Text rendering with FreeType for the project's tools and tests: dictionaries are built from
// rendered characters, and the locating and reading suites read lines rendered with known truth.
// The libraries never link this; it serves tools/ and tests/ only.
//
//   Font          one face of a font file (a .ttc collection names its face by index)
//   RenderLine    one line of text, black ink on white paper, as an 8-bit grey image, with the
//                 ink box of every character in image coordinates
//   RenderGlyph   one character alone, cropped to its ink box plus a margin
//
// Pixel sizes are the em size in pixels.  Ink boxes are inclusive on left/top and exclusive on
// right/bottom (a box of one pixel is {x, y, x + 1, y + 1}); a character without ink (a space)
// has an empty box at its pen position.  Rendering is deterministic: the same font, text and
// options give the same pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace render {

// Font files of the Debian packages the project uses (fonts-ocr-b, fonts-dejavu-core,
// fonts-noto-cjk, fonts-noto-core).  Empty when the file is not installed.
std::string OcrBFontPath();           // OCR-B, the machine-readable zone face
std::string DejaVuSansPath();
std::string DejaVuSansMonoPath();
std::string NotoSansCjkPath();         // a collection; face kNotoSansCjkScFace is Simplified Chinese
constexpr int kNotoSansCjkScFace = 2;
// Arabic faces of fonts-noto-core (Arabic-Indic digits among them).
std::string NotoSansArabicPath();
std::string NotoNaskhArabicPath();
std::string NotoKufiArabicPath();

class Font {
public:
    // Opens one face; null when the file cannot be read or holds no such face.
    static std::unique_ptr<Font> Open(const std::string& path, int faceIndex = 0);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // True when the face maps the character to a glyph.
    bool HasGlyph(char32_t code) const;

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    friend struct Renderer;
};

struct InkBox {
    char32_t code = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

struct LineOptions {
    int pixelSize = 32;     // em size in pixels
    int margin = 8;         // white border around the line, in pixels
    int extraSpacing = 0;   // pixels added after every character (negative draws them tighter)
    double boldness = 0.0;  // outline emboldening in pixels (0: the face as designed)
    int ink = 0;            // grey level of full ink
    int paper = 255;        // grey level of the paper
};

struct RenderedLine {
    CRawImage image;            // 8-bit grey
    std::vector<InkBox> boxes;  // one per character of the text, in order
};

// Renders text on one baseline.  False when the font is null, the text empty or the size
// outside 4..512 pixels.
bool RenderLine(const Font& font, const std::u32string& text, const LineOptions& options,
                RenderedLine& out);

// One character cropped to its ink plus `margin` white pixels on every side.  False when the
// character has no ink in this face.
bool RenderGlyph(const Font& font, char32_t code, const LineOptions& options, CRawImage& out);

// UTF-8 to UTF-32 for literals in tests and tools (invalid bytes become U+FFFD).
std::u32string FromUtf8(const std::string& text);

}  // namespace render
