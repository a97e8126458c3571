/*
 * Labels a 1-bit image and copies each block's rectangle into a list of its own.
 */
#include "corners/CornerImages.h"

#include "imagelib/components/ConnectAnalyzer.h"

namespace corners {

std::vector<tagRECT> ConnectedRects(CRawImage& binary) {
    std::vector<tagRECT> rects;
    if (binary.IsEmpty() || binary.m_nBitCount != 1) return rects;
    CConnectAnalyzer analyser(&binary);
    if (!analyser.Analyse(nullptr)) return rects;
    const CBlockConnect* data = analyser.m_ConnectBlocks.GetData();
    const int n = analyser.m_ConnectBlocks.GetSize();
    // GetSize is signed; a negative count must not turn into a huge size_t.
    rects.reserve(static_cast<size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) rects.push_back(data[i].m_rect);
    return rects;
}

}  // namespace corners
