// CGradFeatureSvm: gradient-direction features and their SVM classification; see GradFeature.h.
#include "kernel/engines/GradFeature.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace libRURuzuKernal {

namespace {

// The 4 x 4 weights of the sub-sampling.
constexpr uint32_t kKernel[4][4] = {
    {122, 420, 420, 122},
    {420, 1443, 1443, 420},
    {420, 1443, 1443, 420},
    {122, 420, 420, 122},
};

// floor(i ^ 0.4): a table below 5120, computed above it.
uint16_t Power04(uint32_t i) {
    // The table is built once, on the first call, and the lookup replaces std::pow for values
    // below 5120. Example: 100 ^ 0.4 is 6.3, so 100 gives 6. The largest value ExtractGradFeature
    // passes is 429496 (a full 32-bit sum over 10000), which gives about 179, so the 16-bit result
    // cannot overflow.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(5120);
        for (uint32_t k = 0; k < t.size(); ++k) t[k] = static_cast<uint16_t>(std::pow(static_cast<double>(k), 0.4));
        return t;
    }();
    if (i < table.size()) return table[i];
    return static_cast<uint16_t>(std::pow(static_cast<double>(i), 0.4));
}

// The source position of target position x when n target positions cover `source` ones:
// (x + 0.5) / (n / source) - 0.5 with one rounding, then in single precision.
float SourcePosition(int x, int n, int source) {
    // Going from 96 source positions to 48, step is 2 and targets 0, 1 and 47 land on 0.5, 2.5 and
    // 94.5. When enlarging, the first positions can be slightly negative: 24 to 48 puts target 0
    // at -0.25.
    const double step = 1.0 / (static_cast<double>(n) / source);
    return static_cast<float>(std::fma(x + 0.5, step, -0.5));
}

// The direction 0 .. 7 (45 degrees each, counted from +x towards +y, rows growing downwards).
int Direction(int gx, int gy) {
    // The gradient must not be (0, 0), which would come out as 6; ExtractGradFeature skips such
    // pixels. The axes and exact diagonals are settled on the integers, so rounding in atan cannot
    // move them into a neighbouring sector.
    if (gx == 0) return gy > 0 ? 2 : 6;
    if (gy == 0) return gx > 0 ? 0 : 4;
    if (gx == gy) return gx > 0 ? 1 : 5;
    if (gx == -gy) return gx > 0 ? 7 : 3;
    // atan covers only -90 to 90 degrees, so the signs pick the half turn or full turn to add.
    // Example: (-3, 1) gives -18, plus 180 is 162, direction 3.
    int a = static_cast<int>(std::atan(static_cast<double>(gy) / gx) * 57.29578f);
    if (gx < 0) a += 180;
    else if (gy < 0) a += 360;
    // A tiny negative angle truncates to 0 and becomes 360 above; 360 / 45 is 8, which the
    // remainder brings back to direction 0.
    return (a / 45) % 8;
}

}  // namespace

// The planes are sized for the largest geometry whatever this object uses, about 1.1 MB. They are
// scratch memory that every extraction overwrites, so one object must not run two extractions at
// the same time.
CGradFeatureSvm::CGradFeatureSvm(const GradGeometry& geometry)
    : m_geometry(geometry), m_planes(static_cast<size_t>(kPlaneCount) * kPlaneSide * kPlaneSide, 0u) {}

CGradFeatureSvm::~CGradFeatureSvm() = default;

int CGradFeatureSvm::svm_init(const char* modelPath, const char* rangePath) {
    // The range file is read first and replaces the bounds at once. If the model then fails to
    // load, the earlier model stays current but the bounds are already the new ones.
    if (!modelPath || !rangePath || svm_load_normpara(rangePath) != 1) return 0;
    auto model = std::make_unique<CLibsvmModel>();
    if (!model->Load(modelPath)) return 0;
    m_pOwnModel = std::move(model);
    m_pCurrentModel = m_pOwnModel.get();
    return 1;
}

int CGradFeatureSvm::svm_load_normpara(const char* path) {
    // The minimum starts above the maximum, so an index the file does not list fails the high >
    // low test in ScaleFeatures and is left out. Slot 0 stays unused because range file indices
    // start at 1.
    m_dFeatureMax.fill(-DBL_MAX);
    m_dFeatureMin.fill(DBL_MAX);
    if (!path) return 0;
    FILE* file = std::fopen(path, "r");
    if (!file) return 0;
    int result = 1;
    if (std::fgetc(file) == 'x') {
        if (std::fscanf(file, "%lf %lf\n", &m_dLower, &m_dUpper) != 2) {
            result = 0;
        } else {
            int index = 0;
            double low = 0.0, high = 0.0;
            // Reading stops at the end of the file or at the first line that does not give three
            // numbers; bounds read up to then are kept and the result is still 1.
            while (std::fscanf(file, "%d %lf %lf\n", &index, &low, &high) == 3) {
                if (index < 1 || index > kFeatureCount) continue;  // outside the feature slots
                m_dFeatureMin[index] = low;
                m_dFeatureMax[index] = high;
            }
        }
    }
    std::fclose(file);
    return result;
}

SvmNodes CGradFeatureSvm::ScaleFeatures(const WM_GRAD_FEAT& feature) const {
    SvmNodes nodes;
    nodes.reserve(kFeatureCount + 1);
    for (int i = 1; i <= kFeatureCount; ++i) {
        const double low = m_dFeatureMin[i], high = m_dFeatureMax[i];
        // Equal bounds, and the reset state of an index the range file does not list (low above
        // high), leave the feature out.
        if (!(high > low)) continue;
        // Indices are 1-based in the range file and the node list, but feat is 0-based.
        const double v = feature.feat[i - 1];
        double scaled;
        // A value equal to a bound, with its fraction cut off, takes the target end exactly, free
        // of rounding. Others are interpolated: with bounds 2 and 10 and target -1 to 1, the value
        // 4 gives -0.5. Values beyond the bounds are not clamped, so 12 gives 1.5.
        if (v == std::trunc(low)) scaled = m_dLower;
        else if (v == std::trunc(high)) scaled = m_dUpper;
        else scaled = m_dLower + (v - low) * (m_dUpper - m_dLower) / (high - low);
        nodes.push_back({i, scaled});
    }
    // libsvm finds the end of a node list by index -1, so this node must come last, even when no
    // feature was kept.
    nodes.push_back({-1, 0.0});
    return nodes;
}

int CGradFeatureSvm::svm_classify(unsigned char** rows, unsigned short width, unsigned short height, int& label,
                                  double& confidence) {
    if (!rows) return -1;
    label = -1;
    WM_GRAD_FEAT feature{};
    if (extract_sobel_feat(rows, width, height, &feature) != 0) return -2;
    std::vector<double> probabilities;
    // With no current model the call still succeeds: the label is 0 and, as the probabilities stay
    // empty, the confidence is 0.0.
    label = m_pCurrentModel ? static_cast<int>(m_pCurrentModel->PredictProbability(ScaleFeatures(feature), probabilities))
                            : 0;
    confidence = 0.0;
    for (double p : probabilities) confidence = std::max(confidence, p);
    return 0;
}

int CGradFeatureSvm::extract_sobel_feat(unsigned char** rows, unsigned short width, unsigned short height,
                                        WM_GRAD_FEAT* feature) {
    if (!rows || !feature || width < 2 || height < 2) return -1;
    const int n = m_geometry.size;
    std::vector<unsigned char> pixels(static_cast<size_t>(n) * n);
    std::vector<unsigned char*> norm(n);
    for (int y = 0; y < n; ++y) norm[y] = pixels.data() + static_cast<size_t>(y) * n;

    // The steps depend on their order: the stretch works on the inverted pixels, and the blur on
    // the stretched ones, before any gradient is taken.
    normal_image_size_imp(rows, width, height, norm.data(), n, n, false);
    for (unsigned char& p : pixels) p = static_cast<unsigned char>(255 - p);
    enhance_image(norm.data(), n, n);

    // The work image has a zero border one pixel wide, so the blur can read neighbours of the
    // first row and column without bounds tests.
    std::vector<unsigned char> workPixels(static_cast<size_t>(n + 2) * (n + 2), 0);
    std::vector<unsigned char*> work(n + 2);
    for (int y = 0; y < n + 2; ++y) work[y] = workPixels.data() + static_cast<size_t>(y) * (n + 2);
    blur_image(norm.data(), work.data(), tagRECT{0, 0, n, n});

    ExtractGradFeature(norm.data(), n, n, kPlaneCount, feature->feat);
    feature->reserved = 0;
    return 0;
}

int CGradFeatureSvm::extract_feat(unsigned char** rows, unsigned short width, unsigned short height,
                                  uint16_t* features) {
    WM_GRAD_FEAT feature{};
    const int result = extract_sobel_feat(rows, width, height, &feature);
    // The copy is made even when extraction failed, in which case the caller receives zeros. The
    // target needs room for all 288 values.
    if (features) std::copy(feature.feat, feature.feat + kFeatureCount, features);
    return result;
}

int CGradFeatureSvm::enhance_image(unsigned char** rows, int rowCount, int rowLength) {
    if (!rows || rowCount <= 0 || rowLength <= 0) return 1;  // no pixels: no value passes the tail
    long histogram[256] = {};
    for (int y = 0; y < rowCount; ++y)
        for (int x = 0; x < rowLength; ++x) ++histogram[rows[y][x]];
    // Five percent of the pixels may be cut off at each end. For 48 x 48 that is 115 of 2304, so
    // low is the first value at which more than 115 pixels have been counted.
    const long tail = static_cast<long>(0.05 * (static_cast<double>(rowCount) * rowLength));

    int low = -1;
    long sum = 0;
    for (int v = 0; v < 256 && low < 0; ++v)
        if ((sum += histogram[v]) > tail) low = v;
    if (low < 0) return 1;
    if (low == 255) return 0;
    int high = -1;
    sum = 0;
    // The search from the bright end stops above low. If too few pixels lie there, the image is
    // nearly flat and stays as it is; otherwise high - low is at least 1 and the division below is
    // sound.
    for (int v = 255; v > low && high < 0; --v)
        if ((sum += histogram[v]) > tail) high = v;
    if (high < 0) return 0;

    unsigned char table[256];
    // Example: low 40 and high 200 give a factor of 1.59375, so 120 becomes 127, while everything
    // below 40 becomes 0 and everything from 200 up becomes 255.
    const float factor = 255.0f / static_cast<float>(high - low);
    for (int v = 0; v < 256; ++v) {
        if (v < low) table[v] = 0;
        else if (v >= high) table[v] = 255;
        else table[v] = static_cast<unsigned char>(std::min(255, static_cast<int>(static_cast<float>(v - low) * factor)));
    }
    for (int y = 0; y < rowCount; ++y)
        for (int x = 0; x < rowLength; ++x) rows[y][x] = table[rows[y][x]];
    return 1;
}

int CGradFeatureSvm::blur_image(unsigned char** rows, unsigned char** work, tagRECT rect) {
    if (!rows || !work || rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top) return 0;
    const int w = static_cast<int>(rect.right - rect.left), h = static_cast<int>(rect.bottom - rect.top);
    const int left = static_cast<int>(rect.left), top = static_cast<int>(rect.top);
    // The filter writes into rows while later pixels still need the unfiltered neighbours, so it
    // reads from this copy, shifted by one for the border.
    for (int y = 0; y < h; ++y) std::copy(rows[top + y] + left, rows[top + y] + left + w, work[y + 1] + 1);
    // The last row and column of the rectangle are not filtered and keep their values.
    for (int y = 0; y + 1 < h; ++y) {
        const unsigned char* up = work[y];
        const unsigned char* mid = work[y + 1];
        const unsigned char* down = work[y + 2];
        for (int x = 0; x + 1 < w; ++x) {
            // Each sum weighs the centre twice and two opposite neighbours once, hence the shift
            // by 2; the largest sum, 1020, gives 255. Example: centre 100 with 200 on both sides
            // horizontally gives 600 >> 2 = 150 if the other neighbours are 0.
            const int c2 = 2 * mid[x + 1];
            const int diagonal = c2 + up[x] + down[x + 2];
            const int anti = c2 + up[x + 2] + down[x];
            const int vertical = c2 + up[x + 1] + down[x + 1];
            const int horizontal = c2 + mid[x] + mid[x + 2];
            rows[top + y][left + x] =
                static_cast<unsigned char>(std::max(std::max(diagonal, anti), std::max(vertical, horizontal)) >> 2);
        }
    }
    return 1;
}

int CGradFeatureSvm::ExtractGradFeature(unsigned char** rows, int width, int height, int planeCount,
                                        uint16_t* features) {
    const int w = std::min(width, static_cast<int>(kPlaneSide)), h = std::min(height, static_cast<int>(kPlaneSide));
    const int planes = std::clamp(planeCount, 0, static_cast<int>(kPlaneCount));
    // Planes are packed with a row length of w, not kPlaneSide, and only that part is cleared.
    // Without the clearing, pixels skipped below would keep magnitudes from the previous image.
    for (int d = 0; d < planes; ++d) std::fill(Plane(d), Plane(d) + static_cast<size_t>(w) * h, 0u);

    for (int y = 1; y + 1 < h; ++y) {
        const unsigned char* up = rows[y - 1];
        const unsigned char* mid = rows[y];
        const unsigned char* down = rows[y + 1];
        for (int x = 1; x + 1 < w; ++x) {
            // The 3-10-3 weights keep each component within 4080 either way. A vertical edge from
            // 0 on the left to 100 on the right gives gx = 1600 and gy = 0, so 1600 goes into
            // plane 0.
            const int gx = 3 * (up[x + 1] + down[x + 1] - up[x - 1] - down[x - 1]) + 10 * (mid[x + 1] - mid[x - 1]);
            const int gy = 3 * (down[x - 1] + down[x + 1] - up[x - 1] - up[x + 1]) + 10 * (down[x] - up[x]);
            if (gx == 0 && gy == 0) continue;
            const int d = Direction(gx, gy);
            if (d < planes) Plane(d)[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(std::abs(gx) + std::abs(gy));
        }
    }

    const GradGeometry& g = m_geometry;
    std::vector<uint32_t> slots(kFeatureCount, 0u);
    std::vector<uint32_t> grid(static_cast<size_t>(g.grid) * g.grid);
    for (int d = 0; d < planes; ++d) {
        const uint32_t* plane = Plane(d);
        std::fill(grid.begin(), grid.end(), 0u);
        for (int y = 0; y < std::min(h, g.grid * g.block); ++y)
            for (int x = 0; x < std::min(w, g.grid * g.block); ++x)
                grid[static_cast<size_t>(y / g.block) * g.grid + x / g.block] += plane[static_cast<size_t>(y) * w + x];
        // Each direction owns sub * sub consecutive slots: 9 at 48 x 48, so direction 7 fills 63
        // to 71, and 36 at 192 x 192, which uses all 288.
        const size_t first = static_cast<size_t>(d) * g.sub * g.sub;
        if (first + static_cast<size_t>(g.sub) * g.sub <= slots.size()) SubSampling(grid.data(), &slots[first], g.grid, g.sub);
    }
    for (int i = 0; i < kFeatureCount; ++i) features[i] = Power04(slots[i] / 10000u);
    return 0;
}

void CGradFeatureSvm::SubSampling(const uint32_t* grid, uint32_t* out, int n, int stride) {
    const int half = n / 2;
    for (int r = 0; r < half; ++r) {
        for (int c = 0; c < half; ++c) {
            uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                // Output row r covers grid rows 2r - 1 to 2r + 2, so neighbouring outputs overlap.
                // With n = 6, row -1 and row 6 are skipped and add nothing, which makes edge
                // values smaller.
                const int y = 2 * r - 1 + i;
                if (y < 0 || y >= n) continue;
                for (int j = 0; j < 4; ++j) {
                    const int x = 2 * c - 1 + j;
                    if (x < 0 || x >= n) continue;
                    value += 4u * kKernel[i][j] * grid[static_cast<size_t>(y) * n + x];  // wraps at 32 bits
                }
            }
            // The value is added, not stored, so the caller must supply zeroed slots.
            out[static_cast<size_t>(r) * stride + c] += value;
        }
    }
}

int CGradFeatureSvm::normal_image_size(unsigned char** src, unsigned short width, unsigned short height,
                                       unsigned char** dst, int size) {
    return normal_image_size_imp(src, width, height, dst, size, size, false);
}

int CGradFeatureSvm::normal_image_size_imp(unsigned char** src, int srcWidth, int srcHeight, unsigned char** dst,
                                           int dstWidth, int dstHeight, bool interpolate) {
    if (!src || !dst || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return 1;
    struct Tap {
        int index;
        int w0, w1;  // 11-bit weights of index and index + 1
    };
    auto taps = [](int n, int source) {
        std::vector<Tap> t(n);
        for (int x = 0; x < n; ++x) {
            const float f = SourcePosition(x, n, source);
            // The cast truncates towards zero, so a position of -0.25 becomes index 0, and the
            // nearest mode takes the pixel at 2 for 2.5.
            const int index = static_cast<int>(f);
            const float fraction = f - static_cast<float>(index);
            t[x] = {index, static_cast<int>((1.0f - fraction) * 2048), static_cast<int>(fraction * 2048)};
        }
        return t;
    };
    const std::vector<Tap> columns = taps(dstWidth, srcWidth), rowTaps = taps(dstHeight, srcHeight);
    for (int y = 0; y < dstHeight; ++y) {
        const Tap& ty = rowTaps[y];
        if (ty.index < 0 || ty.index >= srcHeight) continue;
        const unsigned char* r0 = src[ty.index];
        // The last row has no successor, so it serves as its own neighbour; x1 does the same for
        // columns.
        const unsigned char* r1 = src[std::min(ty.index + 1, srcHeight - 1)];
        for (int x = 0; x < dstWidth; ++x) {
            const Tap& tx = columns[x];
            if (tx.index < 0 || tx.index >= srcWidth) continue;
            if (!interpolate) {
                dst[y][x] = r0[tx.index];
                continue;
            }
            const int x1 = std::min(tx.index + 1, srcWidth - 1);
            const int64_t top = static_cast<int64_t>(tx.w0) * r0[tx.index] + static_cast<int64_t>(tx.w1) * r0[x1];
            const int64_t bottom = static_cast<int64_t>(tx.w0) * r1[tx.index] + static_cast<int64_t>(tx.w1) * r1[x1];
            // Two 11-bit weights are multiplied in, so shifting by 22 restores the pixel scale.
            // Example: halfway between 0, 100 above and 100, 200 below, the result is 100.
            const int64_t value = (ty.w0 * top + ty.w1 * bottom) >> 22;
            dst[y][x] = static_cast<unsigned char>(std::min<int64_t>(255, value));
        }
    }
    return 1;
}

}  // namespace libRURuzuKernal
