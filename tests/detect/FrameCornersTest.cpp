// Card sides in bands around an expected rectangle, their corners, and the business-card region.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "SyntheticCard.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = std::vector<LIINE_INFO>;

LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LIINE_INFO l;
    l.ptStart.x = x1;
    l.ptStart.y = y1;
    l.ptEnd.x = x2;
    l.ptEnd.y = y2;
    l.nAngle = LineAngleOf(l.ptStart, l.ptEnd);
    return l;
}

tagRECT Rect(int64_t l, int64_t t, int64_t r, int64_t b) {
    tagRECT rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

// A card of 686 x 432 pixels turned slightly, on a white page.
struct CardScene {
    double corners[4][2] = {{160, 120}, {845, 132}, {153, 551}, {838, 563}};  // TL, TR, BL, BR
    CRawImage image = testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
    // The true corners in clockwise order (TL, TR, BR, BL), outer edge of the border pixels.
    double Corner(int i, int axis) const {
        static const int order[4] = {0, 1, 3, 2};
        return corners[order[i]][axis];
    }
};

TEST(FrameCorners, IdCardCornersAtZoomPointFour) {
    CardScene scene;
    ASSERT_FALSE(scene.image.IsEmpty());
    CQXLineDetector d;
    d.qxsetMinRegionInfo(300, 200, 686.0 / 432.0);
    int status[4];
    LIINE_INFO lines[4];
    int corners[4][2] = {};
    ASSERT_TRUE(d.qxdetectFrameLine3(scene.image.m_ppRows, 1000, 700, Rect(150, 110, 850, 570), 0.4, 8, status,
                                     lines, corners));
    // The zoom samples every 2.5th row and column and segment ends are whole pixels: corners come
    // within 3 pixels of the card's.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(status[i], 1);
        EXPECT_NEAR(corners[i][0], scene.Corner(i, 0), 3.0) << "corner " << i;
        EXPECT_NEAR(corners[i][1], scene.Corner(i, 1), 3.0) << "corner " << i;
    }
    float l, t, r, b;
    d.qxgetLineAngle(l, t, r, b);
    EXPECT_NEAR(t, -std::atan(12.0 / 685) * 180 / M_PI, 0.3);
    EXPECT_NEAR(std::fabs(l), 90 - std::atan(7.0 / 431) * 180 / M_PI, 0.3);

    // The driving-licence search finds the same card once its minimum sizes give a proportion.
    CQXLineDetector dl;
    dl.qxsetMinRegionInfo(686, 432, 686.0 / 432.0);
    dl.m_nMinWidth = 600;
    dl.m_nMinHeight = 400;
    int dlCorners[4][2] = {};
    EXPECT_TRUE(dl.qxdetectFrameLineDrivingLicense(scene.image.m_ppRows, 1000, 700, Rect(150, 110, 850, 570), 0.4, 8,
                                                   status, lines, dlCorners));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(dlCorners[i][0], scene.Corner(i, 0), 3.0);
}

TEST(FrameCorners, BusinessCardCorners) {
    // Business-card merging makes its lines axis-parallel: a straight card, of any proportion.
    const double corners[4][2] = {{200, 150}, {789, 150}, {200, 499}, {789, 499}};
    CRawImage image = testsupport::RenderCardPhoto(1000, 700, 8, 590, 350, corners);
    CQXLineDetector bc;
    int status[4];
    LIINE_INFO lines[4];
    int c[4][2] = {};
    ASSERT_TRUE(bc.qxdetectFrameLineBusinessCard(image.m_ppRows, 1000, 700, Rect(190, 140, 800, 510), 0.4, 8,
                                                 status, lines, c));
    const int expected[4][2] = {{200, 150}, {789, 150}, {789, 499}, {200, 499}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i][0], expected[i][0], 3.0) << "corner " << i;
        EXPECT_NEAR(c[i][1], expected[i][1], 3.0) << "corner " << i;
    }
}

TEST(FrameCorners, TiltedLeftSideEndsTheSearch) {
    // The left side leans 6 degrees off vertical: the first band already fails.
    const double lean = std::tan(6 * M_PI / 180) * 432;
    const double corners[4][2] = {{200 + lean, 120}, {886, 120}, {200, 552}, {886, 552}};
    CRawImage image = testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
    CQXLineDetector d;
    d.qxsetMinRegionInfo(0, 0, 686.0 / 432.0);
    int status[4];
    LIINE_INFO lines[4];
    int c[4][2] = {};
    EXPECT_FALSE(d.qxdetectFrameLine3(image.m_ppRows, 1000, 700, Rect(190, 110, 896, 562), 0.4, 8, status, lines, c));
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], -1);
    EXPECT_EQ(status[2], -1);
    EXPECT_EQ(status[3], -1);

    // A blank image: no line anywhere.
    CRawImage blank;
    ASSERT_TRUE(blank.Init(400, 300, 8, 300));
    EXPECT_FALSE(d.qxdetectFrameLine3(blank.m_ppRows, 400, 300, Rect(50, 50, 350, 250), 0.4, 8, status, lines, c));
    for (int s : status) EXPECT_EQ(s, -1);
}

// A detector whose region of interest and proportion fit the hand-made sides below.
CQXLineDetector Fitted(const tagRECT& roi, double ratio) {
    CQXLineDetector d;
    d.m_rcROI = roi;
    d.m_dRatio = ratio;
    return d;
}

TEST(FrameCorners, MissingSidesAreEstimated) {
    Lines hor = {Line(300, 100, 700, 100), Line(300, 400, 700, 400)};
    Lines ver = {Line(205, 100, 205, 400), Line(700, 100, 700, 400)};
    int c[4][2] = {};
    // ID card: the left side 1.65 right-side lengths to the left; a corner at x = width is width.
    CQXLineDetector id = Fitted(Rect(205, 100, 700, 400), 1.65);
    ASSERT_TRUE(id.qxfindFramelineCorners(hor, ver, 1000, 700, -1, 1, 0, 1, 8, c));
    EXPECT_EQ(c[0][0], 700 - 495);
    EXPECT_EQ(c[3][0], 205);
    EXPECT_EQ(c[1][0], 700);
    ASSERT_TRUE(id.qxfindFramelineCorners(hor, ver, 650, 700, -1, 1, 0, 1, 8, c));
    EXPECT_EQ(c[1][0], 650);
    // Only top and bottom: corners from their ends.
    CQXLineDetector ends = Fitted(Rect(300, 100, 700, 400), 400.0 / 300.0);
    ASSERT_TRUE(ends.qxfindFramelineCorners(hor, ver, 1000, 700, -1, -1, 0, 1, 8, c));
    EXPECT_EQ(c[0][0], 300);
    EXPECT_EQ(c[2][1], 400);
    // A vertical and a horizontal side missing: no corners.
    EXPECT_FALSE(ends.qxfindFramelineCorners(hor, ver, 1000, 700, 0, -1, -1, 1, 8, c));
    // A frame without height fails the proportion test.
    Lines flat = {Line(300, 100, 700, 100), Line(300, 100, 700, 100)};
    Lines sides = {Line(300, 100, 300, 100), Line(700, 100, 700, 100)};
    EXPECT_FALSE(ends.qxfindFramelineCorners(flat, sides, 1000, 700, 0, 1, 0, 1, 0, c));

    // Driving licence: the proportion comes from the minimum sizes; both vertical sides missing
    // give no corners; no minimum height gives no estimate.
    CQXLineDetector dl = Fitted(Rect(205, 100, 700, 400), 860.0 / 540.0);
    dl.m_nMinWidth = 860;
    dl.m_nMinHeight = 540;
    EXPECT_FALSE(dl.qxdrivingLicenseFindLineCorners(hor, ver, 1000, 700, -1, 1, 0, 1, 8, c));  // too small
    dl.m_nMinWidth = 430;
    dl.m_nMinHeight = 270;
    ASSERT_TRUE(dl.qxdrivingLicenseFindLineCorners(hor, ver, 1000, 700, -1, 1, 0, 1, 8, c));
    EXPECT_EQ(c[0][0], 700 - static_cast<int>(430.0 / 270.0 * 300));
    EXPECT_FALSE(dl.qxdrivingLicenseFindLineCorners(hor, ver, 1000, 700, -1, -1, 0, 1, 8, c));
    CQXLineDetector defaults = Fitted(Rect(205, 100, 700, 400), 1.65);
    EXPECT_FALSE(defaults.qxdrivingLicenseFindLineCorners(hor, ver, 1000, 700, -1, 1, 0, 1, 8, c));
    // Unclamped: a corner left of the image stays negative.
    Lines near = {Line(10, 100, 300, 100), Line(10, 400, 300, 400)};
    Lines right = {Line(0, 0, 0, 0), Line(300, 100, 300, 400)};
    CQXLineDetector neg = Fitted(Rect(-3, 100, 300, 400), 1.0);
    neg.m_nMinWidth = 303;
    neg.m_nMinHeight = 300;
    ASSERT_TRUE(neg.qxdrivingLicenseFindLineCorners(near, right, 1000, 700, -1, 1, 0, 1, 8, c));
    EXPECT_EQ(c[0][0], -3);

    // Business card: missing left corners at the smaller start x of top and bottom.
    CQXLineDetector bc = Fitted(Rect(300, 100, 700, 400), 1.0);
    ASSERT_TRUE(bc.qxbusinessCardFindLineCorners(hor, ver, 1000, 700, -1, 1, 0, 1, 8, c));
    EXPECT_EQ(c[0][0], 300);
    EXPECT_EQ(c[3][0], 300);
}

TEST(BusinessCardRegion, ClosedCardGivesItsInnerEdgesMovedOutWhereLinesReachBeyond) {
    CQXLineDetector d;
    Lines hor = {Line(100, 100, 500, 100), Line(100, 350, 500, 350)};
    Lines ver = {Line(100, 100, 100, 350), Line(500, 100, 500, 350)};
    tagRECT region = Rect(0, 0, 640, 480);
    d.qxGetBusinessCardRegion(hor, ver, 20, region);
    EXPECT_EQ(region.left, 100);
    EXPECT_EQ(region.top, 100);
    EXPECT_EQ(region.right, 500);
    EXPECT_EQ(region.bottom, 350);

    // The top and bottom lines reach 60 beyond the right side: the right side moves out.
    hor = {Line(100, 100, 560, 100), Line(100, 350, 560, 350)};
    region = Rect(0, 0, 640, 480);
    d.qxGetBusinessCardRegion(hor, ver, 20, region);
    EXPECT_EQ(region.right, 560);

    // Without vertical lines the region stays as given.
    Lines none;
    region = Rect(1, 2, 3, 4);
    d.qxGetBusinessCardRegion(hor, none, 20, region);
    EXPECT_EQ(region.left, 1);
    EXPECT_EQ(region.bottom, 4);
}

TEST(BusinessCardRegion, HiddenBottomTakesTheLowerSideEnd) {
    // Left and right both end on the top line; no bottom line: case of two closed sides.
    CQXLineDetector d;
    Lines hor = {Line(100, 100, 500, 100)};
    Lines ver = {Line(100, 100, 100, 340), Line(500, 100, 500, 360)};
    tagRECT region = Rect(0, 0, 640, 480);
    d.qxGetBusinessCardRegion(hor, ver, 20, region);
    EXPECT_EQ(region.left, 100);
    EXPECT_EQ(region.right, 500);
    EXPECT_EQ(region.top, 100);
    EXPECT_EQ(region.bottom, 360);
}

TEST(BusinessCardRegion, WholeImageRun) {
    CardScene scene;
    CQXLineDetector d;
    tagRECT region;
    EXPECT_EQ(d.qxdetectFrameLineBusinessCardEx(scene.image, Rect(0, 0, 0, 0), 0.4, region), 1);
    EXPECT_NEAR(static_cast<double>(region.left), 157, 8);
    EXPECT_NEAR(static_cast<double>(region.top), 126, 8);
    EXPECT_NEAR(static_cast<double>(region.right), 842, 8);
    EXPECT_NEAR(static_cast<double>(region.bottom), 557, 8);
    Lines hor, ver;
    d.qxGetFrameLine(hor, ver);
    EXPECT_FALSE(hor.empty());
    EXPECT_FALSE(ver.empty());

    // No lines at all: the whole image.
    CRawImage blank;
    ASSERT_TRUE(blank.Init(300, 200, 8, 300));
    d.qxdetectFrameLineBusinessCardEx(blank, Rect(0, 0, 0, 0), 0.4, region);
    EXPECT_EQ(region.right, 300);
    EXPECT_EQ(region.bottom, 200);
}

}  // namespace
