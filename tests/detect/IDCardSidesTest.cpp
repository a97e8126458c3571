// ID-card side lines by LSD in bands around a rough region, with the edge fallback for one side.
#include <gtest/gtest.h>

#include <cmath>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/QXLineDetector.h"
#include "detect/lines/FrameLinePort.h"

namespace {

using Lines = std::vector<LIINE_INFO>;

// Distance of point (x, y) from the line through a and b.
double Distance(double x, double y, const double (&a)[2], const double (&b)[2]) {
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    return std::fabs(dy * (x - a[0]) - dx * (y - a[1])) / std::hypot(dx, dy);
}

// The smallest, over the candidates, of the larger end-point distance from the true side.
double BestFit(const Lines& lines, const double (&a)[2], const double (&b)[2]) {
    double best = 1e9;
    for (const LIINE_INFO& l : lines) {
        best = std::min(best, std::max(Distance(static_cast<double>(l.ptStart.x), static_cast<double>(l.ptStart.y), a, b),
                                       Distance(static_cast<double>(l.ptEnd.x), static_cast<double>(l.ptEnd.y), a, b)));
    }
    return best;
}

TEST(IDCardSides, FindsTheFourSidesOfCardPhotos) {
    // Turned and tilted cards; the rough region is the corners' bounding box, shifted a little.
    const double sets[][4][2] = {
        {{160, 120}, {845, 132}, {153, 551}, {838, 563}},
        {{200, 150}, {820, 110}, {230, 540}, {860, 520}},
        {{120, 200}, {700, 190}, {110, 570}, {690, 580}},
        {{300, 100}, {900, 140}, {280, 480}, {880, 500}},
    };
    double worst = 0;
    for (const auto& corners : sets) {
        const CRawImage photo = testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
        double minX = 1e9, minY = 1e9, maxX = 0, maxY = 0;
        for (const auto& c : corners) {
            minX = std::min(minX, c[0]);
            maxX = std::max(maxX, c[0]);
            minY = std::min(minY, c[1]);
            maxY = std::max(maxY, c[1]);
        }
        const tagRECT region{static_cast<int64_t>(minX) + 6, static_cast<int64_t>(minY) - 5,
                             static_cast<int64_t>(maxX) + 4, static_cast<int64_t>(maxY) - 7};
        CQXLineDetector d;
        Lines left, top, right, bottom;
        int status[4] = {9, 9, 9, 9};
        ASSERT_TRUE(d.qxdetectRURuzuLine(photo.m_ppRows, 1000, 700, region, 0.4, left, top, right, bottom, status));
        for (int s : status) EXPECT_EQ(s, 0);
        // corners: top-left, top-right, bottom-left, bottom-right
        const double fits[4] = {BestFit(left, corners[0], corners[2]), BestFit(top, corners[0], corners[1]),
                                BestFit(right, corners[1], corners[3]), BestFit(bottom, corners[2], corners[3])};
        for (double f : fits) {
            EXPECT_LE(f, 4.0);
            worst = std::max(worst, f);
        }
        for (const LIINE_INFO& l : left) EXPECT_EQ(l.nLength, SegmentLength(l.ptStart, l.ptEnd));
    }
    RecordProperty("worst_side_distance_px", std::to_string(worst));
    std::printf("ID-card sides: best candidate within %.2f px of every true side (4 cards)\n", worst);
}

// A card of grey 128 on white whose top edge meets a grey area of the same level: no top edge.
CRawImage CardWithoutTop() {
    return testsupport::MakeImage(800, 600, 8, [](int x, int y, int) {
        const bool card = x >= 150 && x < 650 && y >= 150 && y < 450;
        return (card || y < 150) ? 128 : 255;
    });
}

// The ruling-line finder scripted to answer horizontal lines whose middles lie 9 and 10 pixels
// from the top and the bottom of the band it is given (the band is 2 x 37 + 1 rows high).
int g_calls = 0;
int ScriptedFinder(CRawImage* image, tagRECT, std::vector<FrameLineSegment>& hor, std::vector<FrameLineSegment>&) {
    ++g_calls;
    const int64_t h = image->m_nHeight;
    for (int64_t y : {int64_t{9}, int64_t{10}, h - 10, h - 9}) hor.push_back({20, y, 420, y + 1, 0.0});
    return 0;
}

int FailingFinder(CRawImage*, tagRECT, std::vector<FrameLineSegment>&, std::vector<FrameLineSegment>&) { return -1; }

TEST(IDCardSides, OneEmptySideFallsBackToEdges) {
    struct Reset {
        ~Reset() { ResetFrameLineFinder(); }
    } reset;
    SetFrameLineFinder(&ScriptedFinder);
    g_calls = 0;
    const CRawImage img = CardWithoutTop();
    CQXLineDetector d;
    Lines left, top, right, bottom;
    int status[4] = {9, 9, 9, 9};
    // Region 500 x 300: dx 62, dy 37; the top band is {88, 113, 712, 187}, 74 rows.
    ASSERT_TRUE(d.qxdetectRURuzuLine(img.m_ppRows, 800, 600, tagRECT{150, 150, 650, 450}, 0.4, left, top, right,
                                     bottom, status));
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 1);
    EXPECT_EQ(status[2], 0);
    EXPECT_EQ(status[3], 0);
    EXPECT_EQ(g_calls, 1);
    // Middles 9 (dropped), 10 (kept), 74 - 10 (kept), 74 - 9 (dropped), in band coordinates.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].ptStart.y, 113 + 10);
    EXPECT_EQ(top[0].ptStart.x, 88 + 20);
    EXPECT_EQ(top[0].ptEnd.y, 113 + 11);
    EXPECT_EQ(top[1].ptStart.y, 113 + 64);
    EXPECT_EQ(top[0].nAngle, 0);
    EXPECT_EQ(top[0].nLength, 400);
    EXPECT_FALSE(left.empty());
    EXPECT_FALSE(right.empty());
    EXPECT_FALSE(bottom.empty());

    // A failing finder leaves the fallback with nothing: false, the side marked as searched.
    SetFrameLineFinder(&FailingFinder);
    ASSERT_FALSE(d.qxdetectRURuzuLine(img.m_ppRows, 800, 600, tagRECT{150, 150, 650, 450}, 0.4, left, top, right,
                                      bottom, status));
    EXPECT_EQ(status[1], 1);
    EXPECT_TRUE(top.empty());
}

TEST(IDCardSides, TwoEmptySidesStopAtOnce) {
    // Only the right and bottom edges exist: left and top are empty after the top band.
    const CRawImage img = testsupport::MakeImage(800, 600, 8, [](int x, int y, int) {
        return (x < 650 && y < 450) ? 128 : 255;
    });
    CQXLineDetector d;
    Lines left, top, right, bottom;
    int status[4] = {9, 9, 9, 9};
    EXPECT_FALSE(d.qxdetectRURuzuLine(img.m_ppRows, 800, 600, tagRECT{150, 150, 650, 450}, 0.4, left, top, right,
                                      bottom, status));
    EXPECT_TRUE(left.empty() && top.empty() && right.empty() && bottom.empty());
    for (int s : status) EXPECT_EQ(s, 0);
    const CRawImage flat = testsupport::MakeImage(300, 200, 8, [](int, int, int) { return 90; });
    EXPECT_FALSE(d.qxdetectRURuzuLine(flat.m_ppRows, 300, 200, tagRECT{50, 50, 250, 150}, 1.0, left, top, right,
                                      bottom, status));
    EXPECT_FALSE(d.qxdetectRURuzuLine(nullptr, 300, 200, tagRECT{50, 50, 250, 150}, 1.0, left, top, right, bottom,
                                      status));
}

}  // namespace
