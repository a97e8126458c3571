// Rectangle fill and outside whitening at the three depths, in place and into a destination.
#include <gtest/gtest.h>

#include <vector>

#include "BinariserFixture.h"
#include "BoxImages.h"
#include "TestSupport.h"
#include "imagelib/clean/EraseRect.h"

using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;
using testsupport::Rect;
using testsupport::SamePixels;

namespace {

int RunEraseRect(CRawImage* image, CRawImage* dst, tagRECT rect, unsigned long colour, int side) {
    CEraseRect eraser(image);
    eraser.SetRect(rect);
    eraser.SetColor(colour);
    eraser.SetSide(side);
    return dst ? eraser.ProcessTo(dst) : eraser.Process();
}

CRawImage AllBlack(int w, int h) { return MakeImage(w, h, 1, [](int, int, int) { return 1; }, 200); }

}  // namespace

TEST(EraseRect, InsideIncludesRightColumnAndBottomRow) {
    CRawImage image = AllBlack(40, 30);
    EXPECT_EQ(RunEraseRect(&image, nullptr, Rect(10, 10, 20, 20), 0, 1), 1);
    EXPECT_EQ(BlackCount(image), 40 * 30 - 11 * 11);
    EXPECT_FALSE(Black(image, 20, 20));
    EXPECT_TRUE(Black(image, 21, 20));
    EXPECT_EQ(image.m_nXDpi, 200);

    // Clamped to the image; a rectangle starting beyond it paints nothing.
    CRawImage clamped = AllBlack(40, 30);
    RunEraseRect(&clamped, nullptr, Rect(-5, 25, 100, 100), 0, 1);
    EXPECT_EQ(BlackCount(clamped), 40 * 25);
    CRawImage beyond = AllBlack(40, 30);
    RunEraseRect(&beyond, nullptr, Rect(40, 0, 50, 10), 0, 1);
    EXPECT_EQ(BlackCount(beyond), 40 * 30);
}

TEST(EraseRect, ColourIsGivenAsItsComplement) {
    struct Case {
        int bits;
        unsigned long colour;
        int expected[3];  // first, second, third byte of a painted pixel (only the first at 8 bits)
    };
    const std::vector<Case> cases = {
        {8, 0, {255}},
        {8, 1, {254}},
        {8, 0x00FF00, {255}},        // only the red bits count at 8 bits
        {24, 0, {255, 255, 255}},
        {24, 255, {255, 255, 0}},    // pure red: blue 255, green 255, red 0
        {24, 0x102030, {239, 223, 207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        CRawImage image = MakeImage(8, 6, c.bits, [](int, int, int) { return 77; });
        RunEraseRect(&image, nullptr, Rect(2, 1, 4, 3), c.colour, 1);
        for (int k = 0; k < c.bits / 8; ++k) {
            EXPECT_EQ(image.m_ppRows[3][4 * (c.bits / 8) + k], c.expected[k]);
            EXPECT_EQ(image.m_ppRows[4][4 * (c.bits / 8) + k], 77);
        }
    }
    // At 1 bit, bit 0 of the colour paints black.
    CRawImage binary = MakeImage(16, 8, 1, [](int, int, int) { return 0; });
    RunEraseRect(&binary, nullptr, Rect(2, 2, 5, 5), 1, 1);
    EXPECT_EQ(BlackCount(binary), 16);
    RunEraseRect(&binary, nullptr, Rect(3, 3, 5, 5), 0xFE, 1);
    EXPECT_EQ(BlackCount(binary), 16 - 9);
}

TEST(EraseRect, OutsideKeepsRectangleWithoutItsLastColumnAndRow) {
    CRawImage image = AllBlack(40, 30);
    EXPECT_EQ(RunEraseRect(&image, nullptr, Rect(10, 10, 20, 20), 0, 0), 1);
    EXPECT_EQ(BlackCount(image), 10 * 10);
    EXPECT_TRUE(Black(image, 10, 10));
    EXPECT_TRUE(Black(image, 19, 19));
    EXPECT_FALSE(Black(image, 20, 19));
    EXPECT_EQ(image.m_nXDpi, 300);
    EXPECT_EQ(image.m_nYDpi, 300);

    // The whole image as the rectangle still loses the last column and row.
    CRawImage whole = AllBlack(40, 30);
    RunEraseRect(&whole, nullptr, Rect(0, 0, 40, 30), 0, 0);
    EXPECT_EQ(BlackCount(whole), 39 * 29);

    CRawImage grey = MakeImage(10, 8, 24, [](int x, int, int c) { return x * 10 + c; });
    RunEraseRect(&grey, nullptr, Rect(2, 2, 6, 6), 0, 0);
    EXPECT_EQ(grey.m_ppRows[3][3 * 5 + 2], 52);
    EXPECT_EQ(grey.m_ppRows[3][3 * 6], 255);
    EXPECT_EQ(grey.m_ppRows[1][3 * 3], 255);
}

TEST(EraseRect, IntoDestination) {
    // Inside: the source is filled too, and dst receives a copy.
    CRawImage source = AllBlack(40, 30);
    CRawImage dst;
    EXPECT_EQ(RunEraseRect(&source, &dst, Rect(10, 10, 20, 20), 0, 1), 1);
    EXPECT_EQ(BlackCount(source), 40 * 30 - 121);
    EXPECT_TRUE(SamePixels(dst, source));
    EXPECT_EQ(dst.m_nXDpi, 200);

    // Outside: the source is unchanged.
    CRawImage kept = AllBlack(40, 30);
    EXPECT_EQ(RunEraseRect(&kept, &dst, Rect(10, 10, 20, 20), 0, 0), 1);
    EXPECT_EQ(BlackCount(kept), 40 * 30);
    EXPECT_EQ(BlackCount(dst), 100);

    // A rectangle beyond the image: dst holds an unchanged copy.
    EXPECT_EQ(RunEraseRect(&kept, &dst, Rect(50, 50, 60, 60), 0, 1), 1);
    EXPECT_TRUE(SamePixels(dst, kept));

    // Refusals: an empty source, or the source as its own destination.
    CRawImage empty;
    EXPECT_EQ(RunEraseRect(&empty, &dst, Rect(0, 0, 5, 5), 0, 1), 0);
    CEraseRect self(&kept);
    self.SetSide(1);
    EXPECT_EQ(self.ProcessTo(&kept), 0);
    EXPECT_EQ(self.EraseInner(), 1);
    CEraseRect none(&empty);
    EXPECT_EQ(none.EraseInner(), 0);
    EXPECT_EQ(none.EraseOutter(nullptr), 0);
}

TEST(EraseRect, EraseRectsWhiteCopiesOnceIntoDestination) {
    CRawImage image = AllBlack(40, 30);
    CRawImage dst = MakeImage(4, 4, 8, [](int, int, int) { return 5; });
    const CRawImage untouched(dst);
    EXPECT_EQ(cleanerase::EraseRectsWhite(&image, &dst, {}), 1);
    EXPECT_TRUE(SamePixels(dst, untouched));  // nothing listed: dst is not written
    EXPECT_EQ(cleanerase::EraseRectsWhite(&image, &dst, {Rect(0, 0, 1, 1), Rect(30, 20, 60, 60)}), 1);
    EXPECT_EQ(BlackCount(image), 40 * 30 - 4 - 10 * 10);
    EXPECT_TRUE(SamePixels(dst, image));
}
