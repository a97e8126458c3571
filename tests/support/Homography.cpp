/*
 * Solves, applies and inverts projective maps kept as nine numbers, the last of them 1.
 */
#include "Homography.h"

#include <Eigen/Dense>

namespace testsupport {

Homography SolveHomography(const double (&from)[4][2], const double (&to)[4][2]) {
    Eigen::Matrix<double, 8, 8> a;
    Eigen::Matrix<double, 8, 1> b;
    for (int i = 0; i < 4; ++i) {
        const double x = from[i][0], y = from[i][1], u = to[i][0], v = to[i][1];
        // Multiplying u = (h0 x + h1 y + h2) / w by w and moving the h6 and h7 terms to the left
        // gives a row linear in the eight unknowns.
        a.row(2 * i) << x, y, 1, 0, 0, 0, -u * x, -u * y;
        a.row(2 * i + 1) << 0, 0, 0, x, y, 1, -v * x, -v * y;
        b(2 * i) = u;
        b(2 * i + 1) = v;
    }
    const Eigen::Matrix<double, 8, 1> s = a.fullPivLu().solve(b);
    return {s(0), s(1), s(2), s(3), s(4), s(5), s(6), s(7), 1.0};
}

void MapPoint(const Homography& h, double x, double y, double& outX, double& outY) {
    const double w = h[6] * x + h[7] * y + h[8];
    outX = (h[0] * x + h[1] * y + h[2]) / w;
    outY = (h[3] * x + h[4] * y + h[5]) / w;
}

Homography InvertHomography(const Homography& h) {
    Eigen::Matrix3d m;
    m << h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8];
    const Eigen::Matrix3d inv = m.inverse();
    // A common factor does not change a projective map, so dividing by the last element restores
    // h[8] = 1.
    const double s = inv(2, 2);
    return {inv(0, 0) / s, inv(0, 1) / s, inv(0, 2) / s, inv(1, 0) / s, inv(1, 1) / s,
            inv(1, 2) / s, inv(2, 0) / s, inv(2, 1) / s, 1.0};
}

}  // namespace testsupport
