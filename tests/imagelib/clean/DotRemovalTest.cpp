// Speck removal: isolated specks go, text and specks standing between characters stay; the unit
// follows the resolution.
#include <gtest/gtest.h>

#include <vector>

#include "BinariserFixture.h"
#include "BoxImages.h"
#include "ScannedPage.h"
#include "TestSupport.h"
#include "imagelib/clean/DotRemoval.h"

using testsupport::BinaryWithBoxes;
using testsupport::BlackCount;
using testsupport::BlackIn;
using testsupport::MakeImage;
using testsupport::Rect;
using testsupport::SamePixels;

TEST(DeSpeckle, ScannedPageLosesSpecksAndKeepsText) {
    testsupport::ScannedPageSpec desc;
    desc.specks = 11;
    const testsupport::ScannedPage page = testsupport::MakeScannedPage(desc);
    CRawImage image(page.image);
    CRawImage dst;
    CDeSpeckle despeckle(&image);
    despeckle.SetOption(3);
    ASSERT_EQ(despeckle.DeleteNoise(&dst), 1);
    // The source is despeckled as well, and dst holds the result.
    EXPECT_TRUE(SamePixels(dst, image));
    EXPECT_EQ(page.TextLost(image), 0);
    EXPECT_EQ(page.StrayBlack(image), 0);
}

TEST(DeSpeckle, NeighboursDecideAtTheResolutionsUnit) {
    // At 200 dpi the unit is 2 pixels.  Two characters 30 pixels high (at least 34 pixels each),
    // a 5 x 5 speck 10 pixels right of the first and 15 left of the second with its top 4 pixels
    // below theirs: kept.  The same speck 60 pixels from anything: removed.
    const tagRECT left = Rect(50, 100, 62, 130), right = Rect(92, 100, 104, 130);
    const tagRECT between = Rect(72, 104, 77, 109), alone = Rect(200, 200, 205, 205);
    CRawImage image = BinaryWithBoxes(300, 300, {left, right, between, alone}, 200);
    CDeSpeckle despeckle(&image);
    ASSERT_EQ(despeckle.DeleteNoise(nullptr), 1);
    EXPECT_EQ(BlackIn(image, between), 25);
    EXPECT_EQ(BlackIn(image, alone), 0);
    EXPECT_EQ(BlackCount(image), 2 * 360 + 25);

    // At 300 and 600 dpi (units 3 and 6) the tops still line up within 2 units and both gaps
    // stay under 20 units: kept.  A component over 7 units (15 x 15 at 200 dpi) always stays.
    for (const int dpi : {300, 600}) {
        CRawImage again = BinaryWithBoxes(300, 300, {left, right, between}, dpi);
        CDeSpeckle d(&again);
        d.DeleteNoise(nullptr);
        EXPECT_EQ(BlackIn(again, between), 25) << dpi;
    }
    CRawImage big = BinaryWithBoxes(300, 300, {Rect(150, 150, 165, 165)}, 200);
    CDeSpeckle keepsBig(&big);
    keepsBig.DeleteNoise(nullptr);
    EXPECT_EQ(BlackCount(big), 225);
}

TEST(DeSpeckle, BrokenPiecesMergeBeforeJudging) {
    // Two 3 x 3 pieces, one 2 pixels above the other in one column range, merge into one record
    // (close and aligned) before the decision: the pair alone on the page is still a speck and
    // goes as one rectangle.  A dotted stroke of eight such pieces becomes one record 8 x 3
    // pieces tall, larger than 7 units, and stays.
    std::vector<tagRECT> boxes = {Rect(40, 40, 43, 43), Rect(40, 45, 43, 48)};
    for (int k = 0; k < 8; ++k) boxes.push_back(Rect(150, 100 + 5 * k, 153, 103 + 5 * k));
    CRawImage image = BinaryWithBoxes(300, 300, boxes, 200);
    CDeSpeckle despeckle(&image);
    ASSERT_EQ(despeckle.DeleteNoise(nullptr), 1);
    EXPECT_EQ(BlackIn(image, Rect(40, 40, 43, 48)), 0);
    EXPECT_EQ(BlackCount(image), 8 * 9);
}

TEST(DeSpeckle, MergedPixelsCountOnce) {
    // At 600 dpi (unit 6).  Two one-pixel brackets facing each other with a line between them that
    // touches neither: the line's box overlaps both brackets' boxes, so both would take it in the
    // same overlap pass.  Counted once, the merged record holds 35 + 25 + 26 = 86 pixels, under
    // 17 units (102), and is no text-sized neighbour for the 7 x 7 speck 14 pixels to its right:
    // both go.  (Counting the line twice would make 112 and keep the speck.)
    CRawImage image = MakeImage(200, 100, 1, [](int x, int y, int) {
        const bool first = (x == 10 && y >= 10 && y <= 30) || ((y == 10 || y == 30) && x >= 10 && x <= 17);
        const bool second = (x == 45 && y >= 15 && y <= 25) || ((y == 15 || y == 25) && x >= 38 && x <= 45);
        const bool line = y == 20 && x >= 14 && x <= 39;
        const bool speck = x >= 60 && x < 67 && y >= 12 && y < 19;
        return (first || second || line || speck) ? 1 : 0;
    }, 600);
    ASSERT_EQ(BlackCount(image), 35 + 25 + 26 + 49);
    CDeSpeckle despeckle(&image);
    ASSERT_EQ(despeckle.DeleteNoise(nullptr), 1);
    EXPECT_EQ(BlackCount(image), 0);
}

TEST(DeSpeckle, SourcesAndDestinations) {
    // Nothing to remove: 1 and dst is not written.
    CRawImage clean = BinaryWithBoxes(100, 100, {Rect(10, 10, 40, 40)}, 300);
    CRawImage dst = MakeImage(4, 4, 8, [](int, int, int) { return 3; });
    const CRawImage untouched(dst);
    CDeSpeckle despeckle(&clean);
    EXPECT_EQ(despeckle.DeleteNoise(&dst), 1);
    EXPECT_TRUE(SamePixels(dst, untouched));
    CRawImage white = MakeImage(50, 20, 1, [](int, int, int) { return 0; });
    CDeSpeckle none(&white);
    EXPECT_EQ(none.DeleteNoise(&dst), 1);
    EXPECT_TRUE(SamePixels(dst, untouched));

    CRawImage grey = MakeImage(10, 10, 8, [](int, int, int) { return 0; });
    CRawImage empty;
    for (CRawImage* source : {&grey, &empty}) {
        CDeSpeckle refuse(source);
        EXPECT_EQ(refuse.DeleteNoise(&dst), 0);
        EXPECT_EQ(refuse.Process(), 1);
        EXPECT_EQ(refuse.ProcessTo(&dst), 1);
    }
    EXPECT_TRUE(SamePixels(dst, untouched));
}
