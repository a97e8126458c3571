// ID-card side lines by LSD in bands around a rough region, with the edge fallback for one side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/QXLineDetector.h"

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

// CardWithoutTop with faint rules (grey 119 on 128, one pixel high, x 120..519) across the top
// side's band {88, 113, 712, 187}: band rows 5, 30, 50 and 70.  Too faint for the side-line
// search (a rule of 116 or darker is found there), they are what the edge fallback finds.
CRawImage CardWithFaintRules() {
    CRawImage img = CardWithoutTop();
    for (int row : {5, 30, 50, 70})
        for (int x = 120; x < 520; ++x) img.m_ppRows[113 + row][x] = 119;
    return img;
}

TEST(IDCardSides, OneEmptySideFallsBackToEdges) {
    const CRawImage img = CardWithFaintRules();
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
    // The edges on either side of the rules at band rows 30 and 50 (a few rows off, the edges'
    // smoothing); those of the rules whose middles lie within 10 rows of the band's edges (rows 5
    // and 70) are left out.  Each line is moved back into the image.
    ASSERT_EQ(top.size(), 4u);
    for (const LIINE_INFO& l : top) {
        const int64_t middle = (l.ptStart.y + l.ptEnd.y) / 2 - 113;
        EXPECT_TRUE(std::llabs(middle - 30) <= 4 || std::llabs(middle - 50) <= 4) << middle;
        EXPECT_EQ(l.nAngle, 0);
        EXPECT_EQ(l.nLength, SegmentLength(l.ptStart, l.ptEnd));
        EXPECT_GE(l.ptStart.x, 115);
        EXPECT_LE(l.ptEnd.x, 525);
    }
    EXPECT_FALSE(left.empty());
    EXPECT_FALSE(right.empty());
    EXPECT_FALSE(bottom.empty());

    // Without the rules the fallback finds nothing: false, the side marked as searched.
    const CRawImage bare = CardWithoutTop();
    ASSERT_FALSE(d.qxdetectRURuzuLine(bare.m_ppRows, 800, 600, tagRECT{150, 150, 650, 450}, 0.4, left, top, right,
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
