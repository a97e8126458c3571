#include "imagelib/components/MorphoProcessor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagelib/components/BinaryRow.h"

// Every operation is a sliding window along a line: out(p) = op over k = 0 .. L - 1 of in(p + k)
// (forward: right or below) or of in(p - k) (backward: left or above), with OR for a dilation
// and AND for an erosion, and positions outside the image counting as the identity of op (white
// for OR, black for AND).  The window is built by doubling: after combining every position with
// the one len further, each position holds the op over 2 * len positions; a last combine at
// distance L - len completes the window.  A forward pass runs in increasing order and a backward
// one in decreasing order, so every combine reads values not yet rewritten and works in place.
namespace {

struct OrOp {
    static constexpr uint64_t kIdentity = 0;
    static uint64_t Apply(uint64_t a, uint64_t b) { return a | b; }
    static unsigned char Apply(unsigned char a, unsigned char b) { return static_cast<unsigned char>(a | b); }
    // The bits of b outside mask replaced by the identity.
    static unsigned char Masked(unsigned char b, unsigned char mask) { return static_cast<unsigned char>(b & mask); }
};

struct AndOp {
    static constexpr uint64_t kIdentity = ~0ull;
    static uint64_t Apply(uint64_t a, uint64_t b) { return a & b; }
    static unsigned char Apply(unsigned char a, unsigned char b) { return static_cast<unsigned char>(a & b); }
    static unsigned char Masked(unsigned char b, unsigned char mask) { return static_cast<unsigned char>(b | ~mask); }
};

// The doubling schedule shared by rows and columns: combine(distance) is called with 1, 2, 4 ...
// and finally with L - len.
template <typename Combine>
void SlideWindow(int length, Combine combine) {
    int len = 1;
    while (len <= length / 2) {
        combine(len);
        len *= 2;
    }
    if (len < length) combine(length - len);
}

// One combine along a row held as words: w(x) = op(w(x), w(x + s)) forward, w(x - s) backward.
template <typename Op, bool Forward>
void CombineBits(std::vector<uint64_t>& words, int shift) {
    const int count = static_cast<int>(words.size());
    const int q = shift >> 6;
    const int r = shift & 63;
    auto at = [&](int i) { return i >= 0 && i < count ? words[i] : Op::kIdentity; };
    if (Forward) {
        for (int i = 0; i < count; ++i) {
            const uint64_t hi = at(i + q);
            const uint64_t shifted = r ? (hi << r) | (at(i + q + 1) >> (64 - r)) : hi;
            words[i] = Op::Apply(words[i], shifted);
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            const uint64_t hi = at(i - q);
            const uint64_t shifted = r ? (hi >> r) | (at(i - q - 1) << (64 - r)) : hi;
            words[i] = Op::Apply(words[i], shifted);
        }
    }
}

// The window along every row of the image; the padding bits of each row keep their values.
template <typename Op, bool Forward>
void SlideRows(CRawImage& image, int length) {
    const int width = image.m_nWidth;
    const int byteCount = (width + 7) >> 3;
    const int wordCount = (width + 63) >> 6;
    const unsigned char lastMask = static_cast<unsigned char>(0xFFu << ((8 - (width & 7)) & 7));
    const uint64_t padding = binrow::FromBit(width - ((wordCount - 1) << 6));
    std::vector<uint64_t> words(static_cast<size_t>(wordCount));
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        bool blank = true;
        for (int i = 0; i < wordCount; ++i) {
            words[i] = binrow::LoadWord(row, i, byteCount);
            if (i == wordCount - 1) words[i] = (words[i] & ~padding) | (Op::kIdentity & padding);
            blank = blank && words[i] == Op::kIdentity;
        }
        if (blank) continue;  // a row of the identity is left as it is
        SlideWindow(length, [&](int shift) { CombineBits<Op, Forward>(words, shift); });
        const unsigned char keep = row[byteCount - 1];
        for (int i = 0; i < wordCount; ++i) binrow::StoreWord(row, i, byteCount, words[i]);
        row[byteCount - 1] = static_cast<unsigned char>((row[byteCount - 1] & lastMask) | (keep & ~lastMask));
    }
}

// One combine of whole rows: row(y) = op(row(y), row(y + s)) forward, row(y - s) backward; the
// padding bits of the last byte are left alone.
template <typename Op, bool Forward>
void CombineRows(unsigned char* const* rows, int height, int byteCount, unsigned char lastMask, int shift) {
    auto combine = [&](unsigned char* dst, const unsigned char* src) {
        for (int i = 0; i < byteCount - 1; ++i) dst[i] = Op::Apply(dst[i], src[i]);
        dst[byteCount - 1] = Op::Apply(dst[byteCount - 1], Op::Masked(src[byteCount - 1], lastMask));
    };
    if (Forward) {
        for (int y = 0; y + shift < height; ++y) combine(rows[y], rows[y + shift]);
    } else {
        for (int y = height - 1; y - shift >= 0; --y) combine(rows[y], rows[y - shift]);
    }
}

template <typename Op, bool Forward>
void SlideColumns(unsigned char* const* rows, int width, int height, int length) {
    const int byteCount = (width + 7) >> 3;
    const unsigned char lastMask = static_cast<unsigned char>(0xFFu << ((8 - (width & 7)) & 7));
    SlideWindow(length, [&](int shift) { CombineRows<Op, Forward>(rows, height, byteCount, lastMask, shift); });
}

}  // namespace

bool CMorphoProcessor::Usable() const {
    return HasUsablePixels(m_pSource, 1);
}

// One dilation (OR, forward) or erosion (AND, backward) along rows or columns.  A window
// longer than the line reaches no further than its end.
template <typename Op, bool Forward>
int CMorphoProcessor::Line(int length, bool vertical) {
    if (!Usable()) return 0;
    if (length <= 1) return 1;
    CRawImage& image = *m_pSource;
    if (vertical) {
        SlideColumns<Op, Forward>(image.m_ppRows, image.m_nWidth, image.m_nHeight, std::min(length, image.m_nHeight));
    } else {
        SlideRows<Op, Forward>(image, std::min(length, image.m_nWidth));
    }
    return 1;
}

int CMorphoProcessor::ProcessTo(CRawImage* /*dst*/) { return 0; }

int CMorphoProcessor::Process() { return 0; }

int CMorphoProcessor::binDilateHorz(int length) { return Line<OrOp, true>(length, false); }

int CMorphoProcessor::binErodeHorz(int length) { return Line<AndOp, false>(length, false); }

int CMorphoProcessor::binCloseHorz(int length) {
    if (!Usable()) return 0;
    binDilateHorz(length);
    binErodeHorz(length);
    return 1;
}

int CMorphoProcessor::binOpenHorz(int length) {
    if (!Usable()) return 0;
    binErodeHorz(length);
    binDilateHorz(length);
    return 1;
}

int CMorphoProcessor::binDilateVert(int length) { return Line<OrOp, true>(length, true); }

int CMorphoProcessor::binErodeVert(int length) { return Line<AndOp, false>(length, true); }

int CMorphoProcessor::binCloseVert(int length) {
    binDilateVert(length);
    binErodeVert(length);
    return 1;
}

int CMorphoProcessor::binOpenVert(int length) {
    binErodeVert(length);
    binDilateVert(length);
    return 1;
}

// A pixel lies in a vertical run longer than L exactly when some L + 1 consecutive pixels of its
// column inside the image, itself among them, are all black: the vertical opening by L + 1 with
// the image's outside white.  The opening is computed on a copy and taken out of the image.
int CMorphoProcessor::binVertLineRemoval(int length) {
    if (!Usable()) return 0;
    const int width = m_pSource->m_nWidth;
    const int height = m_pSource->m_nHeight;
    const int byteCount = (width + 7) >> 3;
    const unsigned char lastMask = static_cast<unsigned char>(0xFFu << ((8 - (width & 7)) & 7));
    unsigned char* const* rows = m_pSource->m_ppRows;
    if (length < 1) {
        for (int y = 0; y < height; ++y) binrow::PaintSpan(rows[y], 0, width, false);
        return 1;
    }
    if (length >= height) return 1;  // no run can be longer than the image is high
    const int window = length + 1;

    std::vector<unsigned char> copy(static_cast<size_t>(height) * byteCount);
    std::vector<unsigned char*> copyRows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        copyRows[y] = copy.data() + static_cast<size_t>(y) * byteCount;
        std::copy(rows[y], rows[y] + byteCount, copyRows[y]);
    }
    // Windows starting at y: all black, and wholly inside the image.
    SlideColumns<AndOp, true>(copyRows.data(), width, height, window);
    for (int y = height - window + 1; y < height; ++y) std::fill(copyRows[y], copyRows[y] + byteCount, 0);
    // Pixels covered by such a window.
    SlideColumns<OrOp, false>(copyRows.data(), width, height, window);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rows[y];
        const unsigned char* opened = copyRows[y];
        for (int i = 0; i < byteCount - 1; ++i) row[i] = static_cast<unsigned char>(row[i] & ~opened[i]);
        row[byteCount - 1] = static_cast<unsigned char>(row[byteCount - 1] & ~(opened[byteCount - 1] & lastMask));
    }
    return 1;
}
