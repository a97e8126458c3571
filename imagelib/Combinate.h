// CCombinate: joins the source and a second image of the same depth into a destination, side by
// side (mode 1, equal heights) or stacked (mode 0, equal widths).
#pragma once

#include "imagelib/ImageProcessor.h"

class CCombinate : public CImageProcessor {
public:
    explicit CCombinate(CRawImage* source) : CImageProcessor(source) {}

    // 1 when joined, and for any mode other than 0 and 1 (nothing is done); 0 when an image is
    // missing, the destination is one of the two inputs, the depths differ, the sizes do not
    // fit the mode, or the destination cannot be initialised.
    int Combinate(CRawImage* other, CRawImage* dst, int mode);

    // The composition needs a second image: these do nothing and return 0.
    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};
