// CCalRegionGradient: sharpness of a rectangle of a grey image, one integer, larger is sharper.
//
//   GetRegionGradient  method 0 squared forward differences, 1 diagonal absolute differences,
//                      2 squared four-neighbour Laplacian, 3 Sobel magnitude, 4 TwiceBlur; any
//                      other number (negative ones too) is method 0
//   CheckPixClear      refuses missing images, regions of 10 pixels or less, 1-bit images;
//                      measures a grey copy of a colour image (into the caller's work image in
//                      the second form)
//   TwiceBlur          ten times the mean difference from a seven-tap box-smoothed copy
//   GetRegionHPACM     five-region weighted grey spread of edge pixels (CalRegionHPACM each)
//   CalPointAcutance   mean eight-neighbour point sharpness
//
// Rectangles keep left and top inclusive, right and bottom exclusive.  Every measure clips the
// rectangle to the image first, so a rectangle reaching outside measures only its inside part,
// and an image that is empty or shallower than 8 bits scores 0.
#pragma once

#include "foundation/image/RawImage.h"

class CCalRegionGradient {
public:
    int GetRegionGradient(const CRawImage& image, tagRECT rect, int method);
    int CheckPixClear(CRawImage image, tagRECT rect, int method);
    // The same without copying the image: a colour image is converted into `grey` (the caller's
    // work image, reused), a grey one is measured where it lies.
    int CheckPixClear(const CRawImage& image, tagRECT rect, int method, CRawImage& grey);
    int TwiceBlur(const CRawImage& image, tagRECT rect);
    void GaussianSmooth(const CRawImage& image, int width, int height, double sigma, unsigned char* out);
    int GetRegionHPACM(CRawImage& image, tagRECT rect);
    int CalRegionHPACM(CRawImage& image, tagRECT rect);
    int CalPointAcutance(CRawImage& image, tagRECT rect);
};
