// Directional stroke features of one grey character (see GrayFeature.h).
#include "kernel/engines/GrayFeature.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "imagelib/VectorClones.h"

namespace libRURuzuKernal {
namespace grayfeature {

namespace {
std::atomic<bool> g_useAvx2{true};
}  // namespace

void UseAvx2Loops(bool use) { g_useAvx2.store(use, std::memory_order_relaxed); }

bool Avx2Loops() {
#if CARDIVEX_HAVE_AVX2_PATHS
    return g_useAvx2.load(std::memory_order_relaxed) && imagelib::CpuHasAvx2();
#else
    return false;
#endif
}

int AspectEntry(int i) {
    // floor(100 x cbrt(1 + i / 10)) is the largest k with k^3 <= 10^5 x (10 + i): exact in integers.
    const int64_t limit = int64_t(100000) * (10 + i);
    int k = 100;
    while (int64_t(k + 1) * (k + 1) * (k + 1) <= limit) ++k;
    return k;
}

namespace {

const std::array<int, 100>& AspectTable() {
    static const std::array<int, 100> table = [] {
        std::array<int, 100> t{};
        for (int i = 0; i < 100; ++i) t[i] = AspectEntry(i);
        return t;
    }();
    return table;
}

// The 5 x 5 sampling weights; the last column is 1s, as the dictionaries were built with it.
constexpr int kKernel[5][5] = {{1, 6, 11, 6, 1},
                               {6, 38, 71, 38, 1},
                               {11, 71, 131, 71, 1},
                               {6, 38, 71, 38, 1},
                               {1, 6, 11, 6, 1}};

// The largest N in 0..254 with N x N < q; 0 when q <= 0.
int RootBelow(int64_t q) {
    if (q <= 0) return 0;
    int64_t r = int64_t(std::sqrt(double(q)));
    while (r * r >= q) --r;
    while ((r + 1) * (r + 1) < q) ++r;
    return int(std::min<int64_t>(r, 254));
}

struct Grey {
    const unsigned char* p;
    int w, h;
    int At(int x, int y) const { return (x < w && y < h) ? p[y * w + x] : 0; }
};

struct Image {
    int w = 0, h = 0;
    std::vector<int> px;
    int& At(int x, int y) { return px[size_t(y) * w + x]; }
};

// Step 1: block means down or linear interpolation up.
void Scale(const Grey& src, int a, Image& out) {
    const int M = std::max(src.w, src.h);
    const int m = 1000 * a / M;
    if (m <= 1000) {
        const int step = M / a;
        out.w = std::max(1, (src.w - 1) / step);
        out.h = std::max(1, (src.h - 1) / step);
        out.px.assign(size_t(out.w) * out.h, 0);
        for (int Y = 0; Y < out.h; ++Y)
            for (int X = 0; X < out.w; ++X) {
                int sum = 0;
                for (int y = 0; y < step; ++y)
                    for (int x = 0; x < step; ++x) sum += src.At(X * step + x, Y * step + y);
                out.At(X, Y) = sum / (step * step);
            }
        return;
    }
    const int step = (m + 700) / 1000;
    out.w = step * (src.w - 1) + 1;
    out.h = step * (src.h - 1) + 1;
    out.px.assign(size_t(out.w) * out.h, 0);
    for (int x = 0; x < src.w; ++x)
        for (int y = 0; y < src.h; ++y) {
            const int s0 = src.At(x, y);
            out.At(step * x, step * y) = s0;
            if (y + 1 >= src.h) continue;  // the last row has nothing below it to reach
            const int s1 = src.At(x, y + 1);
            for (int k = 1; k < step; ++k) out.At(step * x, step * y + k) = (step * s0 + k * (s1 - s0)) / step;
        }
    for (int Y = 0; Y < out.h; ++Y)
        for (int X = 0; X + step < out.w; X += step) {
            const int e = out.At(X, Y), f = out.At(X + step, Y);
            for (int k = 1; k < step; ++k) out.At(X + k, Y) = (step * e + k * (f - e)) / step;
        }
}

// Steps 2 and 3: ink bright, contrast stretched between the 2% cuts.
void InvertAndStretch(Image& img) {
    // Four partial histograms, so that runs of one grey level (the paper) do not wait on one
    // counter.
    std::array<std::array<int, 256>, 4> parts{};
    const size_t size = img.px.size();
    for (size_t i = 0; i < size; ++i) {
        int& v = img.px[i];
        v = 255 - v;
        ++parts[i & 3][v];
    }
    std::array<int, 256> hist{};
    for (int level = 0; level < 256; ++level)
        hist[level] = parts[0][level] + parts[1][level] + parts[2][level] + parts[3][level];
    const int c2 = int(img.px.size()) * 2 / 100;
    int e = 0, count = 0;
    for (e = 0; e < 255; ++e) {
        count += hist[e];
        if (count > c2) break;
    }
    std::array<int, 256> map{};
    if (e < 255) {
        int j = -1;
        count = 0;
        for (int level = 255; level > e; --level) {
            count += hist[level];
            if (count > c2) {
                j = level;
                break;
            }
        }
        for (int level = e + 1; level < 256; ++level) {
            if (j < 0 || level >= j) map[level] = 255;
            else map[level] = 255 * (level - e) / (j - e);
        }
    }
    for (int& v : img.px) v = map[v];
}

// Step 4: centre of gravity onto (n, n), half-axes stretched to the sides.  Returns the box of
// output pixels that received values: [x0, x1) x [y0, y1).
void Normalise(const Image& s, int a, Image& out, int& x0, int& x1, int& y0, int& y1) {
    const int n = a / 2;
    const int W = s.w, H = s.h;
    int64_t sum = 0, sx = 0, sy = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = s.px[size_t(y) * W + x];
            sum += v;
            sx += int64_t(x) * v;
            sy += int64_t(y) * v;
        }
    int64_t gx, gy;
    if (sum == 0) {
        gx = W / 2;
        gy = H / 2;
    } else {
        gx = n * sx / sum;
        gy = n * sy / sum;
    }
    int64_t u = gx, t = int64_t(n) * W - gx, v = gy, o = int64_t(n) * H - gy;
    x0 = 0, x1 = a, y0 = 0, y1 = a;
    // The shorter side keeps part of its proportion: its output range narrows around n and
    // its two distances grow by k / 100.
    const bool wide = H < W;
    const int k = AspectTable()[std::min(99, wide ? (W - H) * 10 / H : (H - W) * 10 / W)];
    const int half = n * 100 / k;
    int& lo = wide ? y0 : x0;
    int& hi = wide ? y1 : x1;
    lo = std::max(0, n - half);
    hi = std::min(a, n + half);
    int64_t& before = wide ? v : u;
    int64_t& after = wide ? o : t;
    before = before * k / 100;
    after = after * k / 100;
    const int64_t U = int64_t(n) * n;
    std::vector<int64_t> ymap(a), xmap(a);
    for (int i = 0; i < a; ++i) {
        if (i < n) {
            ymap[i] = std::max<int64_t>(0, n * gy + (i - n) * v);
            xmap[i] = std::max<int64_t>(0, n * gx + (i - n) * u);
        } else {
            ymap[i] = std::min<int64_t>(U * (H - 1), n * gy + (i - n) * o);
            xmap[i] = std::min<int64_t>(U * (W - 1), n * gx + (i - n) * t);
        }
    }
    out.w = out.h = a;
    out.px.assign(size_t(a) * a, 0);
    // Whole-pixel positions and fractions per column and per row.
    std::vector<int64_t> fxs(a), dxs(a), fys(a), dys(a);
    for (int i = 0; i < a; ++i) {
        fxs[i] = xmap[i] / U, dxs[i] = xmap[i] - U * fxs[i];
        fys[i] = ymap[i] / U, dys[i] = ymap[i] - U * fys[i];
    }
    // The numerator ((m1 - m0) dx + U m0) equals (U - dx) m0 + dx m1 with m0, m1 >= 0, so it
    // is never negative and stays below 2^31.  Its product with the reciprocal of U^2 in double
    // arithmetic lies within far less than 1 of the exact quotient, so its whole part is the
    // integer quotient or one off it, which one comparison each way mends.
    const int64_t UU = U * U;
    const double inverse = 1.0 / double(UU);
    // Per output row, the blend of source rows fy and fy + 1 at every source column (columns at
    // W and rows at H read as 0): the m0 and m1 of its pixels.
    std::vector<int64_t> blend(size_t(W) + 1, 0);
    for (int j = y0; j < y1; ++j) {
        const int64_t fy = fys[j], dy = dys[j];
        const int* top = fy < H ? &s.px[size_t(fy) * W] : nullptr;
        const int* below = fy + 1 < H ? &s.px[size_t(fy + 1) * W] : nullptr;
        for (int x = 0; x < W; ++x) {
            const int64_t p0 = top ? top[x] : 0, p1 = below ? below[x] : 0;
            blend[x] = U * p0 + dy * (p1 - p0);
        }
        for (int i = x0; i < x1; ++i) {
            const int64_t fx = fxs[i], dx = dxs[i];
            const int64_t m0 = blend[fx], m1 = blend[fx + 1];
            const int64_t numerator = (m1 - m0) * dx + U * m0;
            int64_t value = int64_t(double(numerator) * inverse);
            value -= value * UU > numerator;
            value += (value + 1) * UU <= numerator;
            out.At(i, j) = int(std::clamp<int64_t>(value, 0, 255));
        }
    }
}

// Step 5 for pixels [x0, x1) of one row: the Sobel sums from the padded rows above (A), at (C)
// and below (B), split between the two nearest of eight directions.  out is the row's first
// pixel in plane 0; planes lie `plane` values apart.  An axis plane takes large - small (0
// included), a diagonal plane the smaller magnitude (nothing when it is 0).
void DirectionRow(const int16_t* A, const int16_t* C, const int16_t* B, int x0, int x1, int16_t* out, size_t plane) {
    for (int x = x0; x < x1; ++x) {
        const int gv = A[x - 1] + 2 * A[x] + A[x + 1] - B[x - 1] - 2 * B[x] - B[x + 1];
        const int gh = A[x + 1] + 2 * C[x + 1] + B[x + 1] - A[x - 1] - 2 * C[x - 1] - B[x - 1];
        const int ah = std::abs(gh), av = std::abs(gv);
        const int large = std::max(ah, av), small = std::min(ah, av);
        const int axis = ah >= av ? (gh > 0 ? 0 : 4) : (gv > 0 ? 2 : 6);
        out[axis * plane + x] = int16_t(large - small);
        if (small > 0) {
            const int diagonal = gh > 0 ? (gv > 0 ? 1 : 7) : (gv > 0 ? 3 : 5);
            out[diagonal * plane + x] = int16_t(small);
        }
    }
}

#if CARDIVEX_HAVE_AVX2_PATHS
CARDIVEX_TARGET_AVX2 inline __m256i Load16(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// DirectionRow sixteen pixels at a time (values below 2^11: 16 bits hold every sum); returns
// the first pixel left for the portable loop.
CARDIVEX_TARGET_AVX2 int DirectionRowAvx2(const int16_t* A, const int16_t* C, const int16_t* B, int x0, int x1,
                                          int16_t* out, size_t plane) {
    const __m256i zero = _mm256_setzero_si256();
    int x = x0;
    for (; x + 16 <= x1; x += 16) {
        const __m256i al = Load16(A + x - 1), ac = Load16(A + x), ar = Load16(A + x + 1);
        const __m256i bl = Load16(B + x - 1), bc = Load16(B + x), br = Load16(B + x + 1);
        const __m256i cl = Load16(C + x - 1), cr = Load16(C + x + 1);
        const __m256i gv = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(al, ar), _mm256_add_epi16(ac, ac)),
                                            _mm256_add_epi16(_mm256_add_epi16(bl, br), _mm256_add_epi16(bc, bc)));
        const __m256i gh = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(ar, br), _mm256_add_epi16(cr, cr)),
                                            _mm256_add_epi16(_mm256_add_epi16(al, bl), _mm256_add_epi16(cl, cl)));
        const __m256i ah = _mm256_abs_epi16(gh), av = _mm256_abs_epi16(gv);
        const __m256i small = _mm256_min_epi16(ah, av);
        const __m256i diff = _mm256_sub_epi16(_mm256_max_epi16(ah, av), small);
        const __m256i vertical = _mm256_cmpgt_epi16(av, ah);  // not ah >= av
        const __m256i right = _mm256_cmpgt_epi16(gh, zero), up = _mm256_cmpgt_epi16(gv, zero);
        const __m256i values[8] = {
            _mm256_andnot_si256(vertical, _mm256_and_si256(right, diff)),     // 0
            _mm256_and_si256(right, _mm256_and_si256(up, small)),             // 1
            _mm256_and_si256(vertical, _mm256_and_si256(up, diff)),           // 2
            _mm256_andnot_si256(right, _mm256_and_si256(up, small)),          // 3
            _mm256_andnot_si256(vertical, _mm256_andnot_si256(right, diff)),  // 4
            _mm256_andnot_si256(right, _mm256_andnot_si256(up, small)),       // 5
            _mm256_and_si256(vertical, _mm256_andnot_si256(up, diff)),        // 6
            _mm256_and_si256(right, _mm256_andnot_si256(up, small)),          // 7
        };
        for (int d = 0; d < 8; ++d)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d * plane + x), values[d]);
    }
    return x;
}

CARDIVEX_TARGET_AVX2 inline void Store16(int16_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Spread's row maxima from value 1 on, sixteen at a time; returns the first value left.
CARDIVEX_TARGET_AVX2 size_t RowMaxAvx2(const int16_t* q, int16_t* rowMax, size_t count) {
    size_t i = 1;
    for (; i + 17 <= count; i += 16)
        Store16(rowMax + i, _mm256_max_epi16(_mm256_max_epi16(Load16(q + i - 1), Load16(q + i)), Load16(q + i + 1)));
    return i;
}

// Spread's values from value p on, sixteen at a time; returns the first value left.
CARDIVEX_TARGET_AVX2 size_t SpreadRowsAvx2(const int16_t* q, const int16_t* rowMax, int16_t* spread, size_t count,
                                           size_t p) {
    size_t i = p;
    for (; i + p + 16 <= count; i += 16) {
        const __m256i self = Load16(q + i);
        const __m256i rows = _mm256_max_epi16(_mm256_max_epi16(Load16(rowMax + i - p), Load16(rowMax + i)),
                                              Load16(rowMax + i + p));
        Store16(spread + i, _mm256_max_epi16(_mm256_add_epi16(self, self), rows));
    }
    return i;
}

// BlockSums' column sums: adds `used` values of one row to the 32-bit sums, eight at a time;
// returns the first column left.
CARDIVEX_TARGET_AVX2 int AddColumnsAvx2(const int16_t* row, int* columnSums, int used) {
    int x = 0;
    for (; x + 8 <= used; x += 8) {
        const __m256i wide = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
        __m256i* sums = reinterpret_cast<__m256i*>(columnSums + x);
        _mm256_storeu_si256(sums, _mm256_add_epi32(_mm256_loadu_si256(sums), wide));
    }
    return x;
}
#endif

// Step 6 over `count` values of planes with rows `p` apart: rowMax the maximum of each value
// and its left and right neighbours, spread the maximum of twice the value and the row maxima
// above, at and below.  The first and last value (row) are left alone.
// With `avx2`, sixteen values at a time (the same bits).
CARDIVEX_VECTOR_CLONES void Spread(const int16_t* q, int16_t* rowMax, int16_t* spread, size_t count, size_t p,
                                   bool avx2) {
    size_t i = 1;
#if CARDIVEX_HAVE_AVX2_PATHS
    if (avx2) i = RowMaxAvx2(q, rowMax, count);
#else
    (void)avx2;
#endif
    for (; i + 1 < count; ++i) rowMax[i] = std::max(std::max(q[i - 1], q[i]), q[i + 1]);
    i = p;
#if CARDIVEX_HAVE_AVX2_PATHS
    if (avx2) i = SpreadRowsAvx2(q, rowMax, spread, count, p);
#endif
    for (; i + p < count; ++i)
        spread[i] = std::max(int16_t(2 * q[i]), std::max(std::max(rowMax[i - p], rowMax[i]), rowMax[i + p]));
}

// Step 7 for one plane (padded rows p values apart): the sums of its b x b blocks of Q x Q
// spread values, the values of Q rows summed per column first, into cells[r g + s].
CARDIVEX_VECTOR_CLONES void BlockSums(const int16_t* q, int p, int b, int Q, int* columnSums, int* cells, int g,
                                      bool avx2) {
    const int used = b * Q;
    for (int r = 0; r < b; ++r) {
        std::fill(columnSums, columnSums + used, 0);
        for (int y = r * Q; y < r * Q + Q; ++y) {
            const int16_t* self = q + size_t(y + 1) * p + 1;
            int x = 0;
#if CARDIVEX_HAVE_AVX2_PATHS
            if (avx2) x = AddColumnsAvx2(self, columnSums, used);
#else
            (void)avx2;
#endif
            for (; x < used; ++x) columnSums[x] += self[x];
        }
        for (int s = 0; s < b; ++s) {
            int sum = 0;
            for (int x = s * Q; x < s * Q + Q; ++x) sum += columnSums[x];
            cells[size_t(r) * g + s] = sum;
        }
    }
}

// Work images of one extraction, kept per thread so that reading a line allocates once.
struct Work {
    Image scaled, norm;
    std::vector<int16_t> padded, dirs, rowMax, spread;
    std::vector<int> grid, columnSums;
};

}  // namespace

void ScaledSize(int w, int h, int a, int& outW, int& outH) {
    std::vector<unsigned char> blank(size_t(w) * h, 255);
    Image img;
    Scale(Grey{blank.data(), w, h}, a, img);
    outW = img.w;
    outH = img.h;
}

int Extract(const unsigned char* packed, int w, int h, int a, int b, int c, int16_t* features) {
    thread_local Work work;
    Image& scaled = work.scaled;
    Image& norm = work.norm;
    Scale(Grey{packed, w, h}, a, scaled);
    InvertAndStretch(scaled);
    int x0, x1, y0, y1;
    Normalise(scaled, a, norm, x0, x1, y0, y1);

    // Work planes carry a zero border of one pixel (stride p = a + 2), so that neighbour reads
    // need no edge tests: pixels outside the box of step 4 are 0 in the normalised image, and
    // direction values are never negative, so a zero neighbour never changes the spread's maximum.
    const int p = a + 2;
    const size_t plane = size_t(p) * p;
    std::vector<int16_t>& padded = work.padded;
    padded.assign(plane, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) padded[size_t(y + 1) * p + x + 1] = int16_t(norm.At(x, y));

    // Step 5: Sobel sums split between the two nearest of eight directions.
    // Direction values stay below 2 x 4 x 255 even when doubled: 16 bits hold them.
    std::vector<int16_t>& dirs = work.dirs;
    dirs.assign(8 * plane, 0);
    const bool useAvx2 = Avx2Loops();
    for (int y = y0; y < y1; ++y) {
        const int16_t* A = &padded[size_t(y) * p + 1];  // row above, column 0 at index 0
        const int16_t* C = A + p;
        const int16_t* B = C + p;
        int16_t* out = &dirs[size_t(y + 1) * p + 1];
        int x = x0;
#if CARDIVEX_HAVE_AVX2_PATHS
        if (useAvx2) x = DirectionRowAvx2(A, C, B, x0, x1, out, plane);
#endif
        DirectionRow(A, C, B, x, x1, out, plane);
    }

    const int Q = a / b;
    // The block grid carries a zero border of (at least) two cells, so that the 5 x 5 sampling
    // needs no edge tests (a cell outside the grid adds nothing).
    const int g = std::max(b + 4, 2 * c + 3);
    // Step 6: spread over all eight planes at once (they lie one after another).  Values are
    // never negative, so max(2 self, eight neighbours) equals max(2 self, the 3 x 3 maximum),
    // and the 3 x 3 maximum separates into rows and columns.  Border pixels of a plane mix in
    // values of the next row or plane; only the pixels the blocks cover are read.
    std::vector<int16_t>& rowMax = work.rowMax;
    std::vector<int16_t>& spread = work.spread;
    rowMax.resize(dirs.size());
    spread.resize(dirs.size());
    Spread(dirs.data(), rowMax.data(), spread.data(), dirs.size(), size_t(p), useAvx2);
    std::vector<int>& grid = work.grid;
    grid.assign(size_t(g) * g, 0);
    std::vector<int>& columnSums = work.columnSums;
    columnSums.resize(static_cast<size_t>(a));
    for (int d = 0; d < 8; ++d) {
        const int16_t* q = &spread[d * plane];
        BlockSums(q, p, b, Q, columnSums.data(), &grid[size_t(2) * g + 2], g, useAvx2);
        // Steps 8 to 10: weighted sampling and the square-root transform.
        for (int r = 0; r < c; ++r)
            for (int s = 0; s < c; ++s) {
                int64_t sum = 0;
                for (int i = 0; i < 5; ++i) {
                    const int* cells = &grid[size_t(2 * r + i) * g + 2 * s];
                    for (int j = 0; j < 5; ++j) sum += int64_t(kKernel[i][j]) * cells[j];
                }
                features[d * c * c + r * c + s] = int16_t(RootBelow(sum / 64));
            }
    }
    return 0;
}

}  // namespace grayfeature

int GrayFeatureCount(int mode) {
    if (mode == 513) return 392;
    if (mode == 514) return 200;
    return 0;
}

int ExtractGrayFeature(const unsigned char* packed, int w, int h, int a, int b, int c, int16_t* features) {
    if (!packed || !features || w < 1 || h < 1 || w > 255 || h > 255 || a < 2 || b < 1 || c < 1 || a / b < 1)
        return kGrayFeatureOutOfMemory;
    try {
        return grayfeature::Extract(packed, w, h, a, b, c, features);
    } catch (const std::bad_alloc&) {
        return kGrayFeatureOutOfMemory;
    }
}

}  // namespace libRURuzuKernal
