// CSkewDetector: the skew of an image of any depth from its long, flat dark structures.
//
// The image is reduced to a small grey copy (by 6 for an image made in memory, by 4 for one read
// at 100 dots per inch or more, not at all below), blurred (shifted mean), binarised (block
// contrast), and shaped into horizontal bars: vertical opening 2, horizontal opening 16,
// horizontal closing 4, removal of vertical runs longer than 24.  The result is the mean slope
// of the bars wider than an eighth of the image and three times wider than high whose outline
// fits a straight line.
//
// The result is a slope dy / dx in rows per column, rows growing downwards: positive for lines
// descending to the right (the opposite sign of CSkewEstimation's angle).  0 when nothing fits.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"
#include "imagelib/components/Block.h"

class CSkewDetector : public CImageAnalyzer {
public:
    explicit CSkewDetector(CRawImage* source) : CImageAnalyzer(source) {}
    ~CSkewDetector() override;

    // result points to a double: 0 is written, then the mean slope when one was found.  1; 0 for
    // a source without pixels or a blur that fails (an unsupported depth and no earlier grey
    // image), or a null result.
    int Analyse(void* result) override;

    // The reduction factor: 6 unless the resolution came from a file, else 1 below 100 dots per
    // inch and 4 from there on.
    int GetScale() const;
    // The grey reduction by source depth (1, 8 or 24 bits; other depths leave the grey image as
    // it was).  0 for a source without pixels, else 1.
    int TurnToGray();
    // The reductions of a 24-bit, 8-bit and 1-bit source into the grey work image: 1, or 0 when
    // the work image cannot be allocated.
    int TrueColorToGray();
    int GrayToGray();
    int BinToGray();

    const CRawImage& GrayImage() const { return m_grayImage; }
    const CRawImage& BinaryImage() const { return m_binImage; }

private:
    bool HasPixels() const;

    int m_nScale = 6;
    CRawImage m_grayImage;
    CRawImage m_binImage;
};

// A point collector for the walks of CConnectAnalyzer: appends (x, y) to the
// CSimpleArrayLocal<tagPOINT> that points designates.  1; 0 when points is null or the array
// cannot grow.
int FillData(int index, int x, int y, void* points);
