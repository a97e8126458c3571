/*
 * Searches the page margins of a 1-bit work image for solid black blobs and whitens their
 * rectangles in the source. ProcessTo fills m_binary from the source, RemoveBlackHoleInBin scales
 * the size limits and passes on four regions, and RemoveBlackHoleRect labels and tests the
 * components of one region. Detection reads m_binary while erasing goes to m_pSource, so m_binary
 * must be filled before either helper is called.
 */
#include "imagelib/clean/EraseBlackHole.h"

#include "imagelib/ColorConvert.h"
#include "imagelib/binarise/GrayToBinary.h"
#include "imagelib/clean/BinaryCount.h"
#include "imagelib/clean/EraseRect.h"
#include "imagelib/components/ConnectAnalyzer.h"

namespace {

bool IsBinary(const CRawImage& image) {
    return HasUsablePixels(&image, 1);
}

}  // namespace

int CEraseBlackHole::ProcessTo(CRawImage* dst) {
    if (!m_pSource || m_pSource->IsEmpty()) return 0;
    const int bits = m_pSource->m_nBitCount;
    if (bits == 1) {
        m_binary.Copy(m_pSource);
    } else if (bits == 8) {
        CGrayToBinary binariser(m_pSource);
        binariser.SetMethod(6);
        binariser.ProcessTo(&m_binary);
    } else if (bits == 24) {
        CTrueColorToGray grey(m_pSource);
        grey.SetFilter(0);
        grey.ProcessTo(&m_grey);
        CGrayToBinary binariser(&m_grey);
        binariser.SetMethod(6);
        binariser.ProcessTo(&m_binary);
    } else {
        // Other depths count as handled: 1 is returned and dst stays untouched.
        return 1;
    }
    RemoveBlackHoleInBin(dst);
    return 1;
}

int CEraseBlackHole::RemoveBlackHoleInBin(CRawImage* dst) {
    if (!IsBinary(m_binary)) return 0;
    const int64_t r = m_binary.m_nXDpi;
    // Overwrites the limit with its scaled value, rounding down: at 200 dpi, 40 becomes 26 and 160
    // becomes 106.
    m_nMinSize = static_cast<int>(m_nMinSize * r / 300);
    m_nMaxSize = static_cast<int>(r * m_nMaxSize / 300);
    const int64_t w = m_binary.m_nWidth, h = m_binary.m_nHeight;
    const tagRECT regions[4] = {
        {0, 0, w / 4, h},
        {3 * w / 4, 0, w, h},
        {w / 4, 0, 3 * w / 4, h / 4},
        {w / 4, 3 * h / 4, 3 * w / 4, h},
    };
    for (const tagRECT& region : regions) RemoveBlackHoleRect(dst, region);
    return 1;
}

int CEraseBlackHole::RemoveBlackHoleRect(CRawImage* dst, tagRECT region) {
    if (!IsBinary(m_binary)) return 0;
    CConnectAnalyzer analyzer(&m_binary);
    analyzer.m_rcAnalyse = region;
    analyzer.Analyse(nullptr);

    std::vector<tagRECT> blobs;
    for (int i = 0; i < analyzer.m_ConnectBlocks.GetSize(); ++i) {
        const tagRECT& rect = analyzer.m_ConnectBlocks[i].m_rect;
        const int64_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (w < m_nMinSize || w > m_nMaxSize || h < m_nMinSize || h > m_nMaxSize) continue;
        // The inner box leaves out a sixth of the component on every side.
        const int64_t left = rect.left + w / 6, top = rect.top + h / 6;
        const int64_t right = rect.right - w / 6, bottom = rect.bottom - h / 6;
        const int64_t area = (right - left) * (bottom - top);
        const int64_t black = cleancount::CountRows(m_binary, left, right, top, bottom);
        // Multiplying out the black-to-white ratio avoids dividing by zero when the inner box has
        // no white. With ratio 10, a 60 by 60 component has a 40 by 40 inner box of 1600 pixels
        // and needs at least 1455 black.
        if (black >= static_cast<int64_t>(m_nRatio) * (area - black)) blobs.push_back(rect);
    }
    analyzer.Destroy();
    if (m_pSource && m_pSource->m_nBitCount == 1) cleanerase::EraseRectsWhite(m_pSource, dst, blobs);
    return 1;
}
