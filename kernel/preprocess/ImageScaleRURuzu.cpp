/*
 * Scales 1-, 8- and 24-bit images by mapping each output pixel back to a source position. Each
 * path first checks the pair of images and sizes dst, and gives up quietly if either fails. Colour
 * and bilinear grey share ScaleBytes, binary has its own pixel rule, and both walk the output
 * through ForEachSample; nearest grey uses a loop of its own. Skipped pixels keep the value they
 * had after Init.
 */
#include "kernel/preprocess/ImageScaleRURuzu.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace libRURuzuKernal {

namespace {

// One output coordinate's source position.
struct SourcePosition {
    int near0 = 0;  // integer part of the source position
    int near1 = 0;  // its right (lower) neighbour, clamped to the last column (row)
    double frac = 0;
};

// Tabulates one axis. With inSize 4 and scale 2, output 5 gives 5 / 2 = 2.5, so near0 is 2, near1
// is 3 and frac is 0.5. Output 7 gives 3.5, where near1 stays at 3, so the mix never reads past
// the last column or row.
std::vector<SourcePosition> Samples(int outSize, int inSize, double scale) {
    std::vector<SourcePosition> table(static_cast<size_t>(outSize));
    for (int j = 0; j < outSize; ++j) {
        const double s = j / scale;
        SourcePosition& sample = table[j];
        sample.near0 = s >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(s);
        sample.frac = s - sample.near0;
        sample.near1 = sample.near0 + 1 == inSize ? sample.near0 : sample.near0 + 1;
    }
    return table;
}

// Prepares dst for src scaled by the factors; false (dst emptied) when the output has no pixels.
bool PrepareOutput(const CRawImage& src, CRawImage& dst, double xscale, double yscale) {
    const double w = src.m_nWidth * xscale, h = src.m_nHeight * yscale;
    // The negated comparisons also catch NaN, which a plain w < 1 would let through. A width of 3
    // at factor 0.5 gives 1.5 and so one column; at 0.3 it gives 0.9 and is refused.
    if (!(w >= 1) || !(h >= 1) || w >= static_cast<double>(INT_MAX) || h >= static_cast<double>(INT_MAX) ||
        !dst.Init(static_cast<int>(w), static_cast<int>(h), src.m_nBitCount, 300)) {
        dst.Unload();
        return false;
    }
    return true;
}

// Source and output must be different objects, because preparing dst would replace the pixels
// still to be read. A pair refused here leaves dst as it was, whereas a refused size empties it.
bool Usable(const CRawImage& src, CRawImage& dst, int bits) {
    return &src != &dst && !src.IsEmpty() && src.m_nBitCount == bits;
}

// Calls visit(row0, row1, out, j, x, y) for every output pixel (j, i) whose source position
// lies inside src: row0 and row1 are the source rows y.near0 and y.near1, out the output row.
template <class Visit>
void ForEachSample(const CRawImage& src, CRawImage& dst, double xscale, double yscale, Visit&& visit) {
    // Both axes are computed once, so the pixel loop does no division.
    const std::vector<SourcePosition> xs = Samples(dst.m_nWidth, src.m_nWidth, xscale);
    const std::vector<SourcePosition> ys = Samples(dst.m_nHeight, src.m_nHeight, yscale);
    for (int i = 0; i < dst.m_nHeight; ++i) {
        const SourcePosition& y = ys[i];
        // This test and the one on x.near0 keep the row and column indexes inside src; near1 needs
        // no test, since it is clamped whenever near0 is inside.
        if (y.near0 >= src.m_nHeight) continue;
        for (int j = 0; j < dst.m_nWidth; ++j) {
            const SourcePosition& x = xs[j];
            if (x.near0 < src.m_nWidth) visit(src.m_ppRows[y.near0], src.m_ppRows[y.near1], dst.m_ppRows[i], j, x, y);
        }
    }
}

// Bilinear mix of four values.
double Mix(double p00, double p10, double p01, double p11, double fx, double fy) {
    // The upper pair is mixed by fx, then the lower pair, then the two results by fy. For 0, 100
    // over 100, 200 with fx 0.5 and fy 0.25 the rows give 50 and 150, and the result is 0.75 x 50
    // + 0.25 x 150 = 75.
    return (1 - fy) * ((1 - fx) * p00 + fx * p10) + fy * ((1 - fx) * p01 + fx * p11);
}

// Answers 1 even when nothing was scaled, so a caller has to look at dst to learn whether there is
// an output.
int ScaleBytes(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode, int channels) {
    if (!Usable(src, dst, channels * 8) || !PrepareOutput(src, dst, xscale, yscale)) return 1;
    ForEachSample(src, dst, xscale, yscale,
                  [&](const unsigned char* r0, const unsigned char* r1, unsigned char* out, int j, const SourcePosition& x,
                      const SourcePosition& y) {
                      for (int c = 0; c < channels; ++c) {
                          // Offsets are in bytes: column 2, channel 1 of a 24-bit row is byte 2 x
                          // 3 + 1 = 7. The neighbour is taken from the same channel, so colours
                          // never mix.
                          const size_t a = static_cast<size_t>(x.near0) * channels + c;
                          const size_t b = static_cast<size_t>(x.near1) * channels + c;
                          unsigned char& o = out[static_cast<size_t>(j) * channels + c];
                          if (mode == 0) {
                              o = r0[a];
                          } else {
                              const double v = Mix(r0[a], r0[b], r1[a], r1[b], x.frac, y.frac);
                              o = static_cast<unsigned char>(std::clamp(static_cast<int>(v), 0, 255));
                          }
                      }
                  });
    return 1;
}

// The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with mask 0x80 >> 2 =
// 0x20.
bool Bit(const unsigned char* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

}  // namespace

// The 1 tells only that the depth is supported; the result of the scaler itself is dropped, so a
// refused size also answers 1.
int CImageScaleRURuzu::ImageScaleRURuzu(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode) {
    if (src.IsEmpty()) return 0;
    switch (src.m_nBitCount) {
        case 1: BinnaryImgScale(src, dst, xscale, yscale, mode); return 1;
        case 8: GrayImgScale(src, dst, xscale, yscale, mode); return 1;
        case 24: TrueColorImgScaleEx(src, dst, xscale, yscale, mode); return 1;
        default: return 0;
    }
}

int CImageScaleRURuzu::TrueColorImgScaleEx(CRawImage& src, CRawImage& dst, double xscale, double yscale,
                                           int mode) {
    return ScaleBytes(src, dst, xscale, yscale, mode, 3);
}

int CImageScaleRURuzu::TrueColorImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode) {
    return ScaleBytes(src, dst, xscale, yscale, mode, 3);
}

int CImageScaleRURuzu::GrayImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode) {
    if (mode != 0) return ScaleBytes(src, dst, xscale, yscale, mode, 1);
    if (!Usable(src, dst, 8) || !PrepareOutput(src, dst, xscale, yscale)) return 1;
    // Nearest neighbour: both quotients in double for every pixel.
    for (int i = 0; i < dst.m_nHeight; ++i) {
        const double sy = i / yscale;
        // Tested before the conversion to int, so the row index below is always inside src. At
        // factor 2, output row 5 gives 2.5 and reads row 2.
        if (sy >= src.m_nHeight) continue;
        const unsigned char* in = src.m_ppRows[static_cast<int>(sy)];
        unsigned char* out = dst.m_ppRows[i];
        for (int j = 0; j < dst.m_nWidth; ++j) {
            const double sx = j / xscale;
            if (sx < src.m_nWidth) out[j] = in[static_cast<int>(sx)];
        }
    }
    return 1;
}

int CImageScaleRURuzu::BinnaryImgScale(CRawImage& src, CRawImage& dst, double xscale, double yscale, int mode) {
    if (!Usable(src, dst, 1) || !PrepareOutput(src, dst, xscale, yscale)) return 1;
    ForEachSample(src, dst, xscale, yscale,
                  [&](const unsigned char* r0, const unsigned char* r1, unsigned char* out, int j, const SourcePosition& x,
                      const SourcePosition& y) {
                      // The low limit keeps thin strokes when shrinking or blending: one black
                      // pixel of four at fx = fy = 0.5 has a share of 0.25 and stays black, while
                      // at fy = 0.7 an upper one has 0.15 and turns white.
                      const bool black =
                          mode == 0 ? Bit(r0, x.near0)
                                    : Mix(Bit(r0, x.near0), Bit(r0, x.near1), Bit(r1, x.near0), Bit(r1, x.near1),
                                          x.frac, y.frac) > 0.2;
                      // Bits are only ever set, never cleared, so white depends on the rows being
                      // zero after Init.
                      if (black) out[j >> 3] |= static_cast<unsigned char>(0x80 >> (j & 7));
                  });
    return 1;
}

}  // namespace libRURuzuKernal
