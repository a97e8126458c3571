// Corners of a business card or of a card of the common format, without a crop.
//
// Both roads pre-scale the photograph, make grey and binary images, judge the text direction,
// turn the images upright, find the text region, the side lines and a set of four lines.  When
// the picture holds nothing better its own four corners are the answer.  Corners leave as
// FOUR_POINTS (TL, TR, BL, BR) in the caller's image, mapped back through PointGetDirectPoints.
#include <cmath>

#include "cardkinds/CloudGeneral.h"
#include "cardkinds/CloudPorts.h"
#include "corners/DetectDirectNew.h"

namespace {

void CopyCorners(const FOUR_POINTS& c, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3, int& x4, int& y4) {
    x1 = int(c.pt[0].x);
    y1 = int(c.pt[0].y);
    x2 = int(c.pt[1].x);
    y2 = int(c.pt[1].y);
    x3 = int(c.pt[2].x);
    y3 = int(c.pt[2].y);
    x4 = int(c.pt[3].x);
    y4 = int(c.pt[3].y);
}

}  // namespace

int CCloudGeneral::BCProcess(CRawImage& image, int kind, bool& flag, float& angle, int& x1, int& y1, int& x2,
                             int& y2, int& x3, int& y3, int& x4, int& y4) {
    flag = false;
    angle = 0.0f;
    FOUR_POINTS corners;
    const int answer = PointProcessBusinessCard(corners, image, kind, flag, angle, 535, 850);
    CopyCorners(corners, x1, y1, x2, y2, x3, y3, x4, y4);
    return answer;
}

int CCloudGeneral::HCPProcess(CRawImage& image, int kind, int& x1, int& y1, int& x2, int& y2, int& x3, int& y3,
                              int& x4, int& y4) {
    FOUR_POINTS corners;
    const int answer = PointProcessGeneral(corners, image, kind, 535, 850);
    CopyCorners(corners, x1, y1, x2, y2, x3, y3, x4, y4);
    return answer;
}

int CCloudGeneral::PointProcessBusinessCard(FOUR_POINTS& corners, CRawImage& image, int kind, bool& flag,
                                            float& angle, int height, int width) {
    return ProcessPointRoad(corners, image, kind, true, flag, angle, height, width);
}

int CCloudGeneral::PointProcessGeneral(FOUR_POINTS& corners, CRawImage& image, int kind, int height, int width) {
    bool flag = false;
    float angle = 0.0f;
    return ProcessPointRoad(corners, image, kind, false, flag, angle, height, width);
}

int CCloudGeneral::ProcessPointRoad(FOUR_POINTS& corners, CRawImage& image, int kind, bool businessCard, bool& flag,
                                    float& angle, int height, int width) {
    if (image.m_nWidth < 100 || image.m_nHeight < 100) return -1;
    m_bPtCropped = false;
    m_imgWork.Copy(&image);
    m_nDstHeight = height;
    m_nDstWidth = width;
    m_nDirect = 0;
    bool resized = false;
    float scale = 1.0f;
    if (PreProcess(resized, scale) < 0) return -2;

    CRawImage grey, binary;
    if (!businessCard) {
        GetGrayBinImg(grey, binary);
    } else if (!m_imgWork.IsEmpty()) {
        if (m_imgWork.m_nBitCount == 8)
            grey = m_imgWork;
        else if (m_imgWork.m_nBitCount == 24)
            m_imgWork.TrueColorToGray(&grey, 0);
        if (!grey.IsEmpty() && grey.m_nBitCount == 8) {
            IsBlackImage(grey);  // a card printed light on dark becomes its negative
            grey.GrayToBinary(&binary, 6);
        }
    }

    // The direction judge looks at components only when the requested ratio matches the source's.
    bool componentsOnly = true;
    if (!m_imgSrc.IsEmpty() && m_nDstHeight != 0 && m_imgSrc.m_nHeight != 0) {
        const float diff = float(double(m_nDstWidth) / m_nDstHeight - double(m_imgSrc.m_nWidth) / m_imgSrc.m_nHeight);
        if (std::fabs(diff) < 0.1f) componentsOnly = false;
    }
    CDetectDirectNew judge;
    m_nDirect = judge.CheckDirectNew(grey, binary, componentsOnly);
    std::vector<tagRECT> upright, turned;
    judge.GetRecogUpDownRectEx(upright, turned);
    grey.RotateEx(nullptr, static_cast<unsigned long>(m_nDirect), 0.0, 0, 1, 0);
    binary.RotateEx(nullptr, static_cast<unsigned long>(m_nDirect), 0.0, 0, 1, 0);

    m_imgWork = grey;
    m_imgSrc = m_imgWork;
    m_nWorkWidth = m_imgWork.m_nWidth;
    m_nWorkHeight = m_imgWork.m_nHeight;
    FOUR_POINTS whole;
    whole.pt[0] = tagPOINT{0, 0};
    whole.pt[1] = tagPOINT{m_nWorkWidth - 1, 0};
    whole.pt[2] = tagPOINT{0, m_nWorkHeight - 1};
    whole.pt[3] = tagPOINT{m_nWorkWidth - 1, m_nWorkHeight - 1};

    tagRECT region;
    std::vector<tagRECT> textRects;
    GetProximateRect(region, textRects, upright, turned);
    if (CheckIsCropedRect(region, textRects, -1)) {
        PointGetDirectPoints(corners, scale, whole);
        return kind;
    }
    const int64_t rw = region.right - region.left, rh = region.bottom - region.top;
    const bool weak = textRects.size() < 5 || rw == 0 || rh == 0 || rw > 4 * rh;

    Lines vertical, horizontal;
    if (!DetectSideLine(grey, vertical, horizontal, 0.5f)) {
        PointGetDirectPoints(corners, scale, whole);
        return kind;
    }
    if (weak) {
        if (horizontal.size() >= 2 && vertical.size() >= 2) return -5;
        PointGetDirectPoints(corners, scale, whole);
        return kind;
    }
    std::vector<FOUR_POINTS> candidates;
    SelectLineProcess(region, textRects, vertical, horizontal, candidates);
    if (candidates.empty()) return -5;
    if (businessCard) PointGetBCAngleVV(grey, binary, candidates.front(), flag, angle);
    PointGetDirectPoints(corners, scale, candidates.front());
    return kind;
}
