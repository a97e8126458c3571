// CConfirmSideByID: confirms or re-derives an identity card's rectangle from its printed
// ID-number line, a row of 16 to 19 similar blobs in the lower part of the card.
//
//   CalIDPos          rows of blobs (a blob more than 5 rows below every blob before it opens a
//                     new row; rows of 16 or more), read left to right (mode 0) or right to left
//                     (mode 1); the first run of 16 to 19 blobs whose gaps stay below three
//                     fifths of a reference height
//   ResizeRegionByID  the card around the line by the card's proportions: height
//                     (mean + largest blob height) x 540 / 58, width 85 / 55 of that
//   CalAngle          the median slope between neighbouring blobs, radians
//   ConfirmSide       the first form answers four corners when the derived card lies within the
//                     region's size / n of the region; the second form answers 0 no line, 1 line
//                     found but too tilted or off the region, 2 confirmed (with the source flag,
//                     the card rectangle becomes the derived one)
//
// Blobs: 8-connected components of the band, halved and block-binarised, at least 5 high, 50 to
// 500 pixels of box, at most three times as high as wide, mapped back to the image.  A tolerance
// divisor n of 0 or less gives a tolerance of 0.  Rectangles keep left and top inclusive, right
// and bottom exclusive.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

class CConfirmSideByID {
public:
    CConfirmSideByID() = default;
    ~CConfirmSideByID() = default;

    bool ConfirmSide(CRawImage& image, tagRECT region, int corners[4][2], int n, float& angle);
    int ConfirmSide(CRawImage& image, tagRECT region, int n, tagRECT& card, float& angle, bool& turned, bool source);
    void CalIDPos(std::vector<tagRECT>& blobs, std::vector<tagRECT>& line, int mode);
    void ResizeRegionByID(std::vector<tagRECT>& line, int width, int height, tagRECT& card, bool turned);
    void CalAngle(std::vector<tagRECT>& line, float& angle);
    bool CalIDRegionElem(std::vector<tagRECT>& line, int& maxHeight, int& maxWidth, int& meanWidth, int& meanHeight);

    float m_fMaxAngle = 3.0f;    // largest accepted tilt of the line, degrees
    bool m_bDetect180 = false;  // the second form also reads the top of the region, turned

private:
    // The blobs of a band of the image (halved by block means), in image coordinates.
    static std::vector<tagRECT> BandBlobs(CRawImage& image, const tagRECT& band);
    // Whether rect lies within region +- (width / n, height / n).
    static bool NearRegion(const tagRECT& rect, const tagRECT& region, int n);
};

bool CompareTop(const tagRECT& a, const tagRECT& b);
bool CompareLeft(const tagRECT& a, const tagRECT& b);
bool CompareRight(const tagRECT& a, const tagRECT& b);
