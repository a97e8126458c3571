// CCanyEdge: black-on-white edge images by the Canny method.
//
//   GaussianSmooth   separable Gaussian of n = 2 ceil(3 sigma) + 1 taps, normalised; at the
//                    border the weights that fall inside the image are renormalised; the
//                    vertical pass truncates.  A sigma that gives no usable kernel (sigma <= 0,
//                    or not a number) leaves the pixels unsmoothed.
//   DirGrad          central differences with neighbours clamped to the image
//   GradMagnitude    (int)(sqrt(gx^2 + gy^2) + 0.5)
//   NonmaxSuppress   candidates (128) where the magnitude is not below the two values
//                    interpolated along the gradient; the outermost rows and columns are 0
//   Hysteresis       thresholds from the candidates' magnitude histogram (EstimateThreshold),
//                    strong candidates (255) grown along one greedy path of weak ones
//                    (TraceEdgeEx); everything else becomes 0
//
// Buffers are packed W x H, row-major.  CannyFilter wraps the method for an image.  No state is
// kept between calls.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

class CCanyEdge {
public:
    CCanyEdge() = default;
    virtual ~CCanyEdge() = default;

    // dst becomes an 8-bit, 300-dpi image of src's size with edge pixels 0 and all others 255: 1.
    // A 24-bit src is turned grey in place (filter 0) and a 1-bit src grey in place first.  An
    // empty src, or one of another depth, gives 0 and leaves dst.
    int CannyFilter(CRawImage& src, CRawImage& dst, double sigma, double ratioLow, double ratioHigh);
    // The whole method on a packed grey buffer: edges gets 255 for edge pixels, 0 elsewhere.
    void Canny(const unsigned char* pixels, int width, int height, unsigned char* edges, double sigma,
               double ratioLow, double ratioHigh);
    void GaussianSmooth(const unsigned char* pixels, int width, int height, double sigma, unsigned char* smoothed);
    void DirGrad(const unsigned char* smoothed, int width, int height, int* gradX, int* gradY);
    void GradMagnitude(const int* gradX, const int* gradY, int width, int height, int* magnitude);
    // singleSums rounds the two interpolated values to single precision before the comparison
    // (the classic detector of the line finders does so); by default they stay double.
    void NonmaxSuppress(const int* magnitude, const int* gradX, const int* gradY, int width, int height,
                        unsigned char* edges, bool singleSums = false);
    void Hysteresis(const int* magnitude, int width, int height, double ratioLow, double ratioHigh,
                    unsigned char* edges);
    void EstimateThreshold(const int* magnitude, int width, int height, int* high, int* low,
                           const unsigned char* edges, double ratioHigh, double ratioLow);
    void TraceEdgeEx(int row, int column, int low, unsigned char* edges, const int* magnitude, int width);
    // The smoothing kernel: n taps from -n/2 to n/2, normalised; empty when sigma gives none.
    static std::vector<double> MakeGauss(double sigma);
};

}  // namespace libRURuzuKernal
