// CDescreenRect: removes a halftone screen inside a rectangle.
//
// The rectangle (left and top inclusive, right and bottom exclusive; cut to the image) is tiled
// with n x n blocks from its top-left corner, n the scale.  Each complete block takes one value:
// the mean of its pixels at 8 bits, the mean of each channel at 24 bits, and at 1 bit white when
// fewer than half of its pixels are black, else black.  Columns right of the last complete block
// of a block row take that block's value; rows below the last complete block row take, across
// the rectangle, the value of the last block computed.  Pixels outside the rectangle, and a
// rectangle too small to hold one complete block, are left as they are.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CDescreenRect : public CImageProcessor {
public:
    explicit CDescreenRect(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT& rect) { m_rect = rect; }
    void SetScale(int scale) { m_nScale = scale; }

    // Descreens image in place: 1; 0, with nothing changed, for a missing or empty image, a depth
    // other than 1, 8 or 24, or a scale below 1.
    int Descreen(CRawImage* image);

    // dst becomes a copy of the source (its resolution included), descreened; the source is left
    // alone.  0 for a missing or aliased destination, an empty source, a scale below 1 or a copy
    // that fails; otherwise Descreen's result.
    int ProcessTo(CRawImage* dst) override;
    // Descreens the source itself; 1.
    int Process() override {
        Descreen(m_pSource);
        return 1;
    }

private:
    tagRECT m_rect{0, 0, 0, 0};
    int m_nScale = 1;
};
