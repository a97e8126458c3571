#include "imagelib/geometry/ProjectiveTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imagelib/PixelRows.h"
#include "imagelib/VectorClones.h"
#include "imagelib/geometry/ColourBlend.h"

namespace {

// True when some three of the four points lie on one line (two coincident points included).
bool HasCollinearTriple(const float (&x)[4], const float (&y)[4]) {
    for (int skip = 0; skip < 4; ++skip) {
        int k[3], n = 0;
        for (int i = 0; i < 4; ++i) {
            if (i != skip) k[n++] = i;
        }
        const double ux = double(x[k[1]]) - x[k[0]], uy = double(y[k[1]]) - y[k[0]];
        const double vx = double(x[k[2]]) - x[k[0]], vy = double(y[k[2]]) - y[k[0]];
        if (ux * vy - uy * vx == 0.0) return true;
    }
    return false;
}

// value where mask is all ones, +0 where it is zero.
inline float KeepIf(float value, int32_t mask) {
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits &= mask;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

// Output pixels whose source position is unusable are white.
template <int kBytes>
inline void PutWhite(unsigned char* out) {
    for (int c = 0; c < kBytes; ++c) out[c] = 255;
}

// The blend of a pixel from its neighbours p00, p10 (at p0) and p01, p11 (at p1) with weights in
// 1/255ths: ((255 - ax) p00 + ax p10) (255 - ay) + ((255 - ax) p01 + ax p11) ay, shifted right by
// 16 bits and limited to 0..255 (negative weights extrapolate).
template <int kBytes>
inline void Blend(const unsigned char* p0, const unsigned char* p1, int ax, int ay, unsigned char* out) {
    for (int c = 0; c < kBytes; ++c) {
        const int top = p0[c] * 255 + (p0[c + kBytes] - p0[c]) * ax;  // one product fewer, same value
        const int bottom = p1[c] * 255 + (p1[c + kBytes] - p1[c]) * ax;
        const int v = (top * 255 + (bottom - top) * ay) >> 16;
        out[c] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

#if defined(__SSE2__)
// The same blend of a three-byte pixel for weights from 0 to 255, all channels at once: the row
// blends by 16-bit multiply-adds, the step between the rows in floats, where every product and
// sum stays below 2^24 and is therefore exact.  Reads seven bytes at p0 and at p1.
inline void BlendColour(const unsigned char* p0, const unsigned char* p1, int ax, int ay, unsigned char* out) {
    const __m128i wx = geometry::WeightPair(255 - ax, ax);
    const __m128 top = _mm_cvtepi32_ps(geometry::BlendAlongRow(p0, wx));
    const __m128 bottom = _mm_cvtepi32_ps(geometry::BlendAlongRow(p1, wx));
    const __m128 v = _mm_add_ps(_mm_mul_ps(top, _mm_set1_ps(static_cast<float>(255 - ay))),
                                _mm_mul_ps(bottom, _mm_set1_ps(static_cast<float>(ay))));
    geometry::StoreColour(_mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(1.0f / 65536.0f))), out);
}
#endif

#ifdef CARDIVEX_HAVE_AVX2_PATHS
// The grey blend of eight output pixels at a time from their offsets and weights: the same
// integer operations as Blend<1>, lane by lane.  Reads four bytes at each pixel's offset and one
// row below it, so it takes blocks whose offsets all lie at or below `wideLimit`; a block with a
// larger offset is left to the caller.  Answers how many pixels it wrote.
CARDIVEX_TARGET_AVX2 int BlendGreyAvx2(const unsigned char* bits, int stride, int64_t wideLimit, const int* offset,
                                       const int* weightX, const int* weightY, int count, unsigned char* out) {
    const int* base = reinterpret_cast<const int*>(bits);
    const int* below = reinterpret_cast<const int*>(bits + stride);
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(std::min<int64_t>(wideLimit, INT32_MAX)));
    const __m256i byte = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offset + k));
        const __m256i outside = _mm256_cmpgt_epi32(zero, o);  // offset -1: white
        if (!_mm256_testz_si256(_mm256_andnot_si256(outside, _mm256_cmpgt_epi32(o, limit)),
                                _mm256_set1_epi32(-1)))
            break;
        const __m256i at = _mm256_andnot_si256(outside, o);
        const __m256i g0 = _mm256_i32gather_epi32(base, at, 1);
        const __m256i g1 = _mm256_i32gather_epi32(below, at, 1);
        const __m256i ax = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weightX + k));
        const __m256i ay = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weightY + k));
        const __m256i p00 = _mm256_and_si256(g0, byte), p10 = _mm256_and_si256(_mm256_srli_epi32(g0, 8), byte);
        const __m256i p01 = _mm256_and_si256(g1, byte), p11 = _mm256_and_si256(_mm256_srli_epi32(g1, 8), byte);
        const __m256i top = _mm256_add_epi32(_mm256_mullo_epi32(p00, byte), _mm256_mullo_epi32(_mm256_sub_epi32(p10, p00), ax));
        const __m256i bottom =
            _mm256_add_epi32(_mm256_mullo_epi32(p01, byte), _mm256_mullo_epi32(_mm256_sub_epi32(p11, p01), ax));
        __m256i v = _mm256_add_epi32(_mm256_mullo_epi32(top, byte), _mm256_mullo_epi32(_mm256_sub_epi32(bottom, top), ay));
        v = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(v, 16), zero), byte);
        v = _mm256_or_si256(v, _mm256_and_si256(outside, byte));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(words, words));
    }
    return k;
}
#endif

constexpr int kBlock = 512;

// The source positions of `count` pixels of output row y from column `first`, in single
// precision: each pixel's offset into the source block (-1 for a position outside) and its
// weights in 1/255ths.  Positions are tested as floats, so infinite or undefined ones (a weight
// of zero) fall outside before any conversion to int.  Compiled once per instruction set: the
// loop vectorises, with the same operations in the same order for every lane.
CARDIVEX_VECTOR_CLONES void SourcePositions(const PerspectiveTransform& m, int y, int first, int count, int bytes,
                                            int stride, float lastX, float lastY, int* offset, int* weightX,
                                            int* weightY) {
    const float fy = static_cast<float>(y);
    const float wy = m.a23 * fy, xy = m.a21 * fy, yy = m.a22 * fy;
    for (int k = 0; k < count; ++k) {
        const float fx = static_cast<float>(first + k);
        const float r = 1.0f / (m.a33 + (m.a13 * fx + wy));
        const float sx = (m.a31 + (xy + m.a11 * fx)) * r;
        const float sy = (m.a32 + (yy + m.a12 * fx)) * r;
        // Truncation toward zero keeps (-1, 0) on the first column or row, blended with a
        // negative fraction; the last column and row have no right or lower neighbour.
        // Selections are made with bit masks, which keeps the loop free of branches.
        const int32_t inside = -static_cast<int32_t>((sx > -1.0f) & (sx < lastX) & (sy > -1.0f) & (sy < lastY));
        const float px = KeepIf(sx, inside), py = KeepIf(sy, inside);
        const int ix = static_cast<int>(px), iy = static_cast<int>(py);
        weightX[k] = static_cast<int>((px - static_cast<float>(ix)) * 255.0f);
        weightY[k] = static_cast<int>((py - static_cast<float>(iy)) * 255.0f);
        offset[k] = ((iy * stride + ix * bytes) & inside) | ~inside;
    }
}

// Resamples row by row, a block of pixels at a time: the source positions of the block are
// computed in one pass, then the pixels are blended from them.
template <int kBytes>
void Resample(const CRawImage& source, CRawImage& dst, const PerspectiveTransform& m) {
    int offset[kBlock], weightX[kBlock], weightY[kBlock];
    const int width = dst.m_nWidth, height = dst.m_nHeight;
    const int stride = source.m_nRowBytes;
    const float lastX = static_cast<float>(source.m_nWidth - 1), lastY = static_cast<float>(source.m_nHeight - 1);
    const unsigned char* bits = source.m_pBits;
#if defined(__SSE2__)
    // The wide blend reads up to 7 bytes from the start of a lower-row neighbour pair.
    const int64_t wideLimit = int64_t(stride) * source.m_nHeight - stride - 7;
#endif
#ifdef CARDIVEX_HAVE_AVX2_PATHS
    // The grey blend by eight reads 4 bytes at a pixel and one row below.
    const bool greyAvx2 = kBytes == 1 && imagelib::CpuHasAvx2();
    const int64_t greyLimit = int64_t(stride) * source.m_nHeight - stride - 4;
#endif
    for (int y = 0; y < height; ++y) {
        for (int first = 0; first < width; first += kBlock) {
            const int count = std::min(kBlock, width - first);
            SourcePositions(m, y, first, count, kBytes, stride, lastX, lastY, offset, weightX, weightY);
            unsigned char* out = dst.m_ppRows[y] + int64_t(first) * kBytes;
            int k = 0;
#ifdef CARDIVEX_HAVE_AVX2_PATHS
            if (greyAvx2) {
                k = BlendGreyAvx2(bits, stride, greyLimit, offset, weightX, weightY, count, out);
                out += k;
            }
#endif
            // The source pixels of a reduced card lie far apart: ask for them a few pixels ahead.
            constexpr int kAhead = 12;
            for (; k < count; ++k, out += kBytes) {
                if (k + kAhead < count && offset[k + kAhead] >= 0) {
                    __builtin_prefetch(bits + offset[k + kAhead]);
                    __builtin_prefetch(bits + offset[k + kAhead] + stride);
                }
                const int o = offset[k];
                if (o < 0) {
                    PutWhite<kBytes>(out);
                    continue;
                }
                const int ax = weightX[k], ay = weightY[k];
#if defined(__SSE2__)
                if (kBytes == 3 && (ax | ay) >= 0 && o <= wideLimit) {
                    BlendColour(bits + o, bits + o + stride, ax, ay, out);
                    continue;
                }
#endif
                Blend<kBytes>(bits + o, bits + o + stride, ax, ay, out);
            }
        }
    }
}

}  // namespace

PerspectiveTransform PerspectiveTransform::squareToQuadrilateral(float x0, float y0, float x1, float y1, float x2,
                                                                 float y2, float x3, float y3) {
    if (HasCollinearTriple({x0, x1, x2, x3}, {y0, y1, y2, y3})) return PerspectiveTransform();
    const float dx3 = x0 - x1 + x2 - x3;
    const float dy3 = y0 - y1 + y2 - y3;
    if (dx3 == 0.0f && dy3 == 0.0f) {
        return PerspectiveTransform(x1 - x0, x2 - x1, x0, y1 - y0, y2 - y1, y0, 0.0f, 0.0f, 1.0f);
    }
    const float dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const float denominator = dx1 * dy2 - dx2 * dy1;
    const float a13 = (dx3 * dy2 - dx2 * dy3) / denominator;
    const float a23 = (dx1 * dy3 - dx3 * dy1) / denominator;
    return PerspectiveTransform(x1 - x0 + a13 * x1, x3 - x0 + a23 * x3, x0, y1 - y0 + a13 * y1, y3 - y0 + a23 * y3,
                                y0, a13, a23, 1.0f);
}

PerspectiveTransform PerspectiveTransform::quadrilateralToSquare(float x0, float y0, float x1, float y1, float x2,
                                                                 float y2, float x3, float y3) {
    return squareToQuadrilateral(x0, y0, x1, y1, x2, y2, x3, y3).buildAdjoint();
}

PerspectiveTransform PerspectiveTransform::quadrilateralToQuadrilateral(float x0, float y0, float x1, float y1,
                                                                        float x2, float y2, float x3, float y3,
                                                                        float x0p, float y0p, float x1p, float y1p,
                                                                        float x2p, float y2p, float x3p, float y3p) {
    const PerspectiveTransform toSquare = quadrilateralToSquare(x0, y0, x1, y1, x2, y2, x3, y3);
    return squareToQuadrilateral(x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p).times(toSquare);
}

PerspectiveTransform PerspectiveTransform::buildAdjoint() const {
    return PerspectiveTransform(a22 * a33 - a23 * a32, a23 * a31 - a21 * a33, a21 * a32 - a22 * a31,
                                a13 * a32 - a12 * a33, a11 * a33 - a13 * a31, a12 * a31 - a11 * a32,
                                a12 * a23 - a13 * a22, a13 * a21 - a11 * a23, a11 * a22 - a12 * a21);
}

PerspectiveTransform PerspectiveTransform::times(const PerspectiveTransform& o) const {
    return PerspectiveTransform(a11 * o.a11 + a21 * o.a12 + a31 * o.a13, a11 * o.a21 + a21 * o.a22 + a31 * o.a23,
                                a11 * o.a31 + a21 * o.a32 + a31 * o.a33, a12 * o.a11 + a22 * o.a12 + a32 * o.a13,
                                a12 * o.a21 + a22 * o.a22 + a32 * o.a23, a12 * o.a31 + a22 * o.a32 + a32 * o.a33,
                                a13 * o.a11 + a23 * o.a12 + a33 * o.a13, a13 * o.a21 + a23 * o.a22 + a33 * o.a23,
                                a13 * o.a31 + a23 * o.a32 + a33 * o.a33);
}

bool PerspectiveTransform::IsInvertible() const {
    const float all[9] = {a11, a12, a13, a21, a22, a23, a31, a32, a33};
    for (float v : all) {
        if (!std::isfinite(v)) return false;
    }
    const double det = double(a11) * (double(a22) * a33 - double(a23) * a32) -
                       double(a12) * (double(a21) * a33 - double(a23) * a31) +
                       double(a13) * (double(a21) * a32 - double(a22) * a31);
    return std::isfinite(det) && det != 0.0;
}

void CPerspectiveTransform::SetParams(int width, int height, tagPOINT p0, tagPOINT p1, tagPOINT p2, tagPOINT p3) {
    const int64_t right = int64_t(width) - 1, bottom = int64_t(height) - 1;
    SetParamsEx(width, height, p0, p1, p2, p3, tagPOINT{0, 0}, tagPOINT{right, 0}, tagPOINT{0, bottom},
                tagPOINT{right, bottom});
}

void CPerspectiveTransform::SetParamsEx(int width, int height, tagPOINT p0, tagPOINT p1, tagPOINT p2, tagPOINT p3,
                                        tagPOINT p4, tagPOINT p5, tagPOINT p6, tagPOINT p7) {
    m_nWidth = width;
    m_nHeight = height;
    m_points[0] = p0;
    m_points[1] = p1;
    m_points[2] = p2;
    m_points[3] = p3;
    const auto f = [](int64_t v) { return static_cast<float>(v); };
    m_transform = PerspectiveTransform::quadrilateralToQuadrilateral(
        f(p4.x), f(p4.y), f(p5.x), f(p5.y), f(p6.x), f(p6.y), f(p7.x), f(p7.y), f(p0.x), f(p0.y), f(p1.x), f(p1.y),
        f(p2.x), f(p2.y), f(p3.x), f(p3.y));
}

int CPerspectiveTransform::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty() || !m_transform.IsInvertible()) return 0;
    const int depth = m_pSource->m_nBitCount;
    if (depth != 8 && depth != 24) {
        // Refused, after the destination is set up as a fresh, cleared image.
        dst->Unload();
        dst->Init(m_nWidth, m_nHeight, depth, 300);
        return 0;
    }
    // Every pixel is written: a destination of the output's geometry keeps its allocation without
    // a clearing pass; it gets the resolution of a fresh one all the same.
    if (!imagerows::InitForOverwrite(dst, m_nWidth, m_nHeight, depth, 300)) return 0;
    dst->m_nXDpi = dst->m_nYDpi = 300;
    if (depth == 8) {
        Resample<1>(*m_pSource, *dst, m_transform);
    } else {
        Resample<3>(*m_pSource, *dst, m_transform);
    }
    const size_t used = static_cast<size_t>(m_nWidth) * (depth / 8);
    for (int y = 0; y < m_nHeight; ++y) imagerows::ClearRowTail(dst->m_ppRows[y], used, dst->m_nRowBytes);
    return 1;
}

int CPerspectiveTransform::Process() { return RunInPlace(*this); }
