// The black-border eraser: scanner borders found as lines and erased with the text kept, the
// band and margin stage, the stripe stage, erasing beyond a line, and the centred-rectangle copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BinariserFixture.h"
#include "BinaryImages.h"
#include "BoxImages.h"
#include "ScannedPage.h"
#include "TestSupport.h"
#include "imagelib/clean/EraseBlackBorder.h"

using testsupport::BinaryWithBoxes;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::BlackIn;
using testsupport::MakeImage;
using testsupport::MakeScannedPage;
using testsupport::Rect;
using testsupport::SamePixels;
using testsupport::ScannedPage;
using testsupport::ScannedPageSpec;

TEST(EraseBlackBorder, ScannerBordersAreErasedAndTextKept) {
    ScannedPageSpec desc;
    desc.top = {40, 58};
    desc.right = {25, 40};
    desc.bottom = {30, 30};
    desc.left = {35, 35};
    const ScannedPage page = MakeScannedPage(desc);
    CRawImage image(page.image);
    CEraseBlackBorder eraser(&image);
    ASSERT_EQ(eraser.Process(), 1);
    EXPECT_GT(page.TextPixels(), 20000);
    EXPECT_EQ(page.TextLost(image), 0);
    EXPECT_EQ(page.StrayBlack(image), 0);

    // Each side found its line a few pixels inside its border's inner edge, slant included.
    const int w = desc.width, h = desc.height;
    const int inner[4][2] = {{40, 58}, {w - 25, w - 40}, {h - 30, h - 30}, {35, 35}};
    const int inwards[4] = {1, -1, -1, 1};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        const int ends[2] = {eraser.m_nEdgeStart[side], eraser.m_nEdgeEnd[side]};
        for (int k = 0; k < 2; ++k) {
            const int depth = (ends[k] - inner[side][k]) * inwards[side];
            EXPECT_GE(depth, 0);
            EXPECT_LE(depth, 12);
        }
    }
}

TEST(EraseBlackBorder, PagesWithoutBordersAndUnusableSources) {
    // Blank, all-white and all-black pages are left as they are (all are blank pages).
    ScannedPageSpec blankSpec;
    blankSpec.text = false;
    blankSpec.width = 400;
    blankSpec.height = 300;
    blankSpec.specks = 5;
    for (const CRawImage& page : {MakeScannedPage(blankSpec).image, MakeImage(300, 200, 1, [](int, int, int) { return 0; }),
                                  MakeImage(300, 200, 1, [](int, int, int) { return 1; })}) {
        CRawImage image(page);
        CEraseBlackBorder eraser(&image);
        EXPECT_EQ(eraser.Process(), 1);
        EXPECT_TRUE(SamePixels(image, page));
    }
    // Only 1-bit images with pixels qualify.
    CRawImage grey = MakeImage(40, 30, 8, [](int, int, int) { return 0; });
    CRawImage empty;
    CRawImage dst = MakeImage(8, 8, 8, [](int, int, int) { return 9; });
    for (CRawImage* source : {&grey, &empty}) {
        CEraseBlackBorder eraser(source);
        EXPECT_EQ(eraser.Process(), 0);
        EXPECT_EQ(eraser.ProcessTo(&dst), 0);
        EXPECT_EQ(dst.m_nWidth, 8);
    }
    CRawImage image = MakeImage(40, 30, 1, [](int x, int, int) { return x < 3; });
    const CRawImage before(image);
    CEraseBlackBorder eraser(&image);
    EXPECT_EQ(eraser.EraseHugeBlackEdge(4), 1);
    EXPECT_EQ(eraser.EraseHugeBlackEdge(-1), 1);
    EXPECT_TRUE(SamePixels(image, before));
    EXPECT_FALSE(eraser.RcCloseToEdge(Rect(0, 0, 5, 5), 4, 100));
}

TEST(EraseBlackBorder, WideEdgeNeedsEnoughSampledLines) {
    // A straight band along the top gives one vote per sampled column: 875 on a page 2000 wide,
    // 262 (below the 300 needed) on one 600 wide.
    for (const int width : {2000, 600}) {
        SCOPED_TRACE(width);
        CRawImage image = BinaryWithBoxes(width, 400, {Rect(0, 0, width, 20), Rect(width / 2, 200, width / 2 + 30, 230)});
        const CRawImage before(image);
        CEraseBlackBorder eraser(&image);
        const int found = eraser.EraseHugeBlackEdge(0);
        if (width == 2000) {
            EXPECT_EQ(found, 1);
            // About 10 rows below the band, less what the distance bins (3.4 pixels) round off.
            for (const int end : {eraser.m_nEdgeStart[0], eraser.m_nEdgeEnd[0]}) {
                EXPECT_GE(end, 26);
                EXPECT_LE(end, 30);
            }
            EXPECT_EQ(BlackIn(image, Rect(0, 0, width, 400)), 900);  // only the box in the middle is left
        } else {
            EXPECT_EQ(found, 0);
            EXPECT_EQ(eraser.m_nEdgeStart[0], 0);
            EXPECT_TRUE(SamePixels(image, before));
        }
    }
    // A strip along the right or left edge gives one vote per eighth row: with 120 needed, a
    // page of 1000 rows never finds a line there.
    for (const int side : {1, 3}) {
        CRawImage image = BinaryWithBoxes(200, 1000, {side == 1 ? Rect(185, 0, 200, 1000) : Rect(0, 0, 15, 1000)});
        CEraseBlackBorder eraser(&image);
        EXPECT_EQ(eraser.EraseHugeBlackEdge(side), 0);
        EXPECT_EQ(BlackCount(image), 15 * 1000);
    }
}

TEST(EraseBlackBorder, EraseBeyondLine) {
    struct Case {
        int side, a, b;
        std::function<bool(int, int)> cleared;  // pixel (x, y) of the 40 x 30 image
    };
    const std::vector<Case> cases = {
        // Lines parallel to their side erase everything beyond them as well.
        {0, 7, 7, [](int, int y) { return y < 7; }},
        {2, 20, 20, [](int, int y) { return y >= 20; }},
        {1, 30, 30, [](int x, int) { return x >= 30; }},
        {3, 5, 5, [](int x, int) { return x < 5; }},
        // A top line falling from row 5 to row 15: rows above 5 go, then the right part of each row.
        {0, 5, 15, [](int x, int y) { return y < 5 || (y <= 15 && x >= 40 * (y - 5) / 10); }},
        // A bottom line rising from row 25 to row 15: the right part of each row below it.
        {2, 25, 15, [](int x, int y) { return y >= 25 || (y >= 15 && x >= 40 * (25 - y) / 10); }},
        // A left line from column 2 at the top to column 11 at the bottom.
        {3, 2, 11, [](int x, int y) { return x < 2 + y * 9 / 29; }},
        // Lines outside the image erase nothing, or everything.
        {1, 50, 50, [](int, int) { return false; }},
        {0, 40, 45, [](int, int) { return true; }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CRawImage image = MakeImage(40, 30, 1, [](int, int, int) { return 1; });
        CEraseBlackBorder eraser(&image);
        EXPECT_EQ(eraser.Erase(cases[i].side, cases[i].a, cases[i].b), 1);
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) wrong += Black(image, x, y) == cases[i].cleared(x, y) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(EraseBlackBorder, StripeStageErasesAlongLinesAndFrames) {
    // With no line found, the lines are the image edges.  At 600 x 600: within 15 rows of the top
    // any component goes; within 30 rows only one of at most 49 pixels.
    const std::vector<tagRECT> boxes = {
        Rect(100, 12, 108, 17),   // 40 pixels, bottom 17 < 30: erased
        Rect(200, 14, 210, 20),   // 60 pixels, bottom 20: kept
        Rect(300, 5, 340, 14),    // large but bottom 14 < 15: erased
        Rect(588, 300, 592, 305), // 20 pixels, 8 columns from the right line: erased
        Rect(250, 250, 300, 300), // in the middle: kept
    };
    CRawImage image = BinaryWithBoxes(600, 600, boxes);
    // A one-pixel frame 24 pixels inside the page: 552 wide and high, more than 600 - 50.
    for (int i = 24; i < 576; ++i) {
        image.Setpointcolor(24, i, true);
        image.Setpointcolor(575, i, true);
        image.Setpointcolor(i, 24, true);
        image.Setpointcolor(i, 575, true);
    }
    CEraseBlackBorder eraser(&image);
    EXPECT_EQ(eraser.EraseStripeBlackEdge(), 1);
    EXPECT_EQ(BlackCount(image), 60 + 2500);
    EXPECT_EQ(BlackIn(image, Rect(200, 14, 210, 20)), 60);
    EXPECT_EQ(BlackIn(image, Rect(250, 250, 300, 300)), 2500);
}

TEST(EraseBlackBorder, BandsAndMarginStrips) {
    // Content in byte columns 6 .. 25 of a 256-pixel page (32 row bytes), with black strips at
    // both edges separated from it by white columns: both strips go, the content stays.
    auto content = [](int x, int y) { return x >= 48 && x < 208 && (x / 3 + y / 4) % 3 == 0; };
    CRawImage image = MakeImage(256, 200, 1, [&](int x, int y, int) { return x < 20 || x >= 236 || content(x, y); });
    CEraseBlackBorder eraser(&image);
    EXPECT_EQ(eraser.EraseBlackEdge(), 1);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 256; ++x) wrong += Black(image, x, y) != content(x, y) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);

    // A dark band at the bottom is cleared from its first light row down to the outermost
    // thirtieth of the rows, which the bands never touch (H = 300: rows 290 .. 299 stay, but for
    // the margins cut beside the content).
    CRawImage banded = MakeImage(256, 300, 1, [&](int x, int y, int) { return y >= 280 || content(x, y % 200); });
    CEraseBlackBorder bands(&banded);
    bands.EraseBlackEdge();
    EXPECT_EQ(BlackIn(banded, Rect(0, 280, 256, 290)), 0);
    EXPECT_EQ(BlackIn(banded, Rect(48, 290, 208, 300)), 1600);
}

TEST(EraseBlackBorder, WhiteReferenceColumnClearsNoQuarter) {
    // The byte column a quarter (and three quarters) of the row bytes in is white: with nothing
    // to compare against, no margin is cut, at any height (below 80 rows the bands are skipped).
    for (const int height : {200, 60, 7, 1}) {
        SCOPED_TRACE(height);
        const CRawImage page = MakeImage(256, height, 1, [](int x, int y, int) {
            const bool gap = (x >= 56 && x < 80) || (x >= 184 && x < 200);
            return !gap && (x + y) % 5 == 0;
        });
        CRawImage image(page);
        CEraseBlackBorder eraser(&image);
        EXPECT_EQ(eraser.EraseBlackEdge(), 1);
        EXPECT_TRUE(SamePixels(image, page));
        if (height < 80) {
            EXPECT_EQ(eraser.Process(), 1);  // the whole chain on a short page
        }
    }
}

TEST(EraseBlackBorder, CentredRectangleCopy) {
    // A clean outline at the first step: rows 0 .. H - 2 and the bytes before the one holding the
    // last column are copied; the last row and that byte stay white.
    const CRawImage page = MakeImage(100, 50, 1, [](int x, int y, int) { return (x > 5 && x < 95 && y > 5 && y < 45) || (x == 97 && y == 20) || (y == 49 && x == 50); });
    CRawImage source(page);
    source.m_nXDpi = 200;
    source.m_nYDpi = 150;
    CRawImage dst;
    CEraseBlackBorder eraser(&source);
    ASSERT_EQ(eraser.ProcessTo(&dst), 1);
    EXPECT_TRUE(SamePixels(source, page));
    EXPECT_EQ(dst.m_nXDpi, 200);
    EXPECT_EQ(dst.m_nYDpi, 150);
    EXPECT_EQ(BlackCount(dst), 89 * 39);

    // A frame three pixels thick: the first clean outline lies 4 columns and 3 rows in.  The copy
    // is byte-aligned, so the left frame comes along with the byte holding column 4 (3 x 113
    // pixels); the right frame, in the byte holding the last copied column, and the top and
    // bottom frames stay out.
    const CRawImage framed = MakeImage(160, 120, 1, [](int x, int y, int) {
        return x < 3 || y < 3 || x >= 157 || y >= 117 || (x >= 40 && x < 50 && y >= 40 && y < 50);
    });
    CRawImage frameSource(framed);
    CEraseBlackBorder frameEraser(&frameSource);
    ASSERT_EQ(frameEraser.ProcessTo(&dst), 1);
    EXPECT_EQ(BlackIn(dst, Rect(0, 0, 160, 120)), 100 + 3 * 113);

    // Below 20 pixels of diagonal the whole image is copied.
    const CRawImage tiny = testsupport::RandomBinary(12, 10, 0.5, 3);
    CRawImage tinySource(tiny);
    CEraseBlackBorder tinyEraser(&tinySource);
    ASSERT_EQ(tinyEraser.ProcessTo(&dst), 1);
    EXPECT_TRUE(SamePixels(dst, tiny));
}

TEST(EraseBlackBorder, CornerPatches) {
    CRawImage image = MakeImage(400, 400, 1, [](int, int, int) { return 1; });
    CEraseBlackBorder eraser(&image);
    EXPECT_EQ(eraser.EraseCorner(), 1);
    // Bytes 0 .. 0 ((10 + 4) / 8 = 1 byte) and from byte 49 ((390 + 4) / 8) on, rows 0 .. 9 and 390 .. 399.
    EXPECT_EQ(BlackIn(image, Rect(0, 0, 8, 10)), 0);
    EXPECT_EQ(BlackIn(image, Rect(392, 390, 400, 400)), 0);
    EXPECT_EQ(BlackCount(image), 400 * 400 - 4 * 8 * 10);
}
