// CEdgeDrawing: straight segments of a rectangle of an image by Edge Drawing.  The grey crop is
// resampled and smoothed, a Sobel gradient thresholded, anchors (local maxima across the edge,
// anchor threshold 8) picked in row order, and from each anchor a one-way walk follows the ridge,
// cutting its chain wherever the edge direction flips.  Every chain of at least max(10, minimum
// length) points is fitted by total least squares; curved chains (more than a fifth of the points
// over 3 pixels off) are rejected and the end points snapped onto the fitted line.  The lines are
// merged (chain merging in EdgeDrawing, pairwise merging with a gradient test in EdgeDrawingEX)
// and mapped back into the coordinates of the whole image.
//
// Gradient magnitudes are stored whole, in 16 bits.  The random sampling of the merge's gap test
// draws from the object's own generator, seeded with 1 at construction: a fresh object gives the
// same lines for the same image.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "foundation/image/RawImage.h"

struct LINE_INFO {
    tagPOINT ptStart;
    tagPOINT ptEnd;
    int nAngle = 0;
};

// y = k x + b; nType 0 ordinary, 1 no spread in x, 2 a single point.
struct LineEquation {
    double dSlope = 0.0;
    double dIntercept = 0.0;
    int nType = 0;
};

struct Gaussian_Filter {
    int nSize = 0;
    float fSigma = 0.0f;
    std::vector<std::vector<double>> ppKernel;
};

struct ImgInfo {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char*> ppData;
    int nWidth = 0;
    int nHeight = 0;
};

class CEdgeDrawing {
public:
    // 1 for a scale within 1e-6 of 0 (nothing done), -1 for an image without pixels, else 0.
    int EdgeDrawing(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength);
    int EdgeDrawingEX(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength,
                      bool mergeHorizontal);
    void GetLine(std::vector<LINE_INFO>& horizontal, std::vector<LINE_INFO>& vertical) const;

    // ---- steps ----
    void ZoomGrayImgEx(unsigned char** src, int width, int height, unsigned char** dst, double scale);
    void GaussianSmooth(unsigned char** src, int width, int height, unsigned char* dst);
    bool GaussianBlur(unsigned char* dst, unsigned char** src, int width, int height, int size, double sigma);
    static bool GaussianSpecial(Gaussian_Filter*& filter, int size, float sigma);
    static bool BorderHandle(ImgInfo& result, const ImgInfo& source, int size, int fill);
    void CalGradient(const unsigned char* smoothed, uint16_t* gradient, unsigned char* direction, int threshold);
    void CalGradientEX(const unsigned char* smoothed, uint16_t* gradient, unsigned char* direction,
                       int threshold, int size);
    void MarkAndConnectAchor(const uint16_t* gradient, const unsigned char* direction, unsigned char* visited,
                             int anchorThreshold, int minLength);
    void TraceEdge(const uint16_t* gradient, const unsigned char* direction, unsigned char* visited, int x, int y,
                   std::vector<std::vector<tagPOINT>>& chains, int minLength);
    bool LineFit(const std::vector<tagPOINT>& chain, LINE_INFO& line, bool& horizontal);

    // ---- merging ----
    int qxmergeHorLineBase(std::vector<LINE_INFO>& lines);
    int qxmergeVerLineBase(std::vector<LINE_INFO>& lines);
    int MergeHorOrVerLine(const uint16_t* gradient, int width, int height, bool horizontal);
    bool MergeLine(LINE_INFO& result, LINE_INFO a, LINE_INFO b, const uint16_t* gradient, int width, int height);
    static void DataDenoise(std::vector<tagPOINT>& points);
    static void LeastSquareLineFit(LineEquation& equation, double& residual, std::vector<tagPOINT> points,
                                   std::vector<float> weights);
    bool LineIsGradientSubSet(const LINE_INFO& line, const uint16_t* gradient, int width, int height);
    void LineSlopeVerHand(std::vector<tagPOINT>& points, const LINE_INFO& line, int count);
    void lineSlopeNoVerHand(std::vector<tagPOINT>& points, float slope, const LINE_INFO& line, int count);
    static bool MergeLineOperate(LINE_INFO& result, LINE_INFO& a, LINE_INFO& b);
    static bool LineMerge(LINE_INFO& kept, LINE_INFO& other);
    static float CalLineEquationY(float slope, float x, tagPOINT point);

    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<LINE_INFO> m_vecHorLine;
    std::vector<LINE_INFO> m_vecVerLine;

private:
    int Run(CRawImage& image, tagRECT rect, float scale, int gradientThreshold, int minLength, bool extended,
            bool mergeHorizontal);
    std::mt19937 m_random{1};
};
