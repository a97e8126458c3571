// CMedianFilter: 3 x 3 median of 8-bit and 24-bit images, each colour channel on its own (an
// output pixel may combine channels of different source pixels).  The one-pixel frame of the
// result is 0; an image 2 pixels wide or high gives an all-0 result.
#pragma once

#include "imagelib/ImageProcessor.h"

class CMedianFilter : public CImageProcessor {
public:
    explicit CMedianFilter(CRawImage* source) : CImageProcessor(source) {}

    // 1 when written; 0 for a null dst, an empty or 1-bit source, or a dst that cannot be made.
    int ProcessTo(CRawImage* dst) override;
    // In place: filtered into a new image that takes the source's place; 1.
    int Process() override { return RunFromSourceAlone(*this); }

    // Ordering of two unsigned bytes for qsort: negative, 0 or positive as *a is below, equal to
    // or above *b.
    static int Compare(const void* a, const void* b);
};
