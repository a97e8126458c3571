// CThaiFeature: finds six printed marks on the front of the Thai identity card and reports one
// point for each, in the caller's x[6] and y[6]:
//   0 circle mark (top left)   1 vertical barcode below it   2 chip   3 title line
//   4 name                     5 digit block
// Points 0 to 3 are the centres of the marks' rectangles, 4 and 5 their top-left corners; a mark
// that is not found stays at -1, -1.  Each mark is searched in a fixed window of the card, given in
// hundredths (or other fractions) of the card's width W and height H, or in a window derived from
// a mark found before it (circle -> barcode and title, barcode -> chip, chip -> name and digits).
// Windows are clamped to the card; an empty window finds nothing.
//
// The searches binarise the grey window (method 6, or 8 for the title and the digits), list its
// components, and read the tent projection of their rectangles (getProj): every rectangle adds a
// triangle as tall as its other side, peaking at its centre.  The circle mark is the strongest
// circle of the window's Canny edges (CHoughCircle) with a radius of 3 % to 10 % of W.
//
// CHoughCircle::detect votes for centres: every edge pixel (value 0) votes, for each radius from
// the smaller bound up to the larger (exclusive) and each of steps + 1 angles, for the centre at
// that radius and angle (truncated toward zero).  The winner is the first cell with the most
// votes in order of radius, row, column; it answers 1 with the centre, radius and votes, or 0
// when nothing voted (outputs untouched).  One vote plane is kept at a time.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

class CHoughCircle {
public:
    CHoughCircle() = default;
    ~CHoughCircle() = default;

    int detect(unsigned char** rows, int width, int height, int radius1, int radius2, int steps, tagPOINT& centre,
               int& radius, int& votes);
};

class CThaiFeature {
public:
    enum Mark { kCircle = 0, kBarcode, kTitle, kChip, kName, kDigits, kMarkCount };

    struct Feature {
        tagRECT rc;
        bool bFound = false;
    };

    CThaiFeature() = default;
    ~CThaiFeature() = default;

    // 0 (outputs written), or 1 when the image has no pixels (outputs untouched).
    int extractFeature(const CRawImage& image, int* x, int* y);
    void resetVar();

    bool calcuCirclePos(const CRawImage& image);
    bool calcuBarcodePos(const CRawImage& image);
    bool calcuChipPos(const CRawImage& image);
    bool calcuTitlePos(const CRawImage& image);
    bool calcuNamePos(const CRawImage& image);
    bool calcuDigtalPos(const CRawImage& image);

    // Adds the tent projection of count rectangles to proj: along x for mode 1, along y for
    // mode 0 (other modes add nothing; entries outside proj are skipped).  Always 1.
    static int getProj(const tagRECT* rects, int count, int mode, std::vector<float>& proj);
    static bool sort_vert(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }
    static bool sort_hori(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }

    const Feature& Record(Mark mark) const { return m_features[mark]; }

private:
    Feature m_features[kMarkCount];
};
