#include "imagelib/geometry/SmallAngleRotator.h"

#include <cmath>

#include "imagelib/geometry/StripShear.h"

// The strip shears build their canvases apart and write the output last, so the input and the
// output may be the same image: the in-place forms need no copy of their own.

int CSmallAngleRotator::ProcessTo(CRawImage* dst) {
    if (!dst || !m_pSource || m_pSource->IsEmpty()) return 0;
    return RotateImage(*m_pSource, *dst, m_dAngle, m_bKeepSize) ? 1 : 0;
}

int CSmallAngleRotator::Process() { return ProcessTo(m_pSource); }

bool CSmallAngleRotator::RotateImage(const CRawImage& input, CRawImage& output, double angle, bool keepSize) {
    if (!std::isfinite(angle)) return false;  // no turn to make
    return geometry::ShearByStrips(input, output, geometry::ShearStep(angle), angle > 0, keepSize, 0);
}

void CSmallAngleRotator::CopyRegionFrom(const CRawImage& source, CRawImage& destination, tagRECT rect, int x,
                                        int y) {
    destination.CopyRegionFrom(source, rect, x, y);
}

int CSmallAngleRotator::RotateSmallAngle(CRawImage* image, double angle, bool keepSize) {
    if (image) RotateImage(*image, *image, angle, keepSize);
    return 0;
}
