// Side-line candidates in bands around a card, and the line lists of a whole image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = std::vector<LIINE_INFO>;

tagRECT R(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

void ExpectRect(const tagRECT& got, const tagRECT& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

TEST(SideCandidates, BandsAroundARegion) {
    CQXLineDetector d;
    tagRECT band;
    // 800 x 500 at divisor 8: 100 outside and 133 inside the left edge, 62 beyond top and bottom.
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(500, 300, 1300, 800), 2000, 1500, 8, EDGE_LEFT));
    ExpectRect(band, R(400, 238, 633, 862));
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(500, 300, 1300, 800), 2000, 1500, 8, EDGE_TOP));
    ExpectRect(band, R(400, 238, 1400, 383));
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(500, 300, 1300, 800), 2000, 1500, 8, EDGE_RIGHT));
    ExpectRect(band, R(1167, 238, 1400, 862));
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(500, 300, 1300, 800), 2000, 1500, 8, EDGE_BOTTOM));
    ExpectRect(band, R(400, 717, 1400, 862));
    // Divisor 2 reaches outside but not inside; clamping at the image border.
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(500, 300, 1300, 800), 2000, 1500, 2, EDGE_LEFT));
    ExpectRect(band, R(100, 50, 500, 1050));
    ASSERT_TRUE(d.qxSetHandleRegion(band, R(0, 0, 2000, 1500), 2000, 1500, 8, EDGE_RIGHT));
    ExpectRect(band, R(1667, 0, 1999, 1499));
    // A region one pixel wider than the image, an empty one, a bad divisor or side: refused.
    EXPECT_FALSE(d.qxSetHandleRegion(band, R(0, 0, 2001, 1500), 2000, 1500, 8, EDGE_LEFT));
    EXPECT_FALSE(d.qxSetHandleRegion(band, R(10, 10, 10, 50), 2000, 1500, 8, EDGE_LEFT));
    EXPECT_FALSE(d.qxSetHandleRegion(band, R(0, 0, 20, 20), 2000, 1500, 0, EDGE_LEFT));
    EXPECT_FALSE(d.qxSetHandleRegion(band, R(0, 0, 20, 20), 2000, 1500, 8, 5));
    EXPECT_FALSE(d.setXY_offScale(0));
    EXPECT_TRUE(d.setXY_offScale(16));
    EXPECT_EQ(d.m_nXYOffScale, 16);
    ASSERT_TRUE(d.GetEdgeSelectRegion(band, R(100, 100, 200, 200), R(50, 60, 250, 260), EDGE_BOTTOM));
    ExpectRect(band, R(50, 200, 250, 260));
    EXPECT_FALSE(d.GetEdgeSelectRegion(band, R(100, 100, 200, 200), R(50, 60, 250, 260), static_cast<RegionEdgeFlag>(0)));
}

// A card photo: a slightly turned card on a white page.
struct Card {
    double corners[4][2] = {{160, 120}, {845, 132}, {153, 551}, {838, 563}};
    CRawImage image = testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
};

TEST(SideCandidates, EdgeDrawingFindsTheFourSidesOfACardPhoto) {
    Card card;
    CQXLineDetector d;
    Lines left, top, right, bottom;
    int status[4];
    ASSERT_TRUE(d.qxDetectCardLineBaseED(card.image.m_ppRows, 1000, 700, R(157, 126, 842, 557), 0.5, left, top, right,
                                         bottom, status));
    for (int s : status) EXPECT_EQ(s, 1);
    auto nearX = [](const Lines& lines, int x) {
        for (const LIINE_INFO& l : lines) {
            if (std::llabs((l.ptStart.x + l.ptEnd.x) / 2 - x) <= 6 && l.nLength > 100) return true;
        }
        return false;
    };
    auto nearY = [](const Lines& lines, int y) {
        for (const LIINE_INFO& l : lines) {
            if (std::llabs((l.ptStart.y + l.ptEnd.y) / 2 - y) <= 6 && l.nLength > 200) return true;
        }
        return false;
    };
    EXPECT_TRUE(nearX(left, 157));
    EXPECT_TRUE(nearX(right, 842));
    EXPECT_TRUE(nearY(top, 126));
    EXPECT_TRUE(nearY(bottom, 557));

    // The image form between an outer and an inner rectangle finds them too.
    ASSERT_TRUE(d.qxDetectCardLineBaseED(card.image, R(0, 0, 0, 0), R(230, 200, 770, 480), R(80, 50, 920, 640), 0.5,
                                         left, top, right, bottom, status));
    EXPECT_TRUE(nearX(left, 157));
    EXPECT_TRUE(nearY(bottom, 557));
}

TEST(SideCandidates, SearchesStopAtTheFirstSideWithoutLines) {
    // Only a vertical edge (at x = 150.7, blurred over 4 pixels as a photographed edge is; a
    // perfectly sharp step gives the box-smoothed gradient a flat ridge without anchors) at the
    // left of the region: the top band finds nothing.
    CRawImage image = testsupport::MakeImage(600, 400, 8, [](int x, int, int) {
        const double ink = std::min(1.0, std::max(0.0, (150.7 - x) / 4.0 + 0.5));
        return static_cast<int>(200 - 140 * ink + 0.5);
    });
    CQXLineDetector d;
    Lines left, top, right, bottom;
    int status[4];
    EXPECT_FALSE(d.qxDetectCardLineBaseED(image.m_ppRows, 600, 400, R(150, 100, 450, 300), 0.5, left, top, right,
                                          bottom, status));
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(status[2], 0);
    EXPECT_TRUE(right.empty());
    EXPECT_TRUE(bottom.empty());

    // LSD bands: without the all-sides flag the search answers true with the flags of what it
    // found; with it, the first side without lines ends it with every flag 0.
    CRawImage blank = testsupport::MakeImage(300, 200, 8, [](int, int, int) { return 128; });
    EXPECT_TRUE(d.qxDetectCardLineBaseLSDFourEdge(blank, R(0, 0, 0, 0), R(60, 50, 240, 150), R(10, 10, 290, 190), 0.8,
                                                  left, top, right, bottom, status, false));
    for (int s : status) EXPECT_EQ(s, 0);
    EXPECT_TRUE(d.qxDetectCardLineBaseLSDFourEdge(image, R(0, 0, 0, 0), R(200, 150, 400, 250), R(100, 50, 500, 350),
                                                  0.8, left, top, right, bottom, status, false));
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 0);
    ASSERT_FALSE(left.empty());
    EXPECT_NEAR(static_cast<double>(left[0].ptStart.x), 150, 2);  // in image coordinates
    EXPECT_FALSE(d.qxDetectCardLineBaseLSDFourEdge(image, R(0, 0, 0, 0), R(200, 150, 400, 250), R(100, 50, 500, 350),
                                                   0.8, left, top, right, bottom, status, true));
    for (int s : status) EXPECT_EQ(s, 0);
    CRawImage colour = testsupport::MakeImage(30, 20, 24, [](int, int, int) { return 10; });
    EXPECT_FALSE(d.qxDetectCardLineBaseLSDFourEdge(colour, R(0, 0, 0, 0), R(5, 5, 25, 15), R(0, 0, 30, 20), 0.8, left,
                                                   top, right, bottom, status, false));
    EXPECT_TRUE(d.VsqxDetectCardLineBaseLSDSingleEdge(image, left, EDGE_LEFT));
    EXPECT_FALSE(d.VsqxDetectCardLineBaseLSDSingleEdge(image, top, EDGE_TOP));
}

TEST(WholeImageLines, EdgeDrawingAndLsdLists) {
    CQXLineDetector d;
    Lines hor = {LIINE_INFO{}}, ver;
    CRawImage empty;
    EXPECT_FALSE(d.qxDetectLinesBaseEDNew(empty, 0.5, 15, 20, hor, ver));
    EXPECT_EQ(hor.size(), 1u);  // left as it was
    CRawImage blank = testsupport::MakeImage(300, 200, 8, [](int, int, int) { return 128; });
    EXPECT_FALSE(d.qxDetectLinesBaseEDNew(blank, 0.5, 15, 20, hor, ver));
    EXPECT_TRUE(hor.empty());
    EXPECT_TRUE(d.qxDetectLinesBaseED4ID(blank, 0.5, 15, 20, hor, ver));
    EXPECT_TRUE(hor.empty());

    Card card;
    ASSERT_TRUE(d.qxDetectLinesBaseEDNew(card.image, 0.5, 15, 20, hor, ver));
    EXPECT_FALSE(hor.empty());
    EXPECT_GE(ver.size(), 2u);
    for (const LIINE_INFO& l : hor) EXPECT_EQ(l.nAngle, LineAngleOf(l.ptStart, l.ptEnd));

    // The LSD variant at 0.5: end points are the resampled image's, doubled and truncated.
    d.qxlsdFrameLineForCG(card.image.m_ppRows, 1000, 700, 0.5, hor, ver);
    std::vector<unsigned char> half(500 * 350, 0);
    std::vector<unsigned char*> rows(350);
    for (int y = 0; y < 350; ++y) rows[y] = &half[y * 500];
    CImageScale::ResizeImageEx(card.image.m_ppRows, 1000, 700, 8, rows.data(), 0.5f);
    Lines h2, v2;
    d.qxdetectLineBasedLsd4CG(rows.data(), 500, 350, h2, v2);
    ASSERT_EQ(h2.size(), hor.size());
    std::sort(h2.begin(), h2.end(), sort_hor_line);
    for (size_t i = 0; i < h2.size(); ++i) {
        EXPECT_EQ(hor[i].ptStart.x, h2[i].ptStart.x * 2);
        EXPECT_EQ(hor[i].ptEnd.y, h2[i].ptEnd.y * 2);
    }
}

}  // namespace
