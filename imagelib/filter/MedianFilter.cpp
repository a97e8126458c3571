#include "imagelib/filter/MedianFilter.h"

#include <algorithm>

namespace {

inline void Order(int& a, int& b) {
    const int lo = std::min(a, b);
    b = std::max(a, b);
    a = lo;
}

inline int Median3(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// The median of nine values as the median of the three columns' sorted triples: the largest of
// the minima, the median of the medians and the smallest of the maxima.
inline int Median9(int a0, int a1, int a2, int b0, int b1, int b2, int c0, int c1, int c2) {
    Order(a0, a1); Order(a1, a2); Order(a0, a1);
    Order(b0, b1); Order(b1, b2); Order(b0, b1);
    Order(c0, c1); Order(c1, c2); Order(c0, c1);
    return Median3(std::max({a0, b0, c0}), Median3(a1, b1, c1), std::min({a2, b2, c2}));
}

}  // namespace

int CMedianFilter::Compare(const void* a, const void* b) {
    return static_cast<int>(*static_cast<const unsigned char*>(a)) - *static_cast<const unsigned char*>(b);
}

int CMedianFilter::ProcessTo(CRawImage* dst) {
    if (!dst || dst == m_pSource || !m_pSource || m_pSource->IsEmpty()) return 0;
    const int bits = m_pSource->m_nBitCount;
    if (bits != 8 && bits != 24) return 0;
    const int width = m_pSource->m_nWidth, height = m_pSource->m_nHeight;
    if (!dst->Init(width, height, bits, m_pSource->m_nXDpi)) return 0;
    if (width <= 2 || height <= 2) return 1;

    // Byte i of a row and its horizontal neighbours i - step and i + step are the same channel.
    const int step = bits / 8;
    const int lastByte = (width - 1) * step;  // first byte of the right frame column
    for (int y = 1; y < height - 1; ++y) {
        const unsigned char* a = m_pSource->m_ppRows[y - 1];
        const unsigned char* b = m_pSource->m_ppRows[y];
        const unsigned char* c = m_pSource->m_ppRows[y + 1];
        unsigned char* out = dst->m_ppRows[y];
        for (int i = step; i < lastByte; ++i) {
            out[i] = static_cast<unsigned char>(Median9(a[i - step], a[i], a[i + step], b[i - step], b[i],
                                                        b[i + step], c[i - step], c[i], c[i + step]));
        }
    }
    return 1;
}
