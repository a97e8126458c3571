// One card or two: the split counts, the reference-size test, crossed quadrants and the halving
// of a region whose second card holds no text.
#include <gtest/gtest.h>

#include <algorithm>

#include "BoxImages.h"
#include "crop/AutoCrop.h"

using testsupport::Rect;

namespace {

// n text boxes 80 x 16 stacked down a column from (x, y), 30 rows apart.
void Column(CAutoCrop::Rects& out, int n, int x, int y) {
    for (int i = 0; i < n; ++i) out.push_back(Rect(x, y + 30 * i, x + 80, y + 30 * i + 16));
}

void SetPageSize(CAutoCrop& crop) {
    crop.m_nWidth = 1000;
    crop.m_nHeight = 1400;
    crop.m_nAverLineWidth = 80;
    crop.m_nAverLineHeight = 16;
}

}  // namespace

TEST(OneCardOrTwo, IsSingleExSplitCounts) {
    struct Case {
        int upperOrLeft, lowerOrRight;
        bool tall;  // tall region (split by y) or wide region (split by x)
        bool single, stacked;
    };
    const Case cases[] = {
        {5, 4, true, true, false},    // 9 rectangles: one card whatever the layout
        {5, 5, true, false, true},    // 10, five above and five below the centre
        {3, 7, true, true, true},     // fewer than 4 on one side
        {6, 6, false, false, false},  // side by side
        {5, 7, false, true, true},    // 5 on one side: one card
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
    SetPageSize(crop);
        CAutoCrop::Rects rects;
        tagRECT region;
        if (c.tall) {
            region = Rect(100, 100, 300, 700);  // h / w = 3 > 1.26
            Column(rects, c.upperOrLeft, 110, 110);
            Column(rects, c.lowerOrRight, 110, 420);
        } else {
            region = Rect(100, 100, 900, 300);  // w / h = 4 > 3
            Column(rects, c.upperOrLeft, 110, 110);
            Column(rects, c.lowerOrRight, 600, 110);
        }
        bool stacked = false;
        EXPECT_EQ(crop.IsSingleEx(rects, region, true, stacked), c.single) << c.upperOrLeft << "/" << c.lowerOrRight;
        if (rects.size() >= 10) {
            EXPECT_EQ(stacked, c.stacked) << c.upperOrLeft << "/" << c.lowerOrRight;
        }
    }
    // Vertical text in a tall region needs 6 on each side.
    CAutoCrop crop;
    SetPageSize(crop);
    CAutoCrop::Rects rects;
    for (int i = 0; i < 5; ++i) rects.push_back(Rect(110 + 30 * i, 110, 126 + 30 * i, 190));
    for (int i = 0; i < 5; ++i) rects.push_back(Rect(110 + 30 * i, 900, 126 + 30 * i, 980));
    bool stacked = false;
    EXPECT_TRUE(crop.IsSingleEx(rects, Rect(100, 100, 300, 1000), false, stacked));
}

TEST(OneCardOrTwo, IsSingleBelowReferenceSizeIsOneCard) {
    CAutoCrop crop;
    SetPageSize(crop);
    CAutoCrop::Rects rects;
    Column(rects, 4, 10, 10);
    tagRECT region = Rect(0, 0, 150, 190);
    bool stacked = false;
    EXPECT_TRUE(crop.IsSingle(rects, region, true, stacked));
    EXPECT_FALSE(stacked);  // untouched
}

TEST(OneCardOrTwo, TallRegionWithTextInUpperHalfIsOneCardFittedToIt) {
    CAutoCrop crop;
    SetPageSize(crop);
    CAutoCrop::Rects rects;
    Column(rects, 6, 120, 120);  // rows 120 .. 286
    tagRECT region = Rect(100, 100, 400, 700);
    bool stacked = false;
    EXPECT_TRUE(crop.IsSingle(rects, region, true, stacked));
    EXPECT_TRUE(stacked);
    EXPECT_EQ(region.left, 120);
    EXPECT_EQ(region.top, 120);
    EXPECT_EQ(region.right, 200);
    EXPECT_EQ(region.bottom, 286);

    // Text in both halves: two cards.
    Column(rects, 6, 120, 420);
    region = Rect(100, 100, 400, 700);
    EXPECT_FALSE(crop.IsSingle(rects, region, true, stacked));
    EXPECT_EQ(region.bottom, 700);
}

TEST(OneCardOrTwo, NarrowRegionCrossedByNumberLineIsOneCard) {
    CAutoCrop crop;
    SetPageSize(crop);
    CAutoCrop::Rects rects;
    Column(rects, 3, 120, 120);
    Column(rects, 3, 700, 120);
    tagRECT region = Rect(100, 100, 900, 300);  // h / w = 0.25 < 0.44
    crop.m_vecIDNumber = {Rect(300, 250, 700, 270)};
    bool stacked = true;
    EXPECT_TRUE(crop.IsSingle(rects, region, true, stacked));
    EXPECT_FALSE(stacked);
    // Without the number line both halves hold text: two cards side by side.
    crop.m_vecIDNumber.clear();
    EXPECT_FALSE(crop.IsSingle(rects, region, true, stacked));
}

TEST(OneCardOrTwo, CrossCornerQuadrants) {
    CAutoCrop crop;
    SetPageSize(crop);
    const tagRECT region = Rect(0, 0, 400, 400);
    CAutoCrop::Rects diagonal = {Rect(10, 10, 150, 30), Rect(10, 50, 150, 70), Rect(250, 250, 390, 270),
                                 Rect(250, 300, 390, 320), Rect(190, 10, 196, 14)};
    bool stacked = false;
    EXPECT_TRUE(crop.IsCrossCorner(diagonal, region, stacked));
    EXPECT_TRUE(stacked);
    // Top-left with top-right is not a diagonal.
    CAutoCrop::Rects top = {Rect(10, 10, 150, 30), Rect(250, 10, 390, 30)};
    EXPECT_FALSE(crop.IsCrossCorner(top, region, stacked));
    // One rectangle: false, flag untouched.
    stacked = false;
    CAutoCrop::Rects one = {Rect(10, 10, 150, 30)};
    EXPECT_FALSE(crop.IsCrossCorner(one, region, stacked));
    EXPECT_FALSE(stacked);
    // More boxes crossing the horizontal centre line than the vertical one: side by side.
    CAutoCrop::Rects crossing = {Rect(10, 150, 150, 210), Rect(10, 160, 150, 205), Rect(250, 250, 390, 390)};
    stacked = true;
    if (crop.IsCrossCorner(crossing, region, stacked)) {
        EXPECT_FALSE(stacked);
    }
}

TEST(OneCardOrTwo, RegionValidHalvesAndNumberLineSide) {
    CAutoCrop crop;
    SetPageSize(crop);
    // Stacked, text in the upper half only: false, bottom moved up to that text.
    CAutoCrop::Rects rects;
    Column(rects, 5, 150, 130);
    tagRECT region = Rect(100, 100, 500, 900);
    EXPECT_FALSE(crop.IsRegionValid(rects, region, true));
    EXPECT_EQ(region.top, 130);
    EXPECT_EQ(region.bottom, 130 + 4 * 30 + 16);

    // Stacked with a number line and horizontal text: R comes back sorted by top; a wide box
    // to the right of a number line in the upper part of T marks the line's card as the upper one.
    CAutoCrop::Rects mixed;
    Column(mixed, 4, 150, 600);
    Column(mixed, 4, 150, 130);
    const tagRECT id = Rect(150, 300, 450, 330);
    mixed.push_back(id);
    mixed.push_back(Rect(460, 302, 560, 328));
    crop.m_vecIDNumber = {id};
    crop.m_bHorizontal = true;
    region = Rect(100, 100, 600, 900);
    EXPECT_FALSE(crop.IsRegionValid(mixed, region, true));
    EXPECT_TRUE(std::is_sorted(mixed.begin(), mixed.end(), CAutoCrop::sort_y));
    EXPECT_EQ(region.bottom, 900);  // the number-line answer leaves T alone
    // Without the box beside it the halves decide: both hold text.
    mixed.erase(std::remove_if(mixed.begin(), mixed.end(), [](const tagRECT& r) { return r.left == 460; }), mixed.end());
    EXPECT_TRUE(crop.IsRegionValid(mixed, region, true));
}
