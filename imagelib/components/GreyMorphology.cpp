#include "imagelib/components/GreyMorphology.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The square is separable: the minimum (maximum) over it is the minimum over 2n + 1 rows of
// the row-wise minima over 2n + 1 columns.  Each line is extended by n clamped pixels on both
// sides and reduced by doubling: after combining every position with the one len further on,
// each holds the minimum over 2 * len positions; a last combine at distance (2n + 1) - len
// completes the window, so the cost per pixel grows with log(n), not n.  Rows are reduced one at
// a time in two ping-pong buffers; columns in strips of whole rows, kept in cache.
namespace {

struct MinOp {
    static unsigned char Apply(unsigned char a, unsigned char b) { return a < b ? a : b; }
};
struct MaxOp {
    static unsigned char Apply(unsigned char a, unsigned char b) { return a > b ? a : b; }
};

template <typename Op>
void CombineSpan(unsigned char* __restrict out, const unsigned char* __restrict a,
                 const unsigned char* __restrict b, int count) {
    for (int i = 0; i < count; ++i) out[i] = Op::Apply(a[i], b[i]);
}

template <typename Op>
void CombineInto(unsigned char* __restrict a, const unsigned char* __restrict b, int count) {
    for (int i = 0; i < count; ++i) a[i] = Op::Apply(a[i], b[i]);
}

// The doubling schedule: combine(1), combine(2), combine(4) ... then combine(window - len).
template <typename Combine>
void Doubling(int window, Combine combine) {
    int len = 1;
    while (len <= window / 2) {
        combine(len, false);
        len *= 2;
    }
    combine(window > len ? window - len : 0, true);
}

template <typename Op>
void FilterRows(const unsigned char* src, unsigned char* dst, int width, int height, int n) {
    const int window = 2 * n + 1;
    const int extended = width + 2 * n;
    std::vector<unsigned char> ping(static_cast<size_t>(extended));
    std::vector<unsigned char> pong(static_cast<size_t>(extended));
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = src + static_cast<size_t>(y) * width;
        unsigned char* out = dst + static_cast<size_t>(y) * width;
        std::memset(ping.data(), in[0], n);
        std::memcpy(ping.data() + n, in, width);
        std::memset(ping.data() + n + width, in[width - 1], n);
        unsigned char* a = ping.data();
        unsigned char* b = pong.data();
        int valid = extended;  // positions whose window still lies inside the extended line
        Doubling(window, [&](int distance, bool last) {
            if (last) {
                if (distance == 0) std::memcpy(out, a, width);
                else CombineSpan<Op>(out, a, a + distance, width);
                return;
            }
            valid -= distance;
            CombineSpan<Op>(b, a, a + distance, valid);
            std::swap(a, b);
        });
    }
}

template <typename Op>
void FilterColumns(unsigned char* image, int width, int height, int n) {
    const int window = 2 * n + 1;
    const int extended = height + 2 * n;
    const int strip = std::min(width, 256);
    std::vector<unsigned char> buffer(static_cast<size_t>(extended) * strip);
    for (int x0 = 0; x0 < width; x0 += strip) {
        const int span = std::min(strip, width - x0);
        auto line = [&](int r) { return buffer.data() + static_cast<size_t>(r) * strip; };
        for (int r = 0; r < extended; ++r) {
            const int y = std::clamp(r - n, 0, height - 1);
            std::memcpy(line(r), image + static_cast<size_t>(y) * width + x0, span);
        }
        int valid = extended;
        Doubling(window, [&](int distance, bool last) {
            if (last) {
                for (int y = 0; y < height; ++y) {
                    unsigned char* out = image + static_cast<size_t>(y) * width + x0;
                    if (distance == 0) std::memcpy(out, line(y), span);
                    else CombineSpan<Op>(out, line(y), line(y + distance), span);
                }
                return;
            }
            valid -= distance;
            // Increasing rows read only rows not yet rewritten.
            for (int r = 0; r < valid; ++r) CombineInto<Op>(line(r), line(r + distance), span);
        });
    }
}

template <typename Op>
void FilterSquare(const unsigned char* src, unsigned char* dst, int width, int height, int n) {
    if (!src || !dst || width <= 0 || height <= 0) return;
    if (n <= 0) {
        if (src != dst) std::memmove(dst, src, static_cast<size_t>(width) * height);
        return;
    }
    // A half size beyond the image reaches no further than its last row or column.
    FilterRows<Op>(src, dst, width, height, std::min(n, width - 1));
    FilterColumns<Op>(dst, width, height, std::min(n, height - 1));
}

}  // namespace

void Erode_Grayscale(const unsigned char* src, unsigned char* dst, int width, int height, int n) {
    FilterSquare<MinOp>(src, dst, width, height, n);
}

void Dilat_Grayscale(const unsigned char* src, unsigned char*& dst, int width, int height, int n) {
    FilterSquare<MaxOp>(src, dst, width, height, n);
}
