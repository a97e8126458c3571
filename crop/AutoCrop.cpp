// CAutoCrop: the two entry points with their kind tables, and the small helpers of the class.
#include "crop/AutoCrop.h"

#include "detect/QXLineDetector.h"

using libIPLayout::TextLineInfo;

bool CAutoCrop::m_bIsVerification = false;

// Kinds of AutoCrop: 0 ID card (true whatever was found), 1 Taiwan ID, 2 health card, 3 driving
// licence, 4 vehicle licence, 5 passport, 6 organisation certificate; any other kind is false.
void CAutoCrop::BeginCrop(int kind) {
    m_nCropType = kind;
    m_vecCropRect.clear();
    m_vecDirect.clear();
    m_vecAngle.clear();
}

bool CAutoCrop::AutoCrop(CRawImage& image, int kind) {
    BeginCrop(kind);
    switch (kind) {
        case 0: AutoCropRURuzu(image); return true;
        case 1: return AutoCropTaiWanRURuzu(image);
        case 2: return AutoCropHealthCard(image);
        case 3: return AutoCropDrivingLicense(image);
        case 4: return AutoCropVehicleLicense(image);
        case 5: return AutoCropPassport(image);
        case 6: return AutoCropOrganization(image);
        default: return false;
    }
}

// Kinds of AutoPhotoCrop: 0 business card, 1 to 5 as for AutoCrop; the organisation certificate
// has no photograph route.
bool CAutoCrop::AutoPhotoCrop(CRawImage& image, int kind) {
    BeginCrop(kind);
    switch (kind) {
        case 0: return AutoPhotoCropBSCard(image);
        case 1: return AutoCropTaiWanRURuzu(image);
        case 2: return AutoCropHealthCard(image);
        case 3: return AutoCropDrivingLicense(image);
        case 4: return AutoCropVehicleLicense(image);
        case 5: return AutoCropPassport(image);
        default: return false;
    }
}

int CAutoCrop::mid(int a, int b, int c) {
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    return a > b ? a : b;
}

bool CAutoCrop::sort_score(const FOUR_LIINES& a, const FOUR_LIINES& b) { return a.fScore > b.fScore; }
bool CAutoCrop::sort_x(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
bool CAutoCrop::sort_y(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }
bool CAutoCrop::sort_text_top(const TextLineInfo& a, const TextLineInfo& b) { return a.rcLine.top < b.rcLine.top; }
bool CAutoCrop::sort_text_left(const TextLineInfo& a, const TextLineInfo& b) {
    return a.rcLine.left < b.rcLine.left;
}
bool CAutoCrop::sort_text_line_height(const TextLineInfo& a, const TextLineInfo& b) {
    return libIPLayout::RectH(a.rcLine) < libIPLayout::RectH(b.rcLine);
}
bool CAutoCrop::sort_text_line_width(const TextLineInfo& a, const TextLineInfo& b) {
    return libIPLayout::RectW(a.rcLine) < libIPLayout::RectW(b.rcLine);
}
bool CAutoCrop::sort_text_line_width_reverse(const TextLineInfo& a, const TextLineInfo& b) {
    return libIPLayout::RectW(a.rcLine) > libIPLayout::RectW(b.rcLine);
}

bool CAutoCrop::CalOverLapRegion(tagRECT a, tagRECT b, tagRECT& out) {
    const tagRECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    // The comparison reads the low 32 bits of each side.
    if (static_cast<int32_t>(r.left) <= static_cast<int32_t>(r.right) &&
        static_cast<int32_t>(r.top) <= static_cast<int32_t>(r.bottom)) {
        out = r;
        return true;
    }
    return false;
}

void CAutoCrop::DetectLine(CRawImage& grey, Lines& hor, Lines& ver, double scale) {
    CQXLineDetector detector;
    detector.qxlsdFrameLine(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, scale, hor, ver);
}

int CAutoCrop::GetLineLength(LIINE_INFO& line) { return SegmentLength(line.ptStart, line.ptEnd); }
