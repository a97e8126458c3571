// ID-card rectangle refinement: the card placed around its number line (direction, size, angle),
// snapped to border lines without crossing the line, and the border-line route's side choice.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::NumberLine;
using croptest::SameRect;
using Engine = croptest::SizedCrop;

TEST(IDCardRefinement, CardAroundTheNumberLine) {
    // 18 characters 10 x 20: s = 40, card height A = 378, width Bw = 584.
    struct Case {
        const char* what;
        tagRECT text;
        int direct;
        tagRECT want;
    };
    const Case cases[] = {
        {"line in the upper part", {50, 100, 400, 400}, 3, {32, 79, 616, 457}},
        {"line in the lower part", {50, 0, 400, 150}, 1, {1, 1, 585, 379}},
    };
    for (const Case& c : cases) {
        Engine crop;
        crop.m_vecIDNumber = NumberLine(100, 120, 18, 10, 20, 12);
        tagRECT rect = c.text;
        int direct = -1;
        float angle = 1;
        crop.ResizeRegionByID(true, rect, direct, angle);
        EXPECT_EQ(direct, c.direct) << c.what;
        EXPECT_FLOAT_EQ(angle, 0.0f) << c.what;
        EXPECT_TRUE(SameRect(rect, c.want)) << c.what;
    }
    // Without a number line nothing but the direction and angle is written.
    Engine crop;
    tagRECT rect{1, 2, 3, 4};
    int direct = 5;
    float angle = 1;
    crop.ResizeRegionByID(true, rect, direct, angle);
    EXPECT_EQ(direct, 0);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(SameRect(rect, {1, 2, 3, 4}));
}

TEST(IDCardRefinement, NumberLineAngle) {
    Engine crop;
    crop.m_vecIDNumber = {{0, 0, 200, 120}};
    for (int i = 0; i < 6; ++i) crop.m_vecIDNumber.push_back({i * 20, 100 - 2 * i, i * 20 + 10, 120 - 2 * i});
    crop.m_vecIDNumber.push_back({300, 0, 310, 60});  // far from the mean height: left out
    float angle = 0;
    crop.CalIDAngle(true, 10, 20, angle);
    EXPECT_NEAR(angle, 0.1f, 1e-6);
    // Vertical text reads the lefts along y.
    crop.m_vecIDNumber = {{0, 0, 20, 200}};
    for (int i = 0; i < 4; ++i) crop.m_vecIDNumber.push_back({100 + 3 * i, i * 30, 120 + 3 * i, i * 30 + 10});
    crop.CalIDAngle(false, 20, 10, angle);
    EXPECT_NEAR(angle, 0.1f, 1e-6);
}

TEST(IDCardRefinement, SnapToLinesNotAcrossTheNumberLine) {
    Engine crop;
    crop.m_vecIDNumber = {{100, 300, 300, 330}};
    const tagRECT card{50, 100, 450, 340};
    CAutoCrop::Lines ver;
    CAutoCrop::Lines hor{Line(50, 70, 450, 70), Line(50, 90, 450, 90), Line(50, 320, 450, 320)};
    tagRECT rect = card;
    crop.ResizeRegionByLine(hor, ver, rect);
    EXPECT_TRUE(SameRect(rect, {50, 90, 450, 340}));  // the line above the number bottom is not taken
    hor.push_back(Line(50, 335, 450, 335));
    rect = card;
    crop.ResizeRegionByLine(hor, ver, rect);
    EXPECT_TRUE(SameRect(rect, {50, 90, 450, 335}));
}

TEST(IDCardRefinement, AccurateCropRoutes) {
    const tagRECT text{200, 200, 500, 400};
    CAutoCrop::Lines hor{Line(150, 180, 550, 180), Line(150, 220, 550, 220), Line(150, 420, 550, 420)};
    CAutoCrop::Lines ver{Line(180, 190, 180, 410), Line(520, 190, 520, 410)};
    CRawImage image;
    CAutoCrop::Rects rects;

    // Number line strictly inside the text: the number-line route.
    Engine byNumber;
    byNumber.m_vecIDNumber = NumberLine(250, 350, 18, 10, 20, 12);
    EXPECT_TRUE(byNumber.AccurateCrop(image, rects, text, hor, ver, true, true, 0, 0));
    ASSERT_EQ(byNumber.m_vecDirect.size(), 1u);
    EXPECT_EQ(byNumber.m_vecDirect[0], 1);

    // Its centre on the text's top edge: the border-line route; of two lines at the same distance
    // from the top the first stays chosen.
    Engine onEdge;
    onEdge.m_vecIDNumber = NumberLine(250, 190, 18, 10, 20, 12);
    onEdge.m_fAngle = 0.02f;
    EXPECT_FALSE(onEdge.AccurateCrop(image, rects, text, hor, ver, true, true, 0, 0));
    ASSERT_EQ(onEdge.m_vecCropRect.size(), 1u);
    EXPECT_EQ(onEdge.m_vecDirect[0], 0);
    EXPECT_FLOAT_EQ(onEdge.m_vecAngle[0], 0.02f);
    EXPECT_TRUE(SameRect(onEdge.m_vecCropRect[0], {180, 180, 520, 420}));

    // Too small a rectangle appends nothing.
    Engine tiny;
    tiny.m_nRefCardWidth = 3000;
    EXPECT_FALSE(tiny.AccurateCrop(image, rects, text, hor, ver, true, true, 0, 0));
    EXPECT_TRUE(tiny.m_vecCropRect.empty());
    EXPECT_TRUE(tiny.m_vecAngle.empty());
}

TEST(IDCardRefinement, PassportPageAroundTheMachineLine) {
    // 30 characters 10 x 20, s = 40: page 909 x 640.
    Engine crop;
    crop.m_nWidth = 2000;
    crop.m_nHeight = 1500;
    crop.m_vecIDNumber = NumberLine(100, 900, 30, 10, 20, 14);
    tagRECT rect{80, 300, 600, 950};
    int direct = 0;
    float angle = 1;
    crop.ResizeRegionByJiduma(true, rect, direct, angle);
    EXPECT_EQ(direct, 1);
    EXPECT_TRUE(SameRect(rect, {57, 331, 581, 971}));
}
