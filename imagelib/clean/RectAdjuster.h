// CRectAdjuster: tightens a rectangle around the ink inside it.  The rectangle is cut out of the
// source (colour and grey cut-outs are binarised by run structure), each side is moved to the
// first row or column from that side holding ink, and the tightened rectangle is grown by 4
// pixels on every side, within the image.  A row or column of n pixels holds ink when its black
// count reaches the threshold for n (SetDotDensity) or 8.
//
// After tightening, right and bottom are the last inked column and row themselves (inclusive).
// A rectangle without ink, or whose tightened area (inclusive edges) is at most 19 pixels, comes
// back all zero.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CRectAdjuster : public CImageProcessor {
public:
    explicit CRectAdjuster(CRawImage* source) : CImageProcessor(source) {}

    void SetRect(tagRECT rect) { m_rect = rect; }

    // Tightens the stored rectangle and writes it to out.  0 for an empty source; 1 otherwise,
    // leaving out as it was when the cut-out does not become a 1-bit image.
    int RectAdjust(tagRECT& out);

    // Each moves one side of the stored rectangle to the ink of the work image; 0 (nothing done)
    // when the rectangle is all zero, else 1.
    int AjudgeFromTop();
    int AjudgeFromBottom();
    int AjudgeFromLeft();
    int AjudgeFromRight();

    // The ink threshold for a line of size pixels.
    void SetDotDensity(int& out, int size) const;

    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }

private:
    bool IsZero() const;
    void Zero();
    bool RowInked(int y, int threshold) const;
    bool ColumnInked(int x, int threshold) const;
    // Moves the top, bottom, left or right side to the first inked row or column seen from it;
    // no inked line makes the rectangle all zero.
    int MoveSide(bool columns, bool fromEnd);

    tagRECT m_rect;
    CRawImage m_work;
};
