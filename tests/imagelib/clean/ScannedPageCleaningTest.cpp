// A whole scanned page through the cleaning operations in turn: borders, punched holes and specks
// go, every text pixel stays.
#include <gtest/gtest.h>

#include "ScannedPage.h"
#include "imagelib/clean/DotRemoval.h"
#include "imagelib/clean/EraseBlackBorder.h"
#include "imagelib/clean/EraseBlackHole.h"
#include "imagelib/clean/JudgeBlank.h"

TEST(ScannedPageCleaning, BordersHolesAndSpecksLeaveOnlyText) {
    testsupport::ScannedPageSpec desc;
    desc.top = {45, 30};
    desc.right = {30, 30};
    desc.bottom = {20, 36};
    desc.left = {28, 40};
    desc.specks = 11;
    desc.holes = 2;
    const testsupport::ScannedPage page = testsupport::MakeScannedPage(desc);
    CRawImage image(page.image);
    CJudgeBlank judge(&image);
    EXPECT_EQ(judge.IsBlankPage(300, 300, 70), 0);

    CEraseBlackBorder borders(&image);
    ASSERT_EQ(borders.Process(), 1);
    CEraseBlackHole holes(&image);
    ASSERT_EQ(holes.Process(), 1);
    CDeSpeckle specks(&image);
    ASSERT_EQ(specks.DeleteNoise(nullptr), 1);

    EXPECT_GT(page.TextPixels(), 20000);
    EXPECT_EQ(page.TextLost(image), 0);
    EXPECT_EQ(page.StrayBlack(image), 0);
}

// A4 at 300 dpi with left-aligned text and one straight (untilted) 70-pixel border: the border
// goes on whichever side it lies, and no text pixel with it.
TEST(ScannedPageCleaning, StraightBorderOnEachSideIsErased) {
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        testsupport::ScannedPageSpec desc;
        desc.width = 2480;
        desc.height = 3508;
        desc.textLeft = 150;
        desc.textLength = 1200;
        testsupport::BorderDepth* borders[4] = {&desc.top, &desc.right, &desc.bottom, &desc.left};
        *borders[side] = {70, 70};
        const testsupport::ScannedPage page = testsupport::MakeScannedPage(desc);
        CRawImage image(page.image);
        CEraseBlackBorder eraser(&image);
        ASSERT_EQ(eraser.Process(), 1);
        EXPECT_EQ(page.StrayBlack(image), 0);
        EXPECT_EQ(page.TextLost(image), 0);
    }
}
