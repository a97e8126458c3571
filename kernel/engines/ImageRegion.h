// The OCR_REGION of a rectangle of an image: the region the recognition kernel reads, over the
// image's own rows (the pixels stay the image's).
#pragma once

#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

namespace libRURuzuKernal {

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

}  // namespace libRURuzuKernal
