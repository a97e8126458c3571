// The OCR_REGION over an image's pixels: the rectangle to read and the image's rows, depth and
// size.  The region borrows the pixels; the image must outlive it.
#pragma once

#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

inline OCR_REGION OcrRegionOf(const CRawImage& image, const tagRECT& rect) {
    OCR_REGION region;
    region.rcRegion = rect;
    region.ppRows = image.m_ppRows;
    region.nBitCount = image.m_nBitCount;
    region.nWidth = image.m_nWidth;
    region.nHeight = image.m_nHeight;
    region.nWidthBytes = image.m_nRowBytes;
    region.pBits = image.m_pBits;
    return region;
}
