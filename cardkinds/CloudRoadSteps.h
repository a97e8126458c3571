// Small steps the general, passport and Japanese-licence roads share.
#pragma once

#include <initializer_list>
#include <vector>

#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"

class CCloudGeneral;

namespace cardkinds {

// Whether a picture can go down a road: pixels, at least 50 x 50, not 1-bit.
inline bool IsRoadInput(const CRawImage& image) {
    return !image.IsEmpty() && image.m_nHeight >= 50 && image.m_nWidth >= 50 && image.m_nBitCount != 1;
}

// The start every photograph road shares: -1 (nothing touched) for a picture that cannot go down
// a road; otherwise out is emptied, m_bPtCropped cleared, the picture becomes the colour and the
// work image, the wanted size is stored and the direction cleared; the work image is pre-scaled
// and the colour image scaled by the same factor (kept in m_fScale); then the grey and binary work
// images are made.  -2 when the pre-scaling fails, else 0.
int StartRoad(CCloudGeneral& engine, std::vector<CRawImage>& out, const CRawImage& image, int height, int width,
              CRawImage& grey, CRawImage& binary);

// Text too weak to select border lines by: fewer than 5 characters, or a text rectangle without
// width or height or more than 4 times as wide as high.
inline bool IsWeakText(const tagRECT& text, size_t chars) {
    const int64_t w = int64_t(int(text.right - text.left)), h = int64_t(int(text.bottom - text.top));
    return chars < 5 || w == 0 || h == 0 || w > 4 * h;
}

// Turns each image in place by a direction code (quarter turns; size kept, black background).
void TurnByDirection(std::initializer_list<CRawImage*> images, int direction);

// The direction judge of the general and licence roads on the grey and binary images: its code
// goes to m_nDirect (0 when keepUpright), the two images and the colour image are turned by it,
// and the turned grey image becomes the work image.  upright and turned receive the characters
// the judge read each way.
void JudgeAndTurn(CCloudGeneral& engine, CRawImage& grey, CRawImage& binary, std::vector<tagRECT>& upright,
                  std::vector<tagRECT>& turned, bool keepUpright);

// The end of the general and licence roads when the text is too weak to select border lines:
// with fewer than two lines of an orientation the colour image is the card (the kind); else the
// large-angle search on the picture as given decides (the kind with its result, or -5 with out
// empty).
int FinishWeakText(CCloudGeneral& engine, std::vector<CRawImage>& out, CRawImage& image, size_t vertical,
                   size_t horizontal, int kind, int height, int width);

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
