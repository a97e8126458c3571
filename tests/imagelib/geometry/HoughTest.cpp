// The line Hough accumulator: a peak on the line the points lie on, the empty grid, and votes that
// fall outside the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "imagelib/geometry/Hough.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

tagPOINT Point(double x, double y) {
    tagPOINT p;
    p.x = std::lround(x);
    p.y = std::lround(y);
    return p;
}

}  // namespace

TEST(Hough, PeakOnTheLineOfThePoints) {
    struct Case { double degrees, rho; };
    for (const Case& c : {Case{30, 100}, Case{100, -60}, Case{0, 250}}) {
        CHough hough;
        // One angle per degree over 0 .. 180, one distance row per pixel.
        ASSERT_EQ(hough.Init(181, 0, 500, 0, kPi), 1);
        const double theta = c.degrees * kPi / 180;
        for (int t = -150; t <= 150; t += 3) {
            hough.AddPoint(Point(c.rho * std::cos(theta) - t * std::sin(theta), c.rho * std::sin(theta) + t * std::cos(theta)));
        }
        double angle = 0, distance = 0;
        // Rounded points spread over neighbouring rows; the peak still holds a good share of 101.
        EXPECT_GE(hough.GetPeak(angle, distance), 40) << c.degrees;
        EXPECT_NEAR(angle, theta, kPi / 180 + 1e-9) << c.degrees;
        EXPECT_NEAR(distance, c.rho, 2) << c.degrees;
    }
}

TEST(Hough, EmptyGridAndVotesOutside) {
    CHough hough;
    ASSERT_EQ(hough.Init(4, 6, 10, 0, 1), 1);
    double angle = -1, distance = -1;
    // No votes: the last cell of the last row is the peak.
    EXPECT_EQ(hough.GetPeak(angle, distance), 0);
    EXPECT_DOUBLE_EQ(angle, 1.0);
    EXPECT_DOUBLE_EQ(distance, 20.0 / 6 * (5 - 3));

    // Far beyond the maximum distance: every vote is dropped.
    EXPECT_EQ(hough.AddPoint(Point(100000, -100000)), 1);
    EXPECT_EQ(hough.GetPeak(angle, distance), 0);
    // Inside: one vote per angle.
    hough.AddPoint(Point(1, 1));
    EXPECT_EQ(hough.GetPeak(angle, distance), 1);

    // A single angle has no step; a zero maximum distance leaves no row to vote into.
    ASSERT_EQ(hough.Init(1, 4, 8, 0.5, 2.0), 1);
    hough.AddPoint(Point(3, 0));
    hough.AddPoint(Point(3, 0));
    EXPECT_EQ(hough.GetPeak(angle, distance), 2);
    EXPECT_DOUBLE_EQ(angle, 0.5);
    ASSERT_EQ(hough.Init(3, 4, 0, 0, 1), 1);
    hough.AddPoint(Point(3, 4));
    EXPECT_EQ(hough.GetPeak(angle, distance), 0);

    // Impossible grids are refused and leave an accumulator that ignores points.
    EXPECT_EQ(hough.Init(-2, 5, 10, 0, 1), 0);
    hough.AddPoint(Point(1, 1));
    angle = distance = 7;
    EXPECT_EQ(hough.GetPeak(angle, distance), 0);
    EXPECT_EQ(angle, 7);
    EXPECT_EQ(hough.Init(100000, 100000, 10, 0, 1), 0);
}
