// Steps that change grey values without moving pixels:
//
//   CGaussianFilter         (type 15) separable mean filter of an 8-bit image, window size
//                                     2 * ceil(3 * sigma) + 1, cut at the borders
//   CHistogramEqualization  (type 18) histogram equalisation of an 8-bit image, or (nType 2) the
//                                     contrast stretch (v - 50) * 255 / 155
//   COptimizeImageOnClahe   (type 20) CLAHE of an 8-bit image or of each channel of a 24-bit one,
//                                     2 x 2 regions, 128 bins, clip factor fContrastType
//
// Images of other depths are left as they are.  Apart from the handled list of the base they
// keep no run state.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CGaussianFilter : public CProcessStep<CGaussianFilter> {
public:
    static inline const wchar_t* const mark_CGaussianFilter = L"CGaussianFilter";
    static inline const wchar_t* const attrf_Sigma = L"fSigma";

    // Reads "fSigma" as a whole number ("1.5" is 1, missing is 0).
    bool Read(CMarkup& xml) override;
    // Replaces an 8-bit image by GaussianSmooth of it; other depths are left.  0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    // dst = src with every pixel the mean of the window taps inside the image (src 8-bit).
    static void GaussianSmooth(const CRawImage& src, double sigma, CRawImage& dst);
    // Normalised Gaussian of (int)(2 * ceil(3 * sigma) + 1) taps (all zero for sigma <= 0).
    static std::vector<double> MakeGauss(double sigma);
    // Fixed-point Gaussian blur of an 8-bit src; pixels within size / 2 of the border keep their
    // values.  False (dst untouched) for other depths or a size below 1.
    static bool GassianBlur(const CRawImage& src, CRawImage& dst, int size, double sigma);
    // Kernel weights in 1/256 (normalised to sum 1 first).
    static std::vector<unsigned short> getGaussianKernel(int size, double sigma);

    double m_dSigma = 0.0;
};

class CHistogramEqualization : public CProcessStep<CHistogramEqualization> {
public:
    static inline const wchar_t* const mark_CHistogramEqualization = L"CHistogramEqualization";
    static inline const wchar_t* const attrN_nType = L"nType";

    bool Read(CMarkup& xml) override;
    // Equalises (or with m_nType 2 stretches) an 8-bit image; other depths are left.  0.
    int Process(CRawImage& image) override;
    // The same inside [left, right) x [top, bottom) only.
    int Process(CRawImage& image, tagRECT rect);
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    // dst (src's size and depth) = src through the equalisation table of its histogram.
    static void HistogramEqualization(const CRawImage& src, CRawImage& dst);
    // The same over the pixels of the rectangle; nothing when it is wider or taller than the image.
    static void HistogramEqualization(const CRawImage& src, CRawImage& dst, tagRECT rect);

    int m_nType = -1;
};

class COptimizeImageOnClahe : public CProcessStep<COptimizeImageOnClahe> {
public:
    static inline const wchar_t* const mark_COptimizeImageOnClahe = L"COptimizeImageOnClahe";
    static inline const wchar_t* const mark_fContrastType = L"fContrastType";

    bool Read(CMarkup& xml) override;
    // 1 when an 8- or 24-bit image was processed; 0 when the step is off (factor <= 1) or the
    // depth is another.  A plane the equalisation refuses (odd width, uniform) stays unchanged.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    float m_fContrastType = 1.0f;
};

}  // namespace libRURuzuKernal
