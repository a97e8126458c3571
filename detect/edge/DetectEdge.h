// Classic edge maps of 8-bit grey images.
//
// CCanny: Canny edges with a fixed 7x7 mean as smoothing (whatever sigma), central-difference
// gradients, non-maximum suppression interpolated along the gradient, and hysteresis whose
// thresholds come from the histogram of the candidate pixels' magnitudes; the trace follows one
// greedy path per seed.  The gradient, threshold and trace steps are those of the pre-processing
// Canny (CCanyEdge); the smoothing and the suppression's single-precision rounding are this
// detector's own.  Output: edges black (0) on white (255); the outermost ring is always white.
//
// CDetectEdge::GetEdgeResult crops a region and runs CCanny on it.
#pragma once

#include "foundation/image/RawImage.h"

class CCanny {
public:
    // out becomes an image of src's size, depth and 300 dpi holding the edges.  A source that is
    // not 8-bit or is under 10 pixels in either direction leaves out untouched.  sigma has no
    // effect.
    void Canny(const CRawImage& src, double sigma, double lowRatio, double highRatio, CRawImage& out);

    void GaussianSmooth(const CRawImage& src, int width, int height, double sigma, unsigned char* smoothed);
    void DirGrad(const unsigned char* smoothed, int width, int height, int* gx, int* gy);
    void GradMagnitude(const int* gx, const int* gy, int width, int height, int* mag);
    void NonmaxSuppress(const int* mag, const int* gx, const int* gy, int width, int height, unsigned char* edge);
    void Hysteresis(const int* mag, int width, int height, double lowRatio, double highRatio, unsigned char* edge);
    void EstimateThreshold(const int* mag, int width, int height, int* high, int* low, const unsigned char* edge,
                           double highRatio, double lowRatio);
    void TraceEdgeEx(int y, int x, int low, unsigned char* edge, const int* mag, int width);
};

class CDetectEdge {
public:
    // Copies src, crops the copy to rect and, when the crop is 8-bit and at least 10 x 10, makes
    // out its edge image: 0.  Otherwise out is untouched and the answer is 1, so the caller can
    // tell that no edge image was made.
    int GetEdgeResult(const CRawImage& src, tagRECT rect, double lowRatio, double highRatio, CRawImage& out);
    // 1 when src is not 8-bit; otherwise the edges of the whole image: 0.
    static int GetCannyResult(const CRawImage& src, double lowRatio, double highRatio, CRawImage& out);
};
