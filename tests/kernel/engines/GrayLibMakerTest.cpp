// The dictionary writer's library: the same sets, fonts and styles give the same file bytes, and
// the file it writes loads in the recogniser's parser with the sizes asked for.
#include <gtest/gtest.h>

#include "kernel/engines/GrayDictionary.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libmaker;

TEST(GrayLibMaker, SameInputsGiveTheSameBytes) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B not installed";
    MakeOptions options;
    options.styles = WithMargins(StyleGrid({20, 28}, {0.0}, {0.0, 1.0}, {0.0, 10.0}, {0.0, 2.0}, 3), LocatorMargins());
    ASSERT_EQ(options.styles.size(), 32u);
    options.prototypes = 2;
    options.classesPerCluster = 4;  // several clusters even for ten characters
    const std::vector<FontSource> fonts = {{render::OcrBFontPath(), 0, DigitChars()}};
    const auto first = WriteGrayLib(MakeGrayLibModel(fonts, options));
    const auto second = WriteGrayLib(MakeGrayLibModel(fonts, options));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    libRURuzuKernal::GrayDictionary d;
    ASSERT_EQ(libRURuzuKernal::ParseGrayDictionary(first.data(), first.size(), d), libRURuzuKernal::kGrayLibOk);
    EXPECT_EQ(d.u, 64);
    EXPECT_GT(d.K, 1);
    EXPECT_GE(d.m, 10);
    EXPECT_LE(d.m, 20);
    for (int cls = 0; cls < d.m; ++cls) EXPECT_EQ(d.masks[size_t(cls)], kMaskDigit);
}

// A sample with margins is the ink-box sample with the paper around it, as a character
// locator's box holds it.
TEST(GrayLibMaker, MarginsSurroundTheInkBoxWithPaper) {
    auto font = render::Font::Open(render::OcrBFontPath());
    if (!font) GTEST_SKIP() << "OCR-B not installed";
    for (char32_t code : {U'0', U'O', U'<'}) {
        SampleStyle style;
        style.pixelSize = 30;
        PackedGlyph ink, boxed;
        ASSERT_TRUE(RenderSample(*font, code, style, ink));
        style.margins = Margins{1, 1, 2, 2};
        ASSERT_TRUE(RenderSample(*font, code, style, boxed));
        ASSERT_EQ(boxed.width, ink.width + 3);
        ASSERT_EQ(boxed.height, ink.height + 3);
        int differ = 0;
        for (int y = 0; y < boxed.height; ++y)
            for (int x = 0; x < boxed.width; ++x) {
                const int ix = x - 1, iy = y - 1;
                const bool inside = ix >= 0 && iy >= 0 && ix < ink.width && iy < ink.height;
                const int v = boxed.pixels[size_t(y) * boxed.width + x];
                // Outside the ink box only the faint edge of the glyph shows (less than half ink).
                differ += inside ? v != ink.pixels[size_t(iy) * ink.width + ix] : v < 128;
            }
        EXPECT_EQ(differ, 0) << char(code);
    }
    // Every style comes with every set of margins, each with its own seed.
    const auto styles = WithMargins(StyleGrid({20}, {0.0}, {0.0}, {0.0, 8.0}, {0.0}, 5), LocatorMargins());
    ASSERT_EQ(styles.size(), 4u);
    EXPECT_EQ(styles[1].margins.right, 2);
    EXPECT_EQ(styles[2].noise, 8.0);
    EXPECT_EQ(styles[2].margins.left, 0);
    EXPECT_EQ(styles[0].seed + 3, styles[3].seed);
}

TEST(GrayLibMaker, CharacterSets) {
    EXPECT_EQ(ZoneChars().size(), 37u);
    const auto chinese = Gb2312Level1Chars();
    ASSERT_EQ(chinese.size(), 3755u);
    EXPECT_EQ(chinese.front().code, U'\u554A');  // the first level-1 character, B0A1
    EXPECT_EQ(chinese.back().code, U'\u5EA7');   // the last, D7F9
}

}  // namespace
