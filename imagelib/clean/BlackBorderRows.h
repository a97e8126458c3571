// Row access shared by the stages of the black-border eraser: whitening spans and whole rows of
// a 1-bit image, clamped to the image (only pixels are cleared; the row padding is left alone),
// and black counts over the same spans.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/image/RawImage.h"
#include "imagelib/clean/BinaryCount.h"
#include "imagelib/components/BinaryRow.h"

namespace blackborder {

struct Rows {
    explicit Rows(CRawImage& image) : image(image), width(image.m_nWidth), height(image.m_nHeight) {}

    // Whitens columns [from, to) of row y.
    void Clear(int64_t y, int64_t from, int64_t to) {
        if (y < 0 || y >= height) return;
        from = std::clamp<int64_t>(from, 0, width);
        to = std::clamp<int64_t>(to, 0, width);
        binrow::PaintSpan(image.m_ppRows[y], static_cast<int>(from), static_cast<int>(to), false);
    }
    // Whitens columns [from, to) of rows [top, bottom).
    void Clear(int64_t top, int64_t bottom, int64_t from, int64_t to) {
        for (int64_t y = std::max<int64_t>(top, 0); y < std::min(bottom, height); ++y) Clear(y, from, to);
    }
    void ClearRows(int64_t top, int64_t bottom) { Clear(top, bottom, 0, width); }

    // Black pixels of columns [from, to) over rows [top, bottom).
    int64_t Count(int64_t top, int64_t bottom, int64_t from, int64_t to) const {
        return cleancount::CountRows(image, from, to, top, bottom);
    }

    bool IsBlack(int64_t x, int64_t y) const { return binrow::IsBlack(image.m_ppRows[y], static_cast<int>(x)); }

    CRawImage& image;
    const int64_t width;
    const int64_t height;
};

}  // namespace blackborder
