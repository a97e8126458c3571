// CEraseBlackHole: removes solid black blobs of a given size range, such as punched holes, from
// the four margins of a 1-bit image: the left and right quarters of the page, and the top and
// bottom quarters between them.  A component of a margin is a blob when its width and height lie
// within [minimum, maximum] and the inner two thirds of its box are black at least `ratio` to 1.
// The sizes are given at 300 dpi and scale with the image's x resolution; by default a blob is 40
// to 160 pixels each way at 300 dpi with an inner box at least 10/11 black.  A blob's rectangle
// is whitened in the source, its right column and bottom row included; with a destination, the
// result is also copied there.
//
// Grey and colour sources are binarised (block contrast, after the usual grey conversion for
// colour) to find blobs, but only 1-bit sources are cleaned.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CEraseBlackHole : public CImageProcessor {
public:
    explicit CEraseBlackHole(CRawImage* source) : CImageProcessor(source) {}

    int SetCondition(int minimum, int maximum, int ratio) {
        m_nMinSize = minimum;
        m_nMaxSize = maximum;
        m_nRatio = ratio;
        return 1;
    }

    // 0 for an empty source; else 1.  The source changes with dst when something is erased, and
    // dst is written only then.
    int ProcessTo(CRawImage* dst) override;
    // In place, with the stored conditions.  1.
    int Process() override { return RunInPlace(*this); }

    // Scales the conditions to the work image's resolution (once per run: the object serves one
    // run) and removes the blobs of the four margins.  0 when the binary work image is not 1-bit.
    int RemoveBlackHoleInBin(CRawImage* dst);
    // Removes the blobs of one region of the binary work image.  0 when it is not 1-bit.
    int RemoveBlackHoleRect(CRawImage* dst, tagRECT region);

private:
    CRawImage m_grey;
    CRawImage m_binary;
    int m_nMinSize = 40;
    int m_nMaxSize = 160;
    int m_nRatio = 10;
};
