// Card rectangle completion: the side rules of ResizeRegion, the whole-image and half-image
// answers without side lines, the health-card rectangle, candidate lines and the ratio fallback.
#include <gtest/gtest.h>

#include "BoxImages.h"
#include "crop/AutoCrop.h"

using testsupport::Rect;

namespace {

constexpr double kID = 85.0 / 55.0;

void SetPageSize(CAutoCrop& crop, int width = 1000, int height = 700) {
    crop.m_nWidth = width;
    crop.m_nHeight = height;
}

LIINE_INFO Line(int x1, int y1, int x2, int y2) {
    LIINE_INFO l;
    l.ptStart = {x1, y1};
    l.ptEnd = {x2, y2};
    return l;
}

::testing::AssertionResult SameRect(const tagRECT& got, const tagRECT& want) {
    if (got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.left << ", " << got.top << ", " << got.right << ", "
                                         << got.bottom << ") want (" << want.left << ", " << want.top << ", "
                                         << want.right << ", " << want.bottom << ")";
}

}  // namespace

TEST(CardRectangleCompletion, ResizeRegionCases) {
    struct Case {
        const char* what;
        int kind;
        bool left, top, right, bottom, single, horizontal;
        tagRECT text, rect, expected;
    };
    const Case cases[] = {
        {"all four lines: no change", 0, true, true, true, true, true, true, Rect(200, 150, 700, 450),
         Rect(200, 150, 700, 450), Rect(200, 150, 700, 450)},
        {"left from right, top and bottom by the ratio", 0, false, true, true, true, true, true,
         Rect(200, 150, 700, 450), Rect(200, 100, 760, 480), Rect(172, 100, 760, 480)},
        {"right line alone moves the others by its displacement", 0, false, false, true, false, true, true,
         Rect(200, 150, 700, 450), Rect(200, 150, 760, 450), Rect(140, 90, 760, 510)},
        {"left line alone: the bottom may reach the image height", 0, true, false, false, false, true, true,
         Rect(200, 150, 700, 680), Rect(150, 150, 700, 680), Rect(150, 100, 750, 700)},
        {"top and bottom lines only: width from the height, centred", 0, false, true, false, true, true, true,
         Rect(300, 200, 600, 400), Rect(300, 150, 600, 450), Rect(218, 150, 640, 450)},
        {"left and right lines only: height from the width, centred", 0, true, false, true, false, true, true,
         Rect(300, 200, 600, 400), Rect(250, 200, 650, 400), Rect(250, 170, 650, 414)},
        {"ID card, one card, text over two fifths: whole image", 0, false, false, false, false, true, true,
         Rect(50, 50, 950, 650), Rect(50, 50, 950, 650), Rect(1, 1, 999, 699)},
        {"ID card, two cards, text below the middle: lower half", 0, false, false, false, false, false, true,
         Rect(100, 400, 900, 650), Rect(100, 400, 900, 650), Rect(1, 350, 999, 699)},
        {"ID card, two cards, vertical text on the left: left half", 0, false, false, false, false, false, false,
         Rect(100, 100, 400, 600), Rect(100, 100, 400, 600), Rect(1, 1, 500, 699)},
        {"ID card, little text: every side out by an eighth", 0, false, false, false, false, true, true,
         Rect(400, 300, 600, 400), Rect(400, 300, 600, 400), Rect(375, 288, 625, 412)},
        {"Taiwan ID without lines: sixteenths and eighths", 1, false, false, false, false, true, true,
         Rect(400, 300, 600, 400), Rect(400, 300, 600, 400), Rect(388, 288, 612, 412)},
        {"licence without lines: no change", 3, false, false, false, false, true, true, Rect(400, 300, 600, 400),
         Rect(400, 300, 600, 400), Rect(400, 300, 600, 400)},
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
        SetPageSize(crop);
        crop.m_nCropType = c.kind;
        tagRECT rect = c.rect;
        crop.ResizeRegion(c.left, c.top, c.right, c.bottom, c.single, c.horizontal, c.horizontal ? kID : 1 / kID,
                          c.text, rect);
        EXPECT_TRUE(SameRect(rect, c.expected)) << c.what;
    }
}

TEST(CardRectangleCompletion, HealthCardAroundTheNumberLine) {
    CAutoCrop crop;
    SetPageSize(crop, 2000, 1500);
    crop.m_nCropType = 2;
    crop.m_vecIDNumber = {Rect(300, 400, 700, 430)};
    for (int i = 0; i < 18; ++i) crop.m_vecIDNumber.push_back(Rect(300 + 22 * i, 400, 320 + 22 * i, 430));
    int maxH = 0, maxW = 0, meanW = 0, meanH = 0;
    ASSERT_TRUE(crop.CalIDRegionElem(maxH, maxW, meanW, meanH));
    EXPECT_EQ(maxH, 30);
    EXPECT_EQ(maxW, 20);
    EXPECT_EQ(meanW, 20);
    EXPECT_EQ(meanH, 30);

    // Card height 10 x (30 + 30) = 600, width 600 x 85 / 55 = 927; the number line sits in the
    // upper part: top = 400 - 16 x 600 / 55 = 226, left = 300 - 31 x 927 / 85 = -38, raised to 1.
    const tagRECT text = Rect(200, 300, 900, 600);
    tagRECT rect = Rect(100, 100, 1100, 800);
    crop.ResizeRegion(true, false, false, false, true, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(1, 226, 928, 826)));

    // Far from the line-derived rectangle: the side rules run instead.
    rect = Rect(1000, 100, 1900, 800);
    crop.ResizeRegion(true, false, false, false, true, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(1000, 100, 1900, 800)));
    // With all four lines the number line is not consulted.
    rect = Rect(100, 100, 1100, 800);
    crop.ResizeRegion(true, true, true, true, true, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 100, 1100, 800)));

    CAutoCrop empty;
    EXPECT_FALSE(empty.CalIDRegionElem(maxH, maxW, meanW, meanH));
}

TEST(CardRectangleCompletion, CandidateLines) {
    CAutoCrop crop;
    SetPageSize(crop, 2000, 1500);
    CAutoCrop::Lines hor = {Line(0, 250, 900, 250)}, ver = {Line(50, 0, 50, 900)};
    const tagRECT text = Rect(0, 0, 0, 0);
    // Already within the tolerance: nothing changes whatever lines are offered.
    tagRECT rect = Rect(100, 100, 950, 650);
    crop.ResizeRegionByCandidateLine(hor, ver, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 100, 950, 650)));

    // 800 x 700 is too tall; a top at 250 gives 800 / 550 = 1.45.
    rect = Rect(100, 100, 900, 800);
    crop.ResizeRegionByCandidateLine(hor, ver, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 250, 900, 800)));

    // Once a left side is taken, later lines are tried as left sides only.
    CAutoCrop::Lines none, leftThenRight = {Line(252, 0, 252, 900), Line(1025, 0, 1025, 900)};
    rect = Rect(300, 100, 900, 600);
    crop.ResizeRegionByCandidateLine(none, leftThenRight, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(252, 100, 900, 600)));
    CAutoCrop::Lines rightOnly = {Line(1025, 0, 1025, 900)};
    rect = Rect(300, 100, 900, 600);
    crop.ResizeRegionByCandidateLine(none, rightOnly, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(300, 100, 1025, 600)));
    // A line on a current side is skipped.
    CAutoCrop::Lines onSide = {Line(300, 0, 300, 900)};
    rect = Rect(300, 100, 900, 600);
    crop.ResizeRegionByCandidateLine(none, onSide, true, kID, text, rect);
    EXPECT_TRUE(SameRect(rect, Rect(300, 100, 900, 600)));
}

TEST(CardRectangleCompletion, VerticalTextReadsTheRatioAsHeightOverWidth) {
    CAutoCrop crop;
    SetPageSize(crop, 2000, 1500);
    // 600 wide, 700 high: 700 / 600 = 1.17 is off 85/55; a bottom at 1030 gives 930 / 600 = 1.55.
    CAutoCrop::Lines hor = {Line(0, 1030, 900, 1030)}, none;
    tagRECT rect = Rect(100, 100, 700, 800);
    crop.ResizeRegionByCandidateLine(hor, none, false, kID, Rect(0, 0, 0, 0), rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 100, 700, 1030)));

    // Left and right lines found, text in the last band: the top follows from the width.
    crop.m_nTextPos = 2;
    rect = Rect(100, 500, 500, 800);
    crop.ResizeRegionByRatio(true, false, true, false, false, kID, Rect(100, 500, 500, 800), rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 181, 500, 800)));  // 800 - 400 x 85 / 55 = 181.8
}

TEST(CardRectangleCompletion, RatioFallback) {
    CAutoCrop crop;
    SetPageSize(crop);
    // Within the tolerance: no change.
    tagRECT rect = Rect(100, 100, 560, 400);
    crop.ResizeRegionByRatio(false, false, false, false, true, kID, Rect(0, 0, 900, 600), rect);
    EXPECT_TRUE(SameRect(rect, Rect(100, 100, 560, 400)));

    // Stretched over the text with a margin of 10, which brings the ratio in.
    rect = Rect(300, 150, 700, 550);
    crop.ResizeRegionByRatio(false, false, false, false, true, kID, Rect(200, 150, 800, 550), rect);
    EXPECT_TRUE(SameRect(rect, Rect(190, 150, 810, 550)));

    // Top and bottom lines found, text in the first band: the width follows from the height.
    crop.m_nTextPos = 0;
    rect = Rect(200, 100, 500, 500);
    crop.ResizeRegionByRatio(false, true, false, true, true, kID, Rect(200, 100, 500, 500), rect);
    EXPECT_TRUE(SameRect(rect, Rect(200, 100, 828, 500)));
    // ... in the last band: the left side moves (limited to 1).
    crop.m_nTextPos = 2;
    rect = Rect(200, 100, 500, 500);
    crop.ResizeRegionByRatio(false, true, false, true, true, kID, Rect(200, 100, 500, 500), rect);
    EXPECT_TRUE(SameRect(rect, Rect(1, 100, 500, 500)));
    // ... in the middle band with no side line: 618.2 centred on 450, each side truncated.
    crop.m_nTextPos = 1;
    rect = Rect(300, 100, 600, 500);
    crop.ResizeRegionByRatio(false, true, false, true, true, kID, Rect(300, 100, 600, 500), rect);
    EXPECT_TRUE(SameRect(rect, Rect(140, 100, 759, 500)));
}
