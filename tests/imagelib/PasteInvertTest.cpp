/*
 * Checks three pixel operations on small generated images of 1, 8 or 24 bits: inverting a
 * rectangle, pasting one image into another at a point, and joining two images side by side or
 * stacked. Source pixels mostly follow position-dependent patterns, so a copy taken from the wrong
 * place shows up as a wrong value. The tests work out for themselves which pixels an operation
 * covers and compare the result with an untouched copy. Refused calls must return 0 and leave
 * existing pixels as they were.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/Combinate.h"
#include "imagelib/Paster.h"
#include "imagelib/Reverser.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// The value grows by 23 per column, 41 per row and 3 per channel and wraps at 256: (10, 0) gives
// 230, while (12, 0) gives 276, which wraps to 20.
int Pattern(int x, int y, int c) { return (x * 23 + y * 41 + c * 3) & 0xFF; }
// A row repeats every 7 columns, out of step with the 8 pixels of a byte, so a shift by a few bits
// is noticed.
int BitPattern(int x, int y, int) { return (x * 5 + y * 9) % 7 < 3; }

CRawImage Sample(int width, int height, int bits) {
    return MakeImage(width, height, bits, bits == 1 ? BitPattern : Pattern);
}

// Right and bottom are exclusive, so a rectangle with no width or an inverted one contains no
// pixel.
bool Inside(int x, int y, tagRECT r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

TEST(Reverser, InvertsTheClippedRectangleOfEveryDepth) {
    // rect is what the reverser is given; effective is the part of the 21 x 9 image that must
    // change.
    struct Case { tagRECT rect; tagRECT effective; };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 21, 9}},       // all zero: the whole image
        {{0, 5, 0, 9}, {0, 0, 0, 0}},        // zero width: nothing
        {{3, 2, 17, 7}, {3, 2, 17, 7}},
        {{-4, -3, 30, 40}, {0, 0, 21, 9}},   // reaching outside: clipped
        {{9, 1, 10, 2}, {9, 1, 10, 2}},
        {{12, 3, 6, 8}, {0, 0, 0, 0}},       // inverted: nothing
    };
    for (int bits : {1, 8, 24}) {
        for (const Case& c : cases) {
            const CRawImage original = Sample(21, 9, bits);
            CRawImage image = original;
            CReverser reverser(&image);
            reverser.SetRect(c.rect);
            ASSERT_EQ(reverser.Process(), 1);
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < 21; ++x) {
                    const bool flipped = Inside(x, y, c.effective);
                    if (bits == 1) {
                        // The inequality acts as an exclusive or: a pixel changes colour exactly
                        // where flipped is true.
                        ASSERT_EQ(Black(image, x, y), Black(original, x, y) != flipped) << x << "," << y;
                    } else {
                        for (int k = 0; k < bits / 8; ++k) {
                            // Byte index within the row: at 24 bits, x = 5 and k = 2 give byte 17.
                            const int i = x * bits / 8 + k;
                            const int want = flipped ? 255 - original.m_ppRows[y][i] : original.m_ppRows[y][i];
                            ASSERT_EQ(image.m_ppRows[y][i], want) << bits << " bits at " << x << "," << y;
                        }
                    }
                }
            }
            // The padding of a 1-bit row is not pixels: it stays as it was.
            if (bits == 1) {
                // 21 pixels use three bytes and leave the low 3 bits of the last one unused, hence
                // the mask 0x07. Inverting whole bytes would change them.
                EXPECT_EQ(image.m_ppRows[4][2] & 0x07, original.m_ppRows[4][2] & 0x07);
            }
            // Inverting twice restores the image.
            CReverser again(&image);
            again.SetRect(c.rect);
            again.Process();
            EXPECT_TRUE(SamePixels(image, original));
        }
    }
}

TEST(Reverser, ProcessToInvertsTheSourceAndCopiesIt) {
    const CRawImage original = Sample(10, 6, 8);
    CRawImage source = original;
    CRawImage dst;
    CReverser reverser(&source);
    // The source itself is inverted as well as the destination, so a caller who still needs the
    // old pixels must copy them first. No rectangle is set here.
    ASSERT_EQ(reverser.ProcessTo(&dst), 1);
    EXPECT_TRUE(SamePixels(source, dst));
    EXPECT_EQ(dst.m_ppRows[2][3], 255 - original.m_ppRows[2][3]);

    CRawImage empty;
    EXPECT_EQ(CReverser(&empty).Process(), 0);
    EXPECT_EQ(CReverser(&empty).ProcessTo(&dst), 0);
    EXPECT_EQ(CReverser(&source).ProcessTo(nullptr), 0);
    EXPECT_TRUE(SamePixels(source, dst));  // a refused run leaves the source alone
}

TEST(Paster, ClipsToTheTargetAndStartsNegativePositionsAtZero) {
    for (int bits : {1, 8, 24}) {
        const CRawImage pasted = Sample(7, 5, bits);
        struct Case { int64_t x, y; };
        const Case cases[] = {{0, 0}, {3, 2}, {17, 9}, {-2, -3}, {-10, 0}, {19, 11}, {5, -6}};
        for (const Case& c : cases) {
            const CRawImage original = MakeImage(20, 12, bits, [](int, int, int) { return 0; });
            CRawImage target = original;
            CPaster paster(&target);
            paster.SetPoint(tagPOINT{c.x, c.y});
            // The argument is the image to paste and the constructor's image receives it, the
            // reverse of CReverser::ProcessTo, whose argument is the destination.
            ASSERT_EQ(paster.ProcessTo(const_cast<CRawImage*>(&pasted)), 1);
            // A negative position shortens the covered area but does not skip pasted pixels. At
            // (-2, -3) the 7 x 5 image covers columns 0 to 4 and rows 0 to 1, filled from its own
            // pixel (0, 0). At (-10, 0) the end is -3, so nothing is covered.
            const int64_t y0 = std::max<int64_t>(c.y, 0), y1 = std::min<int64_t>(c.y + 5, 12);
            const int64_t x0 = std::max<int64_t>(c.x, 0), x1 = std::min<int64_t>(c.x + 7, 20);
            for (int y = 0; y < 12; ++y) {
                for (int x = 0; x < 20; ++x) {
                    const bool covered = y >= y0 && y < y1 && x >= x0 && x < x1;
                    const int bytes = bits == 1 ? 0 : bits / 8;
                    if (bits == 1) {
                        const bool want = covered ? Black(pasted, static_cast<int>(x - x0), static_cast<int>(y - y0)) : false;
                        ASSERT_EQ(Black(target, x, y), want) << c.x << "," << c.y << " at " << x << "," << y;
                    } else {
                        for (int k = 0; k < bytes; ++k) {
                            const int want = covered ? pasted.m_ppRows[y - y0][(x - x0) * bytes + k] : 0;
                            ASSERT_EQ(target.m_ppRows[y][x * bytes + k], want) << bits << " bits";
                        }
                    }
                }
            }
        }
    }
}

TEST(Paster, MismatchedDepthsAndSelfPaste) {
    CRawImage target = Sample(12, 8, 8);
    const CRawImage before = target;
    CRawImage colour = Sample(4, 4, 24);
    CPaster paster(&target);
    paster.SetPoint(tagPOINT{1, 1});
    // A depth mismatch still returns 1 although no pixel is written, so the return value alone
    // does not tell that something was pasted.
    EXPECT_EQ(paster.ProcessTo(&colour), 1);
    EXPECT_TRUE(SamePixels(target, before));
    EXPECT_EQ(paster.ProcessTo(nullptr), 0);
    EXPECT_EQ(paster.Process(), 0);

    CRawImage empty;
    CPaster intoEmpty(&empty);
    EXPECT_EQ(intoEmpty.ProcessTo(&target), 0);

    // Pasting an image into itself reads the original pixels.
    paster.SetPoint(tagPOINT{2, 3});
    ASSERT_EQ(paster.ProcessTo(&target), 1);
    for (int y = 3; y < 8; ++y) {
        // Row 6 must receive the old row 3, which the same paste overwrites. Copying top-down
        // directly within the image would read the new values instead.
        for (int x = 2; x < 12; ++x) ASSERT_EQ(target.m_ppRows[y][x], before.m_ppRows[y - 3][x - 2]);
    }
}

TEST(Combinate, SideBySideAndStacked) {
    CRawImage left = MakeImage(100, 50, 8, [](int, int, int) { return 10; }, 150);
    CRawImage right = MakeImage(60, 50, 8, [](int, int, int) { return 200; });
    CRawImage dst;
    // Mode 1 joins side by side and needs equal heights; mode 0, used below, stacks and needs
    // equal widths.
    ASSERT_EQ(CCombinate(&left).Combinate(&right, &dst, 1), 1);
    EXPECT_EQ(dst.m_nWidth, 160);
    EXPECT_EQ(dst.m_nHeight, 50);
    // The resolution is that of the left image, the one given to the constructor.
    EXPECT_EQ(dst.m_nXDpi, 150);
    EXPECT_EQ(dst.m_ppRows[49][99], 10);
    EXPECT_EQ(dst.m_ppRows[0][100], 200);

    CRawImage top = Sample(9, 4, 1), bottom = Sample(9, 3, 1);
    CRawImage stacked;
    ASSERT_EQ(CCombinate(&top).Combinate(&bottom, &stacked, 0), 1);
    EXPECT_EQ(stacked.m_nHeight, 7);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(Black(stacked, x, 1), Black(top, x, 1));
        // The top image has 4 rows, so stacked row 5 is row 1 of the bottom one.
        EXPECT_EQ(Black(stacked, x, 5), Black(bottom, x, 1));
    }
}

TEST(Combinate, RefusalsAndOtherModes) {
    CRawImage a = Sample(100, 50, 8), b = Sample(60, 51, 8), colour = Sample(60, 50, 24);
    CRawImage dst = MakeImage(3, 3, 8, [](int, int, int) { return 5; });
    CCombinate combinate(&a);
    EXPECT_EQ(combinate.Combinate(&b, &dst, 1), 0);        // heights differ
    EXPECT_EQ(combinate.Combinate(&b, &dst, 0), 0);        // widths differ
    // Both heights are 50 here, so only the depths can cause the refusal.
    EXPECT_EQ(combinate.Combinate(&colour, &dst, 1), 0);   // depths differ
    EXPECT_EQ(combinate.Combinate(nullptr, &dst, 1), 0);
    EXPECT_EQ(combinate.Combinate(&b, nullptr, 1), 0);
    EXPECT_EQ(combinate.Combinate(&a, &a, 1), 0);          // the destination is an input
    EXPECT_EQ(combinate.Combinate(&b, &dst, 2), 0);        // another mode: nothing produced
    EXPECT_EQ(combinate.ProcessTo(&dst), 0);
    EXPECT_EQ(combinate.Process(), 0);
    // The 3 x 3 destination filled with 5 has to survive all the calls above.
    EXPECT_EQ(dst.m_nWidth, 3);
    EXPECT_EQ(dst.m_ppRows[2][2], 5);
}
