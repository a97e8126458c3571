// ExclusiveCard: whether an image shows a given side of an identity card (kind 4 the number
// side, kind 5 the authority side) or the title of a vehicle licence, by reading the characters
// of a fixed band and counting the side's key characters and the digits.
//
//   RTprocess         video road: a card warped to 856 x 540, fixed bands per kind
//   process (image)   a cut-out landscape card: proportional bands
//   VsProcess         the still road's character boxes of a grey band
//   process (points)  a card given by corners, upright (0) or upside down (2)
//   RTDrivingProcess  a vehicle licence warped to 880 x 600: title, then issue date
//
// Entry points crop (and the point road turns) the image they are given in place; the caller's
// image must outlive the check.  Characters are read through the image-processing side's
// character reader (corners::Recog()).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "corners/CornerPorts.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

class ExclusiveCard {
public:
    explicit ExclusiveCard(tagRECT* numberRegion);
    ~ExclusiveCard();
    ExclusiveCard(const ExclusiveCard&) = delete;
    ExclusiveCard& operator=(const ExclusiveCard&) = delete;

    static bool IsCropRegionEmpty(const tagRECT* rect);

    int RTprocess(CRawImage image, const int& kind);
    int process(CRawImage image, const int& kind);
    int VsProcess(CRawImage& image, int kind, std::vector<tagRECT> boxes);
    int process(CRawImage* image, int rotation, const std::vector<tagPOINT>& points, const int& kind);
    bool init(CRawImage* image, int rotation, const std::vector<tagPOINT>& points, const int& kind);
    bool RTDrivingProcess(CRawImage image);
    bool ProcessEx(CRawImage image, tagRECT band, const wchar_t* keys, int keyCount, int minimum, int subType);
    bool RecognizeEx(std::vector<OCR_RESULT>& characters, CRawImage image, corners::RecogPort& recog,
                     std::vector<tagRECT> boxes);
    int ExclusiveEx(std::vector<OCR_RESULT>& characters, const wchar_t* keys, int keyCount, int minimum);

    bool ConnectAnalyse();
    bool RecogChar();
    int Exclusive(int mode);
    int MatchChar(std::map<wchar_t, int>& keys);
    int ExclusiveObverseSide(std::map<wchar_t, int>& keys, int mode);
    int ExclusiveReverseSide(std::map<wchar_t, int>& keys, int mode);
    bool RTCheckNumSlant();
    bool RTCheckSlant(CRawImage image);
    bool RTCheckCharSlant(CRawImage image);
    void MergeCCN(std::vector<tagRECT>& boxes);
    bool RTCropImg();
    bool CropImgEx();
    bool RotateImg();
    bool CropImg();
    bool CalCropRegion();
    bool ExpandNumberRegion();

    static bool compareRecgLeft(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
    static bool sort_x(const tagRECT& a, const tagRECT& b) { return a.left > b.left; }
    static bool sort_right(const tagRECT& a, const tagRECT& b) { return a.right > b.right; }

    CRawImage* m_pSrcImage = nullptr;  // not owned
    int m_nRotate = -1;
    std::vector<tagPOINT> m_vecPoints;
    int m_nCardType = -1;
    std::unique_ptr<tagRECT> m_pCardRect;
    std::unique_ptr<tagRECT> m_pNumberRect;
    std::vector<tagRECT> m_vecCharRect;
    std::vector<OCR_RESULT> m_vecOcrResult;

private:
    bool CropStored(tagRECT rect);
    int CountFound(const std::map<wchar_t, int>& keys, const wchar_t* from, int count) const;
};
