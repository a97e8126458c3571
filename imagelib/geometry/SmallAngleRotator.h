// CSmallAngleRotator: an approximate turn by a small angle, made of a column strip shear and a
// row strip shear (StripShear.h) on zero-filled canvases: uncovered pixels are white in binary
// images and black in grey and colour ones.  A positive angle turns the picture anticlockwise as
// displayed.  With keep size the strips are centred and clipped to the source frame; without it
// the canvas grows by the number of strips in each direction.  Angles below 1e-6 in magnitude,
// and angles whose step (one pixel of shift per trunc(1 / |angle|) pixels) is at least both sides,
// turn nothing; neither do angles beyond 1 radian, which have no whole step.
#pragma once

#include "imagelib/ImageProcessor.h"

class CSmallAngleRotator : public CImageProcessor {
public:
    explicit CSmallAngleRotator(CRawImage* source) : CImageProcessor(source) {}
    ~CSmallAngleRotator() override = default;

    // Turns the source into dst when the angle turns anything (dst is not written otherwise).
    // 0 for a null destination or an empty source, else 1.
    int ProcessTo(CRawImage* dst) override;
    // In place; the result of that run.
    int Process() override;

    // True when output holds the turned input; output is untouched otherwise.
    static bool RotateImage(const CRawImage& input, CRawImage& output, double angle, bool keepSize);
    // Copies rect of source to (x, y) of destination, clipped to both images (bits are ORed).
    static void CopyRegionFrom(const CRawImage& source, CRawImage& destination, tagRECT rect, int x, int y);
    // Turns image in place when the angle turns anything; always returns 0.
    static int RotateSmallAngle(CRawImage* image, double angle, bool keepSize);

    double m_dAngle = 0.0;
    bool m_bKeepSize = true;
};
