// The corners a user of the image-processing C interface gets for one photo, by the road that
// serves its kind, and the accuracy rule the corner suites and benchmark share.  Header only
// (the benchmark builds without the test framework).
#pragma once

#include <algorithm>
#include <cmath>

#include "cardivex/image_process.h"
#include "foundation/image/RawImage.h"

namespace testsupport {

// The road of the invoice locator (IPVATCloud with the value-added-tax invoice kind 1) in place of
// a video kind.
constexpr int kInvoiceRoad = -1;

// Corners top-left, top-right, bottom-left, bottom-right in c; true when the road gave four.
// Video kinds: the photo is handed in as a still camera's frames, IPGetFourCornersRT then
// IPGetDrawCorners; the general kind 7 answers on the first frame, the card kinds compare each
// frame with the one before and answer on the second.
inline bool InterfaceCorners(const CRawImage& photo, int road, int (&c)[8]) {
    if (road == kInvoiceRoad)
        return IPVATCloud(photo.m_pBits, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount, 1, &c[0], &c[1], &c[2],
                          &c[3], &c[4], &c[5], &c[6], &c[7]) == 1;
    IPSetVideoStreamDetectSideLineMethod(road);
    for (int frame = 0; frame < (road == 7 ? 1 : 2); ++frame) {
        IPLoadImageData(photo.m_pBits, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount);
        IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    }
    return IPGetDrawCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == 1;
}

inline double WorstCornerError(const int (&c)[8], const double (&truth)[4][2]) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, std::hypot(c[2 * i] - truth[i][0], c[2 * i + 1] - truth[i][1]));
    return worst;
}

// Every corner within 1% of the card's diagonal (top-left to bottom-right) of where it lies.
inline bool WithinOnePercent(const int (&c)[8], const double (&truth)[4][2]) {
    return WorstCornerError(c, truth) <= 0.01 * std::hypot(truth[3][0] - truth[0][0], truth[3][1] - truth[0][1]);
}

}  // namespace testsupport
