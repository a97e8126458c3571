/*
 * Reads and sets single pixels and pastes one image into another around a centre point, clipped to
 * the destination. Pixels are reached through the row pointers in m_ppRows; 1-bit rows hold eight
 * pixels a byte, the leftmost in the highest bit, and a set bit is black. PastImage copies 8- and
 * 24-bit rows itself and passes 1-bit destinations to BinPastImage, with WindowFor doing the
 * clipping for both. Depths are never converted. The setters take row then column, while
 * GetBincolor takes x then y.
 */
#include "foundation/image/RawImage.h"

#include <algorithm>
#include <cstring>

namespace {

// x >> 3 picks the byte and x & 7 the bit from the left: x = 10 gives byte 1 and mask 0x20.
inline bool BitAt(const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

inline void SetBit(unsigned char* row, int64_t x, bool black) {
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (x & 7));
    if (black) row[x >> 3] |= mask;
    else row[x >> 3] &= static_cast<unsigned char>(~mask);
}

// The part of this image covered by source when its middle pixel lands on centre.
struct PasteWindow {
    // Kept unclipped, so possibly negative: subtracting it from a destination coordinate gives the
    // source coordinate.
    int64_t left, top;            // source's top-left corner in this image
    int64_t r0, r1, c0, c1;       // clipped destination rows and columns, ends exclusive
};

PasteWindow WindowFor(const CDib& dest, const CDib& source, tagPOINT centre) {
    PasteWindow w;
    // Clamping first keeps the subtraction from overflowing. A source 5 wide centred on x = 1 gets
    // left = -1; c0 becomes 0, c1 is at most 4, and copying starts at source column 1. With an
    // even width the centre falls just right of the middle. A source wholly outside leaves an end
    // at or below its start.
    w.left = ClampCoordinate(centre.x) - source.m_nWidth / 2;
    w.top = ClampCoordinate(centre.y) - source.m_nHeight / 2;
    w.r0 = std::max<int64_t>(w.top, 0);
    w.r1 = std::min<int64_t>(w.top + source.m_nHeight, dest.m_nHeight);
    w.c0 = std::max<int64_t>(w.left, 0);
    w.c1 = std::min<int64_t>(w.left + source.m_nWidth, dest.m_nWidth);
    return w;
}

}  // namespace

int CRawImage::GetBincolor(int x, int y, bool* black) const {
    if (m_nBitCount != 1 || !m_ppRows) return 0;
    return GetBincolor(m_ppRows, x, y, black);
}

// rows may be another row table, but this image's size bounds it, so it needs at least as many
// rows and columns, packed one bit a pixel. Depth is not checked in this form. A point outside
// reads the nearest edge pixel: x = -3 reads column 0.
int CRawImage::GetBincolor(unsigned char** rows, int x, int y, bool* black) const {
    if (!rows || !m_ppRows || m_nWidth <= 0 || m_nHeight <= 0) return 0;
    // std::clamp requires its low bound not to exceed the high one, which the size check above
    // ensures.
    y = std::clamp(y, 0, m_nHeight - 1);
    x = std::clamp(x, 0, m_nWidth - 1);
    if (!m_ppRows[y] || !rows[y]) return 0;
    if (black) *black = BitAt(rows[y], x);
    return 1;
}

bool CRawImage::InsideImage(int row, int column) const {
    return !IsEmpty() && row >= 0 && row < m_nHeight && column >= 0 && column < m_nWidth;
}

// A point outside the image is not written: the bit form answers 0 (nothing written), the colour
// form its usual 1.
int CRawImage::Setpointcolor(int row, int column, bool black) {
    // The type of the last argument selects this form or the colour form; a plain int fits both
    // equally and does not compile.
    if (m_nBitCount != 1 || !InsideImage(row, column)) return 0;
    SetBit(m_ppRows[row], column, black);
    return 1;
}

int CRawImage::Setpointcolor(int row, int column, unsigned long colour) {
    if (!InsideImage(row, column)) return 1;
    unsigned char* p = m_ppRows[row];
    if (m_nBitCount == 8) {
        p[column] = static_cast<unsigned char>(colour & 0xFF);
    } else if (m_nBitCount == 24) {
        p += static_cast<size_t>(column) * 3;
        // The highest of the three bytes is stored first: 0x112233 becomes 0x11, 0x22, 0x33. An
        // 8-bit image keeps only the low byte, 0x33. Other depths are left unchanged and still
        // answer 1.
        p[0] = static_cast<unsigned char>((colour >> 16) & 0xFF);
        p[1] = static_cast<unsigned char>((colour >> 8) & 0xFF);
        p[2] = static_cast<unsigned char>(colour & 0xFF);
    }
    return 1;
}

int CRawImage::PastImage(const CRawImage& source, tagPOINT centre) {
    if (m_nBitCount == 1) return BinPastImage(source, centre);
    // Differing depths answer 0, whereas an empty image on either side answers 1 with nothing to
    // paste.
    if ((m_nBitCount != 8 && m_nBitCount != 24) || source.m_nBitCount != m_nBitCount) return 0;
    if (IsEmpty() || source.IsEmpty()) return 1;
    const PasteWindow w = WindowFor(*this, source, centre);
    const int bytes = m_nBitCount / 8;
    for (int64_t r = w.r0; r < w.r1; ++r) {
        // Without this, a source lying wholly to one side would give a negative width, which the
        // cast to size_t turns into a huge copy.
        if (w.c1 <= w.c0) break;
        std::memcpy(m_ppRows[r] + w.c0 * bytes, source.m_ppRows[r - w.top] + (w.c0 - w.left) * bytes,
                    static_cast<size_t>((w.c1 - w.c0) * bytes));
    }
    return 1;
}

int CRawImage::BinPastImage(const CRawImage& source, tagPOINT centre) {
    if (m_nBitCount != 1) return 0;
    // Unlike the mismatch in PastImage, a source of another depth answers 1 here and leaves the
    // image unchanged.
    if (IsEmpty() || source.IsEmpty() || source.m_nBitCount != 1) return 1;
    const PasteWindow w = WindowFor(*this, source, centre);
    for (int64_t r = w.r0; r < w.r1; ++r) {
        const int64_t sr = std::clamp<int64_t>(r - w.top, 0, source.m_nHeight - 1);
        const unsigned char* src = source.m_ppRows[sr];
        unsigned char* dst = m_ppRows[r];
        int64_t c = w.c0;
        const int64_t sc0 = c - w.left;
        // Byte-aligned middle: copy whole bytes.
        if ((c & 7) == 0 && (sc0 & 7) == 0) {
            const int64_t whole = (w.c1 - c) / 8;
            if (whole > 0) {
                std::memcpy(dst + (c >> 3), src + (sc0 >> 3), static_cast<size_t>(whole));
                c += whole * 8;
            }
        }
        for (; c < w.c1; ++c) {
            const int64_t sx = std::clamp<int64_t>(c - w.left, 0, source.m_nWidth - 1);
            SetBit(dst, c, BitAt(src, sx));
        }
    }
    return 1;
}
