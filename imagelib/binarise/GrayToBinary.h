// The grey-to-binary processors: every black-and-white image of the system comes from one of them.
//
//   CGrayToBinary       binarises an 8-bit image by method number:
//                        0 automatic brightness    4 none (all white)     8 Sauvola
//                        1 run structure           5 fuzzy                9 Niblack, window means
//                        2 text-aware strokes      6 block contrast       10 Niblack, layout means
//                        3 Niblack                 7 Otsu                 11 window mean
//   CGrayToBinaryBlock  binarises vertical strips of equal width one by one with a
//                       CGrayToBinary and joins them; columns past the last whole strip stay white
//
// ProcessTo initialises the destination as a white 1-bit image of the source's size at the
// source's x resolution, then fills it.  It returns 0 and leaves the destination untouched for a
// source that is not 8-bit or has no pixels, and 0 with a white destination for an unknown
// method (or a strip count below 1); otherwise 1, except that methods 2, 5, 6 and 8 pass their
// binariser's result on.
#pragma once

#include "imagelib/ImageProcessor.h"

class CGrayToBinary : public CImageProcessor {
public:
    explicit CGrayToBinary(CRawImage* source) : CImageProcessor(source) {}

    void SetMethod(int method) { m_nMethod = method; }

    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunFromSourceAlone(*this); }

private:
    int m_nMethod = 6;
};

class CGrayToBinaryBlock : public CImageProcessor {
public:
    explicit CGrayToBinaryBlock(CRawImage* source) : CImageProcessor(source) {}

    void SetParam(int strips, int method) {
        m_nStrips = strips;
        m_nMethod = method;
    }

    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunFromSourceAlone(*this); }

private:
    int m_nStrips = 1;
    int m_nMethod = 6;
};
