#include "imagelib/geometry/AngleTurn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace geometry {
namespace {

inline bool BitAt(const unsigned char* row, int64_t x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

inline void PutBit(unsigned char* row, int64_t x, bool black) {
    const auto mask = static_cast<unsigned char>(0x80 >> (x & 7));
    if (black) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<unsigned char>(~mask);
    }
}

// The bilinear blend of one channel, in double precision.
inline double Blend(double p00, double p10, double p01, double p11, double fx, double fy) {
    return (1 - fy) * ((1 - fx) * p00 + fx * p10) + fy * ((1 - fx) * p01 + fx * p11);
}

// A grey or colour blend as a byte: truncated, above 255 clamped to 255 and below 0 to 0.
inline unsigned char BlendByte(double v) {
    return static_cast<unsigned char>(static_cast<int>(std::fmax(std::fmin(v, 255.0), 0.0)));
}

template <int kBits>
void TurnRows(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    const int width = source.m_nWidth, height = source.m_nHeight;
    const int outWidth = dst.m_nWidth, outHeight = dst.m_nHeight;
    const double c = std::cos(angle), s = std::sin(angle);
    const double halfOutX = (outWidth - 1) / 2.0, halfOutY = (outHeight - 1) / 2.0;
    const int halfX = (width - 1) / 2, halfY = (height - 1) / 2;
    // The column terms c (j - (W' - 1) / 2) and -s (j - (W' - 1) / 2), the same for every row.
    std::vector<double> columnX(static_cast<size_t>(outWidth)), columnY(static_cast<size_t>(outWidth));
    for (int j = 0; j < outWidth; ++j) {
        columnX[static_cast<size_t>(j)] = c * (j - halfOutX);
        columnY[static_cast<size_t>(j)] = -s * (j - halfOutX);
    }
    constexpr int n = kBits == 1 ? 1 : kBits / 8;
    for (int i = 0; i < outHeight; ++i) {
        const double rowX = s * (i - halfOutY), rowY = c * (i - halfOutY);
        unsigned char* out = dst.m_ppRows[i];
        for (int j = 0; j < outWidth; ++j) {
            const double X = columnX[static_cast<size_t>(j)] + rowX + halfX + 0.5;
            const double Y = columnY[static_cast<size_t>(j)] + rowY + halfY + 0.5;
            if (X <= -1.0 || Y <= -1.0 || X >= width || Y >= height) continue;
            const int x = static_cast<int>(X), y = static_cast<int>(Y);  // toward zero
            const unsigned char* row0 = source.m_ppRows[y];
            if (!bilinear) {
                if constexpr (kBits == 1) {
                    PutBit(out, j, BitAt(row0, x));
                } else {
                    for (int k = 0; k < n; ++k) out[j * n + k] = row0[x * n + k];
                }
                continue;
            }
            const int x1 = x + 1 < width ? x + 1 : x;
            const unsigned char* row1 = source.m_ppRows[y + 1 < height ? y + 1 : y];
            const double fx = X - x, fy = Y - y;  // negative between -1 and 0
            if constexpr (kBits == 1) {
                PutBit(out, j, Blend(BitAt(row0, x), BitAt(row0, x1), BitAt(row1, x), BitAt(row1, x1), fx, fy) > 0.3);
            } else {
                for (int k = 0; k < n; ++k) {
                    out[j * n + k] =
                        BlendByte(Blend(row0[x * n + k], row0[x1 * n + k], row1[x * n + k], row1[x1 * n + k], fx, fy));
                }
            }
        }
    }
}

}  // namespace

void TurnByAngle(const CRawImage& source, CRawImage& dst, double angle, bool bilinear) {
    switch (source.m_nBitCount) {
    case 1: TurnRows<1>(source, dst, angle, bilinear); break;
    case 8: TurnRows<8>(source, dst, angle, bilinear); break;
    case 24: TurnRows<24>(source, dst, angle, bilinear); break;
    default: break;
    }
}

}  // namespace geometry
