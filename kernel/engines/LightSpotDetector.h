// CLightSpotDetector: is there a glare spot (a compact patch of over-exposed pixels) inside a
// card rectangle?  Two entry points share one decision:
//   DetectLightSpotIOS   24-bit rows in B, G, R order; only card types 2 and 3 are checked
//   detectStreamNV21     an NV21 camera frame (luminance plane, then interleaved V, U rows)
//
// Both shrink the card rectangle by an eighth of its width and height on each side (the search
// rectangle, clamped to the image), collect candidate pixels (DetectLightPoint*), and answer 1
// when at least 100 were found, GetSpotRegion finds a spot of area 400 or more, and the spot's
// area is at most 0.4 x (search width)².
//
// Pixel rules, with Y = 299 R + 587 G + 114 B, a channel near-saturated when it lies in
// 247 .. 254 (log_table entry 254 or more; 255 itself does not count), and reddish when R - G and
// R - B both exceed a margin:
//   image  Y >= 253000, or 160000 <= Y < 253000 with 1 or 2 near-saturated channels and not
//          reddish (margin 25)
//   frame  luminance L >= 253 joins both lists; 160 <= L < 253 is converted to colour (fixed
//          point, the chroma pair shared by a column pair) and joins the first list when its
//          saturation is 255 or its smallest channel above 250, the second when it has 1 or 2
//          near-saturated channels and is not reddish (margin 30) or is pure white.  Only the
//          first list is counted.
//
// GetSpotRegion: the points' bounding box (largest coordinates inclusive) rejects thin streaks
// (long side / (short side + 1) >= 6 with the short side below 20) and patches over 60 % of both
// image sides; then the longest runs of columns and of rows holding enough points (a run starts at
// a count of 4 or more and continues while the count is 3 or more) span the spot, right and
// bottom exclusive.  Points outside the image are not counted.
#pragma once

#include <array>
#include <vector>

#include "foundation/image/Geometry.h"

namespace libRURuzuKernal {

// Entry i is the rounded 255 x ln(i + 1) / ln 256 for i < 255; entry 255 is 0.
extern const std::array<unsigned char, 256> log_table;

class CLightSpotDetector {
public:
    CLightSpotDetector() = default;
    ~CLightSpotDetector() = default;

    int DetectLightSpotIOS(unsigned char** rows, int width, int height, int bitCount, tagRECT card,
                           tagRECT& spot, int cardType);
    // Appends the glare pixels of rect (clamped to the image); nothing unless rows are given and
    // the depth is 24.
    void DetectLightPointIOS(unsigned char** rows, int width, int height, int bitCount, tagRECT rect,
                             std::vector<tagPOINT>& points);

    // The frame holds width x height x 3 / 2 bytes (rounded down): the luminance plane and the
    // chroma rows; a chroma pair that odd sizes would place past its end reads as neutral.  The
    // last argument is not used.
    int detectStreamNV21(const unsigned char* frame, int width, int height, tagRECT card, tagRECT& spot,
                         int unused);
    void DetectLightPointNV21(const unsigned char* frame, int width, int height, tagRECT rect,
                              std::vector<tagPOINT>& first, std::vector<tagPOINT>& second);

    int GetSpotRegion(int width, int height, const std::vector<tagPOINT>& points, tagRECT& spot);

    // The search rectangle of a card rectangle in an image of that size.
    static tagRECT SearchRect(tagRECT card, int width, int height);

private:
    // Steps 3 to 5 of the decision: enough points, a spot, and a spot small against the search
    // rectangle.
    int Decide(int width, int height, const std::vector<tagPOINT>& points, tagRECT search, tagRECT& spot);
};

}  // namespace libRURuzuKernal
