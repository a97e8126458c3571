// CMorphoProcessor: in-place binary morphology of a 1-bit image with a line element of L pixels.
//
//   binDilateHorz / binDilateVert   a pixel becomes black when it or one of the L - 1 pixels to
//                                   its right (below it) is black; outside the image is white
//   binErodeHorz / binErodeVert     a pixel stays black only when it and the L - 1 pixels to its
//                                   left (above it) are black; outside the image is black, so a
//                                   run touching the left (top) edge is never shortened
//   binClose* / binOpen*            dilation then erosion / erosion then dilation: every run kept
//                                   stays in its place
//   binVertLineRemoval              whitens every vertical black run longer than L
//
// A length of 1 or less changes nothing.  Rows are worked 64 pixels per word and columns a
// whole row at a time; a window of L costs log2(L) passes whatever the content.  The row
// padding bits are left as they were.
#pragma once

#include "imagelib/ImageProcessor.h"

class CMorphoProcessor : public CImageProcessor {
public:
    explicit CMorphoProcessor(CRawImage* source) : CImageProcessor(source) {}
    ~CMorphoProcessor() override = default;

    // All the work is done by the named operations.
    int ProcessTo(CRawImage* dst) override;
    int Process() override;

    // 0 when the image is not a 1-bit image with rows and pixels (nothing done), else 1.
    int binDilateHorz(int length);
    int binErodeHorz(int length);
    int binCloseHorz(int length);
    int binOpenHorz(int length);
    int binDilateVert(int length);
    int binErodeVert(int length);
    int binVertLineRemoval(int length);
    // 1 whatever the image (nothing is done to an image that does not qualify).
    int binCloseVert(int length);
    int binOpenVert(int length);

private:
    bool Usable() const;
    template <typename Op, bool Forward>
    int Line(int length, bool vertical);
};
