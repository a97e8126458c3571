// CCropper: copies a rectangle of the source into a destination of exactly that size, the
// source's depth (1, 8 or 24 bits) and its x resolution.  The rectangle (left and top inclusive,
// right and bottom exclusive) is first clamped to the image and kept clamped.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CCropper : public CImageProcessor {
public:
    explicit CCropper(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT rect) { m_rect = rect; }

    // 1 when the rectangle was copied; 0 for a missing destination, an empty source, a source of
    // another depth, an inverted rectangle, or a destination that cannot be allocated.  Equal
    // edges give 1 and a destination of zero width or height (without pixels).
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunIntoNewImage(*this); }

private:
    tagRECT m_rect;
};
