// A zone candidate's corners moved as a locator may leave them.  Header only: the suites that use
// it link the library the candidate comes from.
#pragma once

#include <cmath>

#include "frontend/zone/ZoneRoad.h"

namespace testsupport {

// The candidate with its corners at one end of its lines (side 1: its end, -1: its start) brought
// in `pitches` of its pitches along them: a margin that ends inside its outermost character.
inline frontend::ZoneCandidate BroughtIn(const frontend::ZoneCandidate& candidate, int side, double pitches) {
    frontend::ZoneCandidate out = candidate;
    for (const int row : {0, 2}) {
        const double dx = candidate.corners[row + 1][0] - candidate.corners[row][0];
        const double dy = candidate.corners[row + 1][1] - candidate.corners[row][1];
        const double by = pitches * candidate.pitch / std::hypot(dx, dy);
        const int at = side > 0 ? row + 1 : row;
        out.corners[at][0] -= side * by * dx;
        out.corners[at][1] -= side * by * dy;
    }
    return out;
}

}  // namespace testsupport
