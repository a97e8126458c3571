// CAutoCropImage (type 14): finds the card's four edges itself and crops the image to them.
//
// The image is turned grey and halved (every second pixel of every second row).  First the ink
// density decides: the half image is binarised and smeared (white gaps below 20 pixels closed
// along rows, then columns), and each side is searched in its outer third (Find...Pos).  When any
// side fails, the edges decide all four: each outer third is run through the Canny detector,
// smeared, thinned of short runs, and searched the same way (GetBoundaryPos).  The rectangle found
// is doubled and cut out of the image at its own depth.
//
// The side search on a profile (one count per column or row, counted from the inner end of the
// strip towards the image border): the counts are lowered by a share of their maximum (3/4 for
// the left side of the density search and of the edge search, 4/5 otherwise) with 0 as floor; a
// run of non-zero counts followed by a zero ends the search when it is longer than 13 (15 in the
// edge search); a shorter one leaves the zero as the candidate edge and the search goes on.
//
// Binary images here are 1-bit with 1 = black; rectangles have right and bottom exclusive.
#pragma once

#include <vector>

#include "kernel/preprocess/ProcessImgBase.h"

namespace libRURuzuKernal {

class CAutoCropImage : public CProcessStep<CAutoCropImage> {
public:
    static inline const wchar_t* const mark_CAutoCropImage = L"CAutoCropImage";

    bool Read(CMarkup& xml) override;
    // With crop type 0 crops the image to the card found: 1; other types: 0, unchanged.
    int Process(CRawImage& image) override;
    int ProcessImageALL(std::vector<CRawImagePlus>& images, int index) override;

    // Finds the card edges of image and puts the crop of image to them into target (which may be
    // image itself).  False for an image without pixels or of an unsupported depth.
    bool CropEdge(CRawImage& image, CRawImage& target);
    // dst becomes an 8-bit, 300-dpi image width/factor x height/factor of every factor-th pixel
    // of the grey src (a factor below 2 counts as 1).  False for an empty or non-grey src.
    bool ImageScaling(CRawImage& src, CRawImage& dst, int factor);
    // The density search on a grey image; true when all four sides were found.
    bool binGetEdges(CRawImage& image, tagRECT& rect);
    // The edge search on a grey image; always true.
    bool grayGetEdges(CRawImage& image, tagRECT& rect);
    // Close white gaps shorter than gap between black pixels of each row (column) of rect.  An
    // 8-bit image is binarised first (method 6), a 24-bit one made grey first.
    bool binSmearingHorz(CRawImage& image, tagRECT rect, int gap);
    bool binSmearingVert(CRawImage& image, tagRECT rect, int gap);
    // Whitens black runs shorter than length that a white pixel follows, in columns, then rows.
    bool binRemoveSmallRun(CRawImage& image, tagRECT rect, int length);
    // The side searches of the density route on a smeared binary image.
    bool FindLeftPos(CRawImage* image, long& position);
    bool FindTopPos(CRawImage* image, long& position);
    bool FindRightPos(CRawImage* image, long& position);
    bool FindBottomPos(CRawImage* image, long& position);
    // The edge search on one strip: side 1 left, 2 top, 3 right, 4 bottom; the edge's index in
    // the strip (0 when none).  Another side number is answered as it is.
    int GetBoundaryPos(CRawImage& strip, int side, double sigma, double ratioLow, double ratioHigh);

    int m_nCropType = 0;
};

}  // namespace libRURuzuKernal
