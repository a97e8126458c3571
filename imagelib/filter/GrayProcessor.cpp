#include "imagelib/filter/GrayProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imagelib/PixelRows.h"

namespace {

// Sums of three vertically adjacent pixels, one per column, of rows a, b, c.
inline void ColumnSums(const unsigned char* a, const unsigned char* b, const unsigned char* c, int width,
                       int* sums) {
    for (int x = 0; x < width; ++x) sums[x] = a[x] + b[x] + c[x];
}

// Box mean of the pixels at least two from every edge; the integral of the 3 x 3 window is taken
// from column sums of the unchanged rows, so the result does not depend on the order of writing.
void BoxMean(CRawImage& image) {
    const int width = image.m_nWidth, height = image.m_nHeight;
    if (width <= 4 || height <= 4) return;
    unsigned char** rows = image.m_ppRows;
    // The rows above the one being written have been overwritten: keep the original of the
    // previous row aside.
    std::vector<unsigned char> above(rows[1], rows[1] + width), current(width);
    std::vector<int> sums(width);
    for (int y = 2; y <= height - 3; ++y) {
        std::copy(rows[y], rows[y] + width, current.begin());
        ColumnSums(above.data(), current.data(), rows[y + 1], width, sums.data());
        unsigned char* out = rows[y];
        for (int x = 2; x <= width - 3; ++x) {
            out[x] = static_cast<unsigned char>((sums[x - 1] + sums[x] + sums[x + 1]) / 9);
        }
        above.swap(current);
    }
}

// Shifted mean: the window with its centre at (x + 1, y) writes output pixel (x, y - 1).  Every
// window still to be read lies right of or below the pixels already written, so the work runs in
// place; one output row is gathered before it is stored, which changes nothing about the values.
void ShiftedMean(CRawImage& image) {
    const int width = image.m_nWidth, height = image.m_nHeight;
    if (width < 4 || height < 4) return;
    unsigned char** rows = image.m_ppRows;
    std::vector<int> sums(width);
    std::vector<unsigned char> line(width);
    for (int y = 1; y <= height - 3; ++y) {
        ColumnSums(rows[y - 1], rows[y], rows[y + 1], width, sums.data());
        const unsigned char* centreRow = rows[y];
        for (int x = 0; x <= width - 4; ++x) {
            const int m = (sums[x] + sums[x + 1] + sums[x + 2]) / 9;
            const int c = centreRow[x + 1];
            line[x] = static_cast<unsigned char>(std::abs(c - m) == 1 ? c : m);
        }
        std::copy(line.begin(), line.begin() + (width - 3), rows[y - 1]);
    }
}

// One edge response of interior pixel x from the rows above (a), at (b) and below (c).
inline int EdgeAt(const unsigned char* a, const unsigned char* b, const unsigned char* c, int x, int type) {
    const int left = a[x - 1] + b[x - 1] + c[x - 1];
    const int right = a[x + 1] + b[x + 1] + c[x + 1];
    const int up = a[x - 1] + a[x] + a[x + 1];
    const int down = c[x - 1] + c[x] + c[x + 1];
    int v;
    switch (type) {
    case 0: v = std::abs(right - left); break;
    case 1: v = std::abs(down - up); break;
    case 2: v = std::abs(right - left) + std::abs(down - up); break;
    default: v = 0; break;
    }
    return std::min(v, 255);
}

}  // namespace

bool CGrayProcessor::Usable() const {
    return m_pSource && !m_pSource->IsEmpty() && m_pSource->m_nBitCount == 8;
}

int CGrayProcessor::EdgeExtract(CRawImage* dst, int type) {
    if (!Usable()) return 0;
    // In place the responses are read from a private copy of the source.
    const bool inPlace = !dst || dst == m_pSource;
    CRawImage copy;
    const CRawImage* input = m_pSource;
    CRawImage* output = m_pSource;
    if (inPlace) {
        if (!copy.Copy(m_pSource)) return 0;
        input = &copy;
    } else {
        if (!dst->Init(m_pSource->m_nWidth, m_pSource->m_nHeight, 8, m_pSource->m_nXDpi)) return 0;
        output = dst;
    }
    const int width = input->m_nWidth, height = input->m_nHeight;
    for (int y = 0; y < height; ++y) {
        unsigned char* out = output->m_ppRows[y];
        std::fill(out, out + width, 0);
        if (y < 3 || y > height - 4) continue;
        const unsigned char* a = input->m_ppRows[y - 1];
        const unsigned char* b = input->m_ppRows[y];
        const unsigned char* c = input->m_ppRows[y + 1];
        for (int x = 3; x <= width - 4; ++x) out[x] = static_cast<unsigned char>(EdgeAt(a, b, c, x, type));
    }
    return 1;
}

int CGrayProcessor::coBlurAverage_c(CRawImage* dst, int mode) {
    if (!Usable()) return 0;
    CRawImage* output = m_pSource;
    if (dst && dst != m_pSource) {
        if (!dst->Copy(m_pSource)) return 0;
        output = dst;
    }
    if (mode == 1) {
        BoxMean(*output);
    } else {
        ShiftedMean(*output);
    }
    return 1;
}
