#include "imagelib/binarise/BlockBinary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imagelib/binarise/BinaryConventions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Kernel weights by (|dy|, |dx|).  The full kernel sums to about 2^15; its taps with dx + dy
// even sum to about 2^14.
constexpr int kKernel[4][4] = {
    {2113, 1807, 1056, 234},
    {1807, 1549, 915, 211},
    {1056, 915, 540, 117},
    {234, 211, 117, 23},
};
constexpr int kContrast = 40;
constexpr int kMaxPasses = 100;

// Block grid: G columns by Hb rows of 8 x 8 blocks.
struct Grid {
    int columns = 0;
    int rows = 0;
    std::vector<unsigned char> cells;
    unsigned char& at(int bx, int by) { return cells[static_cast<size_t>(by) * columns + bx]; }
};

// The full kernel at column x of centre row y, columns past an edge taking the edge's value.
int FullKernel(unsigned char* const* gray, int width, int y, int x) {
    int sum = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        const unsigned char* row = gray[y + dy];
        for (int dx = -3; dx <= 3; ++dx) {
            const int column = std::clamp(x + dx, 0, width - 1);
            sum += kKernel[dy < 0 ? -dy : dy][dx < 0 ? -dx : dx] * row[column];
        }
    }
    return std::min(sum >> 15, 255);
}

// Smooths every centre row 3 .. height - 4 and gathers each block's smoothed minimum and maximum.
// Block row by holds centre rows 8 by + 3 .. 8 by + 10; rows no centre row reaches stay (0, 0).
void GatherBlocks(unsigned char* const* gray, int width, int height, Grid& low, Grid& high) {
    const size_t w = static_cast<size_t>(width);
    std::vector<uint16_t> pair1(w), pair2(w), pair3(w);
    std::vector<unsigned char> smooth(w);
    for (int y = 3; y <= height - 4; ++y) {
        const unsigned char* c0 = gray[y];
        for (size_t x = 0; x < w; ++x) {
            pair1[x] = static_cast<uint16_t>(gray[y - 1][x] + gray[y + 1][x]);
            pair2[x] = static_cast<uint16_t>(gray[y - 2][x] + gray[y + 2][x]);
            pair3[x] = static_cast<uint16_t>(gray[y - 3][x] + gray[y + 3][x]);
        }
        // Away from the left and right borders only the taps with dx + dy even, by symmetric pairs.
        const uint16_t* p1 = pair1.data();
        const uint16_t* p2 = pair2.data();
        const uint16_t* p3 = pair3.data();
        for (int x = 3; x <= width - 4; ++x) {
            const int sum = kKernel[0][0] * c0[x] + kKernel[0][2] * (c0[x - 2] + c0[x + 2]) +
                            kKernel[1][1] * (p1[x - 1] + p1[x + 1]) + kKernel[1][3] * (p1[x - 3] + p1[x + 3]) +
                            kKernel[2][0] * p2[x] + kKernel[2][2] * (p2[x - 2] + p2[x + 2]) +
                            kKernel[3][1] * (p3[x - 1] + p3[x + 1]) + kKernel[3][3] * (p3[x - 3] + p3[x + 3]);
            smooth[x] = static_cast<unsigned char>(std::min(sum >> 14, 255));
        }
        // Columns 0, 1, 2 and the last three use the full kernel (all columns of narrow images).
        for (int x = 0; x < std::min(3, width); ++x) smooth[x] = static_cast<unsigned char>(FullKernel(gray, width, y, x));
        for (int x = std::max(width - 3, 0); x < width; ++x) {
            smooth[x] = static_cast<unsigned char>(FullKernel(gray, width, y, x));
        }

        const int by = (y - 3) / 8;
        if ((y - 3) % 8 == 0) {
            for (int bx = 0; bx < low.columns; ++bx) {
                low.at(bx, by) = 255;
                high.at(bx, by) = 0;
            }
        }
        unsigned char* lo = &low.at(0, by);
        unsigned char* hi = &high.at(0, by);
        for (int bx = 0; bx < low.columns; ++bx) {
            const int x0 = 8 * bx, x1 = std::min(x0 + 8, width);
            unsigned char mn = lo[bx], mx = hi[bx];
            for (int x = x0; x < x1; ++x) {
                mn = std::min(mn, smooth[x]);
                mx = std::max(mx, smooth[x]);
            }
            lo[bx] = mn;
            hi[bx] = mx;
        }
    }
}

// The rounded mean of the non-zero cells of the 3 x 3 neighbourhood of (bx, by), itself
// included, when there are at least two; false otherwise.
bool NeighbourMean(Grid& grid, int bx, int by, unsigned char& mean) {
    int sum = 0, count = 0;
    for (int yy = std::max(by - 1, 0); yy <= std::min(by + 1, grid.rows - 1); ++yy) {
        for (int xx = std::max(bx - 1, 0); xx <= std::min(bx + 1, grid.columns - 1); ++xx) {
            const int v = grid.at(xx, yy);
            if (v) {
                sum += v;
                ++count;
            }
        }
    }
    if (count < 2) return false;
    mean = static_cast<unsigned char>((sum + count / 2) / count);
    return true;
}

// Fills flat blocks (threshold 0) from their neighbours.  Passes 0 and 1 average every cell
// with at least two non-zero neighbours; later passes change only cells still 0, so they visit
// only those.  Every pass reads the previous pass's grid.  Cells still 0 become 128.
void FillThresholds(Grid& grid) {
    int pass = 0;
    bool changed = true;
    Grid next = grid;
    for (; pass < 2 && pass < kMaxPasses && changed; ++pass) {
        changed = false;
        for (int by = 0; by < grid.rows; ++by) {
            for (int bx = 0; bx < grid.columns; ++bx) {
                unsigned char mean;
                if (NeighbourMean(grid, bx, by, mean)) {
                    next.at(bx, by) = mean;
                    changed = true;
                } else {
                    next.at(bx, by) = grid.at(bx, by);
                }
            }
        }
        std::swap(grid.cells, next.cells);
    }
    std::vector<int> empty;
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        if (!grid.cells[i]) empty.push_back(static_cast<int>(i));
    }
    std::vector<std::pair<int, unsigned char>> updates;
    std::vector<int> remaining;
    for (; pass < kMaxPasses && changed && !empty.empty(); ++pass) {
        updates.clear();
        remaining.clear();
        for (int i : empty) {
            unsigned char mean;
            if (NeighbourMean(grid, i % grid.columns, i / grid.columns, mean)) {
                updates.emplace_back(i, mean);
            } else {
                remaining.push_back(i);
            }
        }
        changed = !updates.empty();
        for (const auto& u : updates) grid.cells[static_cast<size_t>(u.first)] = u.second;
        empty.swap(remaining);
    }
    for (unsigned char& cell : grid.cells) {
        if (!cell) cell = 128;
    }
}

// One result row: bit x set when sum[x] < limit[x / 8] (limits 16 x threshold, at most 4080).
// sum holds the row's 3 x 3 sums, padded to a multiple of 16 entries.
void PackRow(const uint16_t* sum, const uint16_t* limit, int width, unsigned char* out) {
    const int bytes = (width + 7) / 8;
    int j = 0;
#if defined(__SSE2__)
    for (; j + 2 <= bytes; j += 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + 8 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + 8 * j + 8));
        const __m128i lessA = _mm_cmplt_epi16(a, _mm_set1_epi16(static_cast<short>(limit[j])));
        const __m128i lessB = _mm_cmplt_epi16(b, _mm_set1_epi16(static_cast<short>(limit[j + 1])));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lessA, lessB)));
        out[j] = BitReverse[mask & 0xFF];
        out[j + 1] = BitReverse[mask >> 8];
    }
#endif
    for (; j < bytes; ++j) {
        unsigned v = 0;
        for (int k = 0; k < 8; ++k) v |= static_cast<unsigned>(sum[8 * j + k] < limit[j]) << (7 - k);
        out[j] = static_cast<unsigned char>(v);
    }
    // Bits past the width.
    if (width & 7) out[bytes - 1] &= static_cast<unsigned char>(0xFF00u >> (width & 7));
}

}  // namespace

void CBlockBinary::SetGrayImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppGray = rows;
}

void CBlockBinary::SetBzImgBuf(int width, int height, unsigned char** rows) {
    m_nWidth = width;
    m_nHeight = height;
    m_ppBz = rows;
}

int CBlockBinary::Binarize() {
    const int width = m_nWidth, height = m_nHeight;
    if (width <= 0 || height <= 0 || !m_ppGray || !m_ppBz) return 1;
    unsigned char* const* gray = m_ppGray;

    Grid low, high;
    low.columns = high.columns = (width + 7) / 8;
    low.rows = high.rows = (height + 7) / 8;
    low.cells.assign(static_cast<size_t>(low.columns) * low.rows, 0);
    high.cells = low.cells;
    if (height > 6) GatherBlocks(gray, width, height, low, high);

    // Thresholds of the blocks with contrast, then the flat blocks filled in.
    Grid thresholds = low;
    for (size_t i = 0; i < thresholds.cells.size(); ++i) {
        const int lo = low.cells[i], hi = high.cells[i];
        thresholds.cells[i] = static_cast<unsigned char>(hi - lo > kContrast ? (hi + lo) / 2 : 0);
    }
    FillThresholds(thresholds);

    // Decision: rows 1 .. height - 2; the first and the last row stay white.
    const size_t rowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t padded = (static_cast<size_t>(width) + 15) / 16 * 16;
    std::vector<uint16_t> vertical(padded, 0), sum(padded, 0), limit(static_cast<size_t>(thresholds.columns));
    std::memset(m_ppBz[0], 0, rowBytes);
    if (height > 1) std::memset(m_ppBz[height - 1], 0, rowBytes);
    for (int y = 1; y + 1 < height; ++y) {
        const unsigned char* up = gray[y - 1];
        const unsigned char* mid = gray[y];
        const unsigned char* down = gray[y + 1];
        for (int x = 0; x < width; ++x) vertical[x] = static_cast<uint16_t>(up[x] + 2 * mid[x] + down[x]);
        // At the first and the last column the missing neighbour is the one on the other side.
        const int second = width > 1 ? 1 : 0, beforeLast = width > 1 ? width - 2 : 0;
        sum[0] = static_cast<uint16_t>(vertical[second] + 2 * vertical[0] + vertical[second]);
        for (int x = 1; x + 1 < width; ++x) {
            sum[x] = static_cast<uint16_t>(vertical[x - 1] + 2 * vertical[x] + vertical[x + 1]);
        }
        if (width > 1) {
            sum[width - 1] = static_cast<uint16_t>(vertical[beforeLast] + 2 * vertical[width - 1] + vertical[beforeLast]);
        }
        const unsigned char* rowThresholds = &thresholds.at(0, y / 8);
        for (int bx = 0; bx < thresholds.columns; ++bx) limit[bx] = static_cast<uint16_t>(16 * rowThresholds[bx]);
        unsigned char* out = m_ppBz[y];
        PackRow(sum.data(), limit.data(), width, out);
        std::memset(out + (width + 7) / 8, 0, rowBytes - (width + 7) / 8);
    }
    return 1;
}
