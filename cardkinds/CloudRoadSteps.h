// Small steps the general, passport and Japanese-licence roads share.
#pragma once

#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"

namespace cardkinds {

// Grey and binary copies of an image by its depth: 8 bits is the grey copy, binarised by method
// 6; 24 bits is made grey by filter 0 first; any other depth is taken as the binary copy.
inline void GreyBinaryOf(const CRawImage& image, CRawImage& grey, CRawImage& binary) {
    if (image.IsEmpty()) return;
    if (image.m_nBitCount == 8) {
        grey = image;
        grey.GrayToBinary(&binary, 6);
    } else if (image.m_nBitCount == 24) {
        CRawImage(image).TrueColorToGray(&grey, 0);
        grey.GrayToBinary(&binary, 6);
    } else {
        binary = image;
        binary.BinToGray(&grey);
    }
}

// Corners top-left, top-right, bottom-left, bottom-right as 32-bit x and y, each kept inside a
// width x height image on its own outer sides: the left x of TL and BL and the top y of TL and TR
// at or below 0 become 0; the right x of TR and BR at or beyond width become width - 1; the
// bottom y of BL and BR at or beyond height become height - 1.
inline void ClampCorners(const FOUR_POINTS& p, int width, int height, int x[4], int y[4]) {
    for (int i = 0; i < 4; ++i) {
        x[i] = int(p.pt[i].x);
        y[i] = int(p.pt[i].y);
    }
    if (x[0] <= 0) x[0] = 0;
    if (x[2] <= 0) x[2] = 0;
    if (y[0] <= 0) y[0] = 0;
    if (y[1] <= 0) y[1] = 0;
    if (x[1] >= width) x[1] = width - 1;
    if (x[3] >= width) x[3] = width - 1;
    if (y[2] >= height) y[2] = height - 1;
    if (y[3] >= height) y[3] = height - 1;
}

}  // namespace cardkinds
