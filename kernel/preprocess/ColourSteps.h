// Steps that change pixel values or depth without moving the document:
//
//   CTrueColorToGrayEx  (type 1)  colour to grey by filter code (-1: plain luminance)
//   CIDGrayToBinaryEx   (type 2)  grey to black and white: several strip binarisations kept
//                                 black only where all of them are black
//   CBlurAverage        (type 6)  mean filter of a grey image
//   CMedianFilterEx     (type 7)  median filter
//   CCorrectImgShape    (type 11) straightens a fixed quadrilateral of a 573 x 377 scan
//   CInvertImage        (type 13) inverts the process rectangle (all of the image without one)
//
// Apart from the handled list of the base they keep no run state.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CTrueColorToGrayEx : public CProcessStep<CTrueColorToGrayEx> {
public:
    static inline const wchar_t* const mark_CTrueColorToGray = L"CTrueColorToGrayEx";
    static inline const wchar_t* const attrN_nFilter = L"nFilter";

    bool Read(CMarkup& xml) override;
    // A 24-bit image becomes grey: 1; other depths are left: 0.
    int Process(CRawImage& image) override;
    // Fills every empty work image; converts and marks only the 24-bit ones.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nFilter = -1;
};

struct BINARYPARAM {
    int nMethod = 0;    // binarisation method number of the image library
    int nBlockNum = 0;  // vertical strips binarised separately (below 1: all white)
};

class CIDGrayToBinaryEx : public CProcessStep<CIDGrayToBinaryEx> {
public:
    static inline const wchar_t* const mark_CGrayToBinary = L"CGrayToBinaryEx";
    static inline const wchar_t* const mark_vecBinaryParam = L"vecBinaryParam";
    static inline const wchar_t* const mark_BinaryParam = L"BINARYPARAM";
    static inline const wchar_t* const attrN_nMethod = L"nMethod";
    static inline const wchar_t* const attrN_nBlockNum = L"nBlockNum";
    static inline const wchar_t* const attrN_nFusionMethod = L"nFusionMethod";

    // False without "vecBinaryParam" (the position is back on the step's element).
    bool Read(CMarkup& xml) override;
    // Binarises an 8-bit image by every parameter and keeps black where all results are black;
    // an empty parameter list leaves the image.  0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    std::vector<BINARYPARAM> m_vecBinaryParam;
    int m_nFusionMethod = 0;  // read and copied; the combination does not depend on it
};

class CBlurAverage : public CProcessStep<CBlurAverage> {
public:
    static inline const wchar_t* const mark_CBlurAverage = L"CBlurAverage";
    static inline const wchar_t* const attrN_nType = L"nType";

    bool Read(CMarkup& xml) override;
    // Mean-filters an 8-bit image in place: the filter's answer; other depths: 1, unchanged.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nType = 0;
};

class CMedianFilterEx : public CProcessStep<CMedianFilterEx> {
public:
    static inline const wchar_t* const mark_CMedianFilterEx = L"CMedianFilterEx";

    bool Read(CMarkup& xml) override;
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
};

class CCorrectImgShape : public CProcessStep<CCorrectImgShape> {
public:
    bool Read(CMarkup& xml) override;
    // Maps the corners (7, 0), (572, 0), (0, 376), (557, 356) onto an upright rectangle.  An
    // image that does not hold all four corners (smaller than 573 x 377) is left as it is.  0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
};

class CInvertImage : public CProcessStep<CInvertImage> {
public:
    static inline const wchar_t* const mark_CInvertImage = L"CInvertImage";

    bool Read(CMarkup& xml) override;
    // Inverts [left, right) x [top, bottom) of the process rectangle clipped to the image (all of
    // it for an all-zero rectangle): 1, or 0 for an image without pixels.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
};

}  // namespace libRURuzuKernal
