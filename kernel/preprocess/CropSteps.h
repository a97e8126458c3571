// Steps that cut the document out of its background:
//
//   CCropImage           (type 9)  keeps a fixed rectangle of large scans
//   CAutoCropInTemplate  (type 10) keeps the card rectangle the automatic card cropper finds
//   CEraseBlackBorderEx  (type 3)  removes the dark scanner border; remembers the rectangle it
//                                  kept so that positions can be mapped back
//
// (CAutoCropImage, type 14, which finds the card edges itself, lives in AutoCropImage.h.)
// Rectangles have left and top inclusive, right and bottom exclusive; the image library's crop
// clamps them to the image.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CCropImage : public CProcessStep<CCropImage> {
public:
    static inline const wchar_t* const mark_CCropImage = L"CCropImage";
    static inline const wchar_t* const mark_vecCCropImage = L"vecCCropImage";
    static inline const wchar_t* const attrN_nMinSrcWidth = L"nMinSrcWidth";
    static inline const wchar_t* const attrN_nMinSrcHeight = L"nMinSrcHeight";
    static inline const wchar_t* const attrN_nUnitType = L"nUnitType";
    static inline const wchar_t* const attrN_nRotateType = L"nRotateType";

    bool Read(CMarkup& xml) override;
    // Once, and only with a resolution pair: the rectangle to pixels and the minimum size from
    // 1/1000 inch to pixels (resolution x value / 1000).  True.
    bool Convert(int width, int height) override;
    // With a resolution pair and an image at least the minimum size: crops it to the rectangle.
    int Process(CRawImage& image) override;
    // Crops every image not yet handled when image index is at least the minimum size (the
    // resolution is not asked).
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    // Empties list and reads "vecCCropImage" into it; false when it is missing.
    static bool ReadALL(CMarkup& xml, std::vector<CCropImage>& list);

    int m_nMinSrcWidth = 6000;
    int m_nMinSrcHeight = 4000;
    int m_nUnitType = 0;  // 0 values as read, 1 converted to pixels
    int m_nRotateType = 0;
};

// The automatic cropper's card kind for a crop type (2, 3, 5, 6, 1030 to 1032); -1 for a type it
// does not serve.
int CropperKind(int cropType);

class CAutoCropInTemplate : public CProcessStep<CAutoCropInTemplate> {
public:
    static inline const wchar_t* const mark_CAutoCropInTemplate = L"CAutoCropInTemplate";
    static inline const wchar_t* const mark_nCropType = L"nCropType";

    bool Read(CMarkup& xml) override;
    // Crops the image to the first card the automatic cropper finds of the kind of m_nCropType
    // (2, 3 identity card; 5 driving licence; 6 vehicle licence; 1030 health card; 1031, 1032
    // Taiwan identity card); any other type, or no card, leaves the image.  0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    int m_nCropType = 0;
};

class CEraseBlackBorderEx : public CProcessStep<CEraseBlackBorderEx> {
public:
    static inline const wchar_t* const mark_CEraseBlackBorder = L"CEraseBlackBorderEx";

    // The first "RECT" child bounds the border search from outside (m_rcProcess), the second
    // from inside (m_rcUnProcess).
    bool Read(CMarkup& xml) override;
    bool Convert(int width, int height) override;
    int Process(CRawImage& image) override;
    // Finds the content rectangle of an 8- or 24-bit image and crops the image to it, writing
    // it to found and to the class-wide area: 0.  An image too dark or too bright in its middle,
    // or limits that leave no content, leave the image and found: 0.  1-bit or empty: 1.
    int Process(CRawImage& image, tagRECT& found);
    // Measures on image index, then crops every image of the set to the same rectangle.  When
    // image index is not cropped (too dark or too bright) no image is.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    // Forgets the run: the handled list, m_rcErased and the class-wide area.
    void RemoveTemporaryData() override;
    // Adds the top-left corner of the kept rectangle: 1; before a run 0 (point kept).
    int InverseMappingPoint(std::vector<CRawImagePlus>& images, tagPOINT& point) override;

    bool SetUnProcessArea(tagRECT rect) {
        m_rcUnProcess = rect;
        return true;
    }
    // The rectangle kept by the most recent run of any instance since the last reset: 0.
    int GetArea(tagRECT& rect) const {
        rect = nArea;
        return 0;
    }
    static void ResetArea() { nArea = tagRECT(); }

    tagRECT m_rcUnProcess;
    tagRECT m_rcErased;
    static inline tagRECT nArea;
};

}  // namespace libRURuzuKernal
