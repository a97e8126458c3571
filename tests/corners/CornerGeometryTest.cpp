// The corner engine's state, search rectangles and the geometry its roads share.
#include <gtest/gtest.h>

#include <random>

#include "CornerDoubles.h"
#include "Homography.h"
#include "corners/ConfirmRURuzuCorners.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

tagPOINT P(int64_t x, int64_t y) { return tagPOINT{x, y}; }

// Fills in the end points alone and leaves angle and length as a default LIINE_INFO has them, so
// it suits calls that work from points and not those that compare angles or lengths.
LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LIINE_INFO l;
    l.ptStart = P(x1, y1);
    l.ptEnd = P(x2, y2);
    return l;
}

CRawImage Grey(int w, int h, unsigned char v = 255) { return cornertest::Grey(w, h, v); }

TEST(CornerEngine, FreshObjectHasNoCornersAndNoDirection) {
    CConfirmRURuzuCorners engine;
    // Starts with one point in the list, so the empty check below shows that a failed call clears
    // what the caller passed in.
    std::vector<tagPOINT> corners{P(1, 1)};
    EXPECT_FALSE(engine.GetFourCorners(corners));
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(engine.m_nDirect, -1);
    EXPECT_EQ(engine.m_nXYOffScale, 8);
    EXPECT_FLOAT_EQ(engine.m_fBusCardRatio, 0.15f);
}

TEST(CornerEngine, SearchRectanglesGrowAndShrinkByAnEighth) {
    CConfirmRURuzuCorners engine;
    CRawImage image = Grey(1000, 800);
    // The eighth is taken of the image, not of the rectangle: 1000 / 8 = 125 across and 800 / 8 =
    // 100 down. The outer left is 100 - 125 = -25, clamped to 0, and the outer right 900 + 125 =
    // 1025, clamped to 999. The inner rectangle moves the other way: 100 + 125 = 225 and 900 - 125
    // = 775.
    engine.VsGetMaxMinRegions(image, tagRECT{100, 100, 900, 700});
    EXPECT_EQ(engine.m_rcOuter.left, 0);
    EXPECT_EQ(engine.m_rcOuter.top, 0);
    EXPECT_EQ(engine.m_rcOuter.right, 999);
    EXPECT_EQ(engine.m_rcOuter.bottom, 799);
    EXPECT_EQ(engine.m_rcInner.left, 225);
    EXPECT_EQ(engine.m_rcInner.top, 200);
    EXPECT_EQ(engine.m_rcInner.right, 775);
    EXPECT_EQ(engine.m_rcInner.bottom, 600);
    EXPECT_EQ(engine.m_rcImage.right, 999);
    EXPECT_TRUE(engine.m_bRegionsSet);
}

TEST(CornerEngine, AspectTableByKind) {
    const struct {
        int kind;
        float ratio;
    } cases[] = {{0, 1.585f}, {1, 1.42f}, {2, 1.65f}, {6, 1.43f}, {7, 1.42f}, {-3, 1.42f}};
    // One engine serves all the cases, so each call has to overwrite the ratio left by the one
    // before. Kinds 7 and -3 get the same 1.42 as kind 1.
    CConfirmRURuzuCorners engine;
    for (const auto& c : cases) {
        engine.VsGetWHRatio(c.kind);
        EXPECT_FLOAT_EQ(engine.m_fWHRatio, c.ratio) << c.kind;
    }
}

TEST(CornerEngine, DarkGroundHelperRefusesOtherDepths) {
    CConfirmRURuzuCorners engine;
    CRawImage colour;
    colour.Init(60, 40, 24, 300);
    EXPECT_FALSE(engine.IsBlackImageEx(colour));
    CRawImage binary;
    binary.Init(60, 40, 1, 300);
    EXPECT_FALSE(engine.IsBlackImageEx(binary));
    EXPECT_EQ(binary.m_nBitCount, 1);
    // A blank grey page has no text either way: it stays as it is.
    CRawImage blank = Grey(80, 60, 200);
    EXPECT_FALSE(engine.IsBlackImageEx(blank));
    EXPECT_EQ(blank.m_ppRows[5][5], 200);
}

TEST(CornerEngine, LayoutHelperChecksDepthAndRegion) {
    CConfirmRURuzuCorners engine;
    libIPLayout::CAutoLayout layout;
    CRawImage binary;
    binary.Init(400, 700, 1, 300);
    EXPECT_TRUE(engine.fullImage(binary, layout, tagRECT{10, 500, 300, 600}, true));
    // Differs from the call above only in left and right being swapped, so the refusal comes from
    // the reversed region.
    EXPECT_FALSE(engine.fullImage(binary, layout, tagRECT{300, 500, 10, 600}, true));
    CRawImage thin;
    thin.Init(2, 50, 1, 300);
    EXPECT_FALSE(engine.fullImage(thin, layout, tagRECT{}, false));
    CRawImage grey = Grey(50, 50);
    EXPECT_FALSE(engine.fullImage(grey, layout, tagRECT{}, false));
}

TEST(CornerGeometry, CrossingPoints) {
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.GetCrossPoint(P(0, 0), P(10, 0), P(5, -5), P(5, 5)), std::make_pair(5, 0));
    // Parallel lines have no crossing, and (-1, -1) is the answer that says so.
    EXPECT_EQ(engine.GetCrossPoint(P(0, 0), P(10, 0), P(0, 5), P(10, 5)), std::make_pair(-1, -1));
    // A vertical first line: x from it exactly, y by integer division (7 / 3 truncates to 2).
    EXPECT_EQ(engine.GetCrossPoint(P(4, 0), P(4, 10), P(0, 0), P(3, 7)), std::make_pair(4, 9));
    // The order of the integer steps shows in the pair of checks: at x = 4 the height is 4 * 7 / 3
    // = 28 / 3 = 9, while dividing first would give 4 * 2 = 8.
    EXPECT_EQ(engine.GetCrossPoint(P(1, 0), P(1, 10), P(0, 0), P(3, 7)), std::make_pair(1, 2));
}

TEST(CornerGeometry, PointClamping) {
    CConfirmRURuzuCorners engine;
    // No image is loaded here, so the size that bounds the clamping is set by hand. The last valid
    // point is (99, 79).
    engine.m_nImgWidth = 100;
    engine.m_nImgHeight = 80;
    tagPOINT p = P(-3, 82);
    // False reports that the point had to be moved; the point itself is corrected in place and
    // lies inside the image afterwards.
    EXPECT_FALSE(engine.CheckPointValid(p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 79);
    tagPOINT q = P(50, 40);
    EXPECT_TRUE(engine.CheckPointValid(q));
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 40);
}

TEST(CornerGeometry, ClosedRectAllowsFivePixelsInward) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 400;
    engine.m_nImgHeight = 300;
    for (int inward : {0, 5, 6}) {
        FOUR_LIINES set;
        // The top line starts `inward` pixels left of the top-left crossing at (50, 40).
        set.lines[0] = Line(50, 40, 50, 240);   // left
        set.lines[1] = Line(350, 40, 350, 240); // right
        // The other three corners meet exactly, so this start point alone decides whether the
        // rectangle counts as closed.
        set.lines[2] = Line(50 - inward, 40, 350, 40);
        set.lines[3] = Line(50, 240, 350, 240);
        FOUR_POINTS out;
        const bool closed = engine.CheckClosedRect(set, out);
        EXPECT_EQ(closed, inward <= 5) << inward;
        if (closed) {
            // The corner is the crossing of the two lines, not the end of either: with inward = 5
            // the top line starts at x = 45, yet the corner stays at 50.
            EXPECT_EQ(out.pt[0].x, 50);
            EXPECT_EQ(out.pt[3].x, 350);
            EXPECT_EQ(out.pt[3].y, 240);
        }
    }
}

TEST(CornerGeometry, DistanceToLine) {
    CConfirmRURuzuCorners engine;
    tagPOINT a = P(0, 0), b = P(0, 10), p = P(-7, 3);
    EXPECT_EQ(engine.qxgetDistancePoint2Line(a, b, p), 7);
    tagPOINT b2 = P(3, 4), p2 = P(0, 5);
    // The line through (0, 0) and (3, 4) has length 5, so the distance of (0, 5) is |3 * 5 - 4 *
    // 0| / 5 = 3.
    EXPECT_EQ(engine.qxgetDistancePoint2Line(a, b2, p2), 3);
    EXPECT_EQ(engine.qxgetDistance(P(0, 0), P(3, 4)), 5);
}

TEST(CornerGeometry, UnitSquareGivesIdentityAndCollinearSourcesFail) {
    const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Filled with nines so that the zeros of the identity must really be written.
    double M[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    ASSERT_EQ(CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(square, square, M), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(M[i][j], i == j ? 1.0 : 0.0, 1e-12);
    // The first three sources lie on y = x, so no perspective map exists. The call must return -1
    // and leave the caller's matrix alone.
    const double collinear[4][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}};
    double untouched[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    EXPECT_EQ(CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(collinear, square, untouched), -1);
    EXPECT_EQ(untouched[1][1], 7);
}

TEST(CornerGeometry, HomographyMatchesIndependentSolverAndRoundTrips) {
    // A fixed seed, with the braced initialisers below drawing from left to right, repeats the
    // same quadrilaterals on every run.
    std::mt19937 random(58);
    // The destination sides are hundreds of pixels long, so shifts of up to 60 cannot fold the
    // quadrilateral.
    std::uniform_real_distribution<double> jitter(-60.0, 60.0);
    for (int trial = 0; trial < 50; ++trial) {
        const double src[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
        double dst[4][2] = {{200 + jitter(random), 150 + jitter(random)},
                            {1100 + jitter(random), 170 + jitter(random)},
                            {1080 + jitter(random), 760 + jitter(random)},
                            {210 + jitter(random), 740 + jitter(random)}};
        double M[3][3];
        ASSERT_EQ(CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(src, dst, M), 0);
        const testsupport::Homography h = testsupport::SolveHomography(src, dst);
        // The tolerance grows with the entry: a translation near 200 may differ by about 0.0002, a
        // tiny perspective term by about 0.000001.
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(M[i / 3][i % 3], h[i], 1e-6 * (1 + std::fabs(h[i])));
#ifdef CARDIVEX_HAVE_OPENCV
        // These corners are rounded to float, which is why the mapped points are compared within
        // 0.05 and not the matrix entries.
        cv::Point2f s[4], d[4];
        for (int i = 0; i < 4; ++i) {
            s[i] = cv::Point2f(static_cast<float>(src[i][0]), static_cast<float>(src[i][1]));
            d[i] = cv::Point2f(static_cast<float>(dst[i][0]), static_cast<float>(dst[i][1]));
        }
        const cv::Mat cvM = cv::getPerspectiveTransform(s, d);
        float ox, oy, cx, cy;
        CConfirmRURuzuCorners::transformPoint(300.f, 200.f, ox, oy, M);
        const double w = cvM.at<double>(2, 0) * 300 + cvM.at<double>(2, 1) * 200 + cvM.at<double>(2, 2);
        cx = static_cast<float>((cvM.at<double>(0, 0) * 300 + cvM.at<double>(0, 1) * 200 + cvM.at<double>(0, 2)) / w);
        cy = static_cast<float>((cvM.at<double>(1, 0) * 300 + cvM.at<double>(1, 1) * 200 + cvM.at<double>(1, 2)) / w);
        EXPECT_NEAR(ox, cx, 0.05);
        EXPECT_NEAR(oy, cy, 0.05);
#endif
        // Forward, then back from the truncated image point: within the truncation's reach.
        float x = 0, y = 0, u = -1, v = -1;
        CConfirmRURuzuCorners::transformPoint(412.f, 133.f, x, y, M);
        CConfirmRURuzuCorners::RevetransformPoint(x, y, u, v, M);
        // Truncation moves the image point by less than one pixel on each axis; 2.5 leaves room
        // for that shift carried back through the map.
        EXPECT_NEAR(u, 412.f, 2.5f);
        EXPECT_NEAR(v, 133.f, 2.5f);
        // An integer image point maps back and forth exactly.
        const float ix = static_cast<float>(static_cast<int>(x)), iy = static_cast<float>(static_cast<int>(y));
        // Truncating a whole number changes nothing, so the tolerance can drop to 0.01.
        CConfirmRURuzuCorners::RevetransformPoint(ix, iy, u, v, M);
        float bx, by;
        CConfirmRURuzuCorners::transformPoint(u, v, bx, by, M);
        EXPECT_NEAR(bx, ix, 0.01f);
        EXPECT_NEAR(by, iy, 0.01f);
    }
}

TEST(CornerGeometry, GaussSolvesWithFullPivotingAndRejectsSingular) {
    // The leading zero makes elimination without a pivot exchange divide by zero. The rows read 2y
    // + z = 5, x = 1 and 3x + z = 6.
    double r0[3] = {0, 2, 1}, r1[3] = {1, 0, 0}, r2[3] = {3, 0, 1};
    double* rows[3] = {r0, r1, r2};
    double rhs[3] = {5, 1, 6};  // x = 1, y = 1, z = 3
    ASSERT_EQ(CConfirmRURuzuCorners::gauss(rows, rhs, 3), 0);
    // The solution replaces the right-hand side, in the order of the unknowns even when pivoting
    // has exchanged columns.
    EXPECT_NEAR(rhs[0], 1, 1e-12);
    EXPECT_NEAR(rhs[1], 1, 1e-12);
    EXPECT_NEAR(rhs[2], 3, 1e-12);
    // The second row is twice the first, and so is its right-hand side: there are endless
    // solutions, and that too is reported as -1.
    double s0[2] = {1, 2}, s1[2] = {2, 4};
    double* singular[2] = {s0, s1};
    double b[2] = {1, 2};
    EXPECT_EQ(CConfirmRURuzuCorners::gauss(singular, b, 2), -1);
}

}  // namespace
