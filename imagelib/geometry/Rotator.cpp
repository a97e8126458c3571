#include "imagelib/geometry/Rotator.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "imagelib/geometry/QuarterTurn.h"

namespace {

// Canvases larger than this on a side are refused before any size reaches an int.
constexpr double kMaxSide = double(1 << 28);

inline void PutPixel(unsigned char* to, const unsigned char* from, int bytes) {
    to[0] = from[0];
    if (bytes == 3) {
        to[1] = from[1];
        to[2] = from[2];
    }
}

inline void PutFill(unsigned char* to, unsigned char fill, int bytes) {
    to[0] = fill;
    if (bytes == 3) {
        to[1] = fill;
        to[2] = fill;
    }
}

// Shears along rows: to(j, i) = from(k, i) with k = trunc(offset(i) + j + 0.5 - shift) when
// 0 <= k < width, else the fill.  from may be to when every k >= j (reads stay ahead of writes).
template <int kBytes, typename Offset>
void ShearRows(const CRawImage& from, CRawImage& to, Offset offset, double shift, unsigned char fill) {
    const int width = to.m_nWidth;
    for (int i = 0; i < to.m_nHeight; ++i) {
        const unsigned char* src = from.m_ppRows[i];
        unsigned char* dst = to.m_ppRows[i];
        const double base = offset(i);
        for (int j = 0; j < width; ++j) {
            const double v = base + j + 0.5 - shift;
            if (v > -1.0 && v < width) {
                PutPixel(dst + j * kBytes, src + static_cast<int>(v) * kBytes, kBytes);
            } else {
                PutFill(dst + j * kBytes, fill, kBytes);
            }
        }
    }
}

// Shears along columns: to(i, j) = from(i, k) with k = trunc(offset(i) + j + 0.5 - shift) when
// 0 <= k < height, else the fill.  Walked row by row for the cache; from may be to when every
// k >= j, as rows below j are read before they are written.
template <int kBytes, typename Offset>
void ShearColumns(const CRawImage& from, CRawImage& to, Offset offset, double shift, unsigned char fill) {
    const int width = to.m_nWidth, height = to.m_nHeight;
    std::vector<double> base(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i) base[i] = offset(i);
    for (int j = 0; j < height; ++j) {
        unsigned char* dst = to.m_ppRows[j];
        for (int i = 0; i < width; ++i) {
            const double v = base[i] + j + 0.5 - shift;
            if (v > -1.0 && v < height) {
                PutPixel(dst + i * kBytes, from.m_ppRows[static_cast<int>(v)] + i * kBytes, kBytes);
            } else {
                PutFill(dst + i * kBytes, fill, kBytes);
            }
        }
    }
}

}  // namespace

bool CRotator::Usable(const CRawImage* dst, int bitCount) const {
    return m_pSource && !m_pSource->IsEmpty() && m_pSource->m_nBitCount == bitCount && dst && dst != m_pSource &&
           std::isfinite(m_dAngle);
}

int CRotator::ProcessTo(CRawImage* dst) {
    const int done = geometry::TurnByOption(m_pSource, dst, m_nOption, m_dAngle);
    if (done >= 0) return done;
    if (!std::isfinite(m_dAngle)) return 0;  // no turn to make: nothing is produced
    switch (m_pSource->m_nBitCount) {
    case 8: return RotateGrayImage(dst);
    case 1: RotateBinImage(dst); return 1;
    default: return RotateColorImage(dst);
    }
}

// Turned in place from a copy: writing the turn over the image's own allocation costs less than
// a new one where images are turned one after another.  Nothing to turn: no copy at all.
int CRotator::Process() {
    if (geometry::NothingToTurn(m_nOption, m_dAngle)) return 1;
    return RunInPlace(*this);
}

int CRotator::RotateClockWise(CRawImage* dst) { return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 1) : 0; }
int CRotator::Rotate180(CRawImage* dst) { return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 2) : 0; }
int CRotator::RotateAntiClockWise(CRawImage* dst) {
    return m_pSource ? geometry::TurnQuarters(*m_pSource, dst, 3) : 0;
}

int CRotator::RotateBinImage(CRawImage* dst) {
    if (!Usable(dst, 1)) return 0;
    const CRawImage& source = *m_pSource;
    const int width = source.m_nWidth, height = source.m_nHeight;
    if (!dst->Init(width, height, 1, source.m_nXDpi)) return 0;
    const double theta = std::atan(m_dAngle), c = std::cos(theta), s = std::sin(theta);
    const int halfX = width / 2, halfY = height / 2;
    const int bytes = (width + 7) / 8, tailBits = width % 8;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = source.m_ppRows[y];
        const int dy = y - halfY;
        for (int b = 0; b < bytes; ++b) {
            unsigned value = row[b];
            if (tailBits && b == bytes - 1) value &= (0xFF00u >> tailBits) & 0xFFu;
            if (!value) continue;
            for (int k = 0; k < 8; ++k) {
                if (!(value & (0x80u >> k))) continue;
                const int dx = 8 * b + k - halfX;
                const double tx = dx * c + dy * s + halfX, ty = dy * c - dx * s + halfY;
                if (tx > -1.0 && tx < width && ty > -1.0 && ty < height) {
                    const int x = static_cast<int>(tx);
                    dst->m_ppRows[static_cast<int>(ty)][x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
                }
            }
        }
    }
    return 1;
}

int CRotator::RotateGrayImage(CRawImage* dst) {
    if (!Usable(dst, 8)) return 0;
    const CRawImage& source = *m_pSource;
    const int width = source.m_nWidth, height = source.m_nHeight;
    const double t = m_dAngle, u = std::fabs(t);
    if (!(u * height + width < kMaxSide && u * width + height < kMaxSide)) return 0;
    const int a = static_cast<int>(u * height), b = static_cast<int>(u * width);
    const int width2 = width + a, height2 = height + b;
    if (!dst->Init(width2, height2, 8, source.m_nXDpi)) return 0;
    const auto fill = static_cast<unsigned char>(FillLevel());
    std::memset(dst->m_pBits, fill, static_cast<size_t>(dst->m_nRowBytes) * height2);
    for (int y = 0; y < height; ++y) std::memcpy(dst->m_ppRows[b + y] + a, source.m_ppRows[y], width);

    // Every offset is at least 0, so both shears read at or ahead of where they write.
    if (t > 0) {
        ShearRows<1>(*dst, *dst, [&](int i) { return t * height2 - t * height2 * i / height2; }, 0.0, fill);
        ShearColumns<1>(*dst, *dst, [&](int i) { return t * width2 * i / width2; }, 0.0, fill);
    } else {
        ShearColumns<1>(*dst, *dst, [&](int i) { return u * width2 - u * width2 * i / width2; }, 0.0, fill);
        ShearRows<1>(*dst, *dst, [&](int i) { return u * height2 * i / height2; }, 0.0, fill);
    }
    return 1;
}

int CRotator::RotateColorImage(CRawImage* dst) {
    if (!Usable(dst, 24)) return 0;
    const CRawImage& source = *m_pSource;
    const int width = source.m_nWidth, height = source.m_nHeight;
    CRawImage sheared;
    if (!sheared.Init(width, height, 24, 300) || !dst->Init(width, height, 24, source.m_nXDpi)) return 0;
    const auto fill = static_cast<unsigned char>(FillLevel());
    const double t = m_dAngle, u = std::fabs(t);
    // The first shear goes to a buffer of its own: the source is only read.
    if (t > 0) {
        const double shiftX = t * height, shiftY = t * width;
        ShearRows<3>(source, sheared, [&](int i) { return t * height - t * height * i / height; }, shiftX, fill);
        ShearColumns<3>(sheared, *dst, [&](int i) { return t * width * i / width; }, shiftY, fill);
    } else {
        const double shiftY = u * width, shiftX = u * height;
        ShearColumns<3>(source, sheared, [&](int i) { return u * width - u * width * i / width; }, shiftY, fill);
        ShearRows<3>(sheared, *dst, [&](int i) { return u * height * i / height; }, shiftX, fill);
    }
    return 1;
}
