// Stitching two overlapping crops of one printed page back into the page, at every depth and in
// both directions, and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "BinaryImages.h"
#include "PrintedPage.h"
#include "TestSupport.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/filter/Assemble.h"

using testsupport::Black;
using testsupport::CropOf;
using testsupport::MakeImage;
using testsupport::MakePrintedPage;
using testsupport::SamePixels;

namespace {

constexpr int kVertical = 1, kHorizontal = 0;

CRawImage GreyOf(const CRawImage& colour) {
    CRawImage source(colour), grey;
    CTrueColorToGray(&source).ProcessTo(&grey);
    return grey;
}

bool SameRowPart(const CRawImage& a, int ya, const CRawImage& b, int yb, int from, int to) {
    for (int x = from; x < to; ++x) {
        if (Black(a, x, ya) != Black(b, x, yb)) return false;
    }
    return true;
}

}  // namespace

TEST(Assemble, VerticalCropsStitchBackToThePage) {
    // Image 2 starts 900 rows down the page: inside 60 .. 90 % of image 1's 1200 rows.
    const CRawImage colour = MakePrintedPage(1300, 1700, 7);
    for (const CRawImage& page : {colour, GreyOf(colour)}) {
        CRawImage top = CropOf(page, 0, 0, 1300, 1200), bottom = CropOf(page, 0, 900, 1300, 800);
        // The destination may be one of the inputs.
        CAssemble assemble(&top);
        ASSERT_EQ(assemble.ProcessImg(&top, &top, &bottom, kVertical), 1) << page.m_nBitCount;
        EXPECT_TRUE(SamePixels(top, page)) << page.m_nBitCount;
        EXPECT_EQ(top.m_nXDpi, 300);
    }
}

TEST(Assemble, HorizontalCropsWithARowOffset) {
    // Image 2 starts 900 columns right and 12 rows down: its first row lands on output row 12.
    // Every output pixel is the page's where either crop covers it, and 0 elsewhere.
    const CRawImage page = MakePrintedPage(1700, 1300, 21);
    CRawImage left = CropOf(page, 0, 0, 1200, 1260), right = CropOf(page, 900, 12, 800, 1288), out;
    CAssemble assemble(&out);
    ASSERT_EQ(assemble.ProcessImg(&out, &left, &right, kHorizontal), 1);
    const CRawImage expected = MakeImage(1700, 1300, 24, [&](int x, int y, int c) {
        const bool covered = (x < 1200 && y < 1260) || (x >= 900 && y >= 12);
        return covered ? page.m_ppRows[y][3 * x + c] : 0;
    });
    EXPECT_TRUE(SamePixels(out, expected));
}

TEST(Assemble, BinaryCropsShiftedAcross) {
    // 1-bit crops with image 2 placed 30 columns left of image 1 (dx = -30): image 1 lands 30
    // columns right in the output, image 2 at column 0.  Rows up to the seam come from image 1,
    // the rest from image 2, and the seam lies inside the overlap.
    const CRawImage page = testsupport::InkOf(MakePrintedPage(1330, 1700, 33));
    CRawImage top = CropOf(page, 30, 0, 1300, 1200), bottom = CropOf(page, 0, 900, 1300, 800), out;
    CAssemble assemble(&out);
    ASSERT_EQ(assemble.ProcessImg(&out, &top, &bottom, kVertical), 1);
    ASSERT_EQ(out.m_nWidth, 1330);
    ASSERT_EQ(out.m_nHeight, 1700);
    int lastFromTop = -1;
    for (int y = 0; y < 1700; ++y) {
        const bool fromTop = y < 1200 && SameRowPart(out, y, page, y, 30, 1330) &&
                             y == lastFromTop + 1;
        if (fromTop) {
            // Columns 0 .. 29 uncovered.
            bool blank = true;
            for (int x = 0; x < 30; ++x) blank = blank && !Black(out, x, y);
            ASSERT_TRUE(blank) << y;
            lastFromTop = y;
            continue;
        }
        ASSERT_GE(y, 900) << "row " << y << " is neither image 1's nor image 2's";
        ASSERT_TRUE(SameRowPart(out, y, page, y, 0, 1300)) << y;
        for (int x = 1300; x < 1330; ++x) ASSERT_FALSE(Black(out, x, y)) << x << "," << y;
    }
    EXPECT_GE(lastFromTop, 900);
    EXPECT_LT(lastFromTop, 1199);
}

TEST(Assemble, RefusalsLeaveTheDestination) {
    const CRawImage sentinel = MakeImage(4, 4, 24, [](int, int, int) { return 77; });
    const CRawImage page = MakePrintedPage(1300, 1700, 5);
    CRawImage top = CropOf(page, 0, 0, 1300, 1200), bottom = CropOf(page, 0, 900, 1300, 800);
    CRawImage greyBottom = GreyOf(bottom);
    // Too small for the margins: 1110 rows of image 1, or 1201 columns of image 2.
    CRawImage shortTop = CropOf(page, 0, 0, 1300, 1110), narrowBottom = CropOf(page, 0, 900, 1201, 800);
    // Blank scans offer no textured template.
    CRawImage blank1 = MakeImage(1300, 1200, 1, [](int, int, int) { return 0; });
    CRawImage blank2 = MakeImage(1300, 800, 1, [](int, int, int) { return 0; });
    CRawImage empty;
    struct Case {
        const char* name;
        CRawImage* first;
        CRawImage* second;
        int mode;
    };
    const Case cases[] = {
        {"depths differ", &top, &greyBottom, kVertical},  {"short image 1", &shortTop, &bottom, kVertical},
        {"narrow image 2", &top, &narrowBottom, kVertical}, {"blank", &blank1, &blank2, kVertical},
        {"empty", &empty, &bottom, kVertical},             {"low image 2 sideways", &top, &bottom, kHorizontal},
    };
    for (const Case& c : cases) {
        CRawImage out(sentinel);
        CAssemble assemble(&out);
        EXPECT_EQ(assemble.ProcessImg(&out, c.first, c.second, c.mode), 0) << c.name;
        EXPECT_TRUE(SamePixels(out, sentinel)) << c.name;
    }

    // Nothing is composed from a registration that never happened.
    CRawImage out(sentinel);
    CAssemble unregistered(&out);
    unregistered.FindBlank(&blank1, &blank2, kVertical);
    unregistered.SealTrueColorImage(&out, &top, &bottom, kVertical);
    EXPECT_TRUE(SamePixels(out, sentinel));
    EXPECT_EQ(unregistered.ProcessTo(&out), 0);
    EXPECT_EQ(unregistered.Process(), 0);
}
