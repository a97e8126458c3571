// CAssemble: joins two overlapping scans of one document into one image.  Image 2 continues
// image 1 to the right (mode 0, horizontal) or below (any other mode, vertical).
//
//   SSDA         registers the overlap: a textured 400 x 100 template of image 2 (400 across the
//                joining direction, 100 along it), drawn at random near image 2's leading edge,
//                is sought in image 1 by sequential similarity detection over 1200 random
//                sample points, within 60 .. 90 % of image 1's length along the joining direction
//   FindBlank    chooses the seam, a row (vertical) or column (horizontal) of image 2 inside the
//                overlap: the line holding the most black pixels
//   Seal*Image   compose the output: image 1 up to the seam, image 2 after it, each placed by
//                the registration; where only one image covers a line, that image fills it
//   ProcessImg   binarises both scans, registers, chooses the seam and composes (1, 8, 24 bits)
//
// The registration compares pixels for equality with 0 as black; it runs on 0/255 images.
// Images too small for the template and its search margins are refused: the joining direction of
// image 1 must exceed 1110 pixels and the other direction of image 2 must exceed 1201 pixels.
#pragma once

#include "imagelib/ImageProcessor.h"

class CAssemble : public CImageProcessor {
public:
    explicit CAssemble(CRawImage* source) : CImageProcessor(source) {}

    // The composition needs two images: these do nothing and return 0.
    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }

    // dst becomes the joined image at the inputs' depth and 300 dpi: 1.  0, with dst untouched,
    // for missing or empty images, depths that differ or are not 1, 8 or 24, images too small
    // for the margins, a registration that finds no textured template, or a dst that cannot be
    // allocated.  dst may be one of the two inputs.
    virtual int ProcessImg(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode);

    // Registers two 8-bit 0/255 images: 1 when registered; 0 (nothing registered) for other
    // images, images too small for the margins, no textured template in 200 draws or an empty
    // search window.
    int SSDA(CRawImage* image1, CRawImage* image2, int mode);
    // Chooses the seam on the two 1-bit forms of the registered images; nothing without a
    // registration or for other depths.
    void FindBlank(CRawImage* image1, CRawImage* image2, int mode);
    // Compose dst from the registered images at their depth; nothing without a registration, for
    // images of another depth, or when dst cannot be allocated.
    void SealBinImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode);
    void SealTrueColorImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode);
    void SealGrayImage(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode);

private:
    // Where the template of image 2 was found in image 1, and how many of its pixels differ there.
    struct Registration {
        int x1 = 0, y1 = 0;  // top-left of the matched place in image 1
        int x2 = 0, y2 = 0;  // top-left of the template in image 2
        int mismatch = 0;
    };

    int Seal(CRawImage* dst, CRawImage* image1, CRawImage* image2, int mode, int bitCount);

    Registration m_match;
    bool m_bRegistered = false;
    int m_nSeam = 0;  // a row (vertical) or column (horizontal) of image 2
};
