/*
 * Cuts a rectangle out of the source, row by row, into a destination sized to fit it. The stored
 * rectangle is clamped first, and the size, the row offsets and the copy lengths all derive from
 * the clamped edges. One-bit rows are copied by bit position because the left edge may fall inside
 * a byte; deeper rows are copied as whole bytes.
 */
#include "imagelib/Cropper.h"

#include <cstring>

#include "imagelib/PixelRows.h"

int CCropper::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty()) return 0;
    const CRawImage& src = *m_pSource;

    if (m_rect.left < 0) m_rect.left = 0;
    if (m_rect.right > src.m_nWidth) m_rect.right = src.m_nWidth;
    if (m_rect.top < 0) m_rect.top = 0;
    if (m_rect.bottom > src.m_nHeight) m_rect.bottom = src.m_nHeight;
    // A rectangle wholly outside ends up inverted: left 120, right 150 on a width of 100 clamps
    // right to 100, below left. Past this test every edge lies within the image.
    if (m_rect.right < m_rect.left || m_rect.bottom < m_rect.top) return 0;

    const int bits = src.m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 0;  // nothing could be copied
    const int width = static_cast<int>(m_rect.right - m_rect.left);
    const int height = static_cast<int>(m_rect.bottom - m_rect.top);
    if (width == 0 || height == 0) {
        // A degenerate rectangle: the destination takes the empty geometry, without pixels.
        dst->Init(width, height, bits, src.m_nXDpi);
        dst->m_nLightType = src.m_nLightType;
        return 1;
    }
    if (!imagerows::InitForOverwrite(dst, width, height, bits, src.m_nXDpi)) return 0;
    dst->m_nLightType = src.m_nLightType;

    const size_t rowBytes = static_cast<size_t>(dst->m_nRowBytes);
    for (int y = 0; y < height; ++y) {
        const unsigned char* s = src.m_ppRows[m_rect.top + y];
        unsigned char* d = dst->m_ppRows[y];
        if (bits == 1) {
            imagerows::CopyBits(s, m_rect.left, d, 0, width);
            imagerows::ClearBitTail(d, width, rowBytes);
        } else {
            const size_t pixel = static_cast<size_t>(bits / 8);
            // At 24 bits, left 10 and width 5 copy 15 bytes from byte 30.
            std::memcpy(d, s + static_cast<size_t>(m_rect.left) * pixel, static_cast<size_t>(width) * pixel);
            imagerows::ClearRowTail(d, static_cast<size_t>(width) * pixel, rowBytes);
        }
    }
    return 1;
}
