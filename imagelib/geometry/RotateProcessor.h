// CRotateProcessor: quarter and half turns by an option code, and a turn by an angle in radians
// with nearest or bilinear sampling, a background colour and a choice of output size.
//
// Option 1 turns clockwise, 2 half a turn, 3 anticlockwise (as displayed); any other option
// turns by m_dAngle (a positive angle clockwise as displayed) and does nothing at all when its
// magnitude is below 1e-7.  The turn by an angle maps each destination pixel back to a source
// position (fixed-point coordinates stepped along the row) and samples it; positions outside the
// source keep the background.  RotateSmallAngle offers an approximate turn made of two strip
// shears (see StripShear.h) on canvases of the background colour.
#pragma once

#include "imagelib/ImageProcessor.h"

class CRotateProcessor : public CImageProcessor {
public:
    explicit CRotateProcessor(CRawImage* source) : CImageProcessor(source) {}
    ~CRotateProcessor() override = default;

    int ProcessTo(CRawImage* dst) override;
    int Process() override;

    void SetAngle(double angle) { m_dAngle = angle; }
    void SetOption(unsigned long option) { m_nOption = option; }
    void SetInterpolationMethod(int method) { m_nInterpolationMethod = method; }
    void SetKeepOriginalSize(int keep) { m_nKeepOriginalSize = keep; }
    void SetBackGroundColor(int white) { m_nBackGroundColor = white; }

    int RotateClockWise(CRawImage* dst);
    int Rotate180(CRawImage* dst);
    int RotateAntiClockWise(CRawImage* dst);

    // Turns by m_dAngle whatever its magnitude; 0 for an empty source (or one of another depth),
    // a non-finite angle or a failed CDib::Init of dst.
    int RotateBinImage(CRawImage* dst);
    int RotateGrayImage(CRawImage* dst);
    int RotateColorImage(CRawImage* dst);

    // The output size of the turn by an angle: the source size with keep size, else the spread
    // of the turned corner centres, rounded.  Returns 1.
    int CalculateNewImgSize(int& width, int& height);

    // The strip-shear turn of the source into dst: 1 when it turned, 0 otherwise.
    int RotateSmallAngle(CRawImage* dst, float angle, bool keepSize);

    double m_dAngle = 0.0;
    unsigned long m_nOption = 0;
    int m_nInterpolationMethod = 1;
    int m_nKeepOriginalSize = 1;
    int m_nBackGroundColor = 1;

private:
    int RotateByAngle(CRawImage* dst, int bitCount);
    // The byte that fills a fresh canvas at the given depth for the background colour.
    int BackgroundByte(int bitCount) const;
};
