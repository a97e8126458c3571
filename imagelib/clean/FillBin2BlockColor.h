// CFillBin2BlockColor: scan-line flood fill of a 1-bit image.  From a seed, the region of pixels
// of the seed's value connected to it (4-connected, or 8-connected when asked) is painted with
// the other value, run by run: each popped point is widened to its whole run in its row, the run
// is painted, and one point per stretch of the seed's value next to the run in the rows above
// and below is pushed.  The image is changed in place; ProcessTo and Process do nothing.
#pragma once

#include "foundation/image/Geometry.h"
#include "imagelib/ImageProcessor.h"

class CFillBin2BlockColor : public CImageProcessor {
public:
    explicit CFillBin2BlockColor(CRawImage* source) : CImageProcessor(source) {}

    // Colour 0 paints white, 1 black; eight non-zero fills 8-connected.  1 when it filled; 0 when
    // the source is not a 1-bit image with pixels, the seed lies outside it, or the seed pixel
    // already has the colour.
    int FillBin2BlockColor(tagPOINT seed, int colour, int eight);

    // Writes the pixel at (x, y), clamped into the image, to out (0 white, 1 black).  0 when there
    // is no 1-bit source, else 1.
    int GetBincolor(int x, int y, int* out) const;
    // Paints columns from .. to - 1 of row black (colour non-zero) or white, both clamped to
    // [0, width] (a span wholly right of the image stays empty).  0 when the row is outside or
    // the clamped span is empty, else 1.
    int SetBin2LineColor(int row, int from, int to, int colour);
    // Sets (colour non-zero) or clears one pixel.  0 when the source is not 1-bit or the point
    // lies outside the image (nothing written), else 1.
    int Setpointcolor(int row, int x, int colour);

    int ProcessTo(CRawImage* /*dst*/) override { return 1; }
    int Process() override { return 1; }

private:
    bool HasPixels() const;
};
