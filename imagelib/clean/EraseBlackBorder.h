// CEraseBlackBorder: removes the black margins a scanner leaves around the page content of a
// 1-bit image.
//
// Process (in place) runs, unless the page is blank:
//   EraseHugeBlackEdge    per side (0 top, 1 right, 2 bottom, 3 left): fits a straight border
//                         line through the inner ends of the black runs that start at the image
//                         edge (a Hough transform), moves it a few pixels inwards and whitens
//                         everything beyond it
//   EraseStripeBlackEdge  whitens the components lying along the four border lines, small ones
//                         farther out, and any component framing the whole page
//   EraseBlackEdge        whitens dark bands near the top and bottom and, on the left and right,
//                         everything beyond a byte column that is much emptier or much darker
//                         than the columns nearer the page centre
// ProcessTo leaves the source alone and writes into the destination only the largest centred
// rectangle of the source whose outline is practically free of black pixels.
//
// The border lines are stored per side as the line's row at the first and last column (top,
// bottom) or its column at the first and last row (right, left); they start at the image edges.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CEraseBlackBorder : public CImageProcessor {
public:
    explicit CEraseBlackBorder(CRawImage* source);

    // 1 when the source is a 1-bit image with pixels (whether or not anything was erased), else 0.
    int Process() override;
    // 1 when the source is a 1-bit image with pixels, else 0 (dst untouched).
    int ProcessTo(CRawImage* dst) override;

    // 1 when a wide black edge was found on the side (line stored, the part beyond it erased),
    // 0 when none was found; a side outside 0..3 does nothing and returns 1.
    int EraseHugeBlackEdge(int side);
    int EraseStripeBlackEdge();
    int EraseBlackEdge();
    // Whitens the part of the image beyond the line from start to end on the side.  1.
    int Erase(int side, int start, int end);
    // True when the rectangle lies within distance of the side's border line.
    bool RcCloseToEdge(tagRECT rect, int side, int distance) const;
    // Whitens the four corner patches of about a fortieth of the page each way.  1.
    int EraseCorner();

    int m_nEdgeStart[4];
    int m_nEdgeEnd[4];

private:
    bool HasPixels() const;
};
