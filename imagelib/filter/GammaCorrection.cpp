/*
 * Builds a 256-entry gamma table and maps the source through it into dst.
 */
#include "imagelib/filter/GammaCorrection.h"

#include <algorithm>
#include <cmath>

#include "imagelib/filter/ToneMap.h"

void CGammaCorrection::BuildTable() {
    for (int i = 0; i < 256; ++i) {
        float v = 256.0f * std::pow((static_cast<float>(i) + 0.5f) / 256.0f, m_fGamma) - 0.5f;
        // A negative gamma overshoots 255 and a NaN gamma gives NaN: keep the entry a byte.
        if (!(v >= 0.0f)) v = 0.0f;
        if (v > 255.0f) v = 255.0f;
        // For gamma 2, entry 127 is 127.5 * 127.5 / 256 - 0.5, about 63.001, stored as 63.
        m_table[i] = static_cast<unsigned char>(static_cast<int>(v));
    }
}

int CGammaCorrection::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty() || m_pSource->m_nBitCount == 1) return 0;
    // Rebuilt on each call, so a changed gamma takes effect without a separate BuildTable.
    BuildTable();
    const int bits = m_pSource->m_nBitCount;
    if (bits != 8 && bits != 24) return 1;
    if (!dst->Init(m_pSource->m_nWidth, m_pSource->m_nHeight, bits, m_pSource->m_nXDpi)) return 0;
    tonemap::MapThroughTable(*m_pSource, *dst, m_table.data(), tonemap::kAllChannels);
    return 1;
}
