// CCreatThumbImage: a reduced copy of an image that keeps its aspect ratio.
//
// The scale is s = min(cx / width, cy / height) and the thumbnail w' x h' = (int)(s width) x
// (int)(s height).  Output pixel (i, j) is the mean of the n x n source block whose top-left is
// ((int)(a i), (int)(a j)), with step a = 1 / s and side n = max((int)a, 1), per channel at 24
// bits; blocks that would reach past the image are cut at its edge and averaged over the pixels
// they hold.  When enlarging (s > 1) each output pixel takes the single source pixel it falls on.
// The thumbnail is then auto-contrasted (CColorAdjuster::autoContrast).
//
// A 1-bit source is first converted in place to 8-bit grey, so ProcessTo changes such a source.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CCreatThumbImage : public CImageProcessor {
public:
    explicit CCreatThumbImage(CRawImage* source) : CImageProcessor(source) {}

    void SetSize(tagSIZE size) { m_size = size; }

    // dst becomes the thumbnail at the source's depth (8 or 24 bits; 8 for a 1-bit source) and x
    // resolution: 1.  0 for a missing or aliased destination, an empty source, a depth other than
    // 1, 8 or 24, a target size that leaves no pixel, or a destination that cannot be allocated.
    int ProcessTo(CRawImage* dst) override;
    int Process() override { return RunInPlace(*this); }

private:
    tagSIZE m_size{0, 0};
};
