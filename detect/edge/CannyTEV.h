// Canny_TEV: Canny edges of an 8-bit grey image from integer 3x3 Sobel derivatives.
//
// Magnitude |gx| + |gy| (gx^2 + gy^2 with L2); non-maximum suppression in one pass over the
// rows with three rolling magnitude rows and a byte map framed by one pixel of "never an edge";
// the direction is chosen in 15-bit fixed point (tan 22.5 = 13573 / 32768, tan 67.5 = 79109 /
// 32768); hysteresis grows the seeds (magnitude above high) through weak maxima (above low) on an
// explicit stack.  The derivatives see the image replicated beyond its border, so pixels of the
// outermost ring are judged like any other and can be edges.  Output: 255 on edges, 0 elsewhere.
#pragma once

#include "detect/edge/MatrixFilters.h"

// The non-maximum judgement of one row (used by Canny_TEV): above, centre and below are
// magnitude rows with one readable element before and after the row, x and y the row's
// derivatives, mapAbove the edge map of the row above (2 = edge).  flags[j] gets bit 0 when pixel
// j is a local maximum across its edge direction above low, and bit 1 when it also passes high
// with no edge above it.  The reference form is the plain per-pixel branch the fast form is
// held to.
void CannyJudgeRow(const int* above, const int* centre, const int* below, const int* x, const int* y,
                   const unsigned char* mapAbove, int cols, int low, int high, unsigned char* flags);
void CannyJudgeRowReference(const int* above, const int* centre, const int* below, const int* x, const int* y,
                            const unsigned char* mapAbove, int cols, int low, int high, unsigned char* flags);

class Canny_TEV {
public:
    // The smaller threshold is the low one.  With L2 each is limited to 32767 and squared.  The
    // aperture is kept when odd and 3..7, else 3; the derivatives are always 3x3.
    Canny_TEV(double low, double high, int aperture, bool L2);

    // dst becomes W x H, 8-bit, 300 dpi with the edges of src: 1.  A missing or non-8-bit
    // source: 0, dst untouched.  src and dst may be the same image.
    int Process(const CRawImage* src, CRawImage& dst);
    // Suppression, hysteresis and output into dst (already m_nCols x m_nRows, 8-bit).
    int CannyProcess(CRawImage& dst, const MatData<int>& gx, const MatData<int>& gy);

    int m_nLow = 0;
    int m_nHigh = 0;
    int m_nAperture = 3;
    bool m_bL2Gradient = false;
    int m_nRows = 0;
    int m_nCols = 0;
    const CRawImage* m_pSrc = nullptr;

private:
    template <typename RowSource>
    void Suppress(CRawImage& dst, RowSource&& derivatives) const;
};
