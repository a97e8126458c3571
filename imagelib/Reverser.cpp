/*
 * Inverts pixels in place through the source's row pointers. Process clips the rectangle and
 * complements whole bytes or single bits, depending on depth. ProcessTo runs it first and then
 * copies the entire source, so the source itself stays inverted.
 */
#include "imagelib/Reverser.h"

#include <algorithm>

int CReverser::Process() {
    if (!m_pSource || m_pSource->IsEmpty()) return 0;
    CRawImage& image = *m_pSource;
    // The full extent is stored back, so later calls see these numbers instead of zeros until
    // SetRect replaces them.
    if (m_rect.left == 0 && m_rect.top == 0 && m_rect.right == 0 && m_rect.bottom == 0) {
        m_rect.right = image.m_nWidth;
        m_rect.bottom = image.m_nHeight;
    }
    const int64_t left = std::max<int64_t>(m_rect.left, 0), right = std::min<int64_t>(m_rect.right, image.m_nWidth);
    const int64_t top = std::max<int64_t>(m_rect.top, 0), bottom = std::min<int64_t>(m_rect.bottom, image.m_nHeight);
    if (left >= right || top >= bottom) return 1;

    for (int64_t y = top; y < bottom; ++y) {
        unsigned char* row = image.m_ppRows[y];
        if (image.m_nBitCount == 24 || image.m_nBitCount == 8) {
            const int64_t pixel = image.m_nBitCount / 8;
            for (int64_t i = pixel * left; i < pixel * right; ++i) row[i] = static_cast<unsigned char>(~row[i]);
        } else {
            // Toggle bits left .. right - 1: partial first and last bytes, whole bytes between.
            const int64_t first = left >> 3, last = (right - 1) >> 3;
            // With left = 3 and right = 13, headMask 0x1F covers pixels 3 to 7 of byte 0 and
            // tailMask 0xF8 pixels 8 to 12 of byte 1.
            const unsigned headMask = 0xFFu >> (left & 7);
            const unsigned tailMask = (0xFF00u >> (((right - 1) & 7) + 1)) & 0xFFu;
            // Toggling one byte with both masks in turn would flip the shared pixels twice, so the
            // masks are intersected.
            if (first == last) {
                row[first] ^= static_cast<unsigned char>(headMask & tailMask);
            } else {
                row[first] ^= static_cast<unsigned char>(headMask);
                for (int64_t j = first + 1; j < last; ++j) row[j] = static_cast<unsigned char>(~row[j]);
                row[last] ^= static_cast<unsigned char>(tailMask);
            }
        }
    }
    return 1;
}

int CReverser::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty()) return 0;
    Process();
    return dst->Copy(m_pSource);
}
