// Small image steps the document checks share (UV fibres, card feature marks).
//
//   CropGrey        a rectangle cut from an image (clamped by the cropper), turned grey in place
//                   (filter -1) when 24-bit
//   ComponentRects  the black components of a 1-bit image with at least minimum pixels: counted
//                   first, then fetched into a list of that size, in the labeller's raster order
//   Components      an 8-bit image binarised in place by method, then ComponentRects
//   CountPixels     pixels of an 8-bit image whose value satisfies a test
//   Diagonal        the integer part of sqrt(w² + h²)
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {
namespace doccheck {

CRawImage CropGrey(const CRawImage& image, tagRECT rect);
std::vector<tagRECT> ComponentRects(CRawImage& binary, int minimum);
std::vector<tagRECT> Components(CRawImage& grey, int method, int minimum);

template <class Test>
int64_t CountPixels(const CRawImage& grey, Test test) {
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return 0;
    int64_t count = 0;
    for (int y = 0; y < grey.m_nHeight; ++y) {
        const unsigned char* row = grey.m_ppRows[y];
        for (int x = 0; x < grey.m_nWidth; ++x) count += test(row[x]) ? 1 : 0;
    }
    return count;
}

inline int Diagonal(int64_t w, int64_t h) { return static_cast<int>(std::sqrt(static_cast<double>(w * w + h * h))); }

}  // namespace doccheck
}  // namespace libRURuzuKernal
