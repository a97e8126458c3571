// Text and paper colours of a region, mean colours of a column and a row, black counts.
#include <gtest/gtest.h>

#include "BinaryImages.h"
#include "PrintedPage.h"
#include "TestSupport.h"
#include "imagelib/Measure.h"
#include "imagelib/TextColor.h"

using testsupport::MakeImage;

namespace {

unsigned long ColourValue(const unsigned char (&bgr)[3]) {
    return static_cast<unsigned long>(bgr[2]) | static_cast<unsigned long>(bgr[1]) << 8 |
           static_cast<unsigned long>(bgr[0]) << 16;
}

constexpr unsigned long kUntouched = 0xABCDEFul;

}  // namespace

TEST(ExtractTextColor, PaperAndInkOfARegion) {
    // Ink bars 8 pixels wide on paper, clear of the region's first and last rows.
    CRawImage page = MakeImage(80, 60, 24, [](int x, int y, int c) {
        const bool ink = x % 16 < 8 && y >= 8 && y < 44;
        return ink ? testsupport::kInkBgr[c] : testsupport::kPaperBgr[c];
    });
    // The region reaches past the image: it is clamped.
    for (const tagRECT rect : {tagRECT{2, 2, 70, 50}, tagRECT{-20, -20, 500, 500}}) {
        unsigned long paper = kUntouched, ink = kUntouched;
        CExtractTextColor extract(&page);
        extract.SetRect(rect);
        ASSERT_EQ(extract.ExtractColor(paper, ink), 1);
        EXPECT_EQ(paper, ColourValue(testsupport::kPaperBgr));
        EXPECT_EQ(ink, ColourValue(testsupport::kInkBgr));
    }

    struct Case {
        const char* name;
        CRawImage image;
        tagRECT rect;
    };
    const Case untouched[] = {
        // All paper: no ink pixels, the text colour stays.
        {"blank", MakeImage(60, 40, 24, [](int, int, int c) { return testsupport::kPaperBgr[c]; }), {0, 0, 60, 40}},
        // Pure black: whichever group it falls in has all sums 0.
        {"black", MakeImage(60, 40, 24, [](int, int, int) { return 0; }), {0, 0, 60, 40}},
        // An inverted or empty region holds no pixel.
        {"inverted", testsupport::MakePrintedPage(60, 40, 1), {30, 0, 10, 40}},
        {"empty", testsupport::MakePrintedPage(60, 40, 1), {10, 10, 10, 30}},
    };
    for (const Case& c : untouched) {
        CRawImage image(c.image);
        unsigned long paper = kUntouched, ink = kUntouched;
        CExtractTextColor extract(&image);
        extract.SetRect(c.rect);
        EXPECT_EQ(extract.ExtractColor(paper, ink), 1) << c.name;
        EXPECT_EQ(ink, kUntouched) << c.name;
        if (std::string(c.name) != "blank") {
            EXPECT_EQ(paper, kUntouched) << c.name;
        }
    }

    CRawImage grey = MakeImage(20, 20, 8, [](int x, int, int) { return x * 10; }), empty;
    unsigned long paper = kUntouched, ink = kUntouched;
    for (CRawImage* image : {&grey, &empty}) {
        CExtractTextColor extract(image);
        extract.SetRect(tagRECT{0, 0, 20, 20});
        EXPECT_EQ(extract.ExtractColor(paper, ink), 0);
    }
    EXPECT_EQ(paper, kUntouched);
    EXPECT_EQ(ink, kUntouched);
}

TEST(GetColumnAndLineRGB, MeansWithClampedIndexes) {
    // Pixel (x, y): blue x + y, green 2x, red 3y.
    CRawImage image = MakeImage(12, 9, 24, [](int x, int y, int c) { return c == 0 ? x + y : c == 1 ? 2 * x : 3 * y; });
    struct Case { int index, column, row; };
    for (const Case& c : {Case{-5, 0, 0}, Case{4, 4, 4}, Case{15, 11, 8}, Case{8, 8, 8}}) {
        int red = -1, green = -1, blue = -1;
        ASSERT_EQ(CGetColumnRGB(&image).GetRGB(red, green, blue, c.index), 1);
        // Over rows 0 .. 8 of column x: blue x + 4, green 2x, red 12.
        EXPECT_EQ(blue, c.column + 4);
        EXPECT_EQ(green, 2 * c.column);
        EXPECT_EQ(red, 12);
        ASSERT_EQ(CGetLineRGB(&image).GetRGB(red, green, blue, c.index), 1);
        // Over columns 0 .. 11 of row y: blue y + 5 (truncated), green 11, red 3y.
        EXPECT_EQ(blue, (66 + 12 * c.row) / 12);
        EXPECT_EQ(green, 11);
        EXPECT_EQ(red, 3 * c.row);
    }
    CRawImage grey = MakeImage(4, 4, 8, [](int, int, int) { return 1; }), empty;
    for (CRawImage* other : {&grey, &empty}) {
        int red = -1, green = -1, blue = -1;
        EXPECT_EQ(CGetColumnRGB(other).GetRGB(red, green, blue, 0), 0);
        EXPECT_EQ(CGetLineRGB(other).GetRGB(red, green, blue, 0), 0);
        EXPECT_EQ(red + green + blue, -3);
    }
}

TEST(GetBlackCount, CountsAddToBlackAndWhiteIsTheImagesOwn) {
    // Padding bits are set at random and must not be counted.
    CRawImage image = testsupport::RandomBinary(37, 11, 0.4, 9);
    int expected = 0;
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 37; ++x) expected += testsupport::Black(image, x, y);
    }
    int black = 0, white = -1;
    ASSERT_EQ(CGetBlackCount(&image).GetBlackCount(black, white), 1);
    EXPECT_EQ(black, expected);
    EXPECT_EQ(white, 37 * 11 - expected);

    // A preset black count is added to; white counts this image only.
    CRawImage blank = MakeImage(20, 10, 1, [](int, int, int) { return 0; });
    black = 10;
    ASSERT_EQ(CGetBlackCount(&blank).GetBlackCount(black, white), 1);
    EXPECT_EQ(black, 10);
    EXPECT_EQ(white, 200);
    black = 7;
    ASSERT_EQ(CGetBlackCount(&image).GetBlackCount(black, white), 1);
    EXPECT_EQ(black, 7 + expected);
    EXPECT_EQ(white, 37 * 11 - expected);

    // Spans of one row, cut to the image.
    struct Span { int row, from, to; };
    CGetBlackCount counter(&image);
    for (const Span& s : {Span{3, 0, 37}, Span{3, 5, 6}, Span{4, 3, 29}, Span{10, 9, 17}, Span{2, 17, 9},
                          Span{5, -8, 50}, Span{0, 36, 37}}) {
        int want = 0;
        for (int x = std::max(s.from, 0); x < std::min(s.to, 37); ++x) want += testsupport::Black(image, x, s.row);
        EXPECT_EQ(counter.GetBinBlackCount(s.row, s.from, s.to), want) << s.row << " " << s.from << " " << s.to;
    }
    EXPECT_EQ(counter.GetBinBlackCount(-1, 0, 37), 0);
    EXPECT_EQ(counter.GetBinBlackCount(11, 0, 37), 0);

    CRawImage grey = MakeImage(4, 4, 8, [](int, int, int) { return 0; });
    black = 3;
    white = 4;
    EXPECT_EQ(CGetBlackCount(&grey).GetBlackCount(black, white), 0);
    EXPECT_EQ(CGetBlackCount(&grey).GetBinBlackCount(0, 0, 4), 0);
    EXPECT_EQ(black + white, 7);
}
