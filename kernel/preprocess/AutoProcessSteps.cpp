/*
 * Cuts a card out of a picture and turns it upright, by settings that Read takes from XML.
 * CRURuzuAutoProcess and CRURuzuAutoProcessEx share CropCard, Orient and Untilt, so the direction,
 * angle and landscape flag of one cropper search steer the later stages. CRURuzuAutoProcessEx2
 * does no search and needs SetCropInfo before Process. Each Process works on a local card and
 * assigns it to the image as its last step, so an early return leaves the image as it was.
 */
#include "kernel/preprocess/AutoProcessSteps.h"

#include <cmath>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/ResizeSteps.h"
#include "kernel/preprocess/RotateImage.h"
#include "kernel/preprocess/TiltCorrection.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

namespace {

double Double(CMarkup& xml, const wchar_t* attr) { return CCommanfuncRURuzu::Wtof(xmlread::Text(xml, attr).c_str()); }

void Resize(CRawImage& card, int width, int height) {
    CReSizeImage resize;
    resize.SetParams(width, height);
    resize.Process(card);
}

// Rotates from a copy because the result is written into card itself.
void RotateAway(CRawImage& card, float angle, bool sameSize, int filled) {
    CRawImage copy(card);
    copy.RotateEx(&card, 0, angle, 1, sameSize ? 1 : 0, filled);
}

// Takes bounds but no angle, for the routes where no usable angle was handed in.
void Tilt(CRawImage& card, double minAngle, double maxAngle, int filled) {
    CTiltCorrection tilt;
    tilt.SetParams(minAngle, maxAngle, filled);
    tilt.Process(card);
}

}  // namespace

// ---- CRURuzuAutoProcess ------------------------------------------------------------------------

bool CRURuzuAutoProcess::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    m_nCropType = xmlread::Int(xml, mark_nAuCropType);
    m_nRotateType = xmlread::Int(xml, mark_nRotateType);
    m_bSameSize = xmlread::NonZero(xml, mark_bSameSize);
    m_nFilledType = xmlread::Int(xml, mark_nFilledType);
    m_nMinAngle = Double(xml, mark_nMinAngle);
    m_nMaxAngle = Double(xml, mark_nMaxAngle);
    return true;
}

// Several identifiers may share a kind: 1031 and 1032 both give 1. The -1 makes Process stop
// before any search.
int CRURuzuAutoProcess::CropKind(int cropType) {
    switch (cropType) {
        case 2:
        case 3: return 0;
        case 5: return 3;
        case 6: return 4;
        case 13: return 5;
        case 1030: return 2;
        case 1031:
        case 1032: return 1;
        default: return -1;
    }
}

bool CRURuzuAutoProcess::CropCard(const CRawImage& image, int kind, CRawImage& card, int& direction, float& angle,
                                  bool& landscape) {
    if (image.IsEmpty()) return false;
    IAutoCropService& cropper = AutoCropService();
    // Success is judged by count alone, not by the call's return value; starting at -1, a count
    // that is never written also means no card.
    int count = -1;
    landscape = false;
    cropper.IPAutoCropImage(image.m_ppRows, image.m_nWidth, image.m_nHeight, image.m_nBitCount, kind, count,
                            landscape);
    if (count < 1) return false;
    int left = 0, top = 0, right = 0, bottom = 0;
    direction = -1;
    angle = 0.0f;
    // Reads from the search just made, so no other search on this cropper may come between the two
    // calls.
    cropper.IPGetCropRegion(0, left, top, right, bottom, direction, angle);
    CRawImage source(image);
    source.Crop(&card, tagRECT{left, top, right, bottom});
    return !card.IsEmpty();
}

void CRURuzuAutoProcess::Orient(CRawImage& card, int direction, bool landscape) const {
    switch (direction) {
        // For codes 2 to 4 the rotation option is 5 minus the code, and the text judgement is
        // skipped.
        case 2: card.Rotate(nullptr, 3, 0); return;
        case 3: card.Rotate(nullptr, 2, 0); return;
        case 4: card.Rotate(nullptr, 1, 0); return;
        case 0: break;
        // Covers the -1 that CropCard presets, so a card without a reported direction stays as it
        // lies.
        default: return;
    }
    // The judgement type narrowed by this card's lie; the step's own setting stays for the next.
    int type = m_nRotateType;
    // Drops the half of the type that cannot fit this card. On a landscape card 3 becomes 2 and 1
    // becomes 0; on a portrait card 3 becomes 1 and 2 becomes 0.
    if (landscape) {
        if (type == 1) type = 0;
        if (type == 3) type = 2;
    } else {
        if (type == 3) type = 1;
        if (type == 2) type = 0;
    }
    // With a type outside 1 to 3 no judgement is asked for, and turn staying 0 is what prevents a
    // rotation below.
    int turn = 0;
    const int judged = type >= 1 && type <= 3
                           ? AutoCropService().IPJudgeTextDirect(card.m_ppRows, card.m_nWidth, card.m_nHeight,
                                                                 card.m_nBitCount, type, turn)
                           : 1;
    if (judged && turn >= 1 && turn <= 3) {
        CRawImage copy(card);
        copy.Rotate(&card, static_cast<unsigned long>(turn), 0);
    }
}

void CRURuzuAutoProcess::Untilt(CRawImage& card, float angle) const {
    const double magnitude = std::fabs(static_cast<double>(angle));
    // The magnitude is compared but the signed angle is applied: with bounds 0.017 and 0.3, -0.1
    // is rotated as -0.1, while 0.5 is left alone.
    if (magnitude >= m_nMinAngle && magnitude <= m_nMaxAngle) RotateAway(card, angle, m_bSameSize, m_nFilledType);
}

int CRURuzuAutoProcess::Process(CRawImage& image) {
    CStaticTime timer("CRURuzuAutoProcess::Process");
    const int kind = CropKind(m_nCropType);
    if (kind < 0) return 0;
    CRawImage card;
    int direction = -1;
    float angle = 0.0f;
    bool landscape = false;
    if (!CropCard(image, kind, card, direction, angle, landscape)) return 0;
    // Only a width below the height counts as portrait, so a square card takes 1280 x 960. Sizing
    // comes before Orient, so a quarter turn there swaps the sides reached here.
    if (card.m_nWidth < card.m_nHeight)
        Resize(card, 960, 1280);
    else
        Resize(card, 1280, 960);
    Orient(card, direction, landscape);
    // The angle measured before Orient still holds, since turns by quarter steps do not change the
    // tilt.
    Untilt(card, angle);
    image = card;
    return 0;
}

int CRURuzuAutoProcess::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEach(images, index, Fill::WhenHandled) == 1 ? 1 : 0;
}

// ---- CRURuzuAutoProcessEx ----------------------------------------------------------------------

bool CRURuzuAutoProcessEx::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    m_nCropType = xmlread::Int(xml, mark_nAutoCropType);
    m_nRotateType = xmlread::Int(xml, mark_nRotateType);
    m_bSameSize = xmlread::NonZero(xml, mark_bSameSize);
    m_nFilledType = xmlread::Int(xml, mark_nFilledType);
    m_nMinAngle = Double(xml, mark_nMinAngle);
    m_nMaxAngle = Double(xml, mark_nMaxAngle);
    m_bCrop = xmlread::NonZero(xml, mark_bCrop);
    m_bRotate = xmlread::NonZero(xml, mark_bRotate);
    m_bTilt = xmlread::NonZero(xml, mark_bTilt);
    m_bResize = xmlread::NonZero(xml, mark_bResize);
    // A size read as 0 keeps the present value, 1280 x 960 unless it was changed earlier.
    if (const int width = xmlread::Int(xml, mark_nWidth)) m_nWidth = width;
    if (const int height = xmlread::Int(xml, mark_nHeight)) m_nHeight = height;
    return true;
}

int CRURuzuAutoProcessEx::Process(CRawImage& image) {
    CStaticTime timer("CRURuzuAutoProcessEx::Process");
    CRawImage card;
    if (m_bCrop) {
        int direction = -1;
        float angle = 0.0f;
        bool landscape = false;
        // The crop type goes to the cropper directly as its kind, without CropKind. When no card
        // is found the resize is skipped too.
        if (!CropCard(image, m_nCropType, card, direction, angle, landscape)) return 0;
        if (m_bRotate) Orient(card, direction, landscape);
        if (m_bTilt) Untilt(card, angle);
    } else {
        card = image;
        // Without a search there is no direction or angle to use, so separate steps work from the
        // image itself, tilt first and orientation second.
        if (m_bTilt) Tilt(card, m_nMinAngle, m_nMaxAngle, m_nFilledType);
        if (m_bRotate) CRotateImage().AutoRotate(card, m_nRotateType);
    }
    // Resizing comes last here, unlike in the base class, so the size is requested for the card as
    // already turned.
    if (m_bResize) Resize(card, m_nWidth, m_nHeight);
    image = card;
    return 0;
}

int CRURuzuAutoProcessEx::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEachIntoColour(images, index, false) == 1 ? 1 : 0;
}

void CRURuzuAutoProcessEx::SetProcessType(int type, int mode) {
    if (type < 0 || type > 7) return;
    // Handled apart because an empty mask would clear nothing in the clearing mode below.
    if (type == 0) {
        m_bCrop = m_bRotate = m_bTilt = false;
        return;
    }
    const bool crop = type & 1, rotate = type & 2, tilt = type & 4;
    // Type 5 in mode 1 switches crop and tilt on and rotate off; in another mode it switches crop
    // and tilt off and leaves rotate as it was. The resize flag is not touched.
    if (mode == 1) {
        m_bCrop = crop;
        m_bRotate = rotate;
        m_bTilt = tilt;
        return;
    }
    if (crop) m_bCrop = false;
    if (rotate) m_bRotate = false;
    if (tilt) m_bTilt = false;
}

// ---- CRURuzuAutoProcessEx2 ---------------------------------------------------------------------

bool CRURuzuAutoProcessEx2::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CAutoProcess)) return false;
    m_nCropType = xmlread::Int(xml, mark_nAutoCropType);
    m_bSameSize = xmlread::NonZero(xml, mark_bSameSize);
    m_nFilledType = xmlread::Int(xml, mark_nFilledType);
    m_nMinAngle = Double(xml, mark_nMinAngle);
    m_nMaxAngle = Double(xml, mark_nMaxAngle);
    // This flag and the next do not affect Process; they are kept for the caller of
    // GetAutoProcessInfo.
    m_bIs180Rotate = xmlread::NonZero(xml, mark_bIs180Rotate);
    m_bIsValid = xmlread::NonZero(xml, mark_bIsValid);
    m_bTilt = xmlread::NonZero(xml, mark_bTilt);
    return true;
}

int CRURuzuAutoProcessEx2::Process(CRawImage& image) {
    CStaticTime timer("CRURuzuAutoProcessEx2::Process");
    // Read does not fill the rectangle. Its initial zeros fail the check below, so Process answers
    // -1 until SetCropInfo has supplied a usable one.
    const tagRECT& r = m_rcCrop;
    // The rectangle must hold pixels and lie inside the image (right and bottom exclusive).
    if (image.IsEmpty() || r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
        r.right > image.m_nWidth || r.bottom > image.m_nHeight)
        return -1;
    CRawImage source(image), card;
    source.Crop(&card, r);
    if (card.IsEmpty()) return -1;
    const double magnitude = std::fabs(static_cast<double>(m_fCropAngle));
    // Either the handed-in angle or the tilt step is applied, not both. With bounds 0.017 and 0.3,
    // an angle of 0.1 is rotated away; 0 or 0.3 or more goes to the tilt step if that is switched
    // on.
    if (magnitude > m_nMinAngle && magnitude < m_nMaxAngle) {
        CStaticTime rotate("CProcess::RotateEx");
        RotateAway(card, m_fCropAngle, m_bSameSize, m_nFilledType);
    } else if (m_bTilt) {
        Tilt(card, m_nMinAngle, m_nMaxAngle, m_nFilledType);
    }
    if (m_bTurnOver) {
        CStaticTime rotate("CProcess::Rotate");
        // Option 2 is a half turn.
        card.Rotate(nullptr, 2, 0);
    }
    image = card;
    return 0;
}

int CRURuzuAutoProcessEx2::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    return RunEachIntoColour(images, index, false) == 1 ? 1 : 0;
}

// The values stay until the next call, so images processed in between are all cut by the same
// rectangle, angle and turn.
void CRURuzuAutoProcessEx2::SetCropInfo(tagRECT rect, bool turnOver, float angle) {
    m_rcCrop = rect;
    m_bTurnOver = turnOver;
    m_fCropAngle = angle;
}

void CRURuzuAutoProcessEx2::GetAutoProcessInfo(int& cropType, bool& is180Rotate, bool& isValid) {
    cropType = m_nCropType;
    is180Rotate = m_bIs180Rotate;
    isValid = m_bIsValid;
}

}  // namespace libRURuzuKernal
