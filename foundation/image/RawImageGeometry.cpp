// Geometric operations of the image class: turns, shape and perspective correction, skew, crop,
// mirrors, inversion, pasting and joining, and the process-wide perspective matrix.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "foundation/image/RawImage.h"
#include "imagelib/Combinate.h"
#include "imagelib/Cropper.h"
#include "imagelib/Flip.h"
#include "imagelib/Paster.h"
#include "imagelib/Reverser.h"
#include "imagelib/geometry/ProjectiveTransform.h"
#include "imagelib/geometry/RotateProcessor.h"
#include "imagelib/geometry/Rotator.h"
#include "imagelib/geometry/ShapeCorrect.h"
#include "imagelib/geometry/SkewDetector.h"
#include "imagelib/geometry/SkewEstimation.h"
#include "imagelib/geometry/SmallAngleRotator.h"

::PerspectiveTransform CRawImage::m_transformer;

int CRawImage::Rotate(CRawImage* dst, unsigned long option, double angle) {
    CRotator processor(this);
    processor.SetAngle(angle);
    processor.SetOption(option);
    return RunProcessor(processor, dst);
}

int CRawImage::RotateEx(CRawImage* dst, unsigned long option, double angle, int interpolation, int keepSize,
                        int background) {
    CRotateProcessor processor(this);
    processor.SetAngle(angle);
    processor.SetOption(option);
    processor.SetInterpolationMethod(interpolation);
    processor.SetKeepOriginalSize(keepSize);
    processor.SetBackGroundColor(background);
    return RunProcessor(processor, dst);
}

int CRawImage::RotateSmallAngle(CRawImage* dst, double angle, bool keepSize) {
    CSmallAngleRotator processor(this);
    processor.m_dAngle = angle;
    processor.m_bKeepSize = keepSize;
    return RunProcessor(processor, dst);
}

int CRawImage::ShapeCorrect(CRawImage* dst, int mode, tagPOINT topLeft, tagPOINT topRight, tagPOINT bottomLeft,
                            tagPOINT bottomRight) {
    CShapeCorrect processor(this);
    processor.SetParams(mode, topLeft, topRight, bottomLeft, bottomRight);
    // ProcessTo takes a reference here, which RunProcessor's pointer call does not fit, so the
    // same rule is written out: null or this image means in place.
    const int result = dst && dst != this ? processor.ProcessTo(*dst) : processor.Process();
    // Only bit 0 is reported: a result of 3 gives 1, a result of 2 gives 0.
    return result & 1;
}

int CRawImage::PerspectiveTransform(CRawImage* dst, int x0, int y0, int x1, int y1, int x2, int y2, int x3,
                                    int y3, int width, int height) {
    CPerspectiveTransform processor(this);
    processor.SetParams(width, height, tagPOINT{x0, y0}, tagPOINT{x1, y1}, tagPOINT{x2, y2}, tagPOINT{x3, y3});
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::PerspectiveTransformEx(CRawImage* dst, int x0, int y0, int x1, int y1, int x2, int y2, int x3,
                                      int y3, int x4, int y4, int x5, int y5, int x6, int y6, int x7, int y7,
                                      int width, int height) {
    CPerspectiveTransform processor(this);
    processor.SetParamsEx(width, height, tagPOINT{x0, y0}, tagPOINT{x1, y1}, tagPOINT{x2, y2}, tagPOINT{x3, y3},
                          tagPOINT{x4, y4}, tagPOINT{x5, y5}, tagPOINT{x6, y6}, tagPOINT{x7, y7});
    RunProcessor(processor, dst);
    return 1;
}

namespace {

double SkewOf(CRawImage& image, CSkewEstimation& estimator) {
    double angle = 0;
    // The angle counts only when the estimator reports success; otherwise whatever it left there
    // is replaced by 0. A caller therefore cannot tell a straight page from a failed estimate.
    return estimator.CalculateSkew(image, angle) ? angle : 0.0;
}

}  // namespace

double CRawImage::CalculateSkew() {
    CSkewEstimation estimator;
    return SkewOf(*this, estimator);
}

double CRawImage::CalculateSkewEx(int method, int maxHeight, int maxWidth, int minHeight, int minWidth,
                                  int minRatio, int maxRatio) {
    CSkewEstimation estimator;
    // The order differs from this method's own parameters: width comes before height, and the
    // ratio has its maximum first. All six are ints, so a swapped pair would still compile.
    estimator.SetCCThresholdEx(minWidth, minHeight, maxWidth, maxHeight, maxRatio, minRatio);
    estimator.SetSkewMethod(method);
    return SkewOf(*this, estimator);
}

double CRawImage::DetectSkew() {
    CSkewDetector detector(this);
    double slope = 0;
    // The return value is not consulted. The slope starts at 0, and that is what the caller gets
    // when the detector writes nothing.
    detector.Analyse(&slope);
    return slope;
}

int CRawImage::Crop(CRawImage* dst, tagRECT rect) {
    CCropper processor(this);
    processor.SetRect(rect);
    return RunProcessor(processor, dst);
}

CRawImage CRawImage::RegionCopy(tagRECT rect) const {
    CRawImage region;
    if (!IsEmpty()) {
        // A copy's attributes, which an in-place crop keeps (a copy does not say whether the
        // resolution came from a file).
        std::copy(std::begin(m_szPath), std::end(m_szPath), std::begin(region.m_szPath));
        // These are set before the crop because the success branch returns region directly, with
        // no later step to fill them in.
        region.m_nXDpi = m_nXDpi;
        region.m_nYDpi = m_nYDpi;
        region.m_nLightType = m_nLightType;
        // Given a destination, the cropper only reads its source.
        CCropper processor(const_cast<CRawImage*>(this));
        processor.SetRect(rect);
        // Only a nonzero result lets region out. After a failed crop it may already carry
        // attributes set above, and the assignment below replaces them.
        if (processor.ProcessTo(&region)) return region;
    }
    region = *this;  // no crop made: the whole copy (of an empty image, a fresh image's attributes)
    return region;
}

int CRawImage::Invert(CRawImage* dst, tagRECT rect) {
    CReverser processor(this);
    processor.SetRect(rect);
    return RunProcessor(processor, dst);
}

int CRawImage::FlipHori(CRawImage* dst) {
    CFlipHorizon processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::FlipVert(CRawImage* dst) {
    CFlipVert processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::Paste(CRawImage* pasted, tagPOINT topLeft) {
    CPaster processor(this);
    processor.SetPoint(topLeft);
    // The argument is the image being pasted, not a destination: the pixels land in this image.
    // RunProcessor would read a null or this image as a request to work in place, so it is not
    // used.
    return processor.ProcessTo(pasted);
}

int CRawImage::Combinate(CRawImage* other, CRawImage* dst, int mode) {
    CCombinate processor(this);
    return processor.Combinate(other, dst, mode);
}

// ---- The process-wide perspective matrix -------------------------------------------------------

void CRawImage::SetPTParams(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int x0p, int y0p,
                            int x1p, int y1p, int x2p, int y2p, int x3p, int y3p) {
    // A float holds integers exactly up to 16777216 in magnitude; beyond that, neighbouring
    // coordinates can become equal.
    auto f = [](int v) { return static_cast<float>(v); };
    // The source corners come first and the target corners second; exchanging them would give the
    // opposite mapping. The new matrix replaces the previous one for every later transformPoint
    // call, whichever image the caller is working with.
    m_transformer = ::PerspectiveTransform::quadrilateralToQuadrilateral(
        f(x0), f(y0), f(x1), f(y1), f(x2), f(y2), f(x3), f(y3), f(x0p), f(y0p), f(x1p), f(y1p), f(x2p), f(y2p),
        f(x3p), f(y3p));
}

namespace {

// v + 0.5 truncated toward zero, clamped to the int range.
int RoundedCoordinate(float v) {
    // The sum is made in double because a float cannot represent INT_MAX exactly, which would blur
    // the comparisons below. For example, 2.6 becomes 3.1 and gives 3, while -2.6 becomes -2.1 and
    // gives -2.
    const double shifted = static_cast<double>(v) + 0.5;
    // Both limits are tested before the cast, since converting a double outside the int range is
    // undefined. A NaN would pass both tests, so the caller must rule it out first.
    if (shifted >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (shifted <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(shifted);
}

}  // namespace

void CRawImage::transformPoint(int x, int y, int& xOut, int& yOut) {
    const ::PerspectiveTransform& m = m_transformer;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // The point is treated as the row (x, y, 1) times the matrix, and this third component is the
    // divisor for the other two. With a33 = 1, a13 = 0.001, a23 = 0 and x = 1000 the weight is 2,
    // so both coordinates are halved.
    const float w = m.a33 + (m.a13 * fx + m.a23 * fy);
    // The zero case avoids a division by zero; the coordinates computed from r = 0 are then
    // discarded by the test on w below.
    const float r = w != 0.0f ? 1.0f / w : 0.0f;
    const float xp = r * (m.a31 + (m.a11 * fx + m.a21 * fy));
    const float yp = r * (m.a32 + (m.a12 * fx + m.a22 * fy));
    // A nonzero weight is not enough: a very small one can make the reciprocal or the products
    // overflow to infinity, which has no meaningful rounding. Both coordinates are kept together
    // even if only one of them failed, so the output is never a mixture of mapped and unmapped
    // values.
    if (w == 0.0f || !std::isfinite(xp) || !std::isfinite(yp)) {
        // The matrix maps this point nowhere (a zero weight, as before any setting): keep it.
        xOut = x;
        yOut = y;
        return;
    }
    // x and y are copies, so a caller may pass the same variables as input and output.
    xOut = RoundedCoordinate(xp);
    yOut = RoundedCoordinate(yp);
}
