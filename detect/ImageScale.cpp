// Image resampling (see ImageScale.h).
#include "detect/ImageScale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagelib/PixelRows.h"
#include "imagelib/VectorClones.h"

namespace {

// Where output position o falls in a source of `size`: the two neighbours and the fraction.
struct Tap {
    // Valid as indices only while inside is true. At the last pixel i1 repeats i0, so a blend
    // there returns that pixel.
    int i0, i1;
    double frac;
    bool inside;
};

// Position o maps to o / factor without a half-pixel shift, so output 0 falls exactly on source 0.
// With size 4 and factor 2, o = 7 gives 3.5: both neighbours are pixel 3 and the fraction is 0.5.
std::vector<Tap> Taps(int count, int size, double factor) {
    std::vector<Tap> taps(static_cast<size_t>(count));
    for (int o = 0; o < count; ++o) {
        const double s = o / factor;
        const int i0 = static_cast<int>(s);
        taps[o].i0 = i0;
        taps[o].i1 = i0 + 1 == size ? i0 : i0 + 1;
        taps[o].frac = s - i0;
        // The callers cut count down from size * factor, so this fails only if rounding pushes the
        // quotient up to size.
        taps[o].inside = i0 < size;
    }
    return taps;
}

// The output image of ImageScale; false when the factors give no usable size.
bool MakeOutput(const CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int& w, int& h) {
    const double dw = src.m_nWidth * xFactor, dh = src.m_nHeight * yFactor;
    // The negated comparisons also turn away NaN, for which a plain dw < 1.0 would be false. The
    // upper limits keep the casts to int in range.
    if (!(dw >= 1.0) || !(dh >= 1.0) || dw > INT_MAX || dh > INT_MAX) {
        dst.Unload();
        return false;
    }
    // The size is cut, not rounded: 5 pixels at factor 0.5 give 2.
    w = static_cast<int>(dw);
    h = static_cast<int>(dh);
    return dst.Init(w, h, src.m_nBitCount, 300) != 0;
}

// The fixed-point tables of ResizeImage: clamped neighbours and 11-bit weights.
struct FixedTap {
    // Both indices lie within the source, and w0 + w1 is 2048, so equal neighbours come back
    // unchanged.
    int a, b;
    int64_t w0, w1;
};

std::vector<FixedTap> FixedTaps(int count, int size, double f) {
    std::vector<FixedTap> taps(static_cast<size_t>(count));
    for (int o = 0; o < count; ++o) {
        const double s = o / f;
        const int i0 = static_cast<int>(s);
        // The fraction is cut to steps of 1/2048: o = 3 at f = 2 gives 1.5, so w1 is 1024 and w0
        // is 1024.
        const int64_t w1 = static_cast<int64_t>((s - i0) * 2048);
        // At the last pixel both neighbours become that pixel. The clamps also hold for an output
        // size that reaches beyond the source.
        taps[o] = FixedTap{std::min(i0, size - 1), std::min(i0 + 1, size - 1), 2048 - w1, w1};
    }
    return taps;
}

}  // namespace

namespace {

// wa * upper + wb * lower along a row of `count` bytes (weights summing to 2048: below 2^19).
CARDIVEX_VECTOR_CLONES void BlendRows(const unsigned char* upper, const unsigned char* lower, uint32_t wa, uint32_t wb,
                                      size_t count, uint32_t* out) {
    // The largest value is 2048 * 255 = 522240, which leaves room for the second 11-bit weight in
    // 32 bits.
    for (size_t k = 0; k < count; ++k) out[k] = wa * upper[k] + wb * lower[k];
}

// One output value from the blended source row: the value at `at` and the next pixel's (`step`
// further) weighted 2048 - w1 and w1, shifted right by 22 bits (below 2^31 before the shift).
inline unsigned char BlendColumns(const uint32_t* blended, int at, int step, uint32_t w1) {
    // The shift takes off both 11-bit weights and cuts the remainder. Flat rows of 100 and 200
    // blend to 204800 and 409600; with w1 = 1024 the sum is 629145600, which gives 150.
    const uint32_t v = ((2048 - w1) * blended[at] + w1 * blended[at + step]) >> 22;
    return static_cast<unsigned char>(v >= 255 ? 255 : v);
}

#ifdef CARDIVEX_HAVE_AVX2_PATHS
// Eight output pixels at a time; answers how many pixels it wrote.
CARDIVEX_TARGET_AVX2 int BlendColumnsAvx2(const uint32_t* blended, const int* at, const uint32_t* w1, int count,
                                          unsigned char* out) {
    const __m256i full = _mm256_set1_epi32(2048);
    // The gather takes signed elements. This changes nothing, as blended values and products stay
    // below 2^31.
    const int* base = reinterpret_cast<const int*>(blended);
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i index = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + j));
        const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w1 + j));
        const __m256i left = _mm256_i32gather_epi32(base, index, 4);
        // Starting one element further reads the right neighbour, which is the next pixel only
        // with a single channel. For the last column this is the copied pixel at the end of the
        // row.
        const __m256i right = _mm256_i32gather_epi32(base + 1, index, 4);
        const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, weight), left),
                                             _mm256_mullo_epi32(weight, right));
        const __m256i v = _mm256_srli_epi32(sum, 22);
        // Packing the two 128-bit halves keeps the pixels in order, where a 256-bit pack would
        // work within each half. The values are at most 255, so neither pack changes them.
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(words, words));
    }
    return j;
}
#endif

}  // namespace

// Resizes in whole-number arithmetic with the same factor on both axes. The caller must check the
// sizes and supply newHeight rows with room for newWidth * channels bytes; bytes after those are
// not written.
void ResizeRowsFixedPoint(unsigned char** src, int width, int height, int channels, unsigned char** dst,
                          int newWidth, int newHeight, double f) {
    const std::vector<FixedTap> xs = FixedTaps(newWidth, width, f), ys = FixedTaps(newHeight, height, f);
    // The blend is a sum of four exact integer products, so it may be taken in any order: the two
    // source rows are blended first, along the whole row at once, then the columns of that row.
    // The blended row carries a copy of its last pixel, so that a column's right neighbour is
    // always the next pixel (the last column's, clamped, is the column itself: the same value).
    const size_t span = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint32_t> blended(span + static_cast<size_t>(channels));
    std::vector<int> at(static_cast<size_t>(newWidth));
    std::vector<uint32_t> w1(static_cast<size_t>(newWidth));
    for (int j = 0; j < newWidth; ++j) {
        // Byte offsets of the left pixel, worked out once because they are the same for every row.
        at[j] = xs[j].a * channels;
        w1[j] = static_cast<uint32_t>(xs[j].w1);
    }
#ifdef CARDIVEX_HAVE_AVX2_PATHS
    // The vector path needs both a build that contains it and a processor that supports it, tested
    // at run time.
    const bool avx2 = channels == 1 && imagelib::CpuHasAvx2();
#endif
    for (int i = 0; i < newHeight; ++i) {
        const FixedTap& ty = ys[i];
        BlendRows(src[ty.a], src[ty.b], static_cast<uint32_t>(ty.w0), static_cast<uint32_t>(ty.w1), span, blended.data());
        // One value per channel is copied, so a colour pixel in the last column finds its own
        // channel again one step further.
        for (int c = 0; c < channels; ++c) blended[span + c] = blended[span - channels + c];
        unsigned char* out = dst[i];
        if (channels == 1) {
            int j = 0;
#ifdef CARDIVEX_HAVE_AVX2_PATHS
            if (avx2) j = BlendColumnsAvx2(blended.data(), at.data(), w1.data(), newWidth, out);
#endif
            // Starts where the vector path stopped, or at 0 when it did not run.
            for (; j < newWidth; ++j) out[j] = BlendColumns(blended.data(), at[j], 1, w1[j]);
            continue;
        }
        // The step equals the number of channels, so each value blends with the same channel of
        // the next pixel.
        for (int j = 0; j < newWidth; ++j)
            for (int c = 0; c < channels; ++c) out[j * channels + c] = BlendColumns(blended.data(), at[j] + c, channels, w1[j]);
    }
}

namespace {

// The finite test is needed as well, since infinity is greater than 0; NaN fails both.
bool UsableFactor(float factor) { return std::isfinite(factor) && factor > 0.0f; }

}  // namespace

// Chooses the scaler by bit depth. A supported depth answers 1 even when the scaler produced no
// image, so the result does not prove that dst holds one. Other depths answer 0 and leave dst
// alone.
int CImageScale::ImageScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate) {
    switch (src.m_nBitCount) {
        case 1:
            BinnaryImgScale(src, dst, xFactor, yFactor, interpolate);
            return 1;
        case 8:
            GrayImgScale(src, dst, xFactor, yFactor, interpolate);
            return 1;
        case 24:
            TrueColorImgScaleEx(src, dst, xFactor, yFactor, interpolate);
            return 1;
        default:
            return 0;
    }
}

int CImageScale::GrayImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate) {
    int w = 0, h = 0;
    // The tests run from left to right, so an empty source or the same object as source and target
    // returns before MakeOutput touches dst.
    if (src.IsEmpty() || &src == &dst || !MakeOutput(src, dst, xFactor, yFactor, w, h)) return 1;
    if (interpolate) {
        const std::vector<Tap> xs = Taps(w, src.m_nWidth, xFactor), ys = Taps(h, src.m_nHeight, yFactor);
        for (int i = 0; i < h; ++i) {
            if (!ys[i].inside) continue;
            const unsigned char* r0 = src.m_ppRows[ys[i].i0];
            const unsigned char* r1 = src.m_ppRows[ys[i].i1];
            const double fy = ys[i].frac;
            for (int j = 0; j < w; ++j) {
                if (!xs[j].inside) continue;
                const double fx = xs[j].frac;
                // Bilinear blend: along x within the upper and the lower row, then between the
                // rows. The result is cut, so a quarter of the way from 10 to 20 gives 12.
                const double v = (1 - fy) * ((1 - fx) * r0[xs[j].i0] + fx * r0[xs[j].i1]) +
                                 fy * ((1 - fx) * r1[xs[j].i0] + fx * r1[xs[j].i1]);
                dst.m_ppRows[i][j] = static_cast<unsigned char>(std::min(255, std::max(0, static_cast<int>(v))));
            }
        }
        return 1;
    }
    // Without interpolation the source pixel comes from a float reciprocal, not from Taps: at
    // factor 0.5, column 3 reads column 6. Positions outside the source keep what Init left in
    // dst.
    const float rx = static_cast<float>(1 / xFactor), ry = static_cast<float>(1 / yFactor);
    for (int i = 0; i < h; ++i) {
        const int sy = static_cast<int>(static_cast<float>(i) * ry);
        if (sy < 0 || sy >= src.m_nHeight) continue;
        for (int j = 0; j < w; ++j) {
            const int sx = static_cast<int>(static_cast<float>(j) * rx);
            if (sx >= 0 && sx < src.m_nWidth) dst.m_ppRows[i][j] = src.m_ppRows[sy][sx];
        }
    }
    return 1;
}

// Handles three bytes per pixel, with Taps serving both modes; without interpolation the pixel at
// i0 is copied as it is.
int CImageScale::TrueColorImgScaleEx(CRawImage& src, CRawImage& dst, double xFactor, double yFactor,
                                     int interpolate) {
    int w = 0, h = 0;
    if (src.IsEmpty() || &src == &dst || !MakeOutput(src, dst, xFactor, yFactor, w, h)) return 1;
    const std::vector<Tap> xs = Taps(w, src.m_nWidth, xFactor), ys = Taps(h, src.m_nHeight, yFactor);
    for (int i = 0; i < h; ++i) {
        if (!ys[i].inside) continue;
        const unsigned char* r0 = src.m_ppRows[ys[i].i0];
        const unsigned char* r1 = src.m_ppRows[ys[i].i1];
        const double fy = ys[i].frac;
        for (int j = 0; j < w; ++j) {
            if (!xs[j].inside) continue;
            unsigned char* out = dst.m_ppRows[i] + 3 * j;
            if (!interpolate) {
                for (int c = 0; c < 3; ++c) out[c] = r0[3 * xs[j].i0 + c];
                continue;
            }
            const double fx = xs[j].frac;
            for (int c = 0; c < 3; ++c) {
                const double v = (1 - fy) * ((1 - fx) * r0[3 * xs[j].i0 + c] + fx * r0[3 * xs[j].i1 + c]) +
                                 fy * ((1 - fx) * r1[3 * xs[j].i0 + c] + fx * r1[3 * xs[j].i1 + c]);
                // No clamp is needed: the weights are not negative and sum to 1, so the blend of
                // bytes stays within 0 to 255 after the cut.
                out[c] = static_cast<unsigned char>(static_cast<int>(v));
            }
        }
    }
    return 1;
}

int CImageScale::TrueColorImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate) {
    return TrueColorImgScaleEx(src, dst, xFactor, yFactor, interpolate);
}

// Treats set bits as 1.0 and clear bits as 0.0, blends them like grey values and thresholds the
// result. Only black pixels are written, so this relies on the white start.
int CImageScale::BinnaryImgScale(CRawImage& src, CRawImage& dst, double xFactor, double yFactor, int interpolate) {
    int w = 0, h = 0;
    if (src.IsEmpty() || &src == &dst || !MakeOutput(src, dst, xFactor, yFactor, w, h)) return 1;
    // Init leaves a 1-bit image white (all bits clear).
    auto bit = [&](int x, int y) { return (src.m_ppRows[y][x >> 3] & (128 >> (x & 7))) != 0 ? 1.0 : 0.0; };
    const std::vector<Tap> xs = Taps(w, src.m_nWidth, xFactor), ys = Taps(h, src.m_nHeight, yFactor);
    for (int i = 0; i < h; ++i) {
        if (!ys[i].inside) continue;
        const double fy = ys[i].frac;
        for (int j = 0; j < w; ++j) {
            if (!xs[j].inside) continue;
            bool black;
            if (interpolate) {
                const double fx = xs[j].frac;
                const double v = (1 - fy) * ((1 - fx) * bit(xs[j].i0, ys[i].i0) + fx * bit(xs[j].i1, ys[i].i0)) +
                                 fy * ((1 - fx) * bit(xs[j].i0, ys[i].i1) + fx * bit(xs[j].i1, ys[i].i1));
                // The low threshold favours black, which helps thin strokes survive: one black
                // pixel among four, met halfway both ways, weighs 0.25 and turns the output black.
                black = v > 0.2;
            } else {
                black = bit(xs[j].i0, ys[i].i0) != 0.0;
            }
            if (black) dst.m_ppRows[i][j >> 3] |= static_cast<unsigned char>(128 >> (j & 7));
        }
    }
    return 1;
}

// Resizes in place through a second image, so a refused or failed resize leaves the image
// unchanged. A factor of 1 answers 1 before any check of the image.
int CImageScale::ResizeImage(CRawImage& image, float factor) {
    if (factor == 1.0f) return 1;
    CRawImage resized;
    if (!ResizeImage(image, resized, factor)) return 0;
    image.Copy(&resized);
    return 1;
}

int CImageScale::ResizeImage(const CRawImage& src, CRawImage& dst, float factor) {
    if (&src == &dst || src.IsEmpty() || (src.m_nBitCount != 8 && src.m_nBitCount != 24) || !UsableFactor(factor))
        return 0;
    const double f = factor;
    // Rounds to the nearest size, unlike ResizeImageEx: a width of 101 at factor 0.5 becomes 51
    // here and 50 there.
    const double dw = src.m_nWidth * f + 0.5, dh = src.m_nHeight * f + 0.5;
    if (!(dw >= 1.0) || !(dh >= 1.0) || dw > INT_MAX || dh > INT_MAX) return 0;
    const int newWidth = static_cast<int>(dw), newHeight = static_cast<int>(dh);
    // Every byte of dst is written below: its allocation is kept when the size is the same.
    if (!imagerows::InitForOverwrite(&dst, newWidth, newHeight, src.m_nBitCount, 300)) return 0;
    dst.m_nXDpi = dst.m_nYDpi = 300;
    ResizeRowsFixedPoint(src.m_ppRows, src.m_nWidth, src.m_nHeight, src.m_nBitCount / 8, dst.m_ppRows, newWidth,
                         newHeight, f);
    // The resize writes only the pixel bytes of a row. The padding up to m_nRowBytes is cleared
    // apart, since a kept allocation could still hold old bytes there.
    const size_t used = static_cast<size_t>(newWidth) * static_cast<size_t>(src.m_nBitCount / 8);
    for (int y = 0; y < newHeight; ++y)
        imagerows::ClearRowTail(dst.m_ppRows[y], used, static_cast<size_t>(dst.m_nRowBytes));
    return 1;
}

// Works on plain row pointers, so the caller has to provide target rows for the cut size, width *
// factor by height * factor. A factor of exactly 1 answers 1 without writing to dstRows.
int CImageScale::ResizeImageEx(unsigned char** srcRows, int width, int height, int bitCount, unsigned char** dstRows,
                               float factor) {
    if (factor == 1.0f) return 1;
    if ((bitCount != 8 && bitCount != 24) || srcRows == nullptr || dstRows == nullptr || width < 1 || height < 1 ||
        !UsableFactor(factor)) {
        return 0;
    }
    const double f = factor;
    const double dw = width * f, dh = height * f;
    if (dw > INT_MAX || dh > INT_MAX) return 0;
    const int newWidth = static_cast<int>(dw), newHeight = static_cast<int>(dh);
    // A size that shrinks to nothing counts as success, with no row written.
    if (newWidth < 1 || newHeight < 1) return 1;
    ResizeRowsFixedPoint(srcRows, width, height, bitCount / 8, dstRows, newWidth, newHeight, f);
    return 1;
}
