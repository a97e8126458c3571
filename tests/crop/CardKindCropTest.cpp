// Business-card, organisation-certificate and Taiwan-ID refinement: sides placed off their
// lines, snapping to close lines, the choice between frame and text region, the Taiwan card from
// its widest line, and the small helpers.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::SameRect;
using Engine = croptest::SizedCrop;
using libIPLayout::TextLineInfo;

TEST(CardKindRefinement, OrganisationSidesOffTheirLines) {
    const tagRECT region{200, 200, 600, 500};
    struct Case {
        const char* what;
        int64_t lineY;
        int64_t top;
    };
    for (const Case& c : {Case{"line 30 above", 170, 180}, Case{"line 10 above", 190, 195}}) {
        Engine crop;
        CRawImage image;
        CAutoCrop::Rects rects;
        CAutoCrop::Lines hor{Line(150, c.lineY, 650, c.lineY)}, ver;
        crop.AccurateCropOrganization(image, rects, region, hor, ver, false, 0, 1);
        ASSERT_EQ(crop.m_vecCropRect.size(), 1u);
        EXPECT_TRUE(SameRect(crop.m_vecCropRect[0], {150, c.top, 650, 500})) << c.what;
        EXPECT_EQ(crop.m_vecDirect[0], 0);
    }
}

TEST(CardKindRefinement, BusinessCardSideSnap) {
    Engine crop;
    CAutoCrop::Lines ver;
    // The first line only 10 pixels above the top ends the search at once.
    CAutoCrop::Lines hor{Line(100, 190, 500, 190), Line(100, 150, 500, 150)};
    tagRECT n{100, 200, 500, 450};
    crop.ResizeBSCardSide(hor, ver, true, n);
    EXPECT_EQ(n.top, 200);
    // A line 40 above, within the card's width, takes the top 5 below it.
    hor = {Line(110, 160, 490, 160)};
    crop.ResizeBSCardSide(hor, ver, true, n);
    EXPECT_EQ(n.top, 165);
    // A bottom line 30 below.
    hor = {Line(110, 480, 490, 480)};
    crop.ResizeBSCardSide(hor, ver, true, n);
    EXPECT_EQ(n.bottom, 475);
}

TEST(CardKindRefinement, ResizeByTextLine) {
    const tagRECT text{200, 200, 600, 500}, frame{100, 100, 700, 600};
    struct Case {
        int boxesInTopStrip;
        int64_t top;
    };
    for (const Case& c : {Case{3, 200}, Case{2, 100}}) {
        Engine crop;
        CAutoCrop::Rects rects{{300, 300, 400, 320}, {300, 350, 400, 370}, {300, 400, 400, 420}};
        for (int i = 0; i < c.boxesInTopStrip; ++i) rects.push_back({250 + 60 * i, 120, 300 + 60 * i, 140});
        tagRECT out;
        crop.ResizeByTextLine(rects, text, frame, out);
        EXPECT_EQ(out.top, c.top) << c.boxesInTopStrip;
        EXPECT_EQ(out.bottom, 600);  // no text below the text region
    }
    Engine crop;
    CAutoCrop::Rects none;
    tagRECT out;
    crop.ResizeByTextLine(none, text, frame, out);
    EXPECT_TRUE(SameRect(out, frame));
}

TEST(CardKindRefinement, TaiwanRegion) {
    const auto line = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        TextLineInfo x;
        x.rcLine = {l, t, r, b};
        return x;
    };
    Engine crop;
    tagRECT b{0, 0, 1000, 700};
    // The widest line 200 wide, 20 high; a line 3.5 heights below it.
    CAutoCrop::TextLines lines{line(100, 100, 300, 120), line(100, 200, 150, 215)};
    ASSERT_TRUE(crop.CalTaiWanIDRegion(lines, b));
    EXPECT_TRUE(SameRect(b, {0, 90, 530, 240}));
    // Without a line that far below: false, the rectangle untouched.
    tagRECT b2{0, 0, 1000, 700};
    CAutoCrop::TextLines near{line(100, 100, 300, 120), line(100, 150, 150, 165)};
    EXPECT_FALSE(crop.CalTaiWanIDRegion(near, b2));
    EXPECT_TRUE(SameRect(b2, {0, 0, 1000, 700}));
    // Two equally wide lines side by side: the first stays.
    tagRECT b3{0, 0, 1000, 700};
    CAutoCrop::TextLines side{line(100, 100, 300, 120), line(400, 100, 600, 130), line(100, 300, 150, 315)};
    ASSERT_TRUE(crop.CalTaiWanIDRegion(side, b3));
    EXPECT_EQ(b3.left, 0);
    EXPECT_EQ(b3.top, 90);
    EXPECT_FALSE(crop.FindRegion(side, b3, 2));
}

TEST(CardKindRefinement, SmallHelpers) {
    Engine crop;
    EXPECT_TRUE(crop.BeIntersection({0, 0, 10, 10}, {10, 5, 20, 20}));
    EXPECT_FALSE(crop.BeIntersection({0, 0, 10, 10}, {11, 5, 20, 20}));
    EXPECT_TRUE(crop.IsValidNNC({0, 0, 20, 40}, {30, 2, 50, 42}, true));
    EXPECT_FALSE(crop.IsValidNNC({0, 0, 20, 40}, {30, 20, 50, 60}, true));
    CRawImage colour;
    colour.Init(20, 10, 24, 300);
    for (int x = 0; x < 5; ++x) colour.m_ppRows[3][3 * x + 2] = 200;
    int count = -1;
    crop.ExtractRedColor(colour, {0, 0, 20, 10}, count);
    EXPECT_EQ(count, 5);
    CRawImage grey;
    grey.Init(20, 10, 8, 300);
    crop.ExtractRedColor(grey, {0, 0, 20, 10}, count);
    EXPECT_EQ(count, 0);
}
