/*
 * Copies the image passed to ProcessTo over the bound image, starting at the stored point. The
 * bound source is thus the image written to, and the argument is the one read. Target pixels
 * outside the computed span keep their values, and a differing depth or an empty span returns 1
 * with nothing written.
 */
#include "imagelib/Paster.h"

#include <algorithm>
#include <cstring>

#include "imagelib/PixelRows.h"

int CPaster::ProcessTo(CRawImage* pasted) {
    if (!m_pSource || m_pSource->IsEmpty() || !pasted) return 0;
    CRawImage& target = *m_pSource;
    if (pasted->IsEmpty() || pasted->m_nBitCount != target.m_nBitCount) return 1;
    const int bits = target.m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 1;

    // Pasting an image into itself reads from a copy, so that no row is read after it was written.
    CRawImage copy;
    const CRawImage* from = pasted;
    if (pasted == m_pSource) {
        copy = *pasted;
        from = &copy;
    }

    const int64_t px = ClampCoordinate(m_point.x), py = ClampCoordinate(m_point.y);
    const int64_t y0 = std::max<int64_t>(py, 0), y1 = std::min<int64_t>(py + from->m_nHeight, target.m_nHeight);
    // A 20-wide image at x = 90 on a 100-wide target gives x0 = 90, x1 = 100 and 10 columns.
    const int64_t x0 = std::max<int64_t>(px, 0), x1 = std::min<int64_t>(px + from->m_nWidth, target.m_nWidth);
    if (y1 <= y0 || x1 <= x0) return 1;
    const int64_t columns = x1 - x0;
    for (int64_t row = y0; row < y1; ++row) {
        const unsigned char* s = from->m_ppRows[row - y0];
        unsigned char* d = target.m_ppRows[row];
        if (bits == 1) {
            // The target column need not start on a byte boundary, so one-bit pixels are placed by
            // bit position.
            imagerows::CopyBits(s, 0, d, x0, columns);
        } else {
            const int64_t pixel = bits / 8;
            std::memcpy(d + x0 * pixel, s, static_cast<size_t>(columns * pixel));
        }
    }
    return 1;
}
