// What the Settle stage asks of a zone line's readings, shared by its measures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// The character readings of a zone line, one per character of its text; empty when they are not.
inline std::vector<_OCR_RESULT*> ZoneLineReadings(libRURuzuKernal::COutPutResult& line) {
    std::vector<_OCR_RESULT*> out;
    for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) out.push_back(&r);
    if (out.size() != line.strResult.size()) out.clear();
    return out;
}

// Whether a candidate at `distance` is offered within a fifth of the first's `best`: a near tie.
constexpr bool WithinAFifth(int best, int distance) { return distance > 0 && 5 * (distance - best) < distance; }

// How much darker than the paper beside it pixel (x, y) of an 8-bit grey stands (0 where it is no
// darker).  The paper beside it: the brightest grey within `reach` on either side (the pixel's own
// taken in), the darker of the two sides; across the line for an upright stroke, along it for a bar
// (an L's foot, whose pixels have ink beside them), the brighter of the two ways.  A shade or a
// glare wider than the reach is no ink.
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

}  // namespace frontend
