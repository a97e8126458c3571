#include "detect/edge/CannyTEV.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

Canny_TEV::Canny_TEV(double low, double high, int aperture, bool L2) {
    if (low > high) std::swap(low, high);
    if (L2) {
        low = std::min(32767.0, low);
        high = std::min(32767.0, high);
        if (low > 0) low *= low;
        if (high > 0) high *= high;
    }
    m_nLow = static_cast<int>(low);
    m_nHigh = static_cast<int>(high);
    m_nAperture = (aperture % 2 == 1 && aperture >= 3 && aperture <= 7) ? aperture : 3;
    m_bL2Gradient = L2;
}

int Canny_TEV::Process(const CRawImage* src, CRawImage& dst) {
    if (src == nullptr || src->IsEmpty() || src->m_nBitCount != 8) return 0;
    m_pSrc = src;
    m_nRows = src->m_nHeight;
    m_nCols = src->m_nWidth;
    MatData<int> gx, gy;
    gx.Reshape(m_nRows, m_nCols);
    gy.Reshape(m_nRows, m_nCols);
    if (!Sobel(gx, gy, src)) return 0;
    const int ok = dst.Init(m_nCols, m_nRows, 8, 300);
    if (ok) CannyProcess(dst, gx, gy);
    return ok;
}

int Canny_TEV::CannyProcess(CRawImage& dst, const MatData<int>& gx, const MatData<int>& gy) {
    const int rows = m_nRows, cols = m_nCols;
    if (rows <= 0 || cols <= 0 || gx.rows != rows || gx.cols != cols || gy.rows != rows || gy.cols != cols ||
        dst.IsEmpty() || dst.m_nWidth != cols || dst.m_nHeight != rows || dst.m_nBitCount != 8)
        return 0;
    const int low = m_nLow, high = m_nHigh;
    const ptrdiff_t mapstep = cols + 2;
    // Three magnitude rows of cols + 2 (a zero at each end); the first starts as the zero row
    // above the image.
    std::vector<int> magBuffer(static_cast<size_t>(3 * mapstep), 0);
    int* mag[3] = {magBuffer.data(), magBuffer.data() + mapstep, magBuffer.data() + 2 * mapstep};
    // Map values: 0 weak maximum, 1 never an edge, 2 edge.  The frame is 1.
    std::vector<unsigned char> map(static_cast<size_t>(mapstep) * (rows + 2), 0);
    std::memset(map.data(), 1, static_cast<size_t>(mapstep));
    std::memset(map.data() + mapstep * (rows + 1), 1, static_cast<size_t>(mapstep));
    std::vector<unsigned char*> stack;
    stack.reserve(static_cast<size_t>(rows) * cols < 10240 ? 1024 : static_cast<size_t>(rows) * cols / 10);
    const auto push = [&stack](unsigned char* p) {
        *p = 2;
        stack.push_back(p);
    };
    constexpr int kTan22 = 13573;  // tan(22.5 degrees) x 2^15, rounded

    for (int i = 0; i <= rows; ++i) {
        int* norm = mag[i > 0 ? 2 : 1] + 1;
        if (i < rows) {
            const int* x = gx.rowPtr[i];
            const int* y = gy.rowPtr[i];
            if (m_bL2Gradient) {
                for (int j = 0; j < cols; ++j) norm[j] = x[j] * x[j] + y[j] * y[j];
            } else {
                for (int j = 0; j < cols; ++j) norm[j] = std::abs(x[j]) + std::abs(y[j]);
            }
            norm[-1] = norm[cols] = 0;
        } else {
            std::fill(norm - 1, norm - 1 + mapstep, 0);
        }
        if (i == 0) continue;  // row 0's magnitudes are in; judge it once row 1's are too

        unsigned char* m = map.data() + mapstep * i + 1;
        m[-1] = m[cols] = 1;
        const int* centre = mag[1] + 1;
        const int* above = mag[0] + 1;
        const int* below = mag[2] + 1;
        const int* x = gx.rowPtr[i - 1];
        const int* y = gy.rowPtr[i - 1];
        bool prevSeed = false;
        for (int j = 0; j < cols; ++j) {
            const int v = centre[j];
            bool maximum = false;
            if (v > low) {
                const int xs = x[j], ys = y[j];
                const long long ax = std::abs(xs);
                const long long ay = static_cast<long long>(std::abs(ys)) << 15;
                const long long tg22x = ax * kTan22;
                if (ay < tg22x) {
                    maximum = v > centre[j - 1] && v >= centre[j + 1];
                } else if (ay > tg22x + (ax << 16)) {  // tan(67.5) = tan(22.5) + 2
                    maximum = v > above[j] && v >= below[j];
                } else {
                    const int s = (xs ^ ys) < 0 ? -1 : 1;
                    maximum = v > above[j - s] && v > below[j + s];
                }
            }
            if (!maximum) {
                prevSeed = false;
                m[j] = 1;
                continue;
            }
            if (!prevSeed && v > high && m[j - mapstep] != 2) {
                push(m + j);
                prevSeed = true;
            } else {
                m[j] = 0;
            }
        }
        int* oldest = mag[0];
        mag[0] = mag[1];
        mag[1] = mag[2];
        mag[2] = oldest;
    }

    // Hysteresis: neighbours left, right, above-left, above, above-right, below-left, below,
    // below-right.  The frame holds 1, so no neighbour test leaves the map.
    const ptrdiff_t order[8] = {-1, 1, -mapstep - 1, -mapstep, -mapstep + 1, mapstep - 1, mapstep, mapstep + 1};
    while (!stack.empty()) {
        unsigned char* p = stack.back();
        stack.pop_back();
        for (ptrdiff_t d : order) {
            if (p[d] == 0) push(p + d);
        }
    }

    for (int i = 0; i < rows; ++i) {
        const unsigned char* m = map.data() + mapstep * (i + 1) + 1;
        unsigned char* out = dst.m_ppRows[i];
        for (int j = 0; j < cols; ++j) out[j] = m[j] == 2 ? 255 : 0;
    }
    return 1;
}
