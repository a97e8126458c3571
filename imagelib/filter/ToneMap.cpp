/*
 * Runs image bytes through a lookup table row by row, in place or into a separately prepared
 * image.
 */
#include "imagelib/filter/ToneMap.h"

namespace tonemap {

void MapThroughTable(const CRawImage& src, CRawImage& out, const unsigned char* table, int channel) {
    const int pixelBytes = src.m_nBitCount / 8;
    const int usedBytes = src.m_nWidth * pixelBytes;
    // Channel 2 of a 24-bit row visits bytes 2, 5, 8 and so on.
    const int first = channel == kAllChannels ? 0 : channel;
    const int step = channel == kAllChannels ? 1 : pixelBytes;
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* d = out.m_ppRows[y];
        for (int i = first; i < usedBytes; i += step) d[i] = table[s[i]];
    }
}

CRawImage* OutputFor(CRawImage& src, CRawImage* dst) {
    // Mapping in place works because each output byte depends only on the byte it replaces.
    if (!dst || dst == &src) return &src;
    return dst->Init(src.m_nWidth, src.m_nHeight, src.m_nBitCount, src.m_nXDpi) ? dst : nullptr;
}

}  // namespace tonemap
