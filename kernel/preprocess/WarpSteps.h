// Automatic-processing steps that straighten a card photographed at a slant:
//
//   PerspectiveTransformRURuzu     (types 24, 28) warps the four corners handed in through
//                                  SetFourConers onto the destination rectangle
//   CPerspectiveTransformExRURuzu  (type 25) the locator of the image-processing interface finds,
//                                  warps and crops the card; the first card image is kept
//   CPerspectiveObjDectRURuzu      (type 27) the same with the object locator, whose models lie
//                                  below the data directory
//
// Destination corners, W x H the output size and L, R, T, B the offsets: top-left (L, T),
// top-right (R + W - 1, T), bottom-left (L, B + H - 1), bottom-right (R + W - 1, B + H - 1).
// Corners are given top-left, top-right, bottom-left, bottom-right.  Over an image set each
// processed work image also replaces its colour image.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class PerspectiveTransformRURuzu : public CProcessStep<PerspectiveTransformRURuzu> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveTransform";
    static inline const wchar_t* const mark_nType = L"nType";
    static inline const wchar_t* const mark_nWidth = L"nWidth";
    static inline const wchar_t* const mark_nHeight = L"nHeight";
    static inline const wchar_t* const mark_nOffsetLeft = L"nOffsetLeft";
    static inline const wchar_t* const mark_nOffsetRight = L"nOffsetRight";
    static inline const wchar_t* const mark_nOffsetTop = L"nOffsetTop";
    static inline const wchar_t* const mark_nOffsetBottom = L"nOffsetBottom";
    static inline const wchar_t* const mark_bIs180Rotate = L"bIs180Rotate";
    static inline const wchar_t* const mark_bIsValid = L"bIsValid";

    PerspectiveTransformRURuzu() { CalculateDestImageCrossCorners(); }

    // Reads the attributes (absent ones as 0) and computes the destination corners.
    bool Read(CMarkup& xml) override;
    // Warps the source corners onto the destination corners into nWidth x nHeight.  0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    void SetFourConers(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void GetAutoProcessInfo(int& type, bool& is180Rotate, bool& isValid) override;
    void GetAutoProcessScaleInfo(int& width, int& height) override;
    void CalculateDestImageCrossCorners();

    int m_nSrcX1 = 0, m_nSrcY1 = 0, m_nSrcX2 = 0, m_nSrcY2 = 0, m_nSrcX3 = 0, m_nSrcY3 = 0, m_nSrcX4 = 0,
        m_nSrcY4 = 0;
    int m_nHeight = 638;
    int m_nWidth = 1004;
    int m_nType = 0;
    bool m_bIs180Rotate = false;
    bool m_bIsValid = false;
    int m_nOffsetLeft = 0;
    int m_nOffsetRight = 0;
    int m_nOffsetTop = 0;
    int m_nOffsetBottom = 0;
    int m_nDstX1 = 0, m_nDstY1 = 0, m_nDstX2 = 0, m_nDstY2 = 0, m_nDstX3 = 0, m_nDstY3 = 0, m_nDstX4 = 0,
        m_nDstY4 = 0;

protected:
    // nType, nWidth, nHeight and the four offsets (absent ones as 0).
    void ReadSizeAndOffsets(CMarkup& xml);
};

// The shared layout of the two locator steps.
template <class Step>
class CLocatorStep : public CProcessStep<Step> {
public:
    static inline const wchar_t* const mark_nType = L"nType";
    static inline const wchar_t* const mark_nWidth = L"nWidth";
    static inline const wchar_t* const mark_nHeight = L"nHeight";
    static inline const wchar_t* const mark_nProcessOrder = L"nProcessOrder";

    bool Read(CMarkup& xml) override {
        if (!xmlread::Find(xml, Step::mark_CAutoProcess)) return false;
        m_nType = xmlread::Int(xml, mark_nType);
        m_nWidth = xmlread::Int(xml, mark_nWidth);
        m_nHeight = xmlread::Int(xml, mark_nHeight);
        m_nProcessOrder = xmlread::Int(xml, mark_nProcessOrder);
        return true;
    }
    // Stops at the first image whose Process answered non-zero and answers that; otherwise 0.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override {
        return this->RunEachIntoColour(images, index, true);
    }

    int m_nHeight;
    int m_nWidth;
    int m_nType;
    int m_nProcessOrder = 0;

protected:
    CLocatorStep(int height, int width, int type) : m_nHeight(height), m_nWidth(width), m_nType(type) {}
    // Keeps the first card image of a positive answer: 0; otherwise the answer, image unchanged.
    static int KeepFirst(int answer, std::vector<CRawImage>& cards, CRawImage& image) {
        if (answer <= 0 || cards.empty()) return answer > 0 ? 0 : answer;
        image = cards.front();
        return 0;
    }
};

class CPerspectiveTransformExRURuzu : public CLocatorStep<CPerspectiveTransformExRURuzu> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveTransformEx";
    CPerspectiveTransformExRURuzu() : CLocatorStep(1036, 1472, 0) {}
    int Process(CRawImage& image) override;
};

class CPerspectiveObjDectRURuzu : public CLocatorStep<CPerspectiveObjDectRURuzu> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"PerspectiveObjDectRURuzu";
    CPerspectiveObjDectRURuzu() : CLocatorStep(709, 1039, 6) {}
    // Without a known data directory the locator cannot load its models: -100, image unchanged.
    int Process(CRawImage& image) override;
};

}  // namespace libRURuzuKernal
