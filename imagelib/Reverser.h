// CReverser: inverts the pixels of a rectangle of the source itself (bitwise complement of the
// bytes at 8 and 24 bits, toggled bits at 1 bit).  An all-zero rectangle means the whole image;
// any other rectangle is clipped to the image.  ProcessTo then copies the changed source into
// its destination; Process only inverts.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CReverser : public CImageProcessor {
public:
    explicit CReverser(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT rect) { m_rect = rect; }

    // 1 when done; 0 for an empty source, a missing destination (the source is then left alone)
    // or a copy into the destination that failed.
    int ProcessTo(CRawImage* dst) override;
    // 1 when done, 0 for an empty source.
    int Process() override;

private:
    tagRECT m_rect;
};
