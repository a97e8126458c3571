// OCR_REGION: the image region handed to a recognition engine.  The region and its pixels stay
// owned by the caller.
#pragma once

#include "foundation/image/Geometry.h"
#include "kernel/template/RecogResult.h"

struct OCR_REGION {
    tagRECT rcRegion;               // the rectangle to read; right and bottom exclusive
    unsigned char** ppRows = nullptr;  // one pointer per row of the whole image, top row first
    int nBitCount = 0;              // 1 (MSB first, 1 = black), 8 (grey) or 24 (B, G, R)
    int nWidth = 0;                 // image width in pixels
    int nHeight = 0;                // image height in pixels
    int nWidthBytes = 0;            // bytes per row of the pixel block
    unsigned char* pBits = nullptr;  // the pixel block
};

// The public header describes this layout to C callers.
static_assert(sizeof(OCR_REGION) == 64 || sizeof(void*) != 8, "OCR_REGION crosses the C interface");

// The image-processing side names the character record OCR_RESULT; it is one type.
using OCR_RESULT = _OCR_RESULT;
