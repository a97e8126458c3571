#include "imagelib/Flip.h"

#include <cstring>

#include "imagelib/PixelRows.h"
#include "imagelib/VectorClones.h"
#include "imagelib/binarise/BinaryConventions.h"

namespace {

// Prepares dst for a mirror of src: the same size and depth.  Returns that depth, or 0 when the
// mirror cannot run (the destination cannot hold the depth: only 1, 8 and 24 bits can).
int PrepareMirror(const CRawImage* src, CRawImage* dst) {
    if (!dst || dst == src || !src || src->IsEmpty()) return 0;
    const int bits = src->m_nBitCount;
    return imagerows::InitForOverwrite(dst, src->m_nWidth, src->m_nHeight, bits, src->m_nXDpi) ? bits : 0;
}

// dst pixel x = src pixel (width - 1 - x) for a 1-bit row.  The source bytes are reversed with
// their bits, which puts pixel width - 1 at bit position pad = 8 * bytes - width of the reversed
// row; shifting left by pad aligns it to pixel 0.
void MirrorBitRow(const unsigned char* s, unsigned char* d, int width, size_t rowBytes) {
    const int bytes = (width + 7) / 8;
    const int pad = 8 * bytes - width;
    if (pad == 0) {
        for (int j = 0; j < bytes; ++j) d[j] = BitReverse[s[bytes - 1 - j]];
    } else {
        for (int j = 0; j < bytes; ++j) {
            const unsigned hi = BitReverse[s[bytes - 1 - j]];
            const unsigned lo = j + 1 < bytes ? BitReverse[s[bytes - 2 - j]] : 0u;
            d[j] = static_cast<unsigned char>((hi << pad) | (lo >> (8 - pad)));
        }
    }
    imagerows::ClearBitTail(d, width, rowBytes);
}

// dst pixel (x, y) = src pixel (width - 1 - x, y) for every row; bytes per pixel fixed so that
// each loop vectorises.
template <int bytes>
CARDIVEX_FORCE_INLINE void MirrorBytes(const unsigned char* __restrict s, unsigned char* __restrict d, int width) {
    const unsigned char* from = s + static_cast<size_t>(bytes) * (width - 1);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < bytes; ++c) d[bytes * x + c] = from[c - bytes * x];
    }
}

CARDIVEX_VECTOR_CLONES void MirrorRows(const CRawImage& src, CRawImage& dst, int bits) {
    const int width = src.m_nWidth;
    const size_t rowBytes = static_cast<size_t>(dst.m_nRowBytes);
    for (int y = 0; y < src.m_nHeight; ++y) {
        const unsigned char* s = src.m_ppRows[y];
        unsigned char* d = dst.m_ppRows[y];
        if (bits == 8) {
            MirrorBytes<1>(s, d, width);
            imagerows::ClearRowTail(d, static_cast<size_t>(width), rowBytes);
        } else if (bits == 24) {
            MirrorBytes<3>(s, d, width);
            imagerows::ClearRowTail(d, static_cast<size_t>(width) * 3, rowBytes);
        } else {
            MirrorBitRow(s, d, width, rowBytes);
        }
    }
}

}  // namespace

int CFlipHorizon::ProcessTo(CRawImage* dst) {
    const int bits = PrepareMirror(m_pSource, dst);
    if (!bits) return 0;
    MirrorRows(*m_pSource, *dst, bits);
    return 1;
}

int CFlipVert::ProcessTo(CRawImage* dst) {
    const int bits = PrepareMirror(m_pSource, dst);
    if (!bits) return 0;
    const CRawImage& src = *m_pSource;
    const int height = src.m_nHeight;
    const size_t rowBytes = static_cast<size_t>(dst->m_nRowBytes);
    const size_t used = bits == 1 ? (static_cast<size_t>(src.m_nWidth) + 7) / 8
                                  : static_cast<size_t>(src.m_nWidth) * (bits / 8);
    for (int y = 0; y < height; ++y) {
        unsigned char* d = dst->m_ppRows[y];
        std::memcpy(d, src.m_ppRows[height - 1 - y], used);
        if (bits == 1) {
            imagerows::ClearBitTail(d, src.m_nWidth, rowBytes);
        } else {
            imagerows::ClearRowTail(d, used, rowBytes);
        }
    }
    return 1;
}
