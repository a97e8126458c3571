// CExtractTextColor: the paper colour and the ink colour of a region of a colour image.
//
// The region is cropped (clamped to the image), turned grey (filter code 0) and binarised
// (method 6); the white pixels of that binary crop give the background colour and the black ones
// the text colour, each the mean of the crop's colour pixels.  A colour is written as red |
// green << 8 | blue << 16, and only when none of its three channel sums is 0; otherwise the
// caller's value stays.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CExtractTextColor : public CImageProcessor {
public:
    explicit CExtractTextColor(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT rect) { m_rect = rect; }

    // 1 when the source is a non-empty 24-bit image (also when the clamped region holds no pixel:
    // both outputs then stay); 0 otherwise.
    int ExtractColor(unsigned long& background, unsigned long& text);

    // The work is done by ExtractColor.
    int ProcessTo(CRawImage* /*dst*/) override { return 1; }
    int Process() override { return 1; }

private:
    tagRECT m_rect{0, 0, 0, 0};
    CRawImage m_binary;  // the region's crop, binarised in place
    CRawImage m_colour;  // a colour copy of the crop
};
