// The shared line conventions: angles, cross points and distances.
#include <gtest/gtest.h>

#include "detect/QXLineDetector.h"

namespace {

tagPOINT P(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

TEST(LineRecords, AngleConvention) {
    // Angles grow anticlockwise with y pointing down, so a line that rises to the right lies
    // between 0 and 90 and swapping its ends adds 180. Fractions are dropped: (0,0) to (100,2) is
    // about 358.85 degrees and must give 358, not 359.
    struct Case { int x1, y1, x2, y2, angle; } cases[] = {
        {5, 5, 5, 5, 90},     // degenerate: dx = 0 and dy = 0
        {0, 0, 0, 10, 270},   {0, 10, 0, 0, 90},   {0, 0, 10, 0, 0},     {10, 0, 0, 0, 180},
        {0, 10, 10, 0, 45},   {10, 0, 0, 10, 225}, {0, 0, 10, 10, 315},  {10, 10, 0, 0, 135},
        {0, 0, 100, -2, 1},   {100, 0, 0, 2, 181}, {0, 0, 100, 2, 358},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(LineAngleOf(P(c.x1, c.y1), P(c.x2, c.y2)), c.angle);
    }
    CQXLineDetector detector;
    std::vector<LIINE_INFO> lines(1);
    lines[0].ptStart = P(0, 10);
    lines[0].ptEnd = P(10, 0);
    // The ends are about 14 apart, so a length that is still 7 afterwards shows that only the
    // angle is recomputed.
    lines[0].nLength = 7;
    detector.CheckLineAngle(lines);
    EXPECT_EQ(lines[0].nAngle, 45);
    EXPECT_EQ(lines[0].nLength, 7);
}

TEST(LineRecords, OrientationClasses) {
    // The frame classes take angles less than 15 degrees from an axis, in either direction of
    // travel: 166 is 14 short of 180 and passes, 195 is 15 past it and fails. The wide classes
    // leave no such gap, and the tie at 45 goes to horizontal.
    struct Case { int angle; bool hor, ver, wideHor, wideVer; } cases[] = {
        {0, true, false, true, false},    {14, true, false, true, false},  {15, false, false, true, false},
        {166, true, false, true, false},  {195, false, false, true, false}, {75, false, false, false, true},
        {76, false, true, false, true},   {284, false, true, false, true},  {285, false, false, false, true},
        {45, false, false, true, false},  {46, false, false, false, true}, {315, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(IsFrameHorizontal(c.angle), c.hor);
        EXPECT_EQ(IsFrameVertical(c.angle), c.ver);
        EXPECT_EQ(IsWideHorizontal(c.angle), c.wideHor);
        EXPECT_EQ(IsWideVertical(c.angle), c.wideVer);
    }
}

TEST(LineRecords, CrossPointsAndDistances) {
    CQXLineDetector d;
    // Parallel lines, also two vertical ones, meet nowhere.
    EXPECT_EQ(d.qxgetCrossPoint(P(0, 0), P(10, 0), P(0, 5), P(10, 5)).x, -1);
    const tagPOINT vv = d.qxgetCrossPoint(P(3, 0), P(3, 10), P(7, 0), P(7, 10));
    EXPECT_EQ(vv.x, -1);
    EXPECT_EQ(vv.y, -1);
    // A horizontal side and a vertical side; a vertical first line.
    const tagPOINT hv = d.qxgetCrossPoint(P(0, 20), P(100, 22), P(50, 0), P(50, 100));
    EXPECT_EQ(hv.x, 50);
    // Halfway along the first line, y is 20 + 2 * 50 / 100 = 21.
    EXPECT_EQ(hv.y, 21);
    const tagPOINT first = d.qxgetCrossPoint(P(40, 0), P(40, 10), P(0, 0), P(80, 8));
    EXPECT_EQ(first.x, 40);
    EXPECT_EQ(first.y, 4);
    // Rounding truncates toward zero: -2.7 + 0.5 gives -2.
    const tagPOINT negative = d.qxgetCrossPoint(P(0, 0), P(10, 0), P(-27, -5), P(-27, 5));
    // Here -27 + 0.5 = -26.5, which truncates to -26.
    EXPECT_EQ(negative.x, -26);

    EXPECT_EQ(d.qxgetDistance(P(0, 0), P(3, 4)), 5);
    tagPOINT a = P(10, 0), b = P(10, 5), far = P(2, 100);
    EXPECT_EQ(d.qxgetDistancePoint2Line(a, b, far), 8);  // beyond the segment's ends too
    tagPOINT c = P(0, 0), e = P(10, 10), p = P(10, 0);
    // The exact distance is 10 / sqrt(2), about 7.07, returned as a whole number.
    EXPECT_EQ(d.qxgetDistancePoint2Line(c, e, p), 7);
    // A vertical line gives 90 even when drawn downwards, where LineAngleOf gives 270.
    EXPECT_DOUBLE_EQ(d.qxgetAngle(P(4, 0), P(4, 9)), 90.0);
    EXPECT_NEAR(d.qxgetAngle(P(0, 10), P(10, 0)), 45.0, 1e-4);

    float l = 1, t = 1, r = 1, bo = 1;
    EXPECT_EQ(d.qxgetLineAngle(l, t, r, bo), 0);
    EXPECT_EQ(l + t + r + bo, 0.0f);
    // Both lists start with default records, so empty results show that the call clears them.
    std::vector<LIINE_INFO> hor(3), ver(2);
    d.qxGetFrameLine(hor, ver);
    EXPECT_TRUE(hor.empty());
    EXPECT_TRUE(ver.empty());
}

}  // namespace
