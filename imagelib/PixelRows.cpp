#include "imagelib/PixelRows.h"

#include <algorithm>
#include <cstring>

namespace imagerows {

int InitForOverwrite(CRawImage* dst, int width, int height, int bitCount, int dpi) {
    return dst->InitForOverwrite(width, height, bitCount, dpi);
}

void ClearBitTail(unsigned char* row, int64_t width, size_t rowBytes) {
    if (width < 0) width = 0;
    size_t next = static_cast<size_t>(width >> 3);
    if (next >= rowBytes) return;
    if (width & 7) {
        row[next] &= static_cast<unsigned char>(0xFF00u >> (width & 7));
        ++next;
    }
    std::memset(row + next, 0, rowBytes - next);
}

void CopyBits(const unsigned char* src, int64_t sx, unsigned char* dst, int64_t dx, int64_t count) {
    if (count <= 0) return;
    const int64_t dEnd = dx + count;
    const int64_t firstByte = dx >> 3, lastByte = (dEnd - 1) >> 3;
    const int64_t srcFirst = sx >> 3, srcLast = (sx + count - 1) >> 3;
    const int64_t shift = sx - dx;  // source bit = destination bit + shift
    const int sh = static_cast<int>(shift & 7);

    // Bits 8b .. 8b + 7 of the destination's numbering, read from the source; source bytes
    // outside the copied run read as 0 (those bits are masked off by the caller).
    auto window = [&](int64_t b) -> unsigned {
        const int64_t i = (8 * b + shift) >> 3;
        const unsigned hi = (i >= srcFirst && i <= srcLast) ? src[i] : 0u;
        const unsigned lo = (sh && i + 1 >= srcFirst && i + 1 <= srcLast) ? src[i + 1] : 0u;
        return (((hi << 8) | lo) << sh) >> 8 & 0xFFu;
    };
    auto merge = [&](int64_t b) {
        const int64_t lo = std::max(dx, 8 * b), hi = std::min(dEnd, 8 * b + 8);
        const unsigned mask = (0xFFu >> (lo - 8 * b)) & (0xFFu << (8 * b + 8 - hi)) & 0xFFu;
        dst[b] = static_cast<unsigned char>((dst[b] & ~mask) | (window(b) & mask));
    };

    merge(firstByte);
    if (lastByte == firstByte) return;
    // Whole destination bytes in between: every source bit they need lies inside the run.
    const int64_t i0 = (8 * (firstByte + 1) + shift) >> 3;
    const int64_t n = lastByte - firstByte - 1;
    unsigned char* out = dst + firstByte + 1;
    const unsigned char* in = src + i0;
    if (sh == 0) {
        std::memcpy(out, in, static_cast<size_t>(n));
    } else {
        for (int64_t k = 0; k < n; ++k) {
            out[k] = static_cast<unsigned char>((in[k] << sh) | (in[k + 1] >> (8 - sh)));
        }
    }
    merge(lastByte);
}

}  // namespace imagerows
