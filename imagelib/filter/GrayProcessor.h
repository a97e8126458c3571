// CGrayProcessor: neighbourhood filters of 8-bit grey images.
//
//   EdgeExtract      |difference| of the 3-pixel column sums left and right of a pixel (type 0,
//                    vertical edges), of the row sums above and below (type 1, horizontal edges)
//                    or both added (type 2), clamped to 255; a 3-pixel frame is written 0
//   coBlurAverage_c  mode 1: 3 x 3 box mean of the pixels at least two from every edge;
//                    any other mode: the shifted mean, each 3 x 3 mean written one row up and one
//                    column left of its centre (a mean one away from its centre keeps the centre)
//
// Both work into dst when it is given (and another image than the source), else in place.  They
// read the source as one byte a pixel, so they refuse (return 0, nothing written) a source that is
// empty or not 8-bit: a 1-bit or 24-bit row is not width bytes long.
#pragma once

#include "imagelib/ImageProcessor.h"

class CGrayProcessor : public CImageProcessor {
public:
    explicit CGrayProcessor(CRawImage* source) : CImageProcessor(source) {}

    // The work is done by the named operations.
    int ProcessTo(CRawImage* /*dst*/) override { return 1; }
    int Process() override { return 1; }

    // 1 when written; 0 for a source that is empty or not 8-bit, or a dst that cannot be made.
    int EdgeExtract(CRawImage* dst, int type);
    int coBlurAverage_c(CRawImage* dst, int mode);

private:
    bool Usable() const;
};
