// Depth conversions, binarisation, the YUY2 camera-frame conversions and the block-mean reduction
// of the image class.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/binarise/GrayToBinary.h"

int CRawImage::TrueColorToGray(CRawImage* dst, int filter) {
    CTrueColorToGray processor(this);
    processor.SetFilter(filter);
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::BinToGray(CRawImage* dst) {
    CBinToGray processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::BinToTrueColor(CRawImage* dst) {
    CBinToTrueColor processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::GrayToTrueColor(CRawImage* dst) {
    CGrayToTrueColor processor(this);
    return RunProcessor(processor, dst);
}

int CRawImage::GrayToBinary(CRawImage* dst, int method) {
    CGrayToBinary processor(this);
    processor.SetMethod(method);
    RunProcessor(processor, dst);
    return 1;
}

int CRawImage::GrayToBinaryBlock(CRawImage* dst, int strips, int method) {
    CGrayToBinaryBlock processor(this);
    processor.SetParam(strips, method);
    RunProcessor(processor, dst);
    return 1;
}

// ---- YUY2 ---------------------------------------------------------------------------------------

namespace {

bool IsYUY2(const CRawImage& image) {
    return image.m_nBitCount == 16 && image.m_nImageType == 2 && !image.IsEmpty() &&
           image.m_nRowBytes >= 2 * image.m_nWidth;
}

// The colour terms of one chroma byte c: coefficient x (c - 128), in single precision.
struct ChromaTable {
    std::array<float, 256> value;
    explicit ChromaTable(float coefficient) {
        for (int i = 0; i < 256; ++i) value[static_cast<size_t>(i)] = coefficient * static_cast<float>(i - 128);
    }
};

const ChromaTable Table_14075(1.4075f);
const ChromaTable Table_3454(0.3455f);
const ChromaTable Table_7168(0.7169f);
const ChromaTable Table_17790(1.779f);

// Clamps a sum to 0 .. 255 through the 512-entry table indexed by the sum plus 128: entries up to
// 128 are 0, then k - 128 up to 255.  The index (sum plus 128, single precision) is truncated
// toward zero; indices outside 0 .. 511 take the end entries.
struct MaxMinTable {
    std::array<unsigned char, 512> value;
    MaxMinTable() {
        for (int k = 0; k < 512; ++k) {
            value[static_cast<size_t>(k)] = static_cast<unsigned char>(k <= 128 ? 0 : (k >= 383 ? 255 : k - 128));
        }
    }
    unsigned char operator()(float sum) const {
        const float index = sum + 128.0f;
        if (!(index > 0.0f)) return value[0];
        if (index >= 511.0f) return value[511];
        return value[static_cast<size_t>(index)];
    }
};

const MaxMinTable Table_MaxMin;

// Builds the converted image in a temporary at 300 dpi and copies it into dst or the source.
template <typename Fill>
int ConvertYUY2(CRawImage& source, CRawImage* dst, int bitCount, Fill fill) {
    if (!IsYUY2(source)) return 0;
    CRawImage converted;
    if (!converted.Init(source.m_nWidth, source.m_nHeight, bitCount, 300)) return 0;
    fill(converted);
    (dst ? dst : &source)->Copy(&converted);
    return 1;
}

}  // namespace

int CRawImage::ConVertYUY2ToGray(CRawImage* dst) {
    const unsigned char* yuy2 = m_pBits;
    const size_t width = static_cast<size_t>(m_nWidth);
    return ConvertYUY2(*this, dst, 8, [&](CRawImage& grey) {
        for (int y = 0; y < grey.m_nHeight; ++y) {
            const unsigned char* __restrict s = yuy2 + 2 * width * static_cast<size_t>(y);
            unsigned char* __restrict d = grey.m_ppRows[y];
            for (size_t x = 0; x < width; ++x) d[x] = s[2 * x];
        }
    });
}

// Each group of four bytes Y0 P Y1 Q covers two consecutive pixels of the frame counted row by
// row: byte 0 takes Y + 1.4075 P, byte 1 Y - 0.3455 Q - 0.7169 P and byte 2 Y + 1.779 Q (P and Q
// centred on 128).
int CRawImage::ConVertYUY2ToRGB888(CRawImage* dst) {
    const unsigned char* yuy2 = m_pBits;
    return ConvertYUY2(*this, dst, 24, [&](CRawImage& colour) {
        const int64_t width = colour.m_nWidth;
        const int64_t groups = width * colour.m_nHeight / 2;
        for (int64_t g = 0; g < groups; ++g) {
            const unsigned char* b = yuy2 + 4 * g;
            const float p = Table_14075.value[b[1]];
            const float q = Table_17790.value[b[3]];
            const float pq0 = Table_3454.value[b[3]];
            const float pq1 = Table_7168.value[b[1]];
            for (int k = 0; k < 2; ++k) {
                const int64_t pixel = 2 * g + k;
                const float y = b[2 * k];
                unsigned char* d = colour.m_ppRows[pixel / width] + 3 * (pixel % width);
                d[0] = Table_MaxMin(y + p);
                d[1] = Table_MaxMin(y - pq0 - pq1);
                d[2] = Table_MaxMin(y + q);
            }
        }
    });
}

// ---- Reduction ----------------------------------------------------------------------------------

namespace {

// Adds the f x f blocks of f source rows starting at top into sums (one per output column and
// channel): black pixels at 1 bit, byte values otherwise.
// columnSums is scratch space that comes and goes all 0.
template <typename Sum>
void SumBlockRows(const CRawImage& source, int top, int factor, int channels, std::vector<Sum>& sums,
                  std::vector<Sum>& columnSums) {
    const size_t columns = sums.size() / static_cast<size_t>(channels);
    for (int r = top; r < top + factor; ++r) {
        const unsigned char* s = source.m_ppRows[r];
        if (source.m_nBitCount == 1) {
            for (size_t c = 0; c < columns; ++c) {
                Sum n = 0;
                for (size_t x = c * factor, end = x + factor; x < end; ++x) n += (s[x >> 3] >> (7 - (x & 7))) & 1u;
                sums[c] += n;
            }
            continue;
        }
        // Byte images: every byte of the row's used part into its column's sum (a loop the
        // compiler vectorises); the columns are gathered into the blocks below.
        const size_t used = columns * static_cast<size_t>(factor) * static_cast<size_t>(channels);
        if (columnSums.size() != used) columnSums.assign(used, Sum{0});
        Sum* __restrict column = columnSums.data();
        for (size_t i = 0; i < used; ++i) column[i] += s[i];
    }
    if (source.m_nBitCount == 1) return;
    for (size_t c = 0; c < columns; ++c) {
        const Sum* p = columnSums.data() + c * factor * channels;
        Sum* sum = &sums[c * channels];
        for (int i = 0; i < factor; ++i, p += channels) {
            for (int ch = 0; ch < channels; ++ch) sum[ch] += p[ch];
        }
    }
    std::fill(columnSums.begin(), columnSums.end(), Sum{0});
}

// floor(n / d) for 0 <= n <= 255 d by a multiplication and a shift: with l = ceil(log2 d), the
// numerator has at most N = 8 + l bits, and m = ceil(2^(N + l) / d) gives the exact quotient
// (m n) >> (N + l) for every such n (m d exceeds 2^(N + l) by less than 2^l).  m n stays below
// 2^(17 + 2 l), so 64 bits hold it while l <= 23; larger blocks divide.
struct BlockMean {
    explicit BlockMean(uint64_t d) {
        int l = 0;
        while ((uint64_t{1} << l) < d) ++l;
        exact = l <= 23;
        shift = 8 + 2 * l;
        if (exact) multiplier = ((uint64_t{1} << shift) + d - 1) / d;
    }
    unsigned char operator()(uint64_t n) const { return static_cast<unsigned char>((n * multiplier) >> shift); }
    bool exact = false;
    int shift = 0;
    uint64_t multiplier = 0;
};

// The block means of ReduceImage with sums of type Sum (wide enough for factor^2 x 255).
template <typename Sum>
void ReduceRows(const CRawImage& source, CRawImage& dst, int factor) {
    const int channels = source.m_nBitCount == 24 ? 3 : 1;
    const Sum area = static_cast<Sum>(factor) * static_cast<Sum>(factor);
    const Sum step = 255 / area;  // grey lost per black pixel of a 1-bit block
    const size_t values = static_cast<size_t>(dst.m_nWidth) * channels;
    const BlockMean mean(static_cast<uint64_t>(area));
    std::vector<Sum> sums(values), columnSums;
    for (int r = 0; r < dst.m_nHeight; ++r) {
        std::fill(sums.begin(), sums.end(), Sum{0});
        SumBlockRows(source, r * factor, factor, channels, sums, columnSums);
        unsigned char* d = dst.m_ppRows[r];
        if (source.m_nBitCount == 1) {
            for (size_t i = 0; i < values; ++i) d[i] = static_cast<unsigned char>(255 - sums[i] * step);
        } else if (mean.exact) {
            for (size_t i = 0; i < values; ++i) d[i] = mean(sums[i]);
        } else {
            for (size_t i = 0; i < values; ++i) d[i] = static_cast<unsigned char>(sums[i] / area);
        }
    }
}

}  // namespace

void CRawImage::ReduceImage(CRawImage* dst, int factor) {
    if (factor <= 1 || !dst || dst == this || IsEmpty()) return;  // a factor of 1 leaves dst as it was
    if (m_nBitCount != 1 && m_nBitCount != 8 && m_nBitCount != 24) return;
    const int outBits = m_nBitCount == 1 ? 8 : m_nBitCount;
    if (!dst->Init(m_nWidth / factor, m_nHeight / factor, outBits, m_nXDpi)) return;
    // 32-bit sums (and divisions) whenever a block's sum fits them.
    if (factor < 4096) {
        ReduceRows<uint32_t>(*this, *dst, factor);
    } else {
        ReduceRows<uint64_t>(*this, *dst, factor);
    }
}
