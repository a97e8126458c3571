// Mapping of the bytes of an 8-bit or 24-bit image through a 256-entry table: the one mechanism
// behind the brightness, contrast, auto-contrast, table and gamma adjustments.
#pragma once

#include "foundation/image/RawImage.h"

namespace tonemap {

// Every channel of a pixel, or one channel of a 24-bit pixel by its byte offset (0 blue,
// 1 green, 2 red).
constexpr int kAllChannels = -1;

// For each pixel of src, out's byte of the selected channel(s) becomes table[src's byte].  out
// has src's geometry and depth and may be src itself; the other bytes of out are not written.
void MapThroughTable(const CRawImage& src, CRawImage& out, const unsigned char* table, int channel);

// The image written by an adjustment: dst initialised to src's geometry, depth and x resolution
// (all 0) when dst is given and another image than src, else src.  Null when dst cannot be made.
CRawImage* OutputFor(CRawImage& src, CRawImage* dst);

}  // namespace tonemap
