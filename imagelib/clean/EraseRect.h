// CEraseRect: fills a rectangle of an image with a colour (side non-zero), or whitens everything
// outside it (side 0).
//
// The colour is given as its complement, red in bits 0-7, green 8-15, blue 16-23: a 24-bit pixel
// becomes (255 - blue, 255 - green, 255 - red), an 8-bit pixel 255 - red, and a 1-bit pixel black
// when bit 0 is set, so colour 0 paints white at every depth.  Inside, the rectangle's right
// column and bottom row are painted too; outside, the pixels of columns left .. right - 1 and rows
// top .. bottom - 1 are kept, with right and bottom clamped to the last column and row (so those
// always come out white), and the result carries 300 dpi.
//
// Unlike other processors, both forms work on the source itself when filling inside: ProcessTo
// fills the source and then copies it into the destination.
//
// EraseRectsWhite whitens a list of rectangles (right column and bottom row included) in an
// image and, when a destination is given, leaves a copy of the result there: the common last
// step of the speck and blob removers.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CEraseRect : public CImageProcessor {
public:
    explicit CEraseRect(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT rect) { m_rect = rect; }
    void SetColor(unsigned long colour) { m_nColor = colour; }
    void SetSide(int side) { m_nSide = side; }

    // 0 for an empty source or a destination that cannot be initialised (or is the source itself);
    // otherwise 1, also when the rectangle starts beyond the image (dst then holds a copy of the
    // source).  Side non-zero: the source is filled as well.  Side 0: the source is unchanged.
    int ProcessTo(CRawImage* dst) override;
    // Works on the source without a temporary copy.  1.
    int Process() override;

    // Fills the clamped rectangle in the source: 0 for an empty source, a depth other than 1, 8
    // or 24, or a rectangle starting beyond the image; else 1.
    int EraseInner();
    // Whitens outside the rectangle into dst, or into the source when dst is null: 0 for an empty
    // source or a failed allocation; else 1.
    int EraseOutter(CRawImage* dst);

private:
    tagRECT m_rect;
    uint64_t m_nColor = 0;
    int m_nSide = 0;
};

namespace cleanerase {

// Whitens every rectangle in image (see above) and copies image into dst when dst is given,
// another image and at least one rectangle was listed.  1; 0 when the copy failed.
int EraseRectsWhite(CRawImage* image, CRawImage* dst, const std::vector<tagRECT>& rects);

}  // namespace cleanerase
