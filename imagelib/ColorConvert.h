// Conversions between pixel depths:
//   CTrueColorToGray  24-bit colour to 8-bit grey by one of seventeen filter codes
//   CBinToGray        1-bit to 8-bit (black 0, white 255)
//   CBinToTrueColor   1-bit to 24-bit (black, white)
//   CGrayToTrueColor  8-bit to 24-bit (the grey value in all three channels)
// Each ProcessTo initialises its destination at the source's size, the output depth and the
// source's x resolution, and returns 0 for a source of the wrong depth, an empty source or a
// missing destination; Process converts in place and always returns 1.
#pragma once

#include "imagelib/ImageProcessor.h"

class CTrueColorToGray : public CImageProcessor {
public:
    explicit CTrueColorToGray(CRawImage* source) : CImageProcessor(source) {}

    // Stores the filter code and returns it.  Codes 0 .. 16 select a rule; every other code
    // (-1 by default) is the plain weighted sum (77 R + 150 G + 29 B) >> 8.
    int SetFilter(int code) { return m_nFilter = code; }

    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunIntoNewImage(*this); }

private:
    int m_nFilter = -1;
};

class CBinToGray : public CImageProcessor {
public:
    explicit CBinToGray(CRawImage* source) : CImageProcessor(source) {}
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunIntoNewImage(*this); }
};

class CBinToTrueColor : public CImageProcessor {
public:
    explicit CBinToTrueColor(CRawImage* source) : CImageProcessor(source) {}
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunIntoNewImage(*this); }
};

class CGrayToTrueColor : public CImageProcessor {
public:
    explicit CGrayToTrueColor(CRawImage* source) : CImageProcessor(source) {}
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunIntoNewImage(*this); }
};
