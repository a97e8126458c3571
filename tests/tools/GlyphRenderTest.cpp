// The FreeType renderer that the dictionary builder and the reading suites rely on for truth.
#include <gtest/gtest.h>

#include "tools/render/GlyphRender.h"

namespace {

// Counts pixels strictly darker than the threshold, so by default 127 is ink and 128 is not. It
// reads one byte per pixel, which fits 8-bit images only.
int InkPixels(const CRawImage& image, int threshold = 128) {
    int count = 0;
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) count += image.m_ppRows[y][x] < threshold;
    return count;
}

TEST(GlyphRender, LineBoxesFollowTheTextAndHoldTheInk) {
    struct Case { std::string path; int face; std::string text; };
    const Case cases[] = {
        {render::OcrBFontPath(), 0, "P<UTOERIKSSON<<ANNA"},
        {render::DejaVuSansPath(), 0, "2024-03-15 AB"},
        {render::NotoSansCjkPath(), render::kNotoSansCjkScFace, "姓名张三"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto font = render::Font::Open(c.path, c.face);
        ASSERT_TRUE(font) << c.path;
        const std::u32string text = render::FromUtf8(c.text);
        render::LineOptions options;
        options.pixelSize = 40;
        render::RenderedLine line;
        ASSERT_TRUE(render::RenderLine(*font, text, options, line));
        // Boxes go by code point, not by byte: the four Chinese characters take 12 bytes in UTF-8
        // but must give 4 boxes. The assertion stops the test here because the loop below indexes
        // the text by box position.
        ASSERT_EQ(line.boxes.size(), text.size());
        EXPECT_EQ(line.image.m_nBitCount, 8);
        int inked = 0;
        // Starting at -1 lets a first box at column 0 pass the strict comparison.
        int lastLeft = -1;
        for (const render::InkBox& box : line.boxes) {
            // The index comes from the box's address within the vector, so the loop must bind by
            // reference; a copy would break the subtraction.
            EXPECT_EQ(box.code, text[&box - line.boxes.data()]);
            if (box.Empty()) continue;
            ++inked;
            EXPECT_GT(box.left, lastLeft);
            lastLeft = box.left;
            EXPECT_GE(box.left, 0);
            EXPECT_GE(box.top, 0);
            EXPECT_LE(box.right, line.image.m_nWidth);
            EXPECT_LE(box.bottom, line.image.m_nHeight);
            // Every box holds ink and the margin stays white.
            CRawImage crop;
            // Right and bottom are exclusive, so their differences are the crop's exact size.
            ASSERT_TRUE(crop.Init(box.right - box.left, box.bottom - box.top, 8, 300));
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    crop.m_ppRows[y - box.top][x - box.left] = line.image.m_ppRows[y][x];
            EXPECT_GT(InkPixels(crop), 0);
        }
        // Only spaces may have empty boxes: "2024-03-15 AB" has 13 code points and one space, so
        // 12 must be inked.
        EXPECT_EQ(inked, static_cast<int>(std::count_if(text.begin(), text.end(),
                                                         [](char32_t ch) { return ch != U' '; })));
        for (int x = 0; x < line.image.m_nWidth; ++x) EXPECT_EQ(line.image.m_ppRows[0][x], 255);
    }
}

TEST(GlyphRender, GlyphCropAndRefusals) {
    auto font = render::Font::Open(render::OcrBFontPath());
    ASSERT_TRUE(font);
    render::LineOptions options;
    options.pixelSize = 48;
    options.margin = 2;
    CRawImage zero;
    ASSERT_TRUE(render::RenderGlyph(*font, U'0', options, zero));
    EXPECT_GT(zero.m_nHeight, zero.m_nWidth);  // a digit is taller than wide
    for (int x = 0; x < zero.m_nWidth; ++x) EXPECT_EQ(zero.m_ppRows[0][x], 255);
    EXPECT_GT(InkPixels(zero), 20);

    // Emboldening adds ink.
    options.boldness = 2.0;
    CRawImage bold;
    ASSERT_TRUE(render::RenderGlyph(*font, U'0', options, bold));
    // Size and margin are unchanged between the two crops, so only the boldness can account for
    // the added ink.
    EXPECT_GT(InkPixels(bold), InkPixels(zero));

    CRawImage space;
    EXPECT_FALSE(render::RenderGlyph(*font, U' ', options, space));
    render::RenderedLine line;
    EXPECT_FALSE(render::RenderLine(*font, U"", options, line));
    options.pixelSize = 2;
    EXPECT_FALSE(render::RenderLine(*font, U"A", options, line));
    EXPECT_FALSE(render::Font::Open("/nonexistent.ttf"));
    // The same path opened above with the default face, so the refusal is down to index 7.
    EXPECT_FALSE(render::Font::Open(render::OcrBFontPath(), 7));
}

TEST(GlyphRender, Utf8Decoding) {
    // One sequence of each length, 1 to 4 bytes: 10 bytes become 4 code points. For example, C3 A9
    // gives 3 * 64 + 0x29 = 0xE9.
    EXPECT_EQ(render::FromUtf8("a\xC3\xA9\xE5\xA7\x93\xF0\x9F\x98\x80"), U"a\u00E9\u59D3\U0001F600");
    EXPECT_EQ(render::FromUtf8("\xC3"), U"\uFFFD");
    // A stray continuation byte is replaced alone, and decoding resumes at the next byte, so the z
    // survives.
    EXPECT_EQ(render::FromUtf8("\x80z"), U"\uFFFDz");
}

}  // namespace
