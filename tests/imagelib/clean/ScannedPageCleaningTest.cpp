// A whole scanned page through the cleaning operations in turn: borders, punched holes and specks
// go, every text pixel stays.
#include <gtest/gtest.h>

#include "ScannedPage.h"
#include "imagelib/clean/DeSpeckle.h"
#include "imagelib/clean/EraseBlackBorder.h"
#include "imagelib/clean/EraseBlackHole.h"
#include "imagelib/clean/JudgeBlank.h"

TEST(ScannedPageCleaning, BordersHolesAndSpecksLeaveOnlyText) {
    testsupport::ScannedPageSpec spec;
    spec.top = {45, 30};
    spec.right = {30, 30};
    spec.bottom = {20, 36};
    spec.left = {28, 40};
    spec.specks = 11;
    spec.holes = 2;
    const testsupport::ScannedPage page = testsupport::MakeScannedPage(spec);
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
