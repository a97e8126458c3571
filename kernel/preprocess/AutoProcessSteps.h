// Steps that bring a photographed or scanned card into reading position:
//
//   CRURuzuAutoProcess     (type 21) the automatic cropper finds the card (kind by the card's
//                                    main identifier), it is cut out, brought towards 1280 x 960
//                                    (960 x 1280 for a portrait card), turned upright by the
//                                    cropper's direction code or a text-direction judgement, and
//                                    a small tilt is rotated away
//   CRURuzuAutoProcessEx   (type 22) the same with each stage switched by a flag, or without the
//                                    cropper: tilt correction, orientation step, resize
//   CRURuzuAutoProcessEx2  (type 23) cuts out the rectangle handed in by SetCropInfo, rotates the
//                                    handed-in angle away and turns it over on request
//
// Tilt bounds are inclusive for the first two and exclusive for the third.  The text-direction
// type (nRotateType: 1 portrait, 2 landscape, 3 both) is narrowed by the cropper's landscape flag
// for each image on its own.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CRURuzuAutoProcess : public CProcessStep<CRURuzuAutoProcess> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"CRURuzuAutoProcess";
    static inline const wchar_t* const mark_nAuCropType = L"nCropType";
    static inline const wchar_t* const mark_nRotateType = L"nRotateType";
    static inline const wchar_t* const mark_bSameSize = L"bSameSize";
    static inline const wchar_t* const mark_nFilledType = L"nFilledType";
    static inline const wchar_t* const mark_nMinAngle = L"nMinAngle";
    static inline const wchar_t* const mark_nMaxAngle = L"nMaxAngle";

    bool Read(CMarkup& xml) override;
    // 0 always; an unknown card identifier or no card found leaves the image.
    int Process(CRawImage& image) override;
    // Processes the work images; the colour images stay.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    // The cropper kind of a card main identifier; -1 for none.
    static int CropKind(int cropType);

    int m_nCropType = 0;
    int m_nRotateType = 3;
    bool m_bSameSize = true;
    int m_nFilledType = 0;
    double m_nMinAngle = 0.017;
    double m_nMaxAngle = 0.3;

protected:
    // Finds region 0 of the cropper for kind and crops it into card: false when none came back.
    static bool CropCard(const CRawImage& image, int kind, CRawImage& card, int& direction, float& angle,
                         bool& landscape);
    // Direction code 2, 3, 4: anticlockwise, half, clockwise; 0 the text-direction judgement.
    void Orient(CRawImage& card, int direction, bool landscape) const;
    // Rotates the angle away when minimum <= |angle| <= maximum.
    void Untilt(CRawImage& card, float angle) const;
};

class CRURuzuAutoProcessEx : public CRURuzuAutoProcess {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"CRURuzuAutoProcessEx";
    static inline const wchar_t* const mark_nAutoCropType = L"nCropType";
    static inline const wchar_t* const mark_bCrop = L"bCrop";
    static inline const wchar_t* const mark_bRotate = L"bRotate";
    static inline const wchar_t* const mark_bTilt = L"bTilt";
    static inline const wchar_t* const mark_bResize = L"bResize";
    static inline const wchar_t* const mark_nWidth = L"nWidth";
    static inline const wchar_t* const mark_nHeight = L"nHeight";

    bool Read(CMarkup& xml) override;
    int Process(CRawImage& image) override;
    // Also copies each processed work image into its colour image.
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    // type a mask (1 crop, 2 rotate, 4 tilt): mode 1 sets the flags to it, another mode clears
    // the flags of the mask; 0 clears all three; outside 0..7 nothing.
    void SetProcessType(int type, int mode) override;
    std::unique_ptr<CProcessImgBase> Clone() const override {
        return std::make_unique<CRURuzuAutoProcessEx>(*this);
    }

    bool m_bCrop = false;
    bool m_bRotate = false;
    bool m_bTilt = false;
    bool m_bResize = false;
    int m_nWidth = 1280;
    int m_nHeight = 960;
};

class CRURuzuAutoProcessEx2 : public CProcessStep<CRURuzuAutoProcessEx2> {
public:
    static inline const wchar_t* const mark_CAutoProcess = L"CRURuzuAutoProcessEx2";
    static inline const wchar_t* const mark_nAutoCropType = L"nCropType";
    static inline const wchar_t* const mark_bSameSize = L"bSameSize";
    static inline const wchar_t* const mark_nFilledType = L"nFilledType";
    static inline const wchar_t* const mark_nMinAngle = L"nMinAngle";
    static inline const wchar_t* const mark_nMaxAngle = L"nMaxAngle";
    static inline const wchar_t* const mark_bIs180Rotate = L"bIs180Rotate";
    static inline const wchar_t* const mark_bIsValid = L"bIsValid";
    static inline const wchar_t* const mark_bTilt = L"bTilt";

    bool Read(CMarkup& xml) override;
    // -1 (image unchanged) for a rectangle that is empty, inverted or not inside the image; 0.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;
    void SetCropInfo(tagRECT rect, bool turnOver, float angle) override;
    void GetAutoProcessInfo(int& cropType, bool& is180Rotate, bool& isValid) override;

    int m_nCropType = 0;
    bool m_bSameSize = true;
    int m_nFilledType = 0;
    double m_nMinAngle = 0.017;
    double m_nMaxAngle = 0.3;
    bool m_bIs180Rotate = false;
    bool m_bIsValid = false;
    bool m_bTilt = false;
    float m_fCropAngle = 0.0f;
    bool m_bTurnOver = false;
    tagRECT m_rcCrop{0, 0, 0, 0};
};

}  // namespace libRURuzuKernal
