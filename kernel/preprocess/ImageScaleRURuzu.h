// CImageScaleRURuzu: scales an image into another by separate x and y factors, for 1-, 8- and
// 24-bit images, bilinearly (mode non-zero) or by nearest neighbour (mode 0).
//
// Output size (int)(width x xscale) by (int)(height x yscale), the source's depth, 300 dpi; a
// factor that makes a side 0 (or one that is not a positive finite number, or a size beyond the
// int range) gives an empty output.  Output column j and row i sample the source at
// (j / xscale, i / yscale) with x0, y0 the integer parts and the right and lower neighbours
// clamped to the last column and row; pixels whose x0 or y0 lies outside the source stay 0.
//   grey     bilinear in double, truncated, clamped to 0..255; nearest: the pixel at
//            ((int)(j / xscale), (int)(i / yscale)), quotients in double, 0 outside
//   colour   each of the three bytes bilinearly on its own; nearest: pixel (x0, y0)
//   binary   black when the bilinear share of black exceeds 0.2; nearest: pixel (x0, y0)
#pragma once

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CImageScaleRURuzu {
public:
    CImageScaleRURuzu() = default;
    virtual ~CImageScaleRURuzu() = default;

    // By src's depth 1, 8 or 24: 1; any other depth (or an empty src): 0, dst untouched.
    int ImageScaleRURuzu(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode);
    int TrueColorImgScaleEx(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode);
    // The same results as TrueColorImgScaleEx.
    int TrueColorImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode);
    int GrayImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode);
    int BinnaryImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode);
};

}  // namespace libRURuzuKernal
