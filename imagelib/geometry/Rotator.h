// CRotator: quarter and half turns by an option code, and a turn by a slope.
//
// Option 1 turns clockwise, 2 half a turn, 3 anticlockwise (as displayed); any other option
// turns by the slope m_dAngle (a positive slope anticlockwise as displayed) and does nothing at
// all when its magnitude is below 1e-7.  Bits 8 to 15 of the option hold the complement of the
// grey level that fills the uncovered parts of the grey and colour turns by a slope.
//   binary: each black pixel is moved by the turn of angle atan(slope) about the centre, same size;
//   grey:   two in-place shears on a canvas enlarged by the slope times the sides;
//   colour: two shears at the source size.
#pragma once

#include "imagelib/ImageProcessor.h"

class CRotator : public CImageProcessor {
public:
    explicit CRotator(CRawImage* source) : CImageProcessor(source) {}
    ~CRotator() override = default;

    int ProcessTo(CRawImage* dst) override;
    int Process() override;

    void SetAngle(double slope) { m_dAngle = slope; }
    void SetOption(unsigned long option) { m_nOption = option; }

    int RotateClockWise(CRawImage* dst);
    int Rotate180(CRawImage* dst);
    int RotateAntiClockWise(CRawImage* dst);

    // Turn by the slope m_dAngle whatever its magnitude; 0 for an empty source or one of another
    // depth than the form's, a non-finite slope, or a destination that cannot be initialised.
    int RotateBinImage(CRawImage* dst);
    int RotateGrayImage(CRawImage* dst);
    int RotateColorImage(CRawImage* dst);

    double m_dAngle = 0.0;
    unsigned long m_nOption = 0;

private:
    bool Usable(const CRawImage* dst, int bitCount) const;
    int FillLevel() const { return 255 - static_cast<int>((m_nOption >> 8) & 0xFF); }
};
