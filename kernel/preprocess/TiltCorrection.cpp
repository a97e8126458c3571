/*
 * Straightens a set of images by one skew angle. Process measures the angle on a cropped,
 * binarised copy of the reference image and turns that image if the angle is in the band;
 * ProcessImageALL then turns the others by the same angle. m_vecProcessed tells whether m_dAngle
 * has been measured, so RemoveTemporaryData must run before a new set. Afterwards the mapping
 * methods use m_dAngle to carry points back.
 */
#include "kernel/preprocess/TiltCorrection.h"

#include <cmath>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

bool CTiltCorrection::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CTiltCorrection)) return false;
    m_bSameSize = xmlread::NonZero(xml, attrN_bSameSize);
    m_nFilledType = xmlread::Int(xml, attrN_nFilledType);
    m_dMinAngle = CCommanfuncRURuzu::Wtof(xmlread::Text(xml, attrN_nMinAngle).c_str());
    m_dMaxAngle = CCommanfuncRURuzu::Wtof(xmlread::Text(xml, attrN_nMaxAngle).c_str());
    return true;
}

bool CTiltCorrection::SetParams(double minAngle, double maxAngle, int filledType) {
    m_dMinAngle = minAngle;
    m_dMaxAngle = maxAngle;
    m_nFilledType = filledType;
    m_bSameSize = false;
    return true;
}

// The sign is ignored: a band of 0.01 to 0.2 accepts -0.05 as well as 0.05.
bool CTiltCorrection::InBand(double angle) const {
    const double size = std::fabs(angle);
    return m_dMinAngle <= size && size <= m_dMaxAngle;
}

void CTiltCorrection::Rotate(CRawImage& image, double angle) const {
    image.RotateEx(nullptr, 0, angle, 1, m_bSameSize ? 1 : 0, m_nFilledType);
}

int CTiltCorrection::Process(CRawImage& image) {
    double angle = 0;
    return Process(image, angle);
}

// Hands back the measured angle even when it is outside the band and the image stays as it was;
// with no pixels, angle is not written.
int CTiltCorrection::Process(CRawImage& image, double& angle) {
    CStaticTime timer("CTiltCorrection::Process");
    if (image.IsEmpty()) return 0;
    const int64_t w = image.m_nWidth, h = image.m_nHeight;
    CRawImage area;
    // Leaves out the borders: 800 x 1000 is measured from 20 to 780 across and 50 to 980 down.
    image.Crop(&area, tagRECT{w / 40, h / 20, 39 * w / 40, 49 * h / 50});
    if (area.IsEmpty()) return 0;
    // The order matters: colour becomes grey here, and the next line makes grey binary.
    if (area.m_nBitCount == 24) area.TrueColorToGray(nullptr, 0);
    if (area.m_nBitCount == 8) area.GrayToBinary(nullptr, 6);
    angle = area.CalculateSkew();
    if (InBand(angle)) {
        return_angle = angle;
        // The image is the target of the turn, so the source has to be a copy.
        CRawImage copy(image);
        copy.RotateEx(&image, 0, angle, 1, m_bSameSize ? 1 : 0, m_nFilledType);
    }
    return 0;
}

int CTiltCorrection::ProcessImageALL(std::vector<CRawImagePlus>& images, int index) {
    if (images.empty()) return 0;
    if (!InSet(images, index)) return 1;
    FillAll(images);
    Check(images, index);
    // Measured once per run; a later call reuses the angle, which keeps the images aligned.
    if (m_vecProcessed.empty()) {
        Process(images[index].m_WorkImage, m_dAngle);
        MarkHandled(index);
    }
    // Process does not say whether it turned the reference, so the band is tested again before the
    // others follow.
    if (!InBand(m_dAngle)) return 0;
    for (size_t i = 0; i < images.size(); ++i) {
        // The reference is already marked and must not be turned twice.
        if (IsHaveProcessed(static_cast<int>(i))) continue;
        Rotate(images[i].m_WorkImage, m_dAngle);
        MarkHandled(static_cast<int>(i));
    }
    return 0;
}

void CTiltCorrection::RemoveTemporaryData() {
    CProcessImgBase::RemoveTemporaryData();
    m_dAngle = 0;
    // A new image set must not report the angle of the previous one.
    ResetPosAngle();
}

namespace {

// Turns a point about the centre of a width x height image by angle (see InverseMappingPoint).
void MapBack(int width, int height, double angle, tagPOINT& point) {
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    const int64_t ix = (width - 1) / 2, iy = (height - 1) / 2;
    const double c = std::cos(angle), s = std::sin(angle);
    const double x = static_cast<double>(point.x) - cx, y = static_cast<double>(point.y) - cy;
    // Adding 0.5 to the whole-number centre makes the truncation below land on the right pixel. At
    // angle 0, x = 10 gives 10.0 for width 100 and 10.5 for width 101, both 10.
    const double mx = x * c + y * s + ix + 0.5, my = -x * s + y * c + iy + 0.5;
    point.x = static_cast<int64_t>(std::trunc(mx));
    point.y = static_cast<int64_t>(std::trunc(my));
}

}  // namespace

int CTiltCorrection::InverseMappingPoint(std::vector<CRawImagePlus>& images, tagPOINT& point) {
    if (m_vecProcessed.empty()) return 0;
    // Outside the band no image was turned, so the point is already right.
    if (!InBand(m_dAngle) || images.empty()) return 1;
    const CRawImage& work = images[0].m_WorkImage;
    MapBack(work.m_nWidth, work.m_nHeight, m_dAngle, point);
    return 1;
}

int CTiltCorrection::calcInvertMappingPoint(CRawImage& image, tagPOINT& point) const {
    MapBack(image.m_nWidth, image.m_nHeight, m_dAngle, point);
    return 1;
}

}  // namespace libRURuzuKernal
