// The blank-page test: dust and uniform pages are blank, text pages and large components are
// not; the component limit scales with the resolution; grey and colour pages are binarised.
#include <gtest/gtest.h>

#include "ScannedPage.h"
#include "TestSupport.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/clean/JudgeBlank.h"

using testsupport::MakeImage;

namespace {

int Blank(CRawImage& image, int reference = 300, int maximum = 300, int ratio = 70) {
    CJudgeBlank judge(&image);
    return judge.IsBlankPage(reference, maximum, ratio);
}

// A white 600 x 600 page with one component of `pixels` pixels: a block 10 pixels wide and a
// partial row under it.
CRawImage PageWithBlock(int pixels, int dpi) {
    const int rows = pixels / 10, rest = pixels % 10;
    return MakeImage(
        600, 600, 1,
        [=](int x, int y, int) {
            return (x >= 100 && x < 110 && y >= 100 && y < 100 + rows) || (y == 100 + rows && x >= 100 && x < 100 + rest);
        },
        dpi);
}

}  // namespace

TEST(JudgeBlank, ScannedPages) {
    testsupport::ScannedPageSpec desc;
    desc.width = 600;
    desc.height = 800;
    desc.text = false;
    desc.specks = 8;  // dust: 4 x 4 specks
    CRawImage dusty = testsupport::MakeScannedPage(desc).image;
    EXPECT_EQ(Blank(dusty), 1);
    desc.text = true;
    CRawImage text = testsupport::MakeScannedPage(desc).image;
    EXPECT_EQ(Blank(text), 0);

    CRawImage white = MakeImage(50, 40, 1, [](int, int, int) { return 0; });
    CRawImage black = MakeImage(50, 40, 1, [](int, int, int) { return 1; });
    CRawImage empty;
    EXPECT_EQ(Blank(white), 1);
    EXPECT_EQ(Blank(black), 1);
    EXPECT_EQ(Blank(empty), 1);
}

TEST(JudgeBlank, ComponentLimitAndRatio) {
    struct Case {
        int pixels, dpi, reference, maximum, ratio, blank;
    };
    const Case cases[] = {
        {300, 300, 300, 300, 70, 1},
        {301, 300, 300, 300, 70, 0},
        {301, 300, 10, 300, 70, 0},   // a reference below 50 means 300
        {301, 600, 300, 300, 70, 1},  // 600 dpi: the limit is 1200
        {80, 150, 300, 300, 70, 0},   // 150 dpi: the limit is 75
        {75, 150, 300, 300, 70, 1},
        {300, 300, 300, 300, 1199, 1},  // white outnumbers black 359700 / 300 = 1199 to 1
        {300, 300, 300, 300, 1200, 0},
        {300, 300, 300, -1, 70, 0},   // a negative limit: any component is too large
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " " << c.dpi << " " << c.reference << " " << c.maximum << " " << c.ratio);
        CRawImage image = PageWithBlock(c.pixels, c.dpi);
        EXPECT_EQ(Blank(image, c.reference, c.maximum, c.ratio), c.blank);
    }
}

TEST(JudgeBlank, GreyAndColourPagesAreBinarisedFirst) {
    CRawImage paper = MakeImage(300, 200, 8, [](int x, int y, int) { return 200 + (x + y) % 3; });
    EXPECT_EQ(Blank(paper), 1);
    CRawImage inked = MakeImage(300, 200, 8, [](int x, int y, int) { return x >= 50 && x < 250 && y >= 80 && y < 120 ? 20 : 200; });
    EXPECT_EQ(Blank(inked), 0);
    CRawImage colour;
    CGrayToTrueColor toColour(&inked);
    ASSERT_EQ(toColour.ProcessTo(&colour), 1);
    EXPECT_EQ(Blank(colour), 0);

    CRawImage grey = MakeImage(10, 10, 8, [](int, int, int) { return 0; });
    CJudgeBlank judge(&grey);
    EXPECT_EQ(judge.IsBinBlank(&grey, 300, 300, 70), 0);  // not 1-bit: not judged blank
    EXPECT_EQ(judge.Process(), 0);
    EXPECT_EQ(judge.ProcessTo(&grey), 0);
}
