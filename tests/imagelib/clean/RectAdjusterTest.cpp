// Rectangle tightening: sides move to the first inked row or column, the result grows by 4 within
// the image; ink in the first row or column counts; rectangles without ink come back all zero.
#include <gtest/gtest.h>

#include <vector>

#include "BoxImages.h"
#include "TestSupport.h"
#include "imagelib/clean/RectAdjuster.h"

using testsupport::MakeImage;
using testsupport::Rect;

namespace {

std::vector<int64_t> Sides(const tagRECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A white 200 x 100 page with a solid block (right and bottom exclusive).
CRawImage PageWithBlock(int bits, const tagRECT& block) {
    return MakeImage(200, 100, bits, [&](int x, int y, int) {
        const bool ink = x >= block.left && x < block.right && y >= block.top && y < block.bottom;
        return bits == 1 ? (ink ? 1 : 0) : (ink ? 10 : 240);
    });
}

tagRECT Adjust(CRawImage& image, const tagRECT& rect) {
    CRectAdjuster adjuster(&image);
    adjuster.SetRect(rect);
    tagRECT out = Rect(-7, -7, -7, -7);
    EXPECT_EQ(adjuster.RectAdjust(out), 1);
    return out;
}

}  // namespace

TEST(RectAdjuster, TightensAroundInkAndGrows) {
    struct Case {
        tagRECT block, rect;
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        // Ink rows 40 .. 49 and columns 60 .. 89 (inclusive), grown by 4.
        {Rect(60, 40, 90, 50), Rect(20, 10, 150, 90), {56, 36, 93, 53}},
        // Ink in the rectangle's first row and first column.
        {Rect(60, 40, 90, 50), Rect(60, 40, 150, 90), {56, 36, 93, 53}},
        // Ink in its last row and column.
        {Rect(60, 40, 90, 50), Rect(20, 10, 90, 50), {56, 36, 93, 53}},
        // Growth stops at the image: the last column and row are W - 1 and H - 1.
        {Rect(0, 0, 200, 100), Rect(0, 0, 200, 100), {0, 0, 199, 99}},
        // No ink: all zero.  Ink of 4 x 4 (16 pixels, not above 19): all zero; of 5 x 4: grown.
        {Rect(60, 40, 90, 50), Rect(100, 60, 150, 90), {0, 0, 0, 0}},
        {Rect(60, 40, 64, 44), Rect(50, 30, 80, 60), {0, 0, 0, 0}},
        {Rect(60, 40, 65, 44), Rect(50, 30, 80, 60), {56, 36, 68, 47}},
        // A rectangle reaching outside the image is taken as clamped to it.
        {Rect(60, 40, 90, 50), Rect(-30, -20, 150, 90), {56, 36, 93, 53}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CRawImage image = PageWithBlock(1, cases[i].block);
        EXPECT_EQ(Sides(Adjust(image, cases[i].rect)), cases[i].expected);
    }
    // Grey and colour sources are binarised first.
    CRawImage grey = PageWithBlock(8, Rect(60, 40, 90, 50));
    EXPECT_EQ(Sides(Adjust(grey, Rect(20, 10, 150, 90))), (std::vector<int64_t>{56, 36, 93, 53}));
}

TEST(RectAdjuster, InkInTheFirstRowOrColumnAlone) {
    // A rule along the rectangle's top row (30 pixels), with one stray dot under each of its
    // ends so that those columns count as inked (2 of 40 pixels): only the rectangle's first row
    // is inked, and the result is that row, grown.
    CRawImage rule = MakeImage(200, 100, 1, [](int x, int y, int) {
        return (y == 40 && x >= 30 && x < 60) || (x == 30 && y == 45) || (x == 59 && y == 46);
    });
    EXPECT_EQ(Sides(Adjust(rule, Rect(20, 40, 70, 80))), (std::vector<int64_t>{26, 36, 63, 44}));
    // The same down the rectangle's first column.
    CRawImage column = MakeImage(200, 100, 1, [](int x, int y, int) {
        return (x == 20 && y >= 50 && y < 80) || (y == 50 && x == 25) || (y == 79 && x == 26);
    });
    EXPECT_EQ(Sides(Adjust(column, Rect(20, 45, 60, 95))), (std::vector<int64_t>{16, 46, 24, 83}));
}

TEST(RectAdjuster, InkThresholdsAndRefusals) {
    // A line of n pixels is inked from min(threshold(n), 8) black pixels on.
    CRawImage blank = MakeImage(8, 8, 1, [](int, int, int) { return 0; });
    CRectAdjuster adjuster(&blank);
    const int sizes[][2] = {{50, 2}, {100, 2}, {101, 2}, {160, 4}, {800, 20}, {801, 24}, {1499, 43}, {1500, 50}};
    for (const auto& [size, threshold] : sizes) {
        int out = -1;
        adjuster.SetDotDensity(out, size);
        EXPECT_EQ(out, threshold) << size;
    }
    // Rows of 600 pixels with 7 black pixels are not inked (threshold 14), with 8 they are.
    for (const int dots : {7, 8}) {
        CRawImage image = MakeImage(600, 20, 1, [dots](int x, int y, int) { return (y == 10 || y == 11) && x % 50 == 0 && x / 50 < dots; });
        CRectAdjuster rows(&image);
        rows.SetRect(Rect(0, 0, 600, 20));
        tagRECT out;
        rows.RectAdjust(out);
        EXPECT_EQ(out.top, dots == 8 ? 6 : 0) << dots;
    }

    CRawImage empty;
    CRectAdjuster none(&empty);
    tagRECT out = Rect(1, 2, 3, 4);
    EXPECT_EQ(none.RectAdjust(out), 0);
    EXPECT_EQ(Sides(out), (std::vector<int64_t>{1, 2, 3, 4}));
    // A cut-out that cannot be made: the rectangle is left as it was.
    CRawImage image = PageWithBlock(1, Rect(60, 40, 90, 50));
    CRectAdjuster inverted(&image);
    inverted.SetRect(Rect(90, 50, 60, 40));
    EXPECT_EQ(inverted.RectAdjust(out), 1);
    EXPECT_EQ(Sides(out), (std::vector<int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(inverted.Process(), 0);
    EXPECT_EQ(inverted.AjudgeFromTop(), 1);
}
