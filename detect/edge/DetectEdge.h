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

#include <vector>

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

// The mean of 2 half + 1 taps per direction, each weighted 1/7, renormalised where taps fall
// outside the image: a double horizontal pass, then a single-precision vertical pass whose
// weighted sum is truncated before the division.  Packed W x H output.
void MeanSmooth(unsigned char** rows, int width, int height, int half, unsigned char* smoothed);

// CDetectEdge also keeps older edge operators of 8- and 24-bit images.  Each answers 1 when the
// input has the wrong depth (or an output has the wrong size) and 0 otherwise, unless said.
class CDetectEdge {
public:
    // Crops rect out of src and, when the crop is 8-bit and at least 10 x 10, makes out its edge
    // image: 0.  Otherwise (a rectangle outside the image included) out is untouched and the
    // answer is 1, so the caller can tell that no edge image was made.
    int GetEdgeResult(const CRawImage& src, tagRECT rect, double lowRatio, double highRatio, CRawImage& out);
    // 1 when src is not 8-bit; otherwise the edges of the whole image: 0.
    static int GetCannyResult(const CRawImage& src, double lowRatio, double highRatio, CRawImage& out);

    // The Canny pipeline on image rows (the first image is not used): mean smoothing, central
    // differences, suppression interpolated in double, histogram hysteresis; edges black on white.
    int GetEdgeBase(const CRawImage& unused, const CRawImage& src, double lowRatio, double highRatio, CRawImage& out);
    // Its steps.  Gradient and magnitude buffers are packed W x H.
    int GaussianSmooth(const CRawImage& src, double sigma, CRawImage& out);
    int GetSobelEdge(const CRawImage& src, std::vector<int>& gx, std::vector<int>& gy, std::vector<int>& mag);
    int NonmaxSuppress(const std::vector<int>& mag, const std::vector<int>& gx, const std::vector<int>& gy, int width,
                       int height, CRawImage& out);
    int Hysteresis(const std::vector<int>& mag, int width, int height, double lowRatio, double highRatio,
                   CRawImage& out);
    int EstimateThreshold(const std::vector<int>& mag, int width, int height, int& high, int& low,
                          const CRawImage& out, double highRatio, double lowRatio);
    int TraceEdgeEx(int y, int x, int low, CRawImage& out, const std::vector<int>& mag, int width);

    // Colour gradient of a 24-bit image: horizontal and vertical channel distances and magnitude.
    int GetColorEdgeBase(const CRawImage& src, std::vector<int>& horizontal, std::vector<int>& vertical,
                         std::vector<int>& mag);
    // Colour regions of a 24-bit image: out (8-bit) starts at 128; the first pixel still at 128 in
    // row order seeds a region that grows to the right and lower neighbours of its pixels whose
    // B, G and R each differ by less than 10 from the pixel they are reached from (255); a
    // dissimilar neighbour is marked 2.  A region claims only pixels no earlier region took.
    int GetColorEdge(const CRawImage& src, CRawImage& out);
    // 8 x centre minus the eight neighbours, for interior pixels.
    int GetLaplaceEdge(const CRawImage& src, std::vector<std::vector<int>>& out);
    // White, with pixels (2 or more from every border) black when 1 to 3 of their neighbours lie
    // within 10 grey levels.  Always 1.
    int GetSusanResult(const CRawImage& src, CRawImage& out);
    // Stretches the grey range to 0..255 unless it already spans more than 220; out must have
    // src's size.
    int ContrastStretch(const CRawImage& src, CRawImage& out);
    // Maps each grey through its cumulative histogram times 255, the low byte kept; out must have
    // src's size.
    int GrayHistogram(const CRawImage& src, CRawImage& out);
    // The strongest of the eight Kirsch compass responses, clamped to 0..255 and stored as 255
    // minus it; 0 when the (grey) copy is 8-bit, else 1.
    int GetKirschEdge(const CRawImage& src, CRawImage& out);
};
