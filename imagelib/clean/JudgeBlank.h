// CJudgeBlank: decides whether a page is blank.  A 1-bit page is blank when it has no pixels,
// is all white or all black, or holds no component larger than a size limit and its majority
// colour outnumbers the minority colour at least `ratio` to 1.  The size limit is given for a
// reference resolution and scales with the page's area in dots: limit = maximum x (x dpi x y dpi)
// / reference².  Grey and colour pages are binarised first (block contrast, after the usual grey
// conversion for colour).
#pragma once

#include "imagelib/ImageProcessor.h"

class CJudgeBlank : public CImageProcessor {
public:
    explicit CJudgeBlank(CRawImage* source) : CImageProcessor(source) {}

    // 1 when the source page is blank, else 0.  A reference below 50 dpi means 300.
    int IsBlankPage(int reference, int maximum, int ratio);
    // 1 when the 1-bit image is blank, else 0; an image without rows (or without pixels) is blank,
    // an image of another depth is not judged blank.
    int IsBinBlank(CRawImage* image, int reference, int maximum, int ratio);

    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};
