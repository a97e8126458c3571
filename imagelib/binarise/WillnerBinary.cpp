#include "imagelib/binarise/WillnerBinary.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imagelib/VectorClones.h"
#include "imagelib/binarise/MaskBits.h"

namespace {

// The window sum of (x, y) is the sum over columns x0 + 1 .. x1 and rows y0 + 1 .. y1, with
// x0 = max(x - r, 0), x1 = min(x + r, width - 1) and likewise for rows: the four-corner
// difference of the inclusive integral image.  It is built from running column sums over rows
// y0 + 1 .. y1 and their prefix along the row, which gives the same integers as the integral
// image with one row of storage.  Sums are unsigned and may wrap: a difference of two prefixes
// is exact whenever the window sum itself fits the type.
//
// A pixel is black when floor(sum * 82 / 100) > area * g, that is when
// sum * 82 - 100 * area * g > 99; Value holds both products (int32_t when the largest window
// allows it, else int64_t).
template <typename Sum, typename Value>
CARDIVEX_FORCE_INLINE void DecideRow(const Sum* __restrict prefix, const unsigned char* __restrict g, int width, int r,
                                     Value rowsSpan, unsigned char* __restrict mask) {
    const auto decide = [&](int x) {
        const int x0 = std::max(x - r, 0), x1 = std::min(x + r, width - 1);
        const Value sum = static_cast<Value>(prefix[x1] - prefix[x0]);
        const Value area = static_cast<Value>(x1 - x0) * rowsSpan;
        return static_cast<unsigned char>(sum * 82 - 100 * area * g[x] > 99);
    };
    // Columns r .. width - 1 - r have the full window 2r wide; the loop over them has no
    // branches and vectorises.
    const int lo = std::min(r, width), hi = std::max(width - r, lo);
    for (int x = 0; x < lo; ++x) mask[x] = decide(x);
    const Value scale = 100 * static_cast<Value>(2 * r) * rowsSpan;
    for (int x = lo; x < hi; ++x) {
        const Value sum = static_cast<Value>(prefix[x + r] - prefix[x - r]);
        mask[x] = static_cast<unsigned char>(sum * 82 - scale * g[x] > 99);
    }
    for (int x = hi; x < width; ++x) mask[x] = decide(x);
}

template <typename Sum, typename Value>
CARDIVEX_FORCE_INLINE void Scan(unsigned char* const* gray, int width, int height, int r, unsigned char* const* out) {
    std::vector<Sum> columns(static_cast<size_t>(width), 0), prefix(static_cast<size_t>(width), 0);
    std::vector<unsigned char> mask(static_cast<size_t>(width));
    Sum* __restrict col = columns.data();
    Sum* __restrict pre = prefix.data();
    int rowsIn0 = 0, rowsIn1 = 0;  // the column sums cover rows rowsIn0 + 1 .. rowsIn1
    for (int y = 0; y < height; ++y) {
        const int y0 = std::max(y - r, 0), y1 = std::min(y + r, height - 1);
        if (rowsIn1 < y1 && rowsIn0 < y0) {  // the band moves down by one row
            const unsigned char* __restrict enter = gray[++rowsIn1];
            const unsigned char* __restrict leave = gray[++rowsIn0];
            for (int x = 0; x < width; ++x) col[x] += Sum(enter[x]) - Sum(leave[x]);
        }
        while (rowsIn1 < y1) {
            const unsigned char* __restrict g = gray[++rowsIn1];
            for (int x = 0; x < width; ++x) col[x] += g[x];
        }
        while (rowsIn0 < y0) {
            const unsigned char* __restrict g = gray[++rowsIn0];
            for (int x = 0; x < width; ++x) col[x] -= g[x];
        }
        Sum running = 0;
        for (int x = 0; x < width; ++x) pre[x] = running += col[x];
        DecideRow<Sum, Value>(pre, gray[y], width, r, static_cast<Value>(y1 - y0), mask.data());
        maskbits::Pack(mask.data(), width, out[y]);
    }
}

CARDIVEX_VECTOR_CLONES void ScanNarrow(unsigned char* const* gray, int width, int height, int r,
                                       unsigned char* const* out) {
    Scan<uint32_t, int32_t>(gray, width, height, r, out);
}

void ScanWide(unsigned char* const* gray, int width, int height, int r, unsigned char* const* out) {
    Scan<uint64_t, int64_t>(gray, width, height, r, out);
}

}  // namespace

void CWillnerBinary::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppGray = rows;
}

void CWillnerBinary::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppBz = rows;
}

int CWillnerBinary::Binarize() {
    const int width = m_nWidth, height = m_nHeight;
    if (width < 1 || height < 1 || !m_ppGray || !m_ppBz) return 0;
    const int r = height > 303 ? height / 32 : 9;
    // The largest window: 100 * area * 255 + 100 (and sum * 82, which is smaller) must fit int32_t.
    const int64_t area = int64_t(std::min(2 * int64_t(r), int64_t(width) - 1)) * std::min(2 * int64_t(r), int64_t(height) - 1);
    if (100 * area * 255 + 100 < (int64_t(1) << 31)) {
        ScanNarrow(m_ppGray, width, height, r, m_ppBz);
    } else {
        ScanWide(m_ppGray, width, height, r, m_ppBz);
    }
    return 1;
}
