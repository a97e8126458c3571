// Punched-hole removal: solid blobs of the size range in the page margins go, text and other
// shapes stay; sizes follow the resolution; only 1-bit pages are cleaned.
#include <gtest/gtest.h>

#include <vector>

#include "BinariserFixture.h"
#include "ScannedPage.h"
#include "TestSupport.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/clean/EraseBlackHole.h"

using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;
using testsupport::MakeScannedPage;
using testsupport::SamePixels;
using testsupport::ScannedPage;
using testsupport::ScannedPageSpec;

namespace {

ScannedPageSpec HolePage(int dpi, int diameter) {
    ScannedPageSpec desc;
    desc.width = 1000;
    desc.height = 1000;
    desc.dpi = dpi;
    desc.holes = 3;
    desc.holeDiameter = diameter;
    return desc;
}

}  // namespace

TEST(EraseBlackHole, PunchedHolesGoAndTextStays) {
    // 6 mm holes: 70 pixels at 300 dpi, 47 at 200 dpi (where the sizes become 26 .. 106).
    for (const int dpi : {300, 200}) {
        SCOPED_TRACE(dpi);
        const ScannedPage page = MakeScannedPage(HolePage(dpi, dpi * 70 / 300));
        // In place, with the default conditions.
        CRawImage image(page.image);
        CEraseBlackHole inPlace(&image);
        EXPECT_EQ(inPlace.Process(), 1);
        EXPECT_EQ(page.TextLost(image), 0);
        EXPECT_EQ(page.StrayBlack(image), 0);

        // Into a destination: the source is cleaned as well.
        CRawImage source(page.image), dst;
        CEraseBlackHole into(&source);
        into.SetCondition(40, 160, 10);
        EXPECT_EQ(into.ProcessTo(&dst), 1);
        EXPECT_TRUE(SamePixels(dst, image));
        EXPECT_TRUE(SamePixels(source, image));
    }
}

TEST(EraseBlackHole, OnlySolidBlobsOfTheSizeRangeInTheMargins) {
    // At 300 dpi on a 400 x 400 page (left margin x < 100, top margin y < 100 between them).
    struct Shape {
        int x0, y0, x1, y1;
        bool ring;    // a square outline 6 pixels thick rather than a solid square
        bool erased;
    };
    const std::vector<Shape> shapes = {
        {10, 10, 60, 60, false, true},      // 50 x 50 solid, left margin
        {150, 20, 250, 80, false, true},    // 100 x 60 solid, top margin
        {320, 300, 390, 370, true, false},  // a ring in the right margin
        {10, 200, 40, 230, false, false},   // 30 x 30: too small
        {170, 170, 230, 230, false, false}, // solid but in the middle of the page
        {300, 120, 399, 299, false, false}, // 99 x 179: too high
    };
    auto inside = [](const Shape& s, int x, int y) {
        if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
        return !s.ring || x < s.x0 + 6 || x >= s.x1 - 6 || y < s.y0 + 6 || y >= s.y1 - 6;
    };
    const CRawImage page = MakeImage(400, 400, 1, [&](int x, int y, int) {
        for (const Shape& s : shapes) {
            if (inside(s, x, y)) return 1;
        }
        return 0;
    });
    CRawImage image(page);
    CEraseBlackHole eraser(&image);
    ASSERT_EQ(eraser.Process(), 1);
    for (const Shape& s : shapes) {
        int kept = 0, total = 0;
        for (int y = s.y0; y < s.y1; ++y) {
            for (int x = s.x0; x < s.x1; ++x) {
                if (!inside(s, x, y)) continue;
                ++total;
                kept += Black(image, x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(kept, s.erased ? 0 : total) << s.x0 << "," << s.y0;
    }
}

TEST(EraseBlackHole, ConditionsAreHonouredInPlace) {
    // A 30 x 30 hole is below the default minimum of 40, but within conditions of 20 .. 50.
    const CRawImage page = MakeImage(400, 400, 1, [](int x, int y, int) { return x >= 20 && x < 50 && y >= 200 && y < 230; });
    CRawImage byDefault(page);
    CEraseBlackHole defaults(&byDefault);
    defaults.Process();
    EXPECT_EQ(BlackCount(byDefault), 900);
    CRawImage image(page);
    CEraseBlackHole eraser(&image);
    eraser.SetCondition(20, 50, 10);
    eraser.Process();
    EXPECT_EQ(BlackCount(image), 0);
}

TEST(EraseBlackHole, GreyAndColourPagesAreNotCleaned) {
    CRawImage grey = MakeImage(400, 400, 8, [](int x, int y, int) { return x >= 10 && x < 60 && y >= 10 && y < 60 ? 0 : 255; });
    CRawImage colour;
    CGrayToTrueColor toColour(&grey);
    ASSERT_EQ(toColour.ProcessTo(&colour), 1);
    for (const CRawImage* page : {&grey, &colour}) {
        CRawImage image(*page);
        CRawImage dst = MakeImage(4, 4, 8, [](int, int, int) { return 1; });
        const CRawImage untouched(dst);
        CEraseBlackHole eraser(&image);
        EXPECT_EQ(eraser.ProcessTo(&dst), 1);
        EXPECT_EQ(eraser.Process(), 1);
        EXPECT_TRUE(SamePixels(image, *page));
        EXPECT_TRUE(SamePixels(dst, untouched));
    }
    CRawImage empty, dst;
    CEraseBlackHole eraser(&empty);
    EXPECT_EQ(eraser.ProcessTo(&dst), 0);
    EXPECT_EQ(eraser.RemoveBlackHoleInBin(nullptr), 0);
}
