// LSD line segment detector (see LineDectorOnLSD.h).  The working functions keep the names of
// the algorithm's description: ll_angle, region_grow, region2rect, get_theta, refine,
// reduce_region_radius, rect_improve, rect_nfa, nfa, the rectangle iterator ri_*, and
// gaussian_sampler.
#include "detect/lsd/LineDectorOnLSD.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "imagelib/VectorClones.h"

namespace {

// Marks a pixel without a usable direction. FastAtan2Rad answers 0 to 2 pi, so no real angle can
// equal it.
constexpr double NOTDEF = -1024.0;
constexpr double M_3_2_PI = 4.71238898038;
constexpr double M_2__PI = 6.28318530718;
constexpr unsigned char NOTUSED = 0;
constexpr unsigned char USED = 1;
constexpr double kDegToRad = 0.017453292519943295;

// ---- images and tuples -----------------------------------------------------------------------

// An image of doubles.  Built without a value its pixels are left for the builder to write: the
// working images are large, and each is written in full before it is read.
struct image_double_s {
    std::unique_ptr<double[]> data;
    unsigned xsize = 0, ysize = 0;
    image_double_s(unsigned x, unsigned y) : data(new double[size_t(x) * y]), xsize(x), ysize(y) {}
    image_double_s(unsigned x, unsigned y, double v) : image_double_s(x, y) {
        std::fill(data.get(), data.get() + size_t(x) * y, v);
    }
    // Neither accessor checks bounds, so callers test coordinates first.
    double& at(int x, int y) { return data[size_t(x) + size_t(y) * xsize]; }
    double at(int x, int y) const { return data[size_t(x) + size_t(y) * xsize]; }
};

// The caller's input image, read in place.
struct image_view {
    // The pointer is borrowed: the pixels must outlive the view.
    const double* data;
    unsigned xsize, ysize;
};

// Records which pixels belong to a region, so that no pixel is taken twice. Refinement may set
// pixels back to NOTUSED.
struct image_char_s {
    std::vector<unsigned char> data;
    unsigned xsize = 0, ysize = 0;
    image_char_s(unsigned x, unsigned y, unsigned char v) : data(size_t(x) * y, v), xsize(x), ysize(y) {}
    unsigned char& at(int x, int y) { return data[size_t(x) + size_t(y) * xsize]; }
};

// A pixel position.  Built without coordinates it stays unwritten, so that the region buffer (room
// for every pixel, of which a region uses a few) costs no clearing.
struct point {
    point() {}
    point(int px, int py) : x(px), y(py) {}
    int x, y;
};


// A candidate segment as a rotated rectangle. The fields depend on each other: (dx, dy) is the
// cosine and sine of theta, and prec is p times pi. Code that changes one of a pair must change
// the other.
struct rectInfo {
    double x1, y1, x2, y2;  // first and second point of the line segment
    double width;           // rectangle width
    double x, y;            // centre of the rectangle
    double theta;           // angle
    double dx, dy;          // (dx, dy) is the vector oriented as the line segment
    double prec;            // tolerance angle
    double p;               // probability of a point with angle within prec
};

// An accepted segment after the half-pixel shift and the scaling back to input coordinates, before
// its end points are made whole numbers.
struct tuple7 {
    double x1, y1, x2, y2, width, p, log_nfa;
};

// ---- small helpers ---------------------------------------------------------------------------

bool double_equal(double a, double b) {
    if (a == b) return true;
    const double abs_diff = std::fabs(a - b);
    double aa = std::fabs(a), bb = std::fabs(b);
    // The difference is judged relative to the larger value. DBL_MIN keeps the divisor above zero
    // when both are tiny.
    const double abs_max = std::max({aa, bb, DBL_MIN});
    return (abs_diff / abs_max) <= (100.0 * DBL_EPSILON);
}

double dist(double x1, double y1, double x2, double y2) {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// The level-line arctangent, in radians.
double FastAtan2Rad(double y, double x) {
    return FastAtan2Deg(static_cast<float>(y), static_cast<float>(x)) * kDegToRad;
}

// Tells whether a pixel's level line lies within prec of theta, taking the wrap at a full turn
// into account. For theta 0.1 and a pixel at 6.2 the difference 6.1 exceeds 3 pi / 2 and becomes
// about 0.18. Differences between pi and 3 pi / 2 are not folded, which changes nothing while prec
// is below pi / 2.
bool isaligned(int x, int y, const image_double_s& angles, double theta, double prec) {
    const double a = angles.at(x, y);
    if (a == NOTDEF) return false;
    theta -= a;
    if (theta < 0.0) theta = -theta;
    if (theta > M_3_2_PI) {
        theta -= M_2__PI;
        if (theta < 0.0) theta = -theta;
    }
    return theta <= prec;
}

double angle_diff(double a, double b) {
    a -= b;
    while (a <= -M_PI) a += M_2__PI;
    while (a > M_PI) a -= M_2__PI;
    if (a < 0.0) a = -a;
    return a;
}

// Keeps the sign, which refine needs so that deviations to either side cancel in the mean.
double angle_diff_signed(double a, double b) {
    a -= b;
    while (a <= -M_PI) a += M_2__PI;
    while (a > M_PI) a -= M_2__PI;
    return a;
}

// Natural logarithm of the gamma function by a series in x, used up to 15. Working with logarithms
// keeps factorials of large counts from overflowing.
double log_gamma_lanczos(double x) {
    static const double q[7] = {75122.6331530, 80916.6278952, 36308.2951477, 8687.24529705,
                                1168.92649479, 83.8676043424, 2.50662827511};
    double a = (x + 0.5) * std::log(x + 5.5) - (x + 5.5);
    double b = 0.0;
    for (int n = 0; n < 7; n++) {
        a -= std::log(x + static_cast<double>(n));
        b += q[n] * std::pow(x, static_cast<double>(n));
    }
    return a + std::log(b);
}

// Closed approximation for larger arguments, where it needs no loop.
double log_gamma_windschitl(double x) {
    return 0.918938533204673 + (x - 0.5) * std::log(x) - x +
           0.5 * x * std::log(x * std::sinh(1 / x) + 1 / (810.0 * std::pow(x, 6.0)));
}

double log_gamma(double x) { return x > 15.0 ? log_gamma_windschitl(x) : log_gamma_lanczos(x); }

// -log10(NFA) of a rectangle with n points of which k are aligned, each with probability p.
constexpr int TABSIZE = 100000;
// Zero means not yet computed, which works because static storage starts at zero and no reciprocal
// stored here is zero.
double g_inv[TABSIZE];  // process-wide cache of 1/i

// Scores how unlikely k or more aligned points out of n would be by chance, as the binomial tail
// in -log10 minus logNT. Higher means more significant.
double nfa(int n, int k, double p, double logNT) {
    const double tolerance = 0.1;
    // Unusable counts score -logNT, which is what a tail probability of 1 would give.
    if (n < 0 || k < 0 || k > n || p <= 0.0 || p >= 1.0) return -logNT;
    if (n == 0 || k == 0) return -logNT;
    // With every point aligned the tail is the single term p^n. Ten points at p = 0.125 score
    // about 9.03 - logNT.
    if (n == k) return -logNT - static_cast<double>(n) * std::log10(p);

    const double p_term = p / (1.0 - p);
    // Logarithm of the first tail term, C(n, k) p^k (1 - p)^(n - k), using log_gamma(n + 1) as ln
    // n!.
    const double log1term = log_gamma(static_cast<double>(n) + 1.0) - log_gamma(static_cast<double>(k) + 1.0) -
                            log_gamma(static_cast<double>(n - k) + 1.0) + static_cast<double>(k) * std::log(p) +
                            static_cast<double>(n - k) * std::log(1.0 - p);
    double term = std::exp(log1term);
    // The first term may underflow to zero. If k is above the expected n * p, that term dominates
    // and its logarithm is used directly; otherwise the tail is taken as 1.
    if (double_equal(term, 0.0)) {
        if (static_cast<double>(k) > static_cast<double>(n) * p) return -log1term / M_LN10 - logNT;
        return -logNT;
    }
    double bin_tail = term;
    for (int i = k + 1; i <= n; i++) {
        const double inv = i < TABSIZE ? (g_inv[i] != 0.0 ? g_inv[i] : (g_inv[i] = 1.0 / static_cast<double>(i)))
                                       : 1.0 / static_cast<double>(i);
        // Each term follows from the one before by the factor (n - i + 1) / i * p / (1 - p). For n
        // = 10 and i = 4 the first part is 7 / 4.
        const double bin_term = static_cast<double>(n - i + 1) * inv;
        const double mult_term = bin_term * p_term;
        term *= mult_term;
        bin_tail += term;
        // From here on the terms shrink at least as fast as a geometric series, which bounds the
        // remaining sum. The loop ends once that bound would change the score by less than about a
        // tenth of its value.
        if (bin_term < 1.0) {
            const double err =
                term * ((1.0 - std::pow(mult_term, static_cast<double>(n - i + 1))) / (1.0 - mult_term) - 1.0);
            if (err < tolerance * std::fabs(-std::log10(bin_tail) - logNT) * bin_tail) break;
        }
    }
    return -std::log10(bin_tail) - logNT;
}

// ---- Gaussian subsampling --------------------------------------------------------------------

void gaussian_kernel(std::vector<double>& kernel, double sigma, double mean) {
    if (kernel.empty() || sigma <= 0.0) return;
    double sum = 0.0;
    for (size_t i = 0; i < kernel.size(); i++) {
        const double val = (static_cast<double>(i) - mean) / sigma;
        kernel[i] = std::exp(-0.5 * val * val);
        sum += kernel[i];
    }
    // Dividing by the sum makes the weights add up to 1, so an even area keeps its grey value.
    if (sum >= 0.0) {
        for (double& v : kernel) v /= sum;
    }
}

// Source index of a tap with the symmetric boundary of a line of `size` values.
int Mirror(int j, int size) {
    // Reflects with the edge value repeated. For size 5, index -1 becomes 9 and then 0, and index
    // 5 becomes 4. The modulo also handles a kernel wider than the image.
    const int doubled = 2 * size;
    j %= doubled;
    if (j < 0) j += doubled;
    if (j >= size) j = doubled - 1 - j;
    return j;
}

// Its row loops are compiled per instruction set (wider vectors, the same operations in the same
// order for each output, so the same sums).
CARDIVEX_VECTOR_CLONES bool gaussian_sampler(const image_view& in, double scale, double sigma_scale,
                                             image_double_s& out) {
    // On any refusal here the output image is left as it was.
    if (in.xsize == 0 || in.ysize == 0 || scale <= 0.0 || sigma_scale <= 0.0) return false;
    const double nx = std::ceil(in.xsize * scale), ny = std::ceil(in.ysize * scale);
    // Limiting the pixel count to INT_MAX keeps the later offsets, computed as int, within range.
    if (nx < 1.0 || ny < 1.0 || nx * ny > double(INT_MAX)) return false;
    const unsigned N = static_cast<unsigned>(nx), M = static_cast<unsigned>(ny);
    out = image_double_s(N, M);

    // Shrinking needs a wider blur to suppress detail that the coarser grid cannot hold. Scale 0.8
    // with 0.6 gives sigma 0.75, h = ceil(2.79) = 3 and 7 taps.
    const double sigma = scale < 1.0 ? sigma_scale / scale : sigma_scale;
    // At this distance from the centre the Gaussian has fallen to a thousandth of its peak, so the
    // taps beyond add little.
    const int h = static_cast<int>(std::ceil(sigma * 3.7169221888498387));
    const size_t taps = static_cast<size_t>(1 + 2 * h);
    const double step = static_cast<double>(static_cast<float>(1.0 / scale));

    // The kernel and the mirrored source index of every tap of every output column (or row): the
    // kernel depends only on the output position.
    auto plan = [&](unsigned count, unsigned size, std::vector<double>& weights, std::vector<int>& index) {
        weights.assign(static_cast<size_t>(count) * taps, 0.0);
        index.assign(static_cast<size_t>(count) * taps, 0);
        std::vector<double> kernel(taps);
        for (unsigned o = 0; o < count; o++) {
            const double pos = static_cast<double>(o) * step;
            const int centre = static_cast<int>(std::floor(pos + 0.5));
            // The mean is moved by the part lost when rounding to a whole source index. With step
            // 1.25 and h = 3, output 3 lies at 3.75, its centre is 4, the mean is 2.75 and the
            // taps read indices 1 to 7.
            gaussian_kernel(kernel, sigma, static_cast<double>(h) + pos - static_cast<double>(centre));
            for (size_t i = 0; i < taps; i++) {
                weights[o * taps + i] = kernel[i];
                index[o * taps + i] = Mirror(centre - h + static_cast<int>(i), static_cast<int>(size));
            }
        }
    };
    std::vector<double> wx, wy;
    std::vector<int> ix, iy;
    plan(N, in.xsize, wx, ix);
    plan(M, in.ysize, wy, iy);
    // The x plan tap by tap (tap i of every column together), so that a row's sums grow side by side.
    std::vector<double> wxByTap(wx.size());
    std::vector<int> ixByTap(ix.size());
    for (unsigned x = 0; x < N; x++) {
        for (size_t i = 0; i < taps; i++) {
            wxByTap[i * N + x] = wx[size_t(x) * taps + i];
            ixByTap[i * N + x] = ix[size_t(x) * taps + i];
        }
    }

    // The x-axis pass is kept for a window of source rows only: the rows one output row reads
    // lie within 2h + 1 consecutive rows (mirrored ones included), so taps + 1 slots, each
    // holding the source row whose number it is modulo their count, never lose a row still
    // wanted.  Each row's sums are those of a whole x-axis image.
    const size_t slots = taps + 1;
    std::vector<double> window(slots * N);
    // Row numbers start at 0, so -1 marks a slot as empty.
    std::vector<long> held(slots, -1);
    // y axis: the taps of a row accumulate over whole rows, each column still summed in tap order.
    std::vector<const double*> rows(taps);
    for (unsigned y = 0; y < M; y++) {
        for (size_t t = 0; t < taps; t++) {
            const int sy = iy[size_t(y) * taps + t];
            const size_t slot = static_cast<size_t>(sy) % slots;
            double* dst = &window[slot * N];
            rows[t] = dst;
            // Neighbouring output rows share most source rows. With step 1.25 and 7 taps, output
            // row 3 reads rows 1 to 7 and row 4 reads 2 to 8, so only row 8 is computed, into slot
            // 0.
            if (held[slot] == sy) continue;
            held[slot] = sy;
            // x axis: every output column's sum over the taps in order, the columns together.
            const double* src = &in.data[size_t(sy) * in.xsize];
            std::fill(dst, dst + N, 0.0);
            for (size_t i = 0; i < taps; i++) {
                const double* w = &wxByTap[i * N];
                const int* j = &ixByTap[i * N];
                for (unsigned x = 0; x < N; x++) dst[x] += src[j[x]] * w[x];
            }
        }
        // The second pass blends the filtered rows with the weights of this output row.
        double* dst = &out.data[size_t(y) * out.xsize];
        std::fill(dst, dst + N, 0.0);
        for (size_t i = 0; i < taps; i++) {
            const double w = wy[size_t(y) * taps + i];
            const double* src = rows[i];
            for (unsigned x = 0; x < N; x++) dst[x] += src[x] * w;
        }
    }
    return true;
}

// ---- gradient ----------------------------------------------------------------------------------

// Level-line angles (NOTDEF where the norm is at most `threshold` and on the last row and column),
// gradient norms, and the seeds: the pixels pseudo-sorted by norm (1024 bins, highest first; within
// a bin in row order), each as its offset x + y·xsize.  Pixels without an angle can never seed a
// region and are left out.
void ll_angle(const image_view& in, double threshold, unsigned n_bins, image_double_s& angles,
              image_double_s& modgrad, std::vector<unsigned>& seeds) {
    // Emptied first, so that both early returns leave no seeds.
    seeds.clear();
    const int p = static_cast<int>(in.xsize), n = static_cast<int>(in.ysize);
    if (p < 1 || n < 1 || n_bins < 1) {
        angles = image_double_s(in.xsize, in.ysize, 0.0);
        modgrad = image_double_s(in.xsize, in.ysize, 0.0);
        return;
    }
    // Rows 0 .. n - 2, columns 0 .. p - 2 are written below; the last row and column here.
    angles = image_double_s(in.xsize, in.ysize);
    modgrad = image_double_s(in.xsize, in.ysize);
    // A gradient needs the pixel to the right and the row below, which the last column and the
    // last row lack.
    for (int x = 0; x < p; x++) angles.at(x, n - 1) = NOTDEF, modgrad.at(x, n - 1) = 0.0;
    for (int y = 0; y < n; y++) angles.at(p - 1, y) = NOTDEF, modgrad.at(p - 1, y) = 0.0;

    double max_grad = 0.0;
    size_t defined = 0;
    for (int y = 0; y < n - 1; y++) {
        const double* row = &in.data[size_t(y) * p];
        const double* next = row + p;
        double* norms = &modgrad.data[size_t(y) * p];
        double* ang = &angles.data[size_t(y) * p];
        for (int x = 0; x < p - 1; x++) {
            // The two diagonal differences of a 2 by 2 block give both components. With 0 in the
            // left column and 100 in the right, com1 and com2 are 100, gx is 200, gy is 0 and the
            // norm is 100.
            const double com1 = next[x + 1] - row[x];
            const double com2 = row[x + 1] - next[x];
            const double gx = com1 + com2;
            const double gy = com1 - com2;
            const double norm = std::sqrt((gx * gx + gy * gy) / 4.0);
            norms[x] = norm;
            if (norm <= threshold) {
                ang[x] = NOTDEF;
            } else {
                // The vector (-gy, gx) is perpendicular to the gradient, so this is the direction
                // along the edge. The upright step with gx = 200 and gy = 0 gives 90 degrees.
                ang[x] = FastAtan2Rad(gx, -gy);
                if (norm > max_grad) max_grad = norm;
                ++defined;
            }
        }
    }
    if (max_grad <= 0.0) return;  // no gradient: no seeds

    // Counting sort of the defined pixels by bin, highest bin first, row order within a bin.
    auto binOf = [&](double norm) {
        // The strongest pixel computes to n_bins itself and is moved into the last bin.
        unsigned i = static_cast<unsigned>(norm * static_cast<double>(n_bins) / max_grad);
        return i >= n_bins ? n_bins - 1 : i;
    };
    // Each pass finds a defined pixel's slot (highest bin first) afresh: the same bin both times,
    // and no per-pixel table to write and read back.
    std::vector<size_t> start(n_bins + 1, 0);
    for (int y = 0; y < n - 1; y++) {
        for (int x = 0; x < p - 1; x++) {
            // Subtracting from n_bins - 1 reverses the order, so index 0 counts the strongest bin.
            if (angles.at(x, y) != NOTDEF) ++start[n_bins - 1 - binOf(modgrad.at(x, y))];
        }
    }
    // Turns the counts into first positions: counts 3, 0, 5 become 0, 3, 3.
    size_t offset = 0;
    for (unsigned b = 0; b <= n_bins; b++) {
        const size_t count = start[b];
        start[b] = offset;
        offset += count;
    }
    seeds.resize(defined);
    for (int y = 0; y < n - 1; y++) {
        for (int x = 0; x < p - 1; x++) {
            // Taking the slot and then advancing it keeps row order within a bin. The condition
            // must match that of the counting pass, or the slots would overrun.
            if (angles.at(x, y) != NOTDEF)
                seeds[start[n_bins - 1 - binOf(modgrad.at(x, y))]++] = static_cast<unsigned>(x + y * p);
        }
    }
}

// ---- regions -----------------------------------------------------------------------------------

void region_grow(int x, int y, const image_double_s& angles, std::vector<point>& reg, int& reg_size,
                 double& reg_angle, image_char_s& used, double prec) {
    // For a start outside the image nothing is written, and region, size and angle keep their old
    // values.
    if (x < 0 || y < 0 || x >= static_cast<int>(used.xsize) || y >= static_cast<int>(used.ysize)) return;
    // The seed is stored first, and the refinement steps rely on finding it at index 0.
    reg_size = 1;
    reg[0] = point{x, y};
    reg_angle = angles.at(x, y);
    // The mean direction comes from summed unit vectors, because plain averaging fails at the
    // wrap: 359 and 1 degrees must give 0, not 180.
    double sumdx = std::cos(reg_angle);
    double sumdy = std::sin(reg_angle);
    used.at(x, y) = USED;

    const int xsize = static_cast<int>(used.xsize), ysize = static_cast<int>(used.ysize);
    // The list is also the queue: pixels appended inside the loop raise reg_size and are visited
    // later for their own eight neighbours. Marking them as used admits each pixel once, so a
    // buffer of one entry per image pixel is large enough.
    for (int i = 0; i < reg_size; i++) {
        for (int yy = reg[i].y - 1; yy <= reg[i].y + 1; yy++) {
            for (int xx = reg[i].x - 1; xx <= reg[i].x + 1; xx++) {
                if (xx >= 0 && yy >= 0 && xx < xsize && yy < ysize && used.at(xx, yy) != USED &&
                    isaligned(xx, yy, angles, reg_angle, prec)) {
                    used.at(xx, yy) = USED;
                    reg[reg_size++] = point{xx, yy};
                    const double ang = angles.at(xx, yy);
                    sumdx += std::cos(ang);
                    sumdy += std::sin(ang);
                    // The angle follows each added pixel, so later tests use the new mean and the
                    // result depends on the order of visits.
                    reg_angle = FastAtan2Rad(sumdy, sumdx);
                }
            }
        }
    }
}

// Finds the main axis of the region from its second moments about (x, y), weighted by gradient
// norm so that strong edge pixels count more.
double get_theta(const std::vector<point>& reg, int reg_size, double x, double y,
                 const image_double_s& modgrad, double reg_angle, double prec) {
    double Ixx = 0.0, Iyy = 0.0, Ixy = 0.0;
    for (int i = 0; i < reg_size; i++) {
        const double weight = modgrad.at(reg[i].x, reg[i].y);
        Ixx += (static_cast<double>(reg[i].y) - y) * (static_cast<double>(reg[i].y) - y) * weight;
        Iyy += (static_cast<double>(reg[i].x) - x) * (static_cast<double>(reg[i].x) - x) * weight;
        Ixy -= (static_cast<double>(reg[i].x) - x) * (static_cast<double>(reg[i].y) - y) * weight;
    }
    // The smaller eigenvalue of the moment matrix belongs to the direction along the region. For
    // pixels in a single row Ixx and Ixy are 0, and so is lambda.
    const double lambda = 0.5 * (Ixx + Iyy - std::sqrt((Ixx - Iyy) * (Ixx - Iyy) + 4.0 * Ixy * Ixy));
    // Uses the row of the matrix with the larger diagonal entry, whose difference from lambda is
    // not the vanishing one. For the single row this is (0, -Iyy), which answers 180 degrees.
    double theta = std::fabs(Ixx) > std::fabs(Iyy) ? FastAtan2Rad(lambda - Ixx, Ixy) : FastAtan2Rad(Ixy, lambda - Iyy);
    // An axis has two opposite directions. If this one disagrees with the region's level lines,
    // the other is taken, so a row whose pixels point to 0 degrees turns from 180 to 360.
    if (angle_diff(theta, reg_angle) > prec) theta += M_PI;
    return theta;
}

// False when the region has no weight (its rectangle would be undefined).
bool region2rect(const std::vector<point>& reg, int reg_size, const image_double_s& modgrad, double reg_angle,
                 double prec, double p, rectInfo& rec) {
    double x = 0.0, y = 0.0, sum = 0.0;
    for (int i = 0; i < reg_size; i++) {
        const double weight = modgrad.at(reg[i].x, reg[i].y);
        x += static_cast<double>(reg[i].x) * weight;
        y += static_cast<double>(reg[i].y) * weight;
        sum += weight;
    }
    // Written as a negated test so that a NaN sum is refused along with zero.
    if (!(sum > 0.0)) return false;
    x /= sum;
    y /= sum;
    const double theta = get_theta(reg, reg_size, x, y, modgrad, reg_angle, prec);
    const double dx = std::cos(theta), dy = std::sin(theta);
    double l_min = 0.0, l_max = 0.0, w_min = 0.0, w_max = 0.0;
    for (int i = 0; i < reg_size; i++) {
        // l is the position along the axis and w the position across it, both measured from the
        // weighted centre. Their extremes give the length and the width.
        const double l = (static_cast<double>(reg[i].x) - x) * dx + (static_cast<double>(reg[i].y) - y) * dy;
        const double w = -(static_cast<double>(reg[i].x) - x) * dy + (static_cast<double>(reg[i].y) - y) * dx;
        if (l > l_max) l_max = l;
        if (l < l_min) l_min = l;
        if (w > w_max) w_max = w;
        if (w < w_min) w_min = w;
    }
    rec.x1 = x + l_min * dx;
    rec.y1 = y + l_min * dy;
    rec.x2 = x + l_max * dx;
    rec.y2 = y + l_max * dy;
    rec.width = w_max - w_min;
    rec.x = x;
    rec.y = y;
    rec.theta = theta;
    rec.dx = dx;
    rec.dy = dy;
    rec.prec = prec;
    rec.p = p;
    // A line one pixel thick has width 0, which would make RegionDensity divide by zero.
    if (rec.width < 1.0) rec.width = 1.0;
    return std::isfinite(rec.x1) && std::isfinite(rec.y1) && std::isfinite(rec.x2) && std::isfinite(rec.y2) &&
           std::isfinite(rec.width);
}

// Share of the rectangle's area covered by region pixels: 30 pixels in 20 by 2 give 0.75, which
// passes a threshold of 0.7.
double RegionDensity(int reg_size, const rectInfo& rec) {
    return static_cast<double>(reg_size) / (dist(rec.x1, rec.y1, rec.x2, rec.y2) * rec.width);
}

// Drops the pixels farthest from the seed until the rectangle is dense enough. False means too few
// pixels were left or no rectangle could be built; the pixels still in the region then stay marked
// as used.
bool reduce_region_radius(std::vector<point>& reg, int& reg_size, const image_double_s& modgrad, double reg_angle,
                          double prec, double p, rectInfo& rec, image_char_s& used, double density_th) {
    double density = RegionDensity(reg_size, rec);
    if (density >= density_th) return true;
    const double xc = static_cast<double>(reg[0].x), yc = static_cast<double>(reg[0].y);
    const double rad1 = dist(xc, yc, rec.x1, rec.y1);
    const double rad2 = dist(xc, yc, rec.x2, rec.y2);
    double rad = rad1 > rad2 ? rad1 : rad2;
    while (density < density_th) {
        // Starts at the farther end point and shrinks by a quarter each round, for example 40, 30,
        // 22.5.
        rad *= 0.75;
        for (int i = 0; i < reg_size; i++) {
            if (dist(xc, yc, static_cast<double>(reg[i].x), static_cast<double>(reg[i].y)) > rad) {
                used.at(reg[i].x, reg[i].y) = NOTUSED;
                // The last pixel fills the gap, and stepping i back makes sure it is tested too.
                // The seed is at distance 0, so it is not removed and index 0 stays valid.
                reg[i] = reg[reg_size - 1];
                --reg_size;
                --i;
            }
        }
        if (reg_size < 2) return false;
        if (!region2rect(reg, reg_size, modgrad, reg_angle, prec, p, rec)) return false;
        density = RegionDensity(reg_size, rec);
    }
    return true;
}

// Repairs a region that fills its rectangle too thinly, as a curve does, by growing it again with
// a tolerance taken from the pixels near the seed and then, if needed, by cutting its radius.
bool refine(std::vector<point>& reg, int& reg_size, const image_double_s& modgrad, double reg_angle, double prec,
            double p, rectInfo& rec, image_char_s& used, const image_double_s& angles, double density_th) {
    double density = RegionDensity(reg_size, rec);
    if (density >= density_th) return true;

    // First try: a tighter angle tolerance around the seed.
    const double xc = static_cast<double>(reg[0].x), yc = static_cast<double>(reg[0].y);
    const double ang_c = angles.at(reg[0].x, reg[0].y);
    double sum = 0.0, s_sum = 0.0;
    int n = 0;
    for (int i = 0; i < reg_size; i++) {
        // Every pixel is released before the new growth, since region_grow passes over pixels
        // marked as used.
        used.at(reg[i].x, reg[i].y) = NOTUSED;
        // Only pixels closer to the seed than the rectangle's width take part in the estimate,
        // because farther ones may already follow a bend.
        if (dist(xc, yc, static_cast<double>(reg[i].x), static_cast<double>(reg[i].y)) < rec.width) {
            const double angle = angles.at(reg[i].x, reg[i].y);
            const double ang_d = angle_diff_signed(angle, ang_c);
            sum += ang_d;
            s_sum += ang_d * ang_d;
            ++n;
        }
    }
    if (n == 0) return false;
    const double mean_angle = sum / static_cast<double>(n);
    // Twice the standard deviation of the angle differences. Deviations of -0.1, 0 and 0.1 give
    // tau = 2 * sqrt(0.02 / 3), about 0.16.
    const double tau =
        2.0 * std::sqrt((s_sum - 2.0 * mean_angle * sum) / static_cast<double>(n) + mean_angle * mean_angle);
    // Overwrites the region list and its size. The angle changes only in this function's own copy,
    // and the rectangle keeps the original prec rather than tau.
    region_grow(reg[0].x, reg[0].y, angles, reg, reg_size, reg_angle, used, tau);
    if (reg_size < 2) return false;
    if (!region2rect(reg, reg_size, modgrad, reg_angle, prec, p, rec)) return false;
    density = RegionDensity(reg_size, rec);

    // Second try: a smaller radius.
    if (density < density_th) {
        return reduce_region_radius(reg, reg_size, modgrad, reg_angle, prec, p, rec, used, density_th);
    }
    return true;
}

// ---- rectangle iterator ------------------------------------------------------------------------

double inter_low(double x, double x1, double y1, double x2, double y2) {
    // An upright side has no single y at x, so the lower end is returned here and the higher end
    // in inter_hi. Dividing by x2 - x1 would fail.
    if (double_equal(x1, x2) && y1 < y2) return y1;
    if (double_equal(x1, x2) && y1 > y2) return y2;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

double inter_hi(double x, double x1, double y1, double x2, double y2) {
    if (double_equal(x1, x2) && y1 < y2) return y2;
    if (double_equal(x1, x2) && y1 > y2) return y1;
    return y1 + (x - x1) * (y2 - y1) / (x2 - x1);
}

// Walks the whole pixels of a rotated rectangle column by column. Corner 0 is the leftmost and
// corner 2 the rightmost; the sides 0-3-2 bound y from below and 0-1-2 from above. ys and ye are
// those bounds for the current column.
struct rect_iter {
    double vx[4], vy[4];
    double ys, ye;
    int x, y;
};

bool ri_end(const rect_iter& i) { return static_cast<double>(i.x) > i.vx[2]; }

void ri_inc(rect_iter& i) {
    if (!ri_end(i)) i.y++;
    // A loop rather than a single step, because a narrow slanted rectangle can have columns that
    // contain no whole y.
    while (static_cast<double>(i.y) > i.ye && !ri_end(i)) {
        i.x++;
        if (ri_end(i)) return;
        // The lower boundary changes sides at corner 3, as the upper one does at corner 1 below.
        if (static_cast<double>(i.x) < i.vx[3]) {
            i.ys = inter_low(static_cast<double>(i.x), i.vx[0], i.vy[0], i.vx[3], i.vy[3]);
        } else {
            i.ys = inter_low(static_cast<double>(i.x), i.vx[3], i.vy[3], i.vx[2], i.vy[2]);
        }
        if (static_cast<double>(i.x) < i.vx[1]) {
            i.ye = inter_hi(static_cast<double>(i.x), i.vx[0], i.vy[0], i.vx[1], i.vy[1]);
        } else {
            i.ye = inter_hi(static_cast<double>(i.x), i.vx[1], i.vy[1], i.vx[2], i.vy[2]);
        }
        i.y = static_cast<int>(std::ceil(i.ys));
    }
}

void ri_ini(const rectInfo& r, rect_iter& i) {
    double vx[4], vy[4];
    vx[0] = r.x1 - r.dy * r.width / 2.0;
    vy[0] = r.y1 + r.dx * r.width / 2.0;
    vx[1] = r.x2 - r.dy * r.width / 2.0;
    vy[1] = r.y2 + r.dx * r.width / 2.0;
    vx[2] = r.x2 + r.dy * r.width / 2.0;
    vy[2] = r.y2 - r.dx * r.width / 2.0;
    vx[3] = r.x1 + r.dy * r.width / 2.0;
    vy[3] = r.y1 - r.dx * r.width / 2.0;
    int offset;
    // Chooses the starting corner by the segment's direction so that corner 0 ends up leftmost.
    // For (0, 0) to (10, 0) and width 2 the offset is 0 and the corners are (0, 1), (10, 1), (10,
    // -1), (0, -1).
    if (r.x1 < r.x2 && r.y1 <= r.y2) {
        offset = 0;
    } else if (r.x1 >= r.x2 && r.y1 < r.y2) {
        offset = 1;
    } else if (r.x1 > r.x2 && r.y1 >= r.y2) {
        offset = 2;
    } else {
        offset = 3;
    }
    for (int n = 0; n < 4; n++) {
        i.vx[n] = vx[(offset + n) % 4];
        i.vy[n] = vy[(offset + n) % 4];
    }
    // Starts one column early with an empty y range, so that the closing ri_inc moves to the first
    // real column and computes its bounds. In the example above it stops at (0, -1).
    i.x = static_cast<int>(std::ceil(i.vx[0])) - 1;
    i.y = static_cast<int>(std::ceil(i.vy[0]));
    i.ys = i.ye = -DBL_MAX;
    ri_inc(i);
}

// Besides NaN and infinity this refuses huge coordinates, since the iterator converts corners to
// int.
bool FiniteRect(const rectInfo& r) {
    return std::isfinite(r.x1) && std::isfinite(r.y1) && std::isfinite(r.x2) && std::isfinite(r.y2) &&
           std::isfinite(r.width) && std::isfinite(r.dx) && std::isfinite(r.dy) &&
           std::fabs(r.x1) < 1e8 && std::fabs(r.x2) < 1e8 && std::fabs(r.y1) < 1e8 && std::fabs(r.y2) < 1e8 &&
           r.width < 1e8;
}

double rect_nfa(const rectInfo& rec, const image_double_s& angles, double logNT) {
    if (!FiniteRect(rec)) return -logNT;  // an unusable rectangle counts no point
    int pts = 0, alg = 0;
    rect_iter i;
    for (ri_ini(rec, i); !ri_end(i); ri_inc(i)) {
        // Parts of the rectangle outside the image count neither as points nor as aligned points.
        if (i.x >= 0 && i.y >= 0 && i.x < static_cast<int>(angles.xsize) && i.y < static_cast<int>(angles.ysize)) {
            ++pts;
            if (isaligned(i.x, i.y, angles, rec.theta, rec.prec)) ++alg;
        }
    }
    return nfa(pts, alg, rec.p, logNT);
}

// Tries variations of the rectangle and keeps the best scoring one in rec, returning as soon as
// the score passes log_eps. The result is never worse than the starting score.
double rect_improve(rectInfo& rec, const image_double_s& angles, double logNT, double log_eps) {
    const double delta = 0.5;
    const double delta_2 = delta / 2.0;
    double log_nfa = rect_nfa(rec, angles, logNT);
    if (log_nfa > log_eps) return log_nfa;

    auto tryPrecisions = [&]() {
        // Each trial goes on from the previous one, even if that did not score better. Starting at
        // p = 0.125, five halvings reach about 0.0039, and prec follows p.
        rectInfo r = rec;
        for (int n = 0; n < 5; n++) {
            r.p /= 2.0;
            r.prec = r.p * M_PI;
            const double log_nfa_new = rect_nfa(r, angles, logNT);
            if (log_nfa_new > log_nfa) {
                log_nfa = log_nfa_new;
                rec = r;
            }
        }
    };
    // Finer precisions.
    tryPrecisions();
    if (log_nfa > log_eps) return log_nfa;

    // Narrower rectangle, then one side moved in, then the other.
    for (int side = 0; side < 3; side++) {
        rectInfo r = rec;
        for (int n = 0; n < 5; n++) {
            // Stops the narrowing at a width of 0.5: from 2 the trials are 1.5, 1.0 and 0.5.
            if ((r.width - delta) >= 0.5) {
                if (side == 1) {
                    // Moving the axis by a quarter pixel while the width falls by a half keeps one
                    // long side in place and brings the other in. Side 2 does the reverse, and
                    // side 0 moves both sides by a quarter.
                    r.x1 += -r.dy * delta_2;
                    r.y1 += r.dx * delta_2;
                    r.x2 += -r.dy * delta_2;
                    r.y2 += r.dx * delta_2;
                } else if (side == 2) {
                    r.x1 -= -r.dy * delta_2;
                    r.y1 -= r.dx * delta_2;
                    r.x2 -= -r.dy * delta_2;
                    r.y2 -= r.dx * delta_2;
                }
                r.width -= delta;
                const double log_nfa_new = rect_nfa(r, angles, logNT);
                if (log_nfa_new > log_nfa) {
                    rec = r;
                    log_nfa = log_nfa_new;
                }
            }
        }
        if (log_nfa > log_eps) return log_nfa;
    }

    // Even finer precisions.
    tryPrecisions();
    return log_nfa;
}

}  // namespace

// Angle in degrees from 0 to 360, approximated by an odd polynomial in the ratio of the smaller to
// the larger component.
float FastAtan2Deg(float y, float x) {
    constexpr float eps = 2.220446e-16f;
    constexpr float p1 = 57.283627f, p3 = -18.667446f, p5 = 8.9140005f, p7 = -2.5397246f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    float a, c, c2;
    if (ax >= ay) {
        // The small constant avoids 0 / 0, so the zero vector answers 0 degrees.
        c = ay / (ax + eps);
        c2 = c * c;
        a = (((p7 * c2 + p5) * c2 + p3) * c2 + p1) * c;
    } else {
        // Above 45 degrees the ratio is inverted and the result taken from 90, which keeps the
        // polynomial's argument at 1 or below.
        c = ax / (ay + eps);
        c2 = c * c;
        a = 90.f - (((p7 * c2 + p5) * c2 + p3) * c2 + p1) * c;
    }
    // The two reflections unfold the first quadrant: (-1, -1) starts near 45, becomes 135 and then
    // 225.
    if (x < 0) a = 180.f - a;
    if (y < 0) a = 360.f - a;
    return a;
}

// -1 in all four fields stands for no result yet.
CLineDectorOnLSD::CLineDectorOnLSD() { m_rcResult.left = m_rcResult.top = m_rcResult.right = m_rcResult.bottom = -1; }

CLineDectorOnLSD::~CLineDectorOnLSD() {
    m_vecSegments.clear();
    // The object owns this buffer, which must have been allocated with new[].
    delete[] m_pImage;
    m_pImage = nullptr;
    m_rcResult.left = m_rcResult.top = m_rcResult.right = m_rcResult.bottom = -1;
    m_image.Unload();
}

void CLineDectorOnLSD::lsdEx(int* n_out, double* img, int X, int Y) {
    LineSegmentDetection(n_out, img, X, Y, 0.8, 0.6, 2.0, 22.5, 0.0, 0.7, 1024, nullptr, nullptr, nullptr);
}

// Works at scale 1.0, which passes the pixels on without resampling or blurring.
void CLineDectorOnLSD::lsdExBL(int* n_out, double* img, int X, int Y) {
    LineSegmentDetection(n_out, img, X, Y, 1.0, 0.6, 2.0, 22.5, 0.0, 0.7, 1024, nullptr, nullptr, nullptr);
}

void CLineDectorOnLSD::lsd_scale(int* n_out, double* img, int X, int Y, double scale) {
    LineSegmentDetection(n_out, img, X, Y, scale, 0.6, 2.0, 22.5, 0.0, 0.7, 1024, nullptr, nullptr, nullptr);
}

// Also returns a label map in the size of the scaled image. The map is created with new[], and the
// caller has to release it.
void CLineDectorOnLSD::lsd_scale_region(int* n_out, double* img, int X, int Y, double scale, int** reg_img,
                                        int* reg_x, int* reg_y) {
    LineSegmentDetection(n_out, img, X, Y, scale, 0.6, 2.0, 22.5, 0.0, 0.7, 1024, reg_img, reg_x, reg_y);
}

void CLineDectorOnLSD::lsd(int* n_out) {
    // The size is read before the image is unloaded, because the detection below still needs it.
    const int width = m_image.m_nWidth, height = m_image.m_nHeight;
    if (m_pImage == nullptr) return;
    if (!m_image.IsEmpty()) m_image.Unload();
    LineSegmentDetection(n_out, m_pImage, width, height, 0.8, 0.6, 2.0, 22.5, 0.0, 0.7, 1024, nullptr, nullptr,
                         nullptr);
    m_rcResult.left *= 5;
    m_rcResult.top *= 5;
    m_rcResult.right *= 5;
    m_rcResult.bottom *= 5;
}

// Computes level-line angles, grows regions from the strongest pixels down, fits and refines a
// rectangle for each, and keeps those that score above log_eps. Results are appended to
// m_vecSegments, which is not cleared here.
void CLineDectorOnLSD::LineSegmentDetection(int* n_out, double* img, int X, int Y, double scale, double sigma_scale,
                                            double quant, double ang_th, double log_eps, double density_th,
                                            int n_bins, int** reg_img, int* reg_x, int* reg_y) {
    // The negated comparisons also refuse NaN. On refusal none of the output pointers is written.
    if (!(scale > 0.0) || img == nullptr || X < 1 || Y < 1 || !(sigma_scale > 0.0) || !(quant >= 0.0) ||
        !(ang_th > 0.0) || !(ang_th < 180.0) || !(density_th >= 0.0) || !(density_th <= 1.0) || n_bins < 1) {
        return;
    }
    if (static_cast<long long>(X) * Y > INT_MAX) return;

    // For 22.5 degrees prec is about 0.393 and p is 0.125. With quant = 2, rho is about 5.23: an
    // error of quant turns a gradient of that norm by at most prec, so weaker gradients have no
    // dependable angle.
    const double prec = M_PI * ang_th / 180.0;
    const double p = ang_th / 180.0;
    const double rho = quant / std::sin(prec);

    const image_view image{img, static_cast<unsigned>(X), static_cast<unsigned>(Y)};

    image_double_s angles(0, 0), modgrad(0, 0);
    std::vector<unsigned> seeds;
    if (scale != 1.0) {
        image_double_s scaled(0, 0);
        // The scaled image is needed only until the angles and norms are computed, so it is
        // released at the end of this block.
        if (!gaussian_sampler(image, scale, sigma_scale, scaled)) return;
        ll_angle(image_view{scaled.data.get(), scaled.xsize, scaled.ysize}, rho, static_cast<unsigned>(n_bins), angles,
                 modgrad, seeds);
    } else {
        ll_angle(image, rho, static_cast<unsigned>(n_bins), angles, modgrad, seeds);
    }
    const unsigned xsize = angles.xsize, ysize = angles.ysize;

    // Logarithm of the assumed number of tests, 11 * (xsize * ysize)^2.5. A 1000 by 1000 image
    // gives about 16.04.
    const double logNT = 5.0 * (std::log10(static_cast<double>(xsize)) + std::log10(static_cast<double>(ysize))) / 2.0 +
                         std::log10(11.0);
    // Fewer points than this could not reach a positive score at p, even if all were aligned. In
    // the example 16.04 / 0.903 is cut to 17.
    const int min_reg_size = static_cast<int>(-logNT / std::log10(p));

    const bool withRegion = reg_img != nullptr && reg_x != nullptr && reg_y != nullptr;
    std::vector<int> region;
    if (withRegion) region.assign(static_cast<size_t>(xsize) * ysize, 0);

    image_char_s used(xsize, ysize, NOTUSED);
    std::vector<point> reg(static_cast<size_t>(xsize) * ysize);
    std::vector<tuple7> out;
    int ls_count = 0;
    int reg_size = 0;
    double reg_angle = 0.0;
    rectInfo rec{};
    for (const unsigned seed : seeds) {
        if (used.data[seed] != NOTUSED) continue;
        region_grow(static_cast<int>(seed % xsize), static_cast<int>(seed / xsize), angles, reg, reg_size, reg_angle,
                    used, prec);
        // The pixels of a region that is too small stay marked as used, so they start no further
        // regions.
        if (reg_size < min_reg_size) continue;
        if (!region2rect(reg, reg_size, modgrad, reg_angle, prec, p, rec)) continue;
        if (!refine(reg, reg_size, modgrad, reg_angle, prec, p, rec, used, angles, density_th)) continue;
        const double log_nfa = rect_improve(rec, angles, logNT, log_eps);
        // With log_eps = 0 this keeps segments for which less than one false detection is
        // expected.
        if (log_nfa <= log_eps) continue;
        if (ls_count == INT_MAX) break;
        ++ls_count;
        // Each gradient belongs to the middle of a 2 by 2 block, half a pixel beyond its index.
        // The shift must precede the scaling: index 40 at scale 0.8 becomes 40.5 / 0.8 = 50.625.
        rec.x1 += 0.5;
        rec.y1 += 0.5;
        rec.x2 += 0.5;
        rec.y2 += 0.5;
        if (scale != 1.0) {
            rec.x1 /= scale;
            rec.y1 /= scale;
            rec.x2 /= scale;
            rec.y2 /= scale;
            rec.width /= scale;
        }
        out.push_back(tuple7{rec.x1, rec.y1, rec.x2, rec.y2, rec.width, rec.p, log_nfa});
        if (withRegion) {
            // Labels start at 1 in order of acceptance, and 0 marks pixels without a segment. Only
            // pixels that survived the refinement are labelled.
            for (int i = 0; i < reg_size; i++) region[size_t(reg[i].x) + size_t(reg[i].y) * xsize] = ls_count;
        }
    }

    if (withRegion) {
        *reg_img = new int[region.size() > 0 ? region.size() : 1];
        std::copy(region.begin(), region.end(), *reg_img);
        *reg_x = static_cast<int>(xsize);
        *reg_y = static_cast<int>(ysize);
    }
    // Counts the segments of this call only, while m_vecSegments may hold earlier ones as well.
    if (n_out != nullptr) *n_out = static_cast<int>(out.size());

    // Integer end points clamped into the input image, and the unsigned slope in degrees.
    auto clampTo = [](double v, int size) {
        const double t = std::trunc(v);
        // The negated test sends NaN to 0 as well. For size 100, -0.4 gives 0, 99.7 gives 99 and
        // 120 gives 99.
        if (!(t > 0.0)) return 0;
        if (t >= static_cast<double>(size - 1)) return size - 1;
        return static_cast<int>(t);
    };
    for (const tuple7& t : out) {
        lineSegment s;
        s.x1 = clampTo(t.x1, X);
        s.y1 = clampTo(t.y1, Y);
        s.x2 = clampTo(t.x2, X);
        s.y2 = clampTo(t.y2, Y);
        s.width = static_cast<float>(t.width);
        s.p = static_cast<float>(t.p);
        s.nfa = static_cast<float>(t.log_nfa);
        const float dx = static_cast<float>(s.x1) - static_cast<float>(s.x2);
        const float dy = static_cast<float>(s.y1) - static_cast<float>(s.y2);
        // Tested first, so a segment whose end points fall on the same pixel is reported as 90
        // degrees.
        if (dx == 0.0f) {
            s.angle = 90.0f;
        } else if (dy == 0.0f) {
            s.angle = 0.0f;
        } else {
            const float deg = std::atan(dy / dx) * 180.0f;
            // The slope loses its sign, so the lines from (0, 0) to (10, 10) and from (0, 10) to
            // (10, 0) both report 45 degrees.
            s.angle = static_cast<float>(std::fabs(static_cast<double>(deg) / M_PI));
        }
        m_vecSegments.push_back(s);
    }
}
