// Geometry helpers of the frame-line detector and the shared angle convention.
#include "detect/QXLineDetector.h"

#include <climits>
#include <cmath>
#include <cstdlib>

// Gives whole degrees counter-clockwise as seen on screen, with y growing downwards: (10, -10)
// gives 45, (-10, -10) gives 135, (-10, 10) gives 225 and (10, 10) gives 315. The order of a
// line's ends matters, since reversing it turns the direction by 180 degrees. A zero vector counts
// as vertical and gives 90.
int LineAngleOf(int dx, int dy) {
    if (dx == 0) return dy > 0 ? 270 : 90;
    if (dy == 0) return dx > 0 ? 0 : 180;
    const float slope = std::fabs(static_cast<float>(dy) / static_cast<float>(dx));
    const float a = static_cast<float>(std::atan(slope) / 3.1415926 * 180);
    if (dx > 0 && dy < 0) return static_cast<int>(a);
    if (dx < 0 && dy < 0) return static_cast<int>(180.0f - a);
    if (dx < 0 && dy > 0) return static_cast<int>(a + 180.0f);
    return static_cast<int>(360.0f - a);
}

int SegmentLength(const tagPOINT& a, const tagPOINT& b) {
    // The squares are summed in 64 bits, and the root is truncated, not rounded: offsets (3, 4)
    // give 5 and (1, 1) give 1.
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    return static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
}

namespace {
// The 32-bit truncation of value + 0.5, saturated where the value leaves the int range.
int64_t RoundCoordinate(double value) {
    // The cast truncates towards zero, so 2.5 becomes 3 but -2.3 becomes -1.
    const double v = value + 0.5;
    // Written as a negated comparison so that NaN is caught here as well. Converting NaN or an
    // out-of-range double to int would be undefined behaviour.
    if (!(v > static_cast<double>(INT_MIN))) return std::isnan(v) ? -1 : INT_MIN;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(v);
}
}  // namespace

void CQXLineDetector::CheckLineAngle(Lines& lines) {
    for (LIINE_INFO& line : lines) line.nAngle = LineAngleOf(line.ptStart, line.ptEnd);
}

int CQXLineDetector::qxgetDistance(const tagPOINT& a, const tagPOINT& b) { return SegmentLength(a, b); }

tagPOINT CQXLineDetector::qxgetCrossPoint(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4) {
    const double dx1 = static_cast<double>(p2.x - p1.x), dy1 = static_cast<double>(p2.y - p1.y);
    const double dx2 = static_cast<double>(p4.x - p3.x), dy2 = static_cast<double>(p4.y - p3.y);
    tagPOINT result;
    // Comparing cross products avoids dividing by a zero dx. The test also holds when either pair
    // of points coincides, so a degenerate line gets (-1, -1) as well.
    if (dy1 * dx2 == dx1 * dy2) {
        result.x = result.y = -1;
        return result;
    }
    double x, y;
    // dx2 cannot be zero here, because two vertical lines have already been caught by the parallel
    // test.
    if (dx1 == 0.0) {
        x = static_cast<double>(p1.x);
        y = (static_cast<double>(p1.x) - static_cast<double>(p3.x)) * dy2 / dx2 + static_cast<double>(p3.y);
    } else {
        // The lines are extended without limit, so the point may lie outside both segments. For
        // (0,0)-(10,10) and (0,10)-(10,0) this is 1000 / 200 = 5, and y follows as 5.
        x = (dy1 * dx2 * static_cast<double>(p1.x) - dx1 * dy2 * static_cast<double>(p3.x) +
             dx1 * dx2 * (static_cast<double>(p3.y) - static_cast<double>(p1.y))) /
            (dy1 * dx2 - dx1 * dy2);
        y = static_cast<double>(p1.y) + dy1 * (x - static_cast<double>(p1.x)) / dx1;
    }
    result.x = RoundCoordinate(x);
    result.y = RoundCoordinate(y);
    return result;
}

// Perpendicular distance from p to the endless line through a and b, truncated. With a (0,0), b
// (3,4) and p (5,0) the cross product is 20 and the root 5, giving 4. If a and b coincide, only
// the horizontal distance is returned.
int CQXLineDetector::qxgetDistancePoint2Line(tagPOINT& a, tagPOINT& b, tagPOINT& p) {
    const int dx = static_cast<int>(b.x - a.x), dy = static_cast<int>(b.y - a.y);
    if (dx == 0) return static_cast<int>(std::llabs(p.x - a.x));
    if (dy == 0) return static_cast<int>(std::llabs(p.y - a.y));
    const int64_t cross = std::llabs(static_cast<int64_t>(dx) * (p.y - a.y) - static_cast<int64_t>(dy) * (p.x - a.x));
    const float root = std::sqrt(static_cast<float>(static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy));
    return static_cast<int>(static_cast<double>(cross) / static_cast<double>(root));
}

// Signed slope angle from -90 to 90, positive for a line rising to the right. Unlike LineAngleOf,
// it does not depend on the order of the ends.
double CQXLineDetector::qxgetAngle(tagPOINT a, tagPOINT b) {
    if (static_cast<int>(a.x) == static_cast<int>(b.x)) return 90.0;
    return std::atan(static_cast<double>(a.y - b.y) / static_cast<double>(b.x - a.x)) * 180 / 3.141593;
}

int CQXLineDetector::qxgetLineAngle(float& left, float& top, float& right, float& bottom) {
    left = static_cast<float>(m_dLeftAngle);
    top = static_cast<float>(m_dTopAngle);
    right = static_cast<float>(m_dRightAngle);
    bottom = static_cast<float>(m_dBottomAngle);
    return 0;
}

void CQXLineDetector::qxsetMinRegionInfo(int minWidth, int minHeight, double ratio) {
    m_nMinWidth = minWidth;
    m_nMinHeight = minHeight;
    m_dRatio = ratio;
}

void CQXLineDetector::qxGetFrameLine(Lines& hor, Lines& ver) {
    hor = m_vecHorLine;
    ver = m_vecVerLine;
}
