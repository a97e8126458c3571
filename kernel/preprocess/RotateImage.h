// Steps that turn a document upright:
//
//   CRotateEx              (type 12) turns by a fixed rotation option (1 clockwise, 2 half a
//                                    turn, 3 anticlockwise; anything else leaves the image)
//   CRotateImage           (type 16) judges sideways (CJudgeLayMode) and upside down (characters
//                                    read both ways up vote) and turns the image in place
//   CAutoRotateInTemplate  (type 17) judges a reduced copy, then turns the image alike
//
// AutoRotate answers the turn it made as a rotation option: bit 0 a quarter turn clockwise, bit 1
// a half turn after it (3 = a quarter turn anticlockwise); -1 for an image without pixels.
//
// Characters are read with the recognition kernel's general recogniser (CRecog::RecogCharEx: main
// type 1, sub type 7, filter 511, filling 1; "pntQXPENPDA.lib" of the engine directory).  Without
// the dictionary no character is read (code 0, a look-alike) and AutoRotate skips the upside-down
// stage (leaving m_vecTextLines empty).  Component rectangles are left/top inclusive, right/bottom
// exclusive.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CRotateImage : public CProcessStep<CRotateImage> {
public:
    static inline const wchar_t* const mark_CRotateImage = L"CRotateImage";
    static inline const wchar_t* const attrN_bRotate = L"bRotate";

    bool Read(CMarkup& xml) override;
    // AutoRotate(image, 3).
    int Process(CRawImage& image) override;
    // Fills and marks every image; turns the work images only when m_bRotate.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    // Type 1 sideways only, 2 upside down only, anything else both.  See the file head.
    int AutoRotate(CRawImage& image, int type);
    int InitImage(const CRawImage& image, CRawImage& grey, CRawImage& grey180, CRawImage& binary);
    bool Auto180Rotate(CRawImage& image, CRawImage& grey, CRawImage& grey180, CRawImage& binary);

    int CalculateCCN(CRawImage& binary, std::vector<tagRECT>& components);
    int CalculateCCNEx(CRawImage& binary, std::vector<tagRECT>& components, tagRECT& box);
    int MergeCharVertical(std::vector<tagRECT>& components);
    int GenerateTextLines(CRawImage& image, std::vector<tagRECT>& components, std::vector<std::vector<tagRECT>>& lines);
    int CalWordLinePos(CRawImage& image, const std::vector<tagRECT>& components, std::vector<tagRECT>& bands);
    int CalCurTextLine(tagRECT band, const std::vector<tagRECT>& components, std::vector<std::vector<tagRECT>>& lines);
    int RecognizeSingleLine(const CRawImage& grey, const CRawImage& grey180, const std::vector<tagRECT>& rects,
                            std::vector<_OCR_RESULT>& upright, std::vector<_OCR_RESULT>& turned);
    bool EvaluateOrientationBySingleLine(const std::vector<_OCR_RESULT>& upright,
                                         const std::vector<_OCR_RESULT>& turned, bool& upsideDown);
    bool Evaluate180OrientationByTextLines(const CRawImage& grey, const CRawImage& grey180,
                                           const std::vector<std::vector<tagRECT>>& lines, bool& upsideDown);
    int Evaluate180OrientationByCCN(const CRawImage& grey, const CRawImage& grey180,
                                    const std::vector<tagRECT>& components, bool& upsideDown);
    int CaculateOrientationWeight(const std::vector<_OCR_RESULT>& upright, const std::vector<_OCR_RESULT>& turned,
                                  int& uprightWeight, int& turnedWeight);

    static bool IsEngDigChar(uint16_t code);
    static bool IsChineseChar(uint16_t code);
    static bool IsLookAlike(uint16_t code);
    static int mid(int a, int b, int c);
    static bool IsValidNNC(const tagRECT& last, const tagRECT& next);
    static int MergeChar(std::vector<tagRECT>& boxes, int i, int j);
    static void EraseBlackRect(CRawImage& binary, const tagRECT& rect);
    static bool sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool sort_knnc(const std::vector<tagRECT>& a, const std::vector<tagRECT>& b) { return a.size() > b.size(); }

    std::vector<std::vector<tagRECT>> m_vecTextLines;
    bool m_bRotate = false;
};

class CRotateEx : public CProcessStep<CRotateEx> {
public:
    static inline const wchar_t* const mark_CRotateEx = L"CRotateEx";
    static inline const wchar_t* const attrN_nRotateType = L"nRotateType";

    bool Read(CMarkup& xml) override;
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nRotateType = 0;
};

class CAutoRotateInTemplate : public CProcessStep<CAutoRotateInTemplate> {
public:
    static inline const wchar_t* const mark_CAutoRotateInTemplate = L"CAutoRotateInTemplate";
    static inline const wchar_t* const mark_nRotateType = L"nRotateType";

    bool Read(CMarkup& xml) override;
    // Judges a copy (block-averaged by 2 from 1,010,000 pixels, by 4 from 3,010,000) and turns the
    // image alike: 0 turned, -1 not.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nRotateType = 0;
};

}  // namespace libRURuzuKernal
