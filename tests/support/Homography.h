// Projective maps for geometry tests, solved independently of the library (double precision,
// the eight-unknown linear system of four point correspondences, by Eigen).
#pragma once

#include <array>

namespace testsupport {

// h[0..8] row-major with h[8] = 1: x' = (h0 x + h1 y + h2) / w, y' = (h3 x + h4 y + h5) / w,
// w = h6 x + h7 y + 1.  Maps from[i] to to[i].
using Homography = std::array<double, 9>;

Homography SolveHomography(const double (&from)[4][2], const double (&to)[4][2]);

void MapPoint(const Homography& h, double x, double y, double& outX, double& outY);

// The inverse map, scaled so that its last coefficient is 1.
Homography InvertHomography(const Homography& h);

}  // namespace testsupport
