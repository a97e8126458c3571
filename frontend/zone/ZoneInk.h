// The ink of a zone's grey: each pixel's darkness below the paper beside it, which the Settle
// stage's measures read in place of the grey where a glare, a shade's edge or a sharpening's rim
// would be taken for the glyph's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

namespace frontend {

// How much darker than the paper beside it pixel (x, y) of an 8-bit grey stands (0 where it is no
// darker); (x, y) lies inside the image.  The paper beside it: the brightest grey within `reach` on
// either side (the pixel's own taken in), the darker of the two sides; across the line for an
// upright stroke, along it for a bar (an L's foot, whose pixels have ink beside them), the brighter
// of the two ways.  A shade or a glare wider than the reach is no ink.
inline int InkAt(const CRawImage& grey, int64_t x, int64_t y, int64_t reach) {
    const unsigned char* row = grey.m_ppRows[y];
    int before = row[x], after = row[x], above = row[x], below = row[x];
    for (int64_t u = std::max<int64_t>(0, x - reach); u < x; ++u) before = std::max<int>(before, row[u]);
    for (int64_t u = x + 1; u <= std::min<int64_t>(grey.m_nWidth - 1, x + reach); ++u) after = std::max<int>(after, row[u]);
    for (int64_t v = std::max<int64_t>(0, y - reach); v < y; ++v) above = std::max<int>(above, grey.m_ppRows[v][x]);
    for (int64_t v = y + 1; v <= std::min<int64_t>(grey.m_nHeight - 1, y + reach); ++v)
        below = std::max<int>(below, grey.m_ppRows[v][x]);
    return std::max(std::min(before, after), std::min(above, below)) - static_cast<int>(row[x]);
}

// The ink of an 8-bit grey, pixel by pixel (InkAt's, row by row).
struct InkImage {
    int width = 0, height = 0;
    std::vector<float> ink;
};

// InkAt of every pixel of an 8-bit grey, found by running maxima: the same values, in a time that
// does not grow with the reach.  None (an empty InkImage) for an empty image, one not of 8 bits or
// a negative reach.
InkImage InkOf(const CRawImage& image, int64_t reach);

}  // namespace frontend
