// CAutoBright (binarisation method 0) and FindContent.
//
//   FindContent       bounding box of bright content inside a 300-pixel margin
//   AutoSelectBright  an average threshold over 40 x 300 tiles of a region (offered)
//   Binarize          black where grey <= that threshold (offered)
//   Binarize1         method 0: a threshold on the far side of the dominant grey level
#pragma once

#include "foundation/image/Geometry.h"

// Argument record of CAutoBright::AutoSelectBright.
struct AUTOBRIGHT {
    int nWidth = 0;
    int nHeight = 0;
    unsigned char** ppGray = nullptr;
    tagRECT* pRect = nullptr;  // null: the region is found by FindContent
    int nBright = 0;           // out: the brightness, threshold - 128
};

// The box of pixels above 200 inside a margin of 300 pixels; each of its four scans stops at
// the second such pixel it meets.  Images of 600 pixels or less in a direction give the
// margin's edges (an empty or inverted box).
void FindContent(unsigned char** rows, int width, int height, tagRECT& rect);

class CAutoBright {
public:
    // Grey and binary rows are borrowed; each setter also sets width and height.
    void SetGrayImgBuf(int width, int height, unsigned char** rows);
    void SetBzImgBuf(int width, int height, unsigned char** rows);

    // Fills a->nBright; returns 0.
    int AutoSelectBright(AUTOBRIGHT* a);
    // Black where grey <= brightness + 128 over the whole image; returns 1.
    int Binarize();
    // Method 0; returns 1.
    int Binarize1();

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    unsigned char** m_ppGray = nullptr;
    unsigned char** m_ppBz = nullptr;
};
