// CDetectLightspot: whether a region of an 8- or 24-bit card image holds a glare spot, a compact
// patch of near-white pixels, and where.
//
//   CalculateBrightTH      the level above which the region's 6000 brightest grey pixels lie,
//                          at least 170
//   SearchLightSpotRegion  the longest run of columns (and of rows) among bright points that
//                          starts at a column holding 4 points and goes on while each holds 3
//   DetectLightspot        bright points of the region inside a margin of a sixteenth of the
//                          image, their count within (M x 400 / 1024, M x 120000 / 1024) for
//                          M the larger image side, the densest band refined once, then shape
//                          and density tests
//
// A pixel's value is its grey level, for 24 bits its darkest channel (bright in all three).
// Rectangles keep left and top inclusive, right and bottom exclusive; the band rectangle's right
// and bottom are the first column and row after the run.  The object keeps no state.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

class CDetectLightspot {
public:
    CDetectLightspot() = default;
    ~CDetectLightspot() = default;

    // spot may be written even when the answer is false.
    bool DetectLightspot(CRawImage& image, tagRECT search, tagRECT& spot);
    int CalculateBrightTH(CRawImage& image, tagRECT rect);
    // False (rect unchanged) without points or pixels.
    bool SearchLightSpotRegion(CRawImage& image, std::vector<tagPOINT>& points, tagRECT& rect);

    // The accepted numbers of bright points for an image: lowest and highest (64-bit, so that
    // very large images do not wrap).
    static void BrightCountLimits(int width, int height, int64_t& lowest, int64_t& highest);
};
