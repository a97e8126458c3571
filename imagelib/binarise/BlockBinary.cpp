#include "imagelib/binarise/BlockBinary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "imagelib/VectorClones.h"
#include "imagelib/binarise/BinaryConventions.h"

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

// Block grid: G columns by Hb rows of 8 x 8 blocks, stored with a border of one cell that
// stays 0 so that a neighbourhood never needs a bounds test (a 0 cell is never counted).
struct Grid {
    Grid(int width, int height)
        : columns((width + 7) / 8), rows((height + 7) / 8), stride(columns + 2),
          cells(static_cast<size_t>(stride) * (rows + 2), 0) {}
    unsigned char& at(int bx, int by) { return cells[static_cast<size_t>(by + 1) * stride + bx + 1]; }

    int columns;
    int rows;
    int stride;
    std::vector<unsigned char> cells;
};

// (sum + count / 2) / count for count 2 .. 9 and sum up to 9 x 255, as a multiplication by
// ceil(2^16 / count): exact for every numerator below 2^12.
constexpr unsigned kReciprocal[10] = {0, 0, 32768, 21846, 16384, 13108, 10923, 9363, 8192, 7282};
constexpr bool ReciprocalsExact() {
    for (unsigned count = 2; count <= 9; ++count) {
        if (kReciprocal[count] != (65536 + count - 1) / count) return false;
        for (unsigned sum = 0; sum <= 9 * 255; ++sum) {
            if (((sum + count / 2) * kReciprocal[count]) >> 16 != (sum + count / 2) / count) return false;
        }
    }
    return true;
}
static_assert(ReciprocalsExact(), "rounded means by reciprocal");

inline unsigned char RoundedMean(unsigned sum, unsigned count) {
    return static_cast<unsigned char>(((sum + count / 2) * kReciprocal[count]) >> 16);
}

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

#if CARDIVEX_HAVE_AVX2_PATHS
CARDIVEX_TARGET_AVX2 inline __m256i LoadBytesAsWords(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
CARDIVEX_TARGET_AVX2 inline __m256i LoadWords(const uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
CARDIVEX_TARGET_AVX2 inline void StoreWords(uint16_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// AddRows 16 columns at a time; answers the first column left.
CARDIVEX_TARGET_AVX2 size_t AddRowsAvx2(const unsigned char* a, const unsigned char* b, uint16_t* out, size_t n) {
    size_t x = 0;
    for (; x + 16 <= n; x += 16) StoreWords(out + x, _mm256_add_epi16(LoadBytesAsWords(a + x), LoadBytesAsWords(b + x)));
    return x;
}

// The column-wise minimum and maximum with one more smoothed row, 32 columns at a time; answers
// the first column left.
CARDIVEX_TARGET_AVX2 size_t ColumnExtremesAvx2(const unsigned char* smooth, unsigned char* columnLow,
                                               unsigned char* columnHigh, size_t n) {
    size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(smooth + x));
        __m256i* lowAt = reinterpret_cast<__m256i*>(columnLow + x);
        __m256i* highAt = reinterpret_cast<__m256i*>(columnHigh + x);
        _mm256_storeu_si256(lowAt, _mm256_min_epu8(_mm256_loadu_si256(lowAt), v));
        _mm256_storeu_si256(highAt, _mm256_max_epu8(_mm256_loadu_si256(highAt), v));
    }
    return x;
}

// The smoothed values of columns 3 .. of one centre row, 16 at a time while the taps stay inside
// the row, as the portable loop below computes them: the taps grouped by weight into six sums of at
// most 2040, multiplied and added in pairs (32-bit exact), shifted and saturated to 255.  Answers
// the first column left for the portable loop.
CARDIVEX_TARGET_AVX2 int SmoothInteriorAvx2(const unsigned char* c0, const uint16_t* p1, const uint16_t* p2,
                                            const uint16_t* p3, unsigned char* smooth, int width) {
    const auto weights = [](int low, int high) { return static_cast<int>((unsigned(high) << 16) | unsigned(low)); };
    const __m256i kAB = _mm256_set1_epi32(weights(kKernel[0][0], kKernel[0][2]));
    const __m256i kCD = _mm256_set1_epi32(weights(kKernel[1][1], kKernel[1][3]));
    const __m256i kEF = _mm256_set1_epi32(weights(kKernel[2][2], kKernel[3][3]));
    static_assert(kKernel[0][2] == kKernel[2][0] && kKernel[1][3] == kKernel[3][1], "weights grouped by value");
    int x = 3;
    for (; x + 15 <= width - 4; x += 16) {
        const __m256i a = LoadBytesAsWords(c0 + x);
        const __m256i b = _mm256_add_epi16(_mm256_add_epi16(LoadBytesAsWords(c0 + x - 2), LoadBytesAsWords(c0 + x + 2)), LoadWords(p2 + x));
        const __m256i c = _mm256_add_epi16(LoadWords(p1 + x - 1), LoadWords(p1 + x + 1));
        const __m256i d = _mm256_add_epi16(_mm256_add_epi16(LoadWords(p1 + x - 3), LoadWords(p1 + x + 3)),
                                           _mm256_add_epi16(LoadWords(p3 + x - 1), LoadWords(p3 + x + 1)));
        const __m256i e = _mm256_add_epi16(LoadWords(p2 + x - 2), LoadWords(p2 + x + 2));
        const __m256i f = _mm256_add_epi16(LoadWords(p3 + x - 3), LoadWords(p3 + x + 3));
        // Columns x .. x + 3 and x + 8 .. x + 11 in `low`, the others in `high`; packing puts them back in order.
        const __m256i low = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), kAB), _mm256_madd_epi16(_mm256_unpacklo_epi16(c, d), kCD)),
            _mm256_madd_epi16(_mm256_unpacklo_epi16(e, f), kEF));
        const __m256i high = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), kAB), _mm256_madd_epi16(_mm256_unpackhi_epi16(c, d), kCD)),
            _mm256_madd_epi16(_mm256_unpackhi_epi16(e, f), kEF));
        // Sums stay below 2^23, so the shifted values fit 16 signed bits and the byte packing saturates at 255.
        const __m256i values = _mm256_packus_epi32(_mm256_srli_epi32(low, 14), _mm256_srli_epi32(high, 14));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(values, values), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(smooth + x), _mm256_castsi256_si128(packed));
    }
    return x;
}

// Each whole block's minimum of columnLow and maximum of columnHigh, 4 blocks at a time while 32
// columns remain.  Answers the number of blocks done.
CARDIVEX_TARGET_AVX2 int BlockExtremesAvx2(const unsigned char* columnLow, const unsigned char* columnHigh, int width,
                                           unsigned char* low, unsigned char* high) {
    // Byte 0 of every 8-byte group, the groups' first columns, gathered to bytes 0 and 1 of each half.
    constexpr char Z = static_cast<char>(0x80);
    const __m256i firsts = _mm256_setr_epi8(0, 8, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,  //
                                            0, 8, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
    int bx = 0;
    for (int x = 0; x + 32 <= width; x += 32, bx += 4) {
        // Shifting whole 8-byte groups brings zeros only into bytes that are never read.
        __m256i mn = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnLow + x));
        __m256i mx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columnHigh + x));
        for (int shift : {8, 16, 32}) {
            mn = _mm256_min_epu8(mn, _mm256_srli_epi64(mn, shift));
            mx = _mm256_max_epu8(mx, _mm256_srli_epi64(mx, shift));
        }
        mn = _mm256_shuffle_epi8(mn, firsts);
        mx = _mm256_shuffle_epi8(mx, firsts);
        const uint16_t lows[2] = {static_cast<uint16_t>(_mm256_extract_epi16(mn, 0)),
                                  static_cast<uint16_t>(_mm256_extract_epi16(mn, 8))};
        const uint16_t highs[2] = {static_cast<uint16_t>(_mm256_extract_epi16(mx, 0)),
                                   static_cast<uint16_t>(_mm256_extract_epi16(mx, 8))};
        std::memcpy(low + bx, lows, sizeof(lows));
        std::memcpy(high + bx, highs, sizeof(highs));
    }
    return bx;
}
#endif

// out[x] = a[x] + b[x]; with `avx2`, 16 columns at a time.
CARDIVEX_FORCE_INLINE void AddRows(const unsigned char* a, const unsigned char* b, uint16_t* out, size_t n,
                                   [[maybe_unused]] bool avx2) {
    size_t x = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
    if (avx2) x = AddRowsAvx2(a, b, out, n);
#endif
    for (; x < n; ++x) out[x] = static_cast<uint16_t>(a[x] + b[x]);
}

// Smooths every centre row 3 .. height - 4 and gathers each block's smoothed minimum and maximum.
// Block row by holds centre rows 8 by + 3 .. 8 by + 10; rows no centre row reaches stay (0, 0).
CARDIVEX_VECTOR_CLONES void GatherBlocks(unsigned char* const* gray, int width, int height, Grid& low, Grid& high) {
    const size_t w = static_cast<size_t>(width);
    std::vector<uint16_t> pair1(w), pair2(w), pair3(w);
    std::vector<unsigned char> smooth(w), columnLow(w), columnHigh(w);
#if CARDIVEX_HAVE_AVX2_PATHS
    const bool avx2 = imagelib::CpuHasAvx2();
#else
    const bool avx2 = false;
#endif
    for (int y = 3; y <= height - 4; ++y) {
        const unsigned char* c0 = gray[y];
        AddRows(gray[y - 1], gray[y + 1], pair1.data(), w, avx2);
        AddRows(gray[y - 2], gray[y + 2], pair2.data(), w, avx2);
        AddRows(gray[y - 3], gray[y + 3], pair3.data(), w, avx2);
        // Away from the left and right borders only the taps with dx + dy even, by symmetric pairs.
        const uint16_t* p1 = pair1.data();
        const uint16_t* p2 = pair2.data();
        const uint16_t* p3 = pair3.data();
        int x = 3;
#if CARDIVEX_HAVE_AVX2_PATHS
        if (avx2) x = SmoothInteriorAvx2(c0, p1, p2, p3, smooth.data(), width);
#endif
        for (; x <= width - 4; ++x) {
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

        // Column-wise minimum and maximum over the block row's centre rows so far; reduced to the
        // blocks once the block row is complete.
        if ((y - 3) % 8 == 0) {
            std::fill(columnLow.begin(), columnLow.end(), 255);
            std::fill(columnHigh.begin(), columnHigh.end(), 0);
        }
        size_t columnsDone = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
        if (avx2) columnsDone = ColumnExtremesAvx2(smooth.data(), columnLow.data(), columnHigh.data(), w);
#endif
        for (size_t x = columnsDone; x < w; ++x) {
            columnLow[x] = std::min(columnLow[x], smooth[x]);
            columnHigh[x] = std::max(columnHigh[x], smooth[x]);
        }
        if ((y - 3) % 8 == 7 || y == height - 4) {
            const int by = (y - 3) / 8;
            int bx = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
            if (avx2) bx = BlockExtremesAvx2(columnLow.data(), columnHigh.data(), width, &low.at(0, by), &high.at(0, by));
#endif
            for (; bx < low.columns; ++bx) {
                const int x0 = 8 * bx, x1 = std::min(x0 + 8, width);
                unsigned char mn = 255, mx = 0;
                for (int x = x0; x < x1; ++x) {
                    mn = std::min(mn, columnLow[x]);
                    mx = std::max(mx, columnHigh[x]);
                }
                low.at(bx, by) = mn;
                high.at(bx, by) = mx;
            }
        }
    }
}

// The rounded mean of the non-zero cells of the 3 x 3 neighbourhood around cells[i], itself
// included, when there are at least two; false otherwise.
inline bool NeighbourMean(const unsigned char* cells, size_t i, int stride, unsigned char& mean) {
    const unsigned char* up = cells + i - stride;
    const unsigned char* mid = cells + i;
    const unsigned char* down = cells + i + stride;
    const unsigned values[9] = {up[-1], up[0], up[1], mid[-1], mid[0], mid[1], down[-1], down[0], down[1]};
    unsigned sum = 0, count = 0;
    for (unsigned v : values) {
        sum += v;
        count += v != 0;
    }
    if (count < 2) return false;
    mean = RoundedMean(sum, count);
    return true;
}

#if CARDIVEX_HAVE_AVX2_PATHS
// One full filling pass over a grid row, 16 cells at a time: every cell with at least two non-zero
// cells in its 3 x 3 neighbourhood takes their rounded mean (by the same reciprocals), the others
// keep their value.  Sets `changed` when a cell was averaged; answers the cells done.
CARDIVEX_TARGET_AVX2 int NeighbourMeansAvx2(const unsigned char* cells, int stride, int columns, unsigned char* next,
                                            bool& changed) {
    alignas(16) unsigned char lowBytes[16] = {}, highBytes[16] = {};
    for (unsigned k = 0; k < 10; ++k) {
        lowBytes[k] = static_cast<unsigned char>(kReciprocal[k] & 0xff);
        highBytes[k] = static_cast<unsigned char>(kReciprocal[k] >> 8);
    }
    const __m256i lowTable = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lowBytes)));
    const __m256i highTable = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(highBytes)));
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1), nine = _mm256_set1_epi16(9);
    const __m256i highIndexOff = _mm256_set1_epi16(static_cast<short>(0x8000));  // the high byte looks up 0
    const std::ptrdiff_t around[9] = {-stride - 1, -stride, -stride + 1, -1, 0, 1, stride - 1, stride, stride + 1};
    bool averagedAny = false;
    int bx = 0;
    for (; bx + 16 <= columns; bx += 16) {
        const unsigned char* p = cells + bx;
        __m256i sum = zero, zeros = zero;
        for (std::ptrdiff_t d : around) {
            const __m256i v = LoadBytesAsWords(p + d);
            sum = _mm256_add_epi16(sum, v);
            zeros = _mm256_sub_epi16(zeros, _mm256_cmpeq_epi16(v, zero));
        }
        const __m256i count = _mm256_sub_epi16(nine, zeros);
        const __m256i index = _mm256_or_si256(count, highIndexOff);
        const __m256i reciprocal = _mm256_or_si256(_mm256_shuffle_epi8(lowTable, index),
                                                   _mm256_slli_epi16(_mm256_shuffle_epi8(highTable, index), 8));
        const __m256i mean = _mm256_mulhi_epu16(_mm256_add_epi16(sum, _mm256_srli_epi16(count, 1)), reciprocal);
        const __m256i averaged = _mm256_cmpgt_epi16(count, one);
        const __m256i value = _mm256_blendv_epi8(LoadBytesAsWords(p), mean, averaged);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(value, value), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(next + bx), _mm256_castsi256_si128(packed));
        averagedAny |= _mm256_movemask_epi8(averaged) != 0;
    }
    changed |= averagedAny;
    return bx;
}
#endif

// Fills flat blocks (threshold 0) from their neighbours.  Passes 0 and 1 average every cell
// with at least two non-zero neighbours; later passes change only cells still 0.  Every pass reads
// the previous pass's grid.  Cells still 0 when the passes end become 128.
//
// A cell still 0 that was not filled in one pass can be filled in the next only when one of its
// neighbours was (filled cells never return to 0), so from pass 2 on each pass visits only the
// empty neighbours of the cells the previous pass filled: on a large flat page the threshold
// spreads from the text over many passes, and most empty cells are never visited in most of them.
void FillThresholds(Grid& grid) {
    const int stride = grid.stride;
    auto index = [stride](int bx, int by) { return static_cast<size_t>(by + 1) * stride + bx + 1; };
    int pass = 0;
    bool changed = true;
    std::vector<unsigned char> next = grid.cells;
#if CARDIVEX_HAVE_AVX2_PATHS
    const bool avx2 = imagelib::CpuHasAvx2();
#endif
    for (; pass < 2 && pass < kMaxPasses && changed; ++pass) {
        changed = false;
        for (int by = 0; by < grid.rows; ++by) {
            int bx = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
            if (avx2) bx = NeighbourMeansAvx2(&grid.cells[index(0, by)], stride, grid.columns, &next[index(0, by)], changed);
#endif
            for (; bx < grid.columns; ++bx) {
                const size_t i = index(bx, by);
                unsigned char mean;
                const bool averaged = NeighbourMean(grid.cells.data(), i, stride, mean);
                next[i] = averaged ? mean : grid.cells[i];
                changed |= averaged;
            }
        }
        std::swap(grid.cells, next);
    }
    // The cells to visit in the next pass, each listed once (marked in `listed`); the border
    // cells, which stay 0, are marked from the start so that they are never listed.
    std::vector<size_t> visit;
    std::vector<unsigned char> listed(grid.cells.size(), 1);
    for (int by = 0; by < grid.rows; ++by) {
        for (int bx = 0; bx < grid.columns; ++bx) {
            const size_t i = index(bx, by);
            listed[i] = 0;
            if (!grid.cells[i]) {
                visit.push_back(i);
                listed[i] = 1;
            }
        }
    }
    const std::ptrdiff_t around[8] = {-stride - 1, -stride, -stride + 1, -1, 1, stride - 1, stride, stride + 1};
    std::vector<std::pair<size_t, unsigned char>> updates;
    for (; pass < kMaxPasses && changed && !visit.empty(); ++pass) {
        updates.clear();
        for (size_t i : visit) {
            listed[i] = 0;
            unsigned char mean;
            if (NeighbourMean(grid.cells.data(), i, stride, mean)) updates.emplace_back(i, mean);
        }
        changed = !updates.empty();
        for (const auto& u : updates) grid.cells[u.first] = u.second;
        visit.clear();
        for (const auto& u : updates) {
            for (std::ptrdiff_t d : around) {
                const size_t j = static_cast<size_t>(static_cast<std::ptrdiff_t>(u.first) + d);
                if (!listed[j] && !grid.cells[j]) {
                    listed[j] = 1;
                    visit.push_back(j);
                }
            }
        }
    }
    for (int by = 0; by < grid.rows; ++by) {
        for (int bx = 0; bx < grid.columns; ++bx) {
            unsigned char& cell = grid.cells[index(bx, by)];
            if (!cell) cell = 128;
        }
    }
}

// The 3 x 3 sums (1 2 1 / 2 4 2 / 1 2 1) of row y; at the first and the last column the missing
// neighbour is the one on the other side.
#if CARDIVEX_HAVE_AVX2_PATHS
// WeightedSums' vertical sums 16 columns at a time; answers the first column left.
CARDIVEX_TARGET_AVX2 int VerticalSumsAvx2(const unsigned char* up, const unsigned char* mid, const unsigned char* down,
                                          int width, uint16_t* vertical) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i m = LoadBytesAsWords(mid + x);
        StoreWords(vertical + x, _mm256_add_epi16(_mm256_add_epi16(LoadBytesAsWords(up + x), LoadBytesAsWords(down + x)),
                                                  _mm256_add_epi16(m, m)));
    }
    return x;
}

// WeightedSums' horizontal sums of columns 1 .. 16 at a time; answers the first column left.
CARDIVEX_TARGET_AVX2 int HorizontalSumsAvx2(const uint16_t* vertical, int width, uint16_t* sum) {
    int x = 1;
    for (; x + 17 <= width; x += 16) {
        const __m256i self = LoadWords(vertical + x);
        StoreWords(sum + x, _mm256_add_epi16(_mm256_add_epi16(LoadWords(vertical + x - 1), LoadWords(vertical + x + 1)),
                                             _mm256_add_epi16(self, self)));
    }
    return x;
}
#endif

// With `avx2`, the inner columns 16 at a time.
CARDIVEX_FORCE_INLINE void WeightedSums(const unsigned char* up, const unsigned char* mid, const unsigned char* down,
                                        int width, uint16_t* vertical, uint16_t* sum, [[maybe_unused]] bool avx2) {
    int x = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
    if (avx2) x = VerticalSumsAvx2(up, mid, down, width, vertical);
#endif
    for (; x < width; ++x) vertical[x] = static_cast<uint16_t>(up[x] + 2 * mid[x] + down[x]);
    const int second = width > 1 ? 1 : 0, beforeLast = width > 1 ? width - 2 : 0;
    sum[0] = static_cast<uint16_t>(2 * vertical[second] + 2 * vertical[0]);
    x = 1;
#if CARDIVEX_HAVE_AVX2_PATHS
    if (avx2) x = HorizontalSumsAvx2(vertical, width, sum);
#endif
    for (; x + 1 < width; ++x) sum[x] = static_cast<uint16_t>(vertical[x - 1] + 2 * vertical[x] + vertical[x + 1]);
    if (width > 1) sum[width - 1] = static_cast<uint16_t>(2 * vertical[beforeLast] + 2 * vertical[width - 1]);
}

#if CARDIVEX_HAVE_AVX2_PATHS
// The binary bytes of whole groups of 32 pixels (pixel 0 in the top bit of its byte): black where
// sum < limit (both below 2^15).  Answers the number of bytes written.
CARDIVEX_TARGET_AVX2 size_t PackBelowLimitAvx2(const uint16_t* sum, const uint16_t* limit, int width,
                                               unsigned char* row) {
    // Each group of 8 flag bytes reversed, so that the byte mask has pixel 0 in the top bit.
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,  //
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    size_t j = 0;
    for (int x = 0; x + 32 <= width; x += 32, j += 4) {
        const __m256i low = _mm256_cmpgt_epi16(LoadWords(limit + x), LoadWords(sum + x));
        const __m256i high = _mm256_cmpgt_epi16(LoadWords(limit + x + 16), LoadWords(sum + x + 16));
        const __m256i flags = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        const uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(flags, reverse)));
        std::memcpy(row + j, &mask, sizeof(mask));
    }
    return j;
}
#endif

// Decision for rows 1 .. height - 2 (rows 0 and height - 1 stay white): black where the 3 x 3
// sum is below 16 times the block's threshold.  Every row is written in full.
CARDIVEX_VECTOR_CLONES void Decide(unsigned char* const* gray, int width, int height, Grid& thresholds,
                                   unsigned char* const* out) {
    const size_t rowBytes = (static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t used = (static_cast<size_t>(width) + 7) / 8;
    // Per pixel: the 3 x 3 sums, the limit of its block (16 x threshold, renewed every 8 rows)
    // and the black flag; the flags past the width stay 0.
    std::vector<uint16_t> vertical(static_cast<size_t>(width)), sum(static_cast<size_t>(width));
    std::vector<uint16_t> limit(static_cast<size_t>(width));
    std::vector<unsigned char> flags(used * 8, 0);
#if CARDIVEX_HAVE_AVX2_PATHS
    const bool avx2 = imagelib::CpuHasAvx2();
#else
    const bool avx2 = false;
#endif
    std::memset(out[0], 0, rowBytes);
    if (height > 1) std::memset(out[height - 1], 0, rowBytes);
    for (int y = 1; y + 1 < height; ++y) {
        if (y == 1 || y % 8 == 0) {
            const unsigned char* rowThresholds = &thresholds.at(0, y / 8);
            for (int bx = 0; bx < thresholds.columns; ++bx) {
                const uint16_t value = static_cast<uint16_t>(16 * rowThresholds[bx]);
                const int x1 = std::min(8 * bx + 8, width);
                for (int x = 8 * bx; x < x1; ++x) limit[x] = value;
            }
        }
        WeightedSums(gray[y - 1], gray[y], gray[y + 1], width, vertical.data(), sum.data(), avx2);
        unsigned char* row = out[y];
        size_t j = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
        if (avx2) j = PackBelowLimitAvx2(sum.data(), limit.data(), width, row);
#endif
        for (int x = static_cast<int>(8 * j); x < width; ++x) flags[x] = sum[x] < limit[x];
        for (; j < used; ++j) row[j] = PackFlags8(&flags[8 * j]);
        std::memset(row + used, 0, rowBytes - used);
    }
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

    Grid low(width, height), high(width, height);
    if (height > 6) GatherBlocks(gray, width, height, low, high);

    // Thresholds of the blocks with contrast, then the flat blocks filled in.
    Grid thresholds = low;
    for (size_t i = 0; i < thresholds.cells.size(); ++i) {
        const int lo = low.cells[i], hi = high.cells[i];
        thresholds.cells[i] = static_cast<unsigned char>(hi - lo > kContrast ? (hi + lo) / 2 : 0);
    }
    FillThresholds(thresholds);

    Decide(gray, width, height, thresholds, m_ppBz);
    return 1;
}
