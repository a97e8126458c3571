// The cropping engine: defaults, the two kind tables and the small helpers.
#include <gtest/gtest.h>

#include "BoxImages.h"
#include "crop/AutoCrop.h"

using testsupport::Rect;

TEST(AutoCropEngine, DefaultsAtConstruction) {
    CAutoCrop crop;
    EXPECT_TRUE(crop.m_vecCropRect.empty() && crop.m_vecDirect.empty() && crop.m_vecAngle.empty());
    EXPECT_EQ(crop.m_nRefCardWidth, 300);
    EXPECT_EQ(crop.m_nRefCardHeight, 200);
    EXPECT_TRUE(crop.m_bHorizontal);
    EXPECT_TRUE(crop.m_bProdJudgeDirect);
    EXPECT_TRUE(crop.m_bProdResult);
    EXPECT_FALSE(crop.m_bCardBack);
    EXPECT_EQ(crop.m_nDeviceAttr1, -1);
    EXPECT_EQ(crop.m_nDeviceAttr2, -1);
    EXPECT_FLOAT_EQ(crop.m_fProdScale, 1.0f);
    EXPECT_TRUE(crop.m_imgWork.IsEmpty() && crop.m_imgBackGround.IsEmpty());
    // This flag is static, so the check holds only while no earlier test in the same process
    // leaves it set. BigAnglePreCheck sets it, which is why BorderFixture calls ResetVerification
    // in both SetUp and TearDown.
    EXPECT_FALSE(CAutoCrop::m_bIsVerification);
}

TEST(AutoCropEngine, KindTablesOfBothEntryPoints) {
    // A blank page far from card proportions: the ID-card driver keeps no card on it.
    CRawImage page = testsupport::BinaryWithBoxes(200, 60, {});
    struct Case {
        bool photo;
        int kind;
        bool expected;
    };
    // Kind 0 of AutoCrop answers true whatever was found; unknown kinds run no driver.
    const Case cases[] = {{false, 0, true}, {false, 7, false}, {false, -1, false},
                          {true, 6, false},  {true, -1, false}, {true, 7, false}};
    for (const Case& c : cases) {
        CAutoCrop crop;
        // One stale entry goes into each result list, because on a fresh engine the emptiness
        // check below would pass even if the call cleared nothing.
        crop.m_vecCropRect.push_back(Rect(1, 2, 3, 4));  // left over from an earlier call
        crop.m_vecDirect.push_back(1);
        crop.m_vecAngle.push_back(0.5f);
        crop.m_nTextPos = 2;
        const bool got = c.photo ? crop.AutoPhotoCrop(page, c.kind) : crop.AutoCrop(page, c.kind);
        EXPECT_EQ(got, c.expected) << c.photo << " " << c.kind;
        // The kind is stored even when it is unknown or negative and no driver runs.
        EXPECT_EQ(crop.m_nCropType, c.kind);
        EXPECT_TRUE(crop.m_vecCropRect.empty() && crop.m_vecDirect.empty() && crop.m_vecAngle.empty());
        EXPECT_EQ(crop.m_nTextPos, 2);  // nothing else is reset
    }
}

TEST(AutoCropEngine, SmallHelpers) {
    CAutoCrop crop;
    // The median of three in any argument order; when two are equal, that value is the answer, so
    // 9, 4, 4 gives 4.
    EXPECT_EQ(crop.mid(3, 1, 2), 2);
    EXPECT_EQ(crop.mid(2, 2, 5), 2);
    EXPECT_EQ(crop.mid(9, 4, 4), 4);
    EXPECT_EQ(crop.mid(-1, 7, 3), 3);

    LIINE_INFO l;
    l.ptStart = {0, 0};
    l.ptEnd = {3, 4};
    EXPECT_EQ(crop.GetLineLength(l), 5);
    l.ptEnd = {-10, 10};
    // The length is a whole number: the square root of 200 is about 14.14 and comes back as 14.
    EXPECT_EQ(crop.GetLineLength(l), 14);

    FOUR_LIINES a, b;
    a.fScore = 2, b.fScore = 1;
    // Higher scores sort first. Equal scores must compare false both ways, since std::sort
    // requires a strict ordering.
    EXPECT_TRUE(CAutoCrop::sort_score(a, b));
    EXPECT_FALSE(CAutoCrop::sort_score(b, a));
    EXPECT_FALSE(CAutoCrop::sort_score(a, a));
    EXPECT_TRUE(CAutoCrop::sort_x(Rect(1, 9, 5, 9), Rect(2, 0, 3, 1)));
    EXPECT_FALSE(CAutoCrop::sort_y(Rect(0, 3, 5, 9), Rect(0, 3, 3, 1)));
    // The boxes are 100 x 20 at (10, 0) and 20 x 100 at (0, 5), so top, left, height and width all
    // differ and each comparator has one right order.
    libIPLayout::TextLineInfo wide, tall;
    wide.rcLine = Rect(10, 0, 110, 20);
    tall.rcLine = Rect(0, 5, 20, 105);
    EXPECT_TRUE(CAutoCrop::sort_text_top(wide, tall));
    EXPECT_TRUE(CAutoCrop::sort_text_left(tall, wide));
    EXPECT_TRUE(CAutoCrop::sort_text_line_height(wide, tall));
    EXPECT_TRUE(CAutoCrop::sort_text_line_width(tall, wide));
    EXPECT_TRUE(CAutoCrop::sort_text_line_width_reverse(wide, tall));
    EXPECT_FALSE(CAutoCrop::sort_text_line_width_reverse(wide, wide));
}

TEST(AutoCropEngine, OverlapRegion) {
    CAutoCrop crop;
    tagRECT out = Rect(-1, -1, -1, -1);
    // The larger left and top and the smaller right and bottom are taken: max(0, 5) = 5, max(0, 2)
    // = 2, min(10, 20) = 10, min(10, 8) = 8.
    EXPECT_TRUE(crop.CalOverLapRegion(Rect(0, 0, 10, 10), Rect(5, 2, 20, 8), out));
    EXPECT_EQ(out.left, 5);
    EXPECT_EQ(out.top, 2);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 8);
    // Touching along an edge: a zero-width intersection.
    EXPECT_TRUE(crop.CalOverLapRegion(Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), out));
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.right, 10);
    // Disjoint: out is left alone.
    out = Rect(-1, -1, -1, -1);
    // A left of 11 lies past the right edge at 10. Since out keeps its old values, a caller must
    // check the result before reading it.
    EXPECT_FALSE(crop.CalOverLapRegion(Rect(0, 0, 10, 10), Rect(11, 0, 20, 10), out));
    EXPECT_EQ(out.left, -1);
    EXPECT_EQ(out.bottom, -1);
}
