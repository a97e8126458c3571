// A-contrario side lines of still card images and video frames.
#include <gtest/gtest.h>

#include <cmath>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = std::vector<LIINE_INFO>;

LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle, int type = 0) {
    LIINE_INFO l;
    l.ptStart = {x1, y1};
    l.ptEnd = {x2, y2};
    l.nAngle = angle;
    l.nLineType = type;
    return l;
}

TEST(RNFASides, ScaleByWidth) {
    CQXLineDetector d;
    const struct {
        int width;
        float scale;
    } table[] = {{799, 1.0f}, {800, 0.4f}, {1000, 0.4f}, {1199, 0.4f}, {1200, 0.3f}, {1599, 0.3f},
                 {1600, 0.25f}, {2000, 0.2f}, {2399, 0.2f}, {2400, 0.1f}, {6000, 0.1f}};
    for (const auto& row : table) EXPECT_EQ(d.CalScale(7, row.width), row.scale) << row.width;
}

TEST(RNFASides, AngleFilters) {
    CQXLineDetector d;
    Lines lines;
    EXPECT_FALSE(d.FilterCardLineAngle(lines));
    for (int a : {16, 15, 165, 106, 105, 75, 74, 0, 180}) lines.push_back(Line(0, 0, 1, 1, a));
    ASSERT_TRUE(d.FilterCardLineAngle(lines));
    const int kept[][2] = {{15, 1}, {165, 1}, {105, 2}, {75, 2}, {0, 1}, {180, 1}};
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].nAngle, kept[i][0]);
        EXPECT_EQ(lines[i].nLineType, kept[i][1]);
    }
    // The video filter with 45 keeps every angle of 0..180, 45 and 135 as vertical, and empties
    // its input.
    Lines all, vertical, horizontal;
    for (int a = 0; a <= 180; ++a) all.push_back(Line(0, 0, 1, 1, a));
    ASSERT_TRUE(d.RTFilterCardLineAngle(all, 45, vertical, horizontal));
    EXPECT_TRUE(all.empty());
    EXPECT_EQ(vertical.size() + horizontal.size(), 181u);
    EXPECT_EQ(vertical.front().nAngle, 45);
    EXPECT_EQ(vertical.back().nAngle, 135);
    EXPECT_EQ(vertical.front().nLineType, 2);
    EXPECT_EQ(horizontal.front().nLineType, 1);
    // An empty input leaves the outputs alone; only one orientation answers false.
    EXPECT_FALSE(d.RTFilterCardLineAngle(all, 45, vertical, horizontal));
    EXPECT_EQ(vertical.size(), 91u);
    all = {Line(0, 0, 1, 1, 90)};
    EXPECT_FALSE(d.RTFilterCardLineAngle(all, 15, vertical, horizontal));
    EXPECT_EQ(vertical.size(), 1u);
    EXPECT_TRUE(horizontal.empty());
}

TEST(RNFASides, SideSelection) {
    CQXLineDetector d;
    const tagRECT left{100, 100, 200, 600}, right{700, 100, 800, 600}, top{100, 100, 800, 200},
        bottom{100, 500, 800, 600};
    Lines l, t, r, b;
    const Lines lines = {
        Line(130, -400, 135, 1200, 90, 2),  // both x inside the left band, y far outside: left
        Line(150, 150, 190, 152, 180, 1),   // horizontal inside the left and the top band: top
        Line(790, 120, 795, 580, 90, 2),    // right
        Line(120, 560, 780, 565, 180, 1),   // bottom
        Line(400, 300, 410, 400, 90, 2),    // in no band: dropped
        Line(75, 300, 600, 300, 180, 0),    // no line type: dropped
    };
    ASSERT_TRUE(d.qxSelectCardLine(lines, l, t, r, b, left, top, right, bottom));
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].ptStart.y, -400);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].ptStart.x, 150);
    EXPECT_EQ(r.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    // A vertical line with one x outside (even by one pixel beyond the 20 of slack) is refused.
    ASSERT_FALSE(d.qxSelectCardLine({Line(221, 150, 150, 550, 90, 2)}, l, t, r, b, left, top, right, bottom));
    EXPECT_TRUE(l.empty());
    ASSERT_FALSE(d.qxSelectCardLine({Line(220, 150, 150, 550, 90, 2)}, l, t, r, b, left, top, right, bottom));
    EXPECT_EQ(l.size(), 1u);
}

TEST(RNFASides, VideoTrimAndGreyEnhancement) {
    CQXLineDetector d;
    CRawImage out;
    const CRawImage odd = testsupport::MakeImage(1003, 20, 8, [](int x, int, int) { return x % 256; });
    d.AddProcess(odd, out);
    EXPECT_EQ(out.m_nWidth, 1000);
    EXPECT_EQ(out.m_nHeight, 19);
    const CRawImage even = testsupport::MakeImage(1004, 20, 8, [](int x, int, int) { return x % 256; });
    d.AddProcess(even, out);
    EXPECT_EQ(out.m_nWidth, 1004);
    EXPECT_EQ(out.m_nHeight, 20);

    // Mean 150: v -> v^2 / 150; mean 139: unchanged; too large: unchanged.
    const CRawImage bright = testsupport::MakeImage(100, 50, 8, [](int x, int, int) { return x < 50 ? 100 : 200; });
    d.enhance_gray(bright, out);
    EXPECT_EQ(out.m_ppRows[0][0], 66);   // 100 x (float)(100 / 150)
    EXPECT_EQ(out.m_ppRows[0][99], 255);  // 266 limited
    const CRawImage dim = testsupport::MakeImage(100, 50, 8, [](int x, int, int) { return x < 50 ? 100 : 178; });
    d.enhance_gray(dim, out);
    EXPECT_EQ(out.m_ppRows[0][0], 100);
    const CRawImage large = testsupport::MakeImage(401, 50, 8, [](int x, int, int) { return x < 200 ? 100 : 200; });
    d.enhance_gray(large, out);
    EXPECT_EQ(out.m_ppRows[0][0], 100);
    // The in-place form has no size gate but an upper bound of 180.
    CRawImage copy = large;
    d.enhance_grayEx(copy.m_ppRows, copy.m_nWidth, copy.m_nHeight);
    EXPECT_EQ(copy.m_ppRows[0][0], 66);
    const CRawImage white = testsupport::MakeImage(40, 40, 8, [](int, int, int) { return 250; });
    copy = white;
    d.enhance_grayEx(copy.m_ppRows, 40, 40);
    EXPECT_EQ(copy.m_ppRows[0][0], 250);
}

// The distance of the farther end point of a segment from the line through a and b.
double EndDistance(const LIINE_INFO& l, const double (&a)[2], const double (&b)[2]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], n = std::hypot(dx, dy);
    const auto d = [&](const tagPOINT& p) {
        return std::fabs(dy * (static_cast<double>(p.x) - a[0]) - dx * (static_cast<double>(p.y) - a[1])) / n;
    };
    return std::max(d(l.ptStart), d(l.ptEnd));
}

TEST(RNFASides, CardPhotosGiveTheirSides) {
    // Still photos at two widths (full size and scale 0.4), each slightly turned.
    struct Case {
        int w, h;
        double corners[4][2];
    } cases[] = {
        {760, 540, {{120, 90}, {640, 100}, {114, 420}, {634, 430}}},
        {1000, 700, {{160, 120}, {845, 132}, {153, 551}, {838, 563}}},
        {1000, 700, {{200, 150}, {820, 110}, {230, 540}, {860, 520}}},
    };
    double worst = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        CRawImage photo = testsupport::RenderCardPhoto(c.w, c.h, 24, static_cast<int>(c.corners[1][0] - c.corners[0][0]),
                                                        static_cast<int>(c.corners[2][1] - c.corners[0][1]), c.corners);
        const tagRECT region{static_cast<int64_t>(c.corners[0][0]), static_cast<int64_t>(c.corners[0][1]),
                             static_cast<int64_t>(c.corners[3][0]), static_cast<int64_t>(c.corners[3][1])};
        CQXLineDetector d;
        Lines left, top, right, bottom;
        int status[4] = {0, 0, 0, 0};
        ASSERT_TRUE(d.qxDetectCardLineBaseRNFALines(photo, region, left, top, right, bottom, status));
        EXPECT_EQ(photo.m_nBitCount, 8);  // the caller's image is left grey
        for (int s : status) EXPECT_EQ(s, 1);
        const std::pair<const Lines*, std::pair<int, int>> sides[4] = {
            {&left, {0, 2}}, {&top, {0, 1}}, {&right, {1, 3}}, {&bottom, {2, 3}}};
        for (const auto& side : sides) {
            double best = 1e9;
            for (const LIINE_INFO& l : *side.first)
                best = std::min(best, EndDistance(l, c.corners[side.second.first], c.corners[side.second.second]));
            EXPECT_LE(best, 4.0);
            worst = std::max(worst, best);
        }
        // The video-frame search on the same photo gives both orientations.
        Lines vertical, horizontal;
        EXPECT_TRUE(d.RTqxDetectCardLineBaseRNFALines(photo, vertical, horizontal));
    }
    std::printf("a-contrario sides: best candidate within %.2f px of every true side (3 cards)\n", worst);
    // Nothing to find, and no image.
    CQXLineDetector d;
    Lines l, t, r, b;
    int status[4] = {5, 5, 5, 5};
    CRawImage flat = testsupport::MakeImage(300, 200, 8, [](int, int, int) { return 128; });
    EXPECT_FALSE(d.qxDetectCardLineBaseRNFALines(flat, tagRECT{50, 50, 250, 150}, l, t, r, b, status));
    EXPECT_EQ(status[0], 0);
    CRawImage empty;
    EXPECT_FALSE(d.RTqxDetectCardLineBaseRNFALines(empty, l, t));
}

}  // namespace
