/*
 * Paints a rectangle of an image, or keeps only that rectangle and turns the rest white. The side
 * setting picks the path: EraseInner writes straight into the source rows, while EraseOutter
 * builds a second image and copies it over its target. Both clamp the stored rectangle in place,
 * so it stays clamped for later calls. Rectangle, colour and side must be set before Process or
 * ProcessTo.
 */
#include "imagelib/clean/EraseRect.h"

#include <algorithm>
#include <cstring>

#include "imagelib/PixelRows.h"
#include "imagelib/components/BinaryRow.h"

namespace {

bool Usable(const CRawImage* image) { return HasUsablePixels(image); }

}  // namespace

int CEraseRect::EraseInner() {
    if (!Usable(m_pSource)) return 0;
    CRawImage& image = *m_pSource;
    const int64_t width = image.m_nWidth, height = image.m_nHeight;
    m_rect.left = std::max<int64_t>(m_rect.left, 0);
    m_rect.top = std::max<int64_t>(m_rect.top, 0);
    // An inverted rectangle collapses to one column or row instead of vanishing: left 5 and right
    // 3 give right 5, so column 5 is painted.
    m_rect.right = std::max(std::min(m_rect.right, width - 1), m_rect.left);
    m_rect.bottom = std::max(std::min(m_rect.bottom, height - 1), m_rect.top);
    // The clamping above lifts right to left even beyond the image: left 120 at width 100 gives
    // right 120. Without this test the loop would write past the row.
    if (m_rect.left > width - 1 || m_rect.top > height - 1) return 0;

    const int bits = image.m_nBitCount;
    if (bits != 1 && bits != 8 && bits != 24) return 0;
    const unsigned char red = static_cast<unsigned char>(255 - (m_nColor & 0xFF));
    const unsigned char green = static_cast<unsigned char>(255 - ((m_nColor >> 8) & 0xFF));
    const unsigned char blue = static_cast<unsigned char>(255 - ((m_nColor >> 16) & 0xFF));
    // Only bit 0 decides at 1 bit: 0x0000FF paints black, but 0x00FF00 paints white.
    const bool black = (m_nColor & 1) != 0;
    const int64_t left = m_rect.left, right = m_rect.right + 1;  // right column included
    for (int64_t y = m_rect.top; y <= m_rect.bottom; ++y) {
        unsigned char* row = image.m_ppRows[y];
        if (bits == 1) {
            binrow::PaintSpan(row, static_cast<int>(left), static_cast<int>(right), black);
        } else if (bits == 8) {
            std::memset(row + left, red, static_cast<size_t>(right - left));
        } else {
            for (int64_t x = left; x < right; ++x) {
                // Bytes are stored blue, green, red: colour 0x0000FF has red 0 and is written as
                // 255, 255, 0.
                row[3 * x] = blue;
                row[3 * x + 1] = green;
                row[3 * x + 2] = red;
            }
        }
    }
    return 1;
}

int CEraseRect::EraseOutter(CRawImage* dst) {
    if (!Usable(m_pSource)) return 0;
    const CRawImage& image = *m_pSource;
    const int64_t width = image.m_nWidth, height = image.m_nHeight;
    m_rect.left = std::max<int64_t>(m_rect.left, 0);
    m_rect.top = std::max<int64_t>(m_rect.top, 0);
    m_rect.right = std::min(m_rect.right, width - 1);
    m_rect.bottom = std::min(m_rect.bottom, height - 1);

    // A white image (Init clears to 0: white at 1 bit) at 300 dpi, then the kept pixels.
    CRawImage kept;
    if (!kept.Init(image.m_nWidth, image.m_nHeight, image.m_nBitCount, 300)) return 0;
    const int bits = image.m_nBitCount;
    if (bits != 1) std::memset(kept.m_pBits, 255, static_cast<size_t>(kept.m_nRowBytes) * kept.m_nHeight);
    // An empty or inverted rectangle keeps nothing and leaves the result white; a negative column
    // count would become huge as a size_t.
    if (m_rect.right > m_rect.left) {
        const int64_t columns = m_rect.right - m_rect.left;
        const size_t pixel = static_cast<size_t>(bits / 8);
        for (int64_t y = m_rect.top; y < m_rect.bottom; ++y) {
            const unsigned char* s = image.m_ppRows[y];
            unsigned char* d = kept.m_ppRows[y];
            if (bits == 1) {
                // At 1 bit the left column may fall inside a byte, so a byte copy would not do.
                imagerows::CopyBits(s, m_rect.left, d, m_rect.left, columns);
            } else {
                std::memcpy(d + m_rect.left * pixel, s + m_rect.left * pixel, static_cast<size_t>(columns) * pixel);
            }
        }
    }
    // The source is overwritten only now, after its kept pixels have been read.
    CRawImage* target = dst ? dst : m_pSource;
    return target->Copy(&kept);
}

int CEraseRect::ProcessTo(CRawImage* dst) {
    // The source cannot be its own destination, because Init clears the pixels that are still to
    // be read.
    if (!Usable(m_pSource) || !dst || dst == m_pSource) return 0;
    if (!dst->Init(m_pSource->m_nWidth, m_pSource->m_nHeight, m_pSource->m_nBitCount, m_pSource->m_nXDpi)) return 0;
    if (m_nSide != 0) {
        EraseInner();
        dst->Copy(m_pSource);
    } else {
        EraseOutter(dst);
    }
    return 1;
}

int CEraseRect::Process() {
    if (m_nSide != 0) {
        EraseInner();
    } else {
        EraseOutter(nullptr);
    }
    return 1;
}

namespace cleanerase {

int EraseRectsWhite(CRawImage* image, CRawImage* dst, const std::vector<tagRECT>& rects) {
    // With no rectangles this returns before the copy, so dst keeps its former content.
    if (!image || rects.empty()) return 1;
    for (const tagRECT& rect : rects) {
        CEraseRect eraser(image);
        eraser.SetRect(rect);
        eraser.SetColor(0);
        eraser.SetSide(1);
        eraser.Process();
    }
    if (!dst || dst == image) return 1;
    return dst->Copy(image);
}

}  // namespace cleanerase
