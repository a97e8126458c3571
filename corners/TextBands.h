// Text bands and neighbour chains of character-sized components, shared by the skew measure,
// the binarisation score and the code-line detector.
//
//   WordBands       a row profile of the components (each adds a single-precision tent that is 0
//                   at its top row and 1 at its middle row), a three-row median of the truncated
//                   values (first and last row unsmoothed), then the bands of the profile
//   ProfileBands    bands of a profile: start above 0.5, continue while at least 0.5, recorded as
//                   (0, start, width - 1, end row); a band that runs on to the last row is dropped
//   ChainsOfBand    the components meeting a band, by left edge, cut into runs of neighbours;
//                   runs of at least minLength members are appended
//   IsChainNeighbour  b may follow a: with m = min(ha / divisor, hb / divisor), heights differ
//                   by less than m, the gap is below trunc(1.2 ha), the centre rows differ by at
//                   most m
//
// Rectangles keep left and top inclusive, right and bottom exclusive.
#pragma once

#include <cstddef>
#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/geometry/SkewEstimation.h"

namespace corners {

void WordBands(const std::vector<tagRECT>& components, int height, int width, std::vector<tagRECT>& bands);
void ProfileBands(double* profile, int height, int width, std::vector<tagRECT>& bands);

bool IsChainNeighbour(const tagRECT& a, const tagRECT& b, int divisor);
// False when no component meets the band.
bool ChainsOfBand(const tagRECT& band, const std::vector<tagRECT>& components, int divisor, size_t minLength,
                  std::vector<KNNC>& chains);

// A common part of positive width and height.
inline bool Meets(const tagRECT& a, const tagRECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace corners
