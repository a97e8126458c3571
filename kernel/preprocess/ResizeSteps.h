// Steps that bring a document image to a working size:
//
//   CReSizeImage    (type 19) towards a target size: enlarges by a whole factor when the image is
//                   much too small (s > 1.4), reduces by block means when much too large
//                   (s < 0.8), where s = max(target width / width, target height / height)
//   CReSizeImageEx  (type 22) by target width / width on both axes when that differs from 1 by
//                   more than 5 %
//   CImageResizer   (type 23) an 8-bit image by two percentages, bilinear with pixel centres
//                   aligned (source x = (x + 0.5) / scale - 0.5)
//
// A target or scale that would give no usable size is refused: the image is left as it is.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CReSizeImage : public CProcessStep<CReSizeImage> {
public:
    static inline const wchar_t* const mark_CReSizeImage = L"CReSizeImage";
    static inline const wchar_t* const mark_nWidth = L"nWidth";
    static inline const wchar_t* const mark_nHeight = L"nHeight";

    bool Read(CMarkup& xml) override;
    int SetParams(int width, int height) {
        m_nWidth = width;
        m_nHeight = height;
        return 1;
    }
    // 0; the factor of the change is left in m_nRatio.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    // Enlarges 8- and 24-bit images by the factor rounded to a whole number (11-bit fixed-point
    // bilinear): 0 after enlarging or for another depth (unchanged); 1 when the whole factor is
    // 1 or less (nothing done).
    int ResizeImage(CRawImage& image, float factor);
    // 0 unchanged, c after an enlargement by c, -c after a reduction by c.
    int GetRatio() const { return m_nRatio; }

    int m_nWidth = 1280;
    int m_nHeight = 960;
    int m_nRatio = 0;
};

class CReSizeImageEx : public CProcessStep<CReSizeImageEx> {
public:
    static inline const wchar_t* const mark_CReSizeImage = L"CReSizeImageEx";
    static inline const wchar_t* const mark_nWidth = L"nWidth";
    static inline const wchar_t* const mark_nHeight = L"nHeight";

    bool Read(CMarkup& xml) override;
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nWidth = 2048;
    int m_nHeight = 1440;
};

class CImageResizer : public CProcessStep<CImageResizer> {
public:
    static inline const wchar_t* const mark_CResizeImage = L"CImageResizer";
    static inline const wchar_t* const attrN_nScaleX = L"nScaleX";
    static inline const wchar_t* const attrN_nScaleY = L"nScaleY";

    bool Read(CMarkup& xml) override;
    // 0 after scaling; -1 for an image that is not 8-bit or scales that leave no pixel
    // (unchanged).
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
};

}  // namespace libRURuzuKernal
