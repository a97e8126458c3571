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
    options.styles = StyleGrid({20, 28}, {0.0}, {0.0, 1.0}, {0.0, 10.0}, {0.0, 2.0}, 3);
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

TEST(GrayLibMaker, CharacterSets) {
    EXPECT_EQ(ZoneChars().size(), 37u);
    const auto chinese = Gb2312Level1Chars();
    ASSERT_EQ(chinese.size(), 3755u);
    EXPECT_EQ(chinese.front().code, U'\u554A');  // the first level-1 character, B0A1
    EXPECT_EQ(chinese.back().code, U'\u5EA7');   // the last, D7F9
}

}  // namespace
