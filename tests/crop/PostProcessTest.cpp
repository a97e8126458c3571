// Crop post-processing: result tidying by ID-card proportions and conflicts, line merging,
// one card's region out of a wide text region, and removal of lines that run along text.
#include <gtest/gtest.h>

#include "CropFixtures.h"
#include "crop/AutoCrop.h"

using croptest::Line;
using croptest::SameRect;

namespace {

void SetResults(CAutoCrop& crop, const std::vector<tagRECT>& rects) {
    crop.m_vecCropRect = rects;
    crop.m_vecDirect.clear();
    crop.m_vecAngle.clear();
    for (size_t i = 0; i < rects.size(); ++i) {
        crop.m_vecDirect.push_back(static_cast<int>(i) + 1);
        crop.m_vecAngle.push_back(0.01f * static_cast<float>(i + 1));
    }
}

}  // namespace

TEST(CropPostProcess, ResultsByRegion) {
    const tagRECT wide{0, 0, 500, 200};         // ratio 2.5
    const tagRECT small{0, 0, 170, 110};        // an ID card
    const tagRECT large{300, 0, 810, 330};      // more than twice its area
    const tagRECT other{0, 400, 170, 510};      // same size as small, apart from it
    struct Case {
        const char* what;
        std::vector<tagRECT> in;
        bool first, second;
        std::vector<int> want;  // the directions left, in order (direction = index + 1)
    };
    const Case cases[] = {
        {"one wide result dropped", {wide}, false, false, {}},
        {"one wide result kept from the number line", {wide}, true, false, {1}},
        {"area conflict keeps the larger", {small, large}, false, false, {2}},
        {"area conflict keeps the number-line first", {small, large}, true, false, {1}},
        {"area conflict keeps the number-line second", {small, large}, false, true, {2}},
        {"no conflict, second first", {small, other}, false, true, {2, 1}},
        {"overlapping halves conflict", {small, {10, 5, 180, 115}}, false, false, {2}},
        {"wide one of three dropped", {small, wide, other}, false, false, {1, 3}},
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
        SetResults(crop, c.in);
        crop.PostProcessByRegion(c.first, c.second);
        EXPECT_EQ(crop.m_vecDirect, c.want) << c.what;
        ASSERT_EQ(crop.m_vecCropRect.size(), c.want.size()) << c.what;
        ASSERT_EQ(crop.m_vecAngle.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_TRUE(SameRect(crop.m_vecCropRect[i], c.in[c.want[i] - 1])) << c.what;
            EXPECT_FLOAT_EQ(crop.m_vecAngle[i], 0.01f * c.want[i]) << c.what;
        }
    }
}

TEST(CropPostProcess, NumberLineInsideBothKeepsItsCard) {
    CAutoCrop crop;
    SetResults(crop, {{0, 0, 340, 220}, {20, 120, 360, 340}});  // overlap below half the smaller
    crop.m_vecIDNumber = {{100, 150, 250, 170}};
    crop.PostProcessByRegion(false, true);
    EXPECT_EQ(crop.m_vecDirect, std::vector<int>{2});
    SetResults(crop, {{0, 0, 340, 220}, {20, 120, 360, 340}});
    crop.PostProcessByRegion(false, false);
    EXPECT_EQ(crop.m_vecDirect, (std::vector<int>{1, 2}));
}

TEST(CropPostProcess, MergeLine) {
    struct Case {
        const char* what;
        CAutoCrop::Lines hor;
        CAutoCrop::Lines want;
    };
    const Case cases[] = {
        {"two pieces", {Line(0, 100, 100, 100), Line(80, 110, 200, 110)}, {Line(0, 105, 200, 105)}},
        {"20 apart never merge", {Line(0, 100, 100, 100), Line(50, 120, 150, 120)},
         {Line(0, 100, 100, 100), Line(50, 120, 150, 120)}},
        {"no overlap along", {Line(0, 100, 100, 100), Line(100, 102, 200, 102)},
         {Line(0, 100, 100, 100), Line(100, 102, 200, 102)}},
        // A gap of 21 ends the scan: the later close piece is not reached from the first line.
        {"gap of 21 ends the scan", {Line(0, 100, 100, 100), Line(300, 121, 400, 121), Line(50, 105, 150, 105)},
         {Line(0, 100, 100, 100), Line(300, 121, 400, 121), Line(50, 105, 150, 105)}},
        // A line passed over at a gap of 20 is kept though a later piece merged during its scan.
        {"unmerged line kept", {Line(0, 100, 100, 100), Line(300, 120, 400, 120), Line(50, 105, 150, 105)},
         {Line(0, 102, 150, 102), Line(300, 120, 400, 120), Line(50, 105, 150, 105)}},
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
        CAutoCrop::Lines hor = c.hor, ver;
        crop.MergeLine(hor, ver);
        ASSERT_EQ(hor.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < hor.size(); ++i) {
            EXPECT_EQ(hor[i].ptStart.x, c.want[i].ptStart.x) << c.what << " line " << i;
            EXPECT_EQ(hor[i].ptStart.y, c.want[i].ptStart.y) << c.what << " line " << i;
            EXPECT_EQ(hor[i].ptEnd.x, c.want[i].ptEnd.x) << c.what << " line " << i;
            EXPECT_EQ(hor[i].ptEnd.y, c.want[i].ptEnd.y) << c.what << " line " << i;
        }
    }
    // The vertical list merges across x.
    CAutoCrop crop;
    CAutoCrop::Lines hor, ver{Line(100, 0, 100, 100), Line(110, 80, 110, 200)};
    crop.MergeLine(hor, ver);
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(ver[0].ptStart.x, 105);
    EXPECT_EQ(ver[0].ptEnd.y, 200);
}

TEST(CropPostProcess, CalSingleRegion) {
    const CAutoCrop::Rects text{{10, 20, 300, 50}, {10, 80, 340, 110}, {600, 20, 900, 50}};
    struct Case {
        const char* what;
        bool horizontal;
        int pos;
        tagRECT region, want;
    };
    const Case cases[] = {
        {"wide, text first", true, 0, {0, 0, 1000, 200}, {0, 0, 340, 200}},
        {"wide, text last, no text left edge inside", true, 2, {0, 0, 1000, 200}, {640, 0, 1000, 200}},
        {"wide, text middle", true, 1, {0, 0, 1000, 200}, {600, 0, 340, 200}},
        {"one card wide", true, 0, {0, 0, 390, 200}, {0, 0, 390, 200}},
        {"tall, horizontal text", true, 0, {0, 0, 200, 500}, {0, 0, 200, 110}},
        {"tall, vertical text first", false, 0, {0, 0, 200, 1000}, {0, 0, 200, 110}},
    };
    for (const Case& c : cases) {
        CAutoCrop crop;
        crop.m_nTextPos = c.pos;
        CRawImage unused;
        CAutoCrop::Rects rects = text;
        tagRECT region = c.region;
        crop.CalSingleRegion(unused, rects, region, c.horizontal);
        EXPECT_TRUE(SameRect(region, c.want)) << c.what;
    }
}

TEST(CropPostProcess, RemoveInRegionLine) {
    const tagRECT region{0, 0, 1000, 600};  // split row 400
    const CAutoCrop::Rects text{{300, 100, 700, 130}, {300, 450, 700, 480}, {0, 250, 150, 280}};
    CAutoCrop::Lines hor{
        Line(0, 15, 1000, 15),     // near the region's top: stays
        Line(200, 98, 800, 98),    // along a text top: goes
        Line(200, 140, 800, 140),  // along a text bottom above the split: goes
        Line(0, 252, 400, 252),    // along text whose centre is near the side: stays
        Line(0, 450, 900, 450),    // long, below the split: stays
        Line(200, 452, 600, 452),  // short, along a text top below the split: goes
        Line(200, 495, 600, 495),  // along a text bottom below the split: stays
    };
    CAutoCrop::Lines ver{Line(310, 0, 310, 600)};
    CAutoCrop crop;
    CAutoCrop::Rects rects = text;
    crop.RemoveInRegionLine(rects, hor, ver, true, region);
    std::vector<int64_t> ys;
    for (const LIINE_INFO& l : hor) ys.push_back(l.ptStart.y);
    EXPECT_EQ(ys, (std::vector<int64_t>{15, 252, 450, 495}));
    EXPECT_EQ(ver.size(), 1u);
    // Vertical text filters the vertical lines.
    CAutoCrop::Lines v2{Line(305, 0, 305, 100), Line(15, 0, 15, 600)}, h2{Line(0, 300, 1000, 300)};
    const CAutoCrop::Rects vtext{{300, 200, 330, 400}};
    rects = vtext;
    crop.RemoveInRegionLine(rects, h2, v2, false, region);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_EQ(v2[0].ptStart.x, 15);
    EXPECT_EQ(h2.size(), 1u);
}
