// CImageScale: image resampling shared by the image side of the system.
//   ImageScale      scales by separate horizontal and vertical factors (1, 8, 24 bits; bilinear or
//                   nearest); the output is (int)(width x xFactor) by (int)(height x yFactor)
//   ResizeImage     resizes an 8- or 24-bit image in place, or into another image, by one factor,
//                   fixed-point bilinear; the output is rounded: (int)(width x f + 0.5)
//   ResizeImageEx   the same arithmetic from caller rows into caller rows sized (int)(width x f)
//                   by (int)(height x f) (truncated)
// Output column j and row i take the source position j / xFactor, i / yFactor.  The classes keep
// no state; every operation is static.
#pragma once

#include "foundation/image/RawImage.h"

// The fixed-point bilinear resampling of ResizeImage: output column j and row i read source
// position (j / f, i / f) with 11-bit weights, neighbours clamped to the last column and row.
// channels is 1 (grey) or 3 (B, G, R); the caller sizes dst to newWidth x newHeight.
void ResizeRowsFixedPoint(unsigned char** src, int width, int height, int channels, unsigned char** dst,
                          int newWidth, int newHeight, double f);

class CImageScale {
public:
    CImageScale() = default;
    virtual ~CImageScale() = default;

    static int ImageScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate);
    static int BinnaryImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate);
    static int GrayImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate);
    static int TrueColorImgScaleEx(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate);
    static int TrueColorImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate);

    // 1 resized (or factor exactly 1.0: unchanged); 0 for other depths or an unusable factor.
    static int ResizeImage(CRawImage& image, float factor);
    // The same resampling of src into dst (another image, whose allocation is reused when it
    // already has the output's size); 1 resized, 0 as above (dst then unchanged).
    static int ResizeImage(const CRawImage& src, CRawImage& dst, float factor);
    static int ResizeImageEx(unsigned char** srcRows, int width, int height, int bitCount, unsigned char** dstRows,
                             float factor);
};
