#include "imagelib/geometry/QuarterTurn.h"

#include <algorithm>
#include <cmath>

#include "imagelib/PixelRows.h"

namespace geometry {
namespace {

// Tiles keep the rows being gathered from (quarter turns read the source by columns) in the
// cache while a tile's destination rows are written contiguously.  Few rows a tile: rows of a
// large image lie a power-of-two-like stride apart and would evict each other from the cache.
constexpr int kTileRows = 16;
constexpr int kTileColumns = 32;

template <int kBytes>
inline void MovePixel(unsigned char* to, const unsigned char* from) {
    to[0] = from[0];
    if constexpr (kBytes == 3) {
        to[1] = from[1];
        to[2] = from[2];
    }
}

template <int kBytes>
void HalfTurn(const CRawImage& source, CRawImage& dst) {
    const int width = source.m_nWidth, height = source.m_nHeight;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = source.m_ppRows[y];
        unsigned char* to = dst.m_ppRows[height - 1 - y] + (width - 1) * kBytes;
        for (int x = 0; x < width; ++x, from += kBytes, to -= kBytes) MovePixel<kBytes>(to, from);
    }
}

// Source column x becomes destination row x (clockwise) or W - 1 - x (anticlockwise); source row
// y becomes destination column H - 1 - y (clockwise) or y (anticlockwise).
template <int kBytes, bool kClockwise>
void QuarterTurn(const CRawImage& source, CRawImage& dst) {
    const int width = source.m_nWidth, height = source.m_nHeight;
    const unsigned char* rows[kTileRows];
    for (int y0 = 0; y0 < height; y0 += kTileRows) {
        const int count = std::min(kTileRows, height - y0);
        for (int k = 0; k < count; ++k) rows[k] = source.m_ppRows[y0 + k];
        for (int x0 = 0; x0 < width; x0 += kTileColumns) {
            const int x1 = std::min(x0 + kTileColumns, width);
            for (int x = x0; x < x1; ++x) {
                const int offset = x * kBytes;
                if (kClockwise) {
                    unsigned char* to = dst.m_ppRows[x] + (height - 1 - y0) * kBytes;
                    for (int k = 0; k < count; ++k, to -= kBytes) MovePixel<kBytes>(to, rows[k] + offset);
                } else {
                    unsigned char* to = dst.m_ppRows[width - 1 - x] + y0 * kBytes;
                    for (int k = 0; k < count; ++k, to += kBytes) MovePixel<kBytes>(to, rows[k] + offset);
                }
            }
        }
    }
}

// 1 bit: only black pixels are written (the new image is white); all-white bytes are skipped and
// the padding after the last pixel of a row is masked off.
void TurnBits(const CRawImage& source, CRawImage& dst, int quarters) {
    const int width = source.m_nWidth, height = source.m_nHeight;
    const int fullBytes = width / 8, tailBits = width % 8;
    const int bytes = fullBytes + (tailBits ? 1 : 0);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = source.m_ppRows[y];
        for (int b = 0; b < bytes; ++b) {
            unsigned value = row[b];
            if (b == fullBytes) value &= (0xFF00u >> tailBits) & 0xFFu;
            if (!value) continue;
            for (int k = 0; k < 8; ++k) {
                if (!(value & (0x80u >> k))) continue;
                const int x = 8 * b + k;
                int tx, ty;
                switch (quarters) {
                case 1: tx = height - 1 - y; ty = x; break;
                case 2: tx = width - 1 - x; ty = height - 1 - y; break;
                default: tx = y; ty = width - 1 - x; break;
                }
                dst.m_ppRows[ty][tx >> 3] |= static_cast<unsigned char>(0x80u >> (tx & 7));
            }
        }
    }
}

template <int kBytes>
void TurnBytes(const CRawImage& source, CRawImage& dst, int quarters) {
    switch (quarters) {
    case 1: QuarterTurn<kBytes, true>(source, dst); break;
    case 2: HalfTurn<kBytes>(source, dst); break;
    default: QuarterTurn<kBytes, false>(source, dst); break;
    }
}

}  // namespace

int TurnQuarters(const CRawImage& source, CRawImage* dst, int quarters) {
    if (source.IsEmpty() || !dst || dst == &source || quarters < 1 || quarters > 3) return 0;
    const bool half = quarters == 2;
    const int width = half ? source.m_nWidth : source.m_nHeight;
    const int height = half ? source.m_nHeight : source.m_nWidth;
    const int depth = source.m_nBitCount;
    if (depth == 1) {
        // Only black pixels are written: the destination starts white.
        if (!dst->Init(width, height, 1, source.m_nXDpi)) return 0;
        TurnBits(source, *dst, quarters);
        return 1;
    }
    // Every pixel is written: a kept allocation need not be cleared first, only its padding.
    if (!imagerows::InitForOverwrite(dst, width, height, depth, source.m_nXDpi)) return 0;
    if (depth == 8) {
        TurnBytes<1>(source, *dst, quarters);
    } else {
        TurnBytes<3>(source, *dst, quarters);
    }
    const size_t used = static_cast<size_t>(width) * (depth / 8);
    for (int y = 0; y < height; ++y) imagerows::ClearRowTail(dst->m_ppRows[y], used, dst->m_nRowBytes);
    return 1;
}

int TurnByOption(const CRawImage* source, CRawImage* dst, unsigned long option, double angle) {
    if (!source || source->IsEmpty()) return 0;
    if (option >= 1 && option <= 3) return TurnQuarters(*source, dst, static_cast<int>(option));
    return NothingToTurn(option, angle) ? 1 : -1;
}

}  // namespace geometry
