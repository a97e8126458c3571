// Seams of the image-processing object's side-line confirmation and image checks: the frame-line
// detector chosen by the side-line method, and the region checks of corners/: the ID-card side
// checker (CConfirmSideByID), the region validity check (CDetectRegionValid), the glare spot
// detector (CDetectLightspot), the binarisation judge (CEvaluateBinary) and the skew measure
// (CSkewCalculate).  The defaults run those, each on a fresh object.  The machine-readable code
// line detector (CDetectMRCode) is called directly.
//
// The process holds one instance; SetSideCheckPort installs one (not owned, null restores the
// default), ResetSideCheckPort restores the default, for tests.
#pragma once

#include "detect/LineRecords.h"
#include "foundation/image/RawImage.h"

class CQXLineDetector;

namespace ipapi {

class SideCheckPort {
public:
    virtual ~SideCheckPort() = default;

    // The frame-line detector of the method: 1 and 2 the driving-licence form, 3 the
    // business-card form, any other the general form (qxdetectFrameLine3).  Found or not, with
    // the corners clockwise from the top-left.
    virtual bool DetectFrameLine(CQXLineDetector& detector, int method, unsigned char** rows, int width, int height,
                                 tagRECT roi, double scale, int marginDivisor, int* status, LIINE_INFO* lines,
                                 int (*corners)[2]);
    // The side checker by the ID-number line: 0 no decision, 1 rejected, 2 confirmed (rect may
    // be corrected).  halfTurn asks for a half-turn check.
    virtual int ConfirmSide(CRawImage& grey, tagRECT roi, int marginDivisor, tagRECT& rect, float& value,
                            bool& rotated, bool force, bool halfTurn);
    // Its corner form: nonzero with the corners clockwise from the top-left.
    virtual int ConfirmSideCorners(CRawImage& grey, tagRECT roi, int (*corners)[2], int marginDivisor, float& value);
    // The region validity check: value 0; 1 for methods other than 0 and 2; otherwise the
    // check's answer (1 valid, 0 not).
    virtual int DetectValid(CRawImage& grey, tagRECT rect, int method, float& value, bool& rotated, bool halfTurn);
    // Nonzero with the spot.
    virtual int DetectLightspot(CRawImage& image, tagRECT search, tagRECT& spot);
    // The binarisation judge's answer.
    virtual int Evaluelate(CRawImage& image, int parameter);
    // The skew of a 1-bit image in radians; 0 with angle 0 for an image that is not 1-bit or
    // without an angle.
    virtual int CalculateSkew(CRawImage& binary, double& angle);
};

SideCheckPort& SideChecks();
void SetSideCheckPort(SideCheckPort* port);
void ResetSideCheckPort();

}  // namespace ipapi
