// Dictionary building from rendered characters (see GrayLibMaker.h).
#include "tools/libmaker/GrayLibMaker.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "foundation/math/EigenBlocking.h"
#include "foundation/text/Gb2unicode.h"
#include "kernel/engines/GrayDictionary.h"
#include "kernel/engines/GrayFeature.h"
#include "kernel/engines/GrayMatcher.h"
#include "tools/render/GlyphRender.h"

namespace libmaker {
namespace {

using libRURuzuKernal::kGrayCoarseFeatures;
using libRURuzuKernal::kGrayDistanceMax;
using libRURuzuKernal::kGrayDistanceMin;

constexpr int kMode = 513;
// Length of one raw feature vector. Rows of the weight and direction matrices are kRaw apart, so
// entry j of direction i sits at i * kRaw + j throughout.
constexpr int kRaw = 392;

// Grey image in floats, row by row. At answers 255, white paper, for a position outside, so
// Rotate, Blur and the final cut in RenderSample may read past the edges without checks of their
// own.
struct Canvas {
    int w = 0, h = 0;
    std::vector<float> px;
    float At(int x, int y) const { return (x >= 0 && y >= 0 && x < w && y < h) ? px[size_t(y) * w + x] : 255.0f; }
};

// Turns the image about its centre with bilinear sampling. The canvas keeps its size, so ink
// turned past an edge is lost; RenderSample renders with a margin that grows with the angle for
// that reason.
Canvas Rotate(const Canvas& src, double degrees) {
    Canvas out = src;
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    const double cx = (src.w - 1) / 2.0, cy = (src.h - 1) / 2.0;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // Counter-clockwise on the page (y grows downwards): sample the source backwards.
            const double dx = x - cx, dy = y - cy;
            // At 90 degrees the output pixel right of the centre (dx 1, dy 0) reads the source
            // pixel below it (sy = cy + 1), so what was below moves to the right, which is
            // counter-clockwise on the page.
            const double sx = cx + c * dx - s * dy, sy = cy + s * dx + c * dy;
            // Floor and not truncation, so that the fractions stay in 0..1 left of the image too:
            // sx = -0.25 gives x0 = -1 and fx = 0.75, a quarter white paper and three quarters of
            // column 0.
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const float fx = float(sx - x0), fy = float(sy - y0);
            const float top = src.At(x0, y0) * (1 - fx) + src.At(x0 + 1, y0) * fx;
            const float bottom = src.At(x0, y0 + 1) * (1 - fx) + src.At(x0 + 1, y0 + 1) * fx;
            out.px[size_t(y) * out.w + x] = top * (1 - fy) + bottom * fy;
        }
    return out;
}

// Gaussian blur in two one-dimensional passes, rows into mid and then columns of mid into out.
// sigma must be above 0, since it divides; the caller skips the blur otherwise. The kernel reaches
// three sigmas: 0.8 gives r = 3 and 7 taps, 1.3 gives r = 4 and 9 taps.
Canvas Blur(const Canvas& src, double sigma) {
    const int r = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<float> k(size_t(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = float(std::exp(-0.5 * i * i / (sigma * sigma)));
    // With weights that sum to 1 an even area keeps its value, so white paper stays at 255 up to
    // rounding and the border does not darken.
    for (float& v : k) v /= sum;
    Canvas mid = src, out = src;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            float v = 0;
            for (int i = -r; i <= r; ++i) v += k[size_t(i + r)] * src.At(x + i, y);
            mid.px[size_t(y) * src.w + x] = v;
        }
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            float v = 0;
            for (int i = -r; i <= r; ++i) v += k[size_t(i + r)] * mid.At(x, y + i);
            out.px[size_t(y) * src.w + x] = v;
        }
    return out;
}

// Squared Euclidean distance of two vectors of equal length.
double Dist2(const std::vector<double>& a, const std::vector<double>& b, int count) {
    double d = 0;
    for (int i = 0; i < count; ++i) d += (a[size_t(i)] - b[size_t(i)]) * (a[size_t(i)] - b[size_t(i)]);
    return d;
}

// Rounds and limits to -127..127, so the range is symmetric and -128 is not produced.
int8_t ToByte(double v) { return int8_t(std::clamp(std::lround(v), -127L, 127L)); }

// Both ends are included.
std::vector<CharEntry> Range(char32_t first, char32_t last, uint16_t mask) {
    std::vector<CharEntry> out;
    for (char32_t c = first; c <= last; ++c) out.push_back({c, mask});
    return out;
}

}  // namespace

// Deterministic k-means over the first `dims` values (farthest-point start from the mean); the
// centres keep all values.  Returns the centres of the non-empty groups and each point's group.
std::vector<std::vector<double>> KMeans(const std::vector<std::vector<double>>& points, int k, int dims,
                                        std::vector<int>& group) {
    // k is an upper limit: coinciding points and emptied groups give fewer centres. dims must not
    // exceed the length of the points. With no points the function returns before it touches
    // group, which then keeps its old content.
    const size_t n = points.size(), len = points.empty() ? 0 : points[0].size();
    if (n == 0) return {};
    std::vector<std::vector<double>> centres;
    std::vector<double> mean(len, 0.0);
    for (const auto& p : points)
        for (size_t i = 0; i < len; ++i) mean[i] += p[i] / double(n);
    centres.push_back(mean);
    // Squared distance of each point to its nearest centre so far. Each round compares with the
    // newest centre alone, since the earlier ones are already in the minimum.
    std::vector<double> nearest(n, std::numeric_limits<double>::max());
    // For the values 0, 0, 10 and k = 2 the mean 3.33 comes first, the farthest point 10 second;
    // the first pass groups {0, 0} and {10} and moves the centres to 0 and 10.
    while (int(centres.size()) < k) {
        size_t far = 0;
        for (size_t i = 0; i < n; ++i) {
            nearest[i] = std::min(nearest[i], Dist2(points[i], centres.back(), dims));
            if (nearest[i] > nearest[far]) far = i;
        }
        // Every point already lies on a centre, so a further one would only be a duplicate.
        if (nearest[far] <= 0) break;
        centres.push_back(points[far]);
    }
    group.assign(n, 0);
    for (int iteration = 0; iteration < 12; ++iteration) {
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            int best = 0;
            double bestD = std::numeric_limits<double>::max();
            for (size_t c = 0; c < centres.size(); ++c) {
                const double d = Dist2(points[i], centres[c], dims);
                // The strict comparison gives a tie to the earlier centre, which keeps the result
                // the same from run to run.
                if (d < bestD) bestD = d, best = int(c);
            }
            moved |= best != group[i];
            group[i] = best;
        }
        std::vector<std::vector<double>> sums(centres.size(), std::vector<double>(len, 0.0));
        std::vector<int> counts(centres.size(), 0);
        for (size_t i = 0; i < n; ++i) {
            ++counts[size_t(group[i])];
            for (size_t j = 0; j < len; ++j) sums[size_t(group[i])][j] += points[i][j];
        }
        // A centre without points stays where it is and can still win points in a later pass; it
        // is dropped only after the last one.
        for (size_t c = 0; c < centres.size(); ++c)
            if (counts[c])
                for (size_t j = 0; j < len; ++j) centres[c][j] = sums[c][j] / counts[c];
        // All groups start as 0, so a first pass can report no move although the centres have just
        // been set from the points; at least two passes are therefore made. The test comes after
        // the update, so the centres are the means of the groups returned.
        if (!moved && iteration > 0) break;
    }
    // Drop empty groups, renumbering the rest.
    std::vector<int> counts(centres.size(), 0), renumber(centres.size(), -1);
    // Counts of 3, 0, 2 give the new numbers 0, -1, 1, and a point of group 2 becomes group 1. The
    // -1 never reaches a caller, since no point belongs to an empty group.
    for (int g : group) ++counts[size_t(g)];
    std::vector<std::vector<double>> kept;
    for (size_t c = 0; c < centres.size(); ++c)
        if (counts[c]) renumber[c] = int(kept.size()), kept.push_back(centres[c]);
    for (int& g : group) g = renumber[size_t(g)];
    return kept;
}

// Draws one character as a sample: render, rotate, find the ink box, blur, then cut the box with
// its margins and add noise. Returns false where rendering fails, the image is not 8-bit, or no
// pixel is darker than 128; out is then left untouched.
bool RenderSample(const render::Font& font, char32_t code, const SampleStyle& style, PackedGlyph& out) {
    render::LineOptions options;
    options.pixelSize = style.pixelSize;
    options.boldness = style.boldness;
    const Margins m{std::clamp(style.margins.left, 0, 8), std::clamp(style.margins.top, 0, 8),
                    std::clamp(style.margins.right, 0, 8), std::clamp(style.margins.bottom, 0, 8)};
    // Room for the blur and for the corners the rotation swings out. Blur 1.3, angle 2 and size 48
    // need 3.9 + 2.4 = 6.3, rounded up to 7, so the margin is 11.
    options.margin = 4 + int(std::ceil(3 * style.blur + std::abs(style.angle) * style.pixelSize / 40.0));
    CRawImage glyph;
    if (!render::RenderGlyph(font, code, options, glyph) || glyph.m_nBitCount != 8) return false;
    Canvas canvas;
    canvas.w = glyph.m_nWidth;
    canvas.h = glyph.m_nHeight;
    canvas.px.resize(size_t(canvas.w) * canvas.h);
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x) canvas.px[size_t(y) * canvas.w + x] = glyph.m_ppRows[y][x];
    if (style.angle != 0.0) canvas = Rotate(canvas, style.angle);
    // The ink box as a locator would find it on the sharp character.
    int left = canvas.w, top = canvas.h, right = -1, bottom = -1;
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x)
            if (canvas.px[size_t(y) * canvas.w + x] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // right is still -1 only when no pixel counted as ink.
    if (right < 0) return false;
    // Blurred after the box is measured: the box stays that of the sharp character, and the grey
    // halo is cut at its edge plus the margins instead of widening it.
    if (style.blur > 0) canvas = Blur(canvas, style.blur);
    // A generator of its own for each sample, started from the style's seed, so a sample does not
    // depend on those drawn before it.
    std::mt19937 random(style.seed);
    std::normal_distribution<float> noise(0.0f, float(style.noise));
    // left and top move first, and the sizes below use the moved values. Ink in columns 10 to 19
    // with margins 1 and 2 gives left = 9 and a width of 19 + 2 - 9 + 1 = 13.
    left -= m.left, top -= m.top;
    // A box wider than 255 loses its right part, and a taller one its bottom part; nothing is
    // scaled.
    out.width = std::min(255, right + m.right - left + 1);
    out.height = std::min(255, bottom + m.bottom - top + 1);
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float v = canvas.At(left + x, top + y);
            if (style.noise > 0) v += noise(random);
            out.pixels[size_t(y) * out.width + x] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
        }
    return true;
}

// Finds a character by its code or appends it. The index is the order of first appearance and is
// what sampleChar holds, so chars must not be reordered once samples are in. A code that comes
// again with another mask keeps the mask of its first entry.
int FeatureSet::CharIndex(const CharEntry& entry) {
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i].code == entry.code) return int(i);
    chars.push_back(entry);
    return int(chars.size()) - 1;
}

// raw, sampleChar and sampleGroup run in parallel, one entry a sample. They are extended only
// after the features were extracted, so a refused glyph leaves all three in step.
bool FeatureSet::AddGlyph(int charIndex, const unsigned char* pixels, int width, int height, int group) {
    std::vector<int16_t> features(kRaw);
    if (libRURuzuKernal::ExtractGrayFeature(pixels, width, height, 39, 13, 7, features.data()) != 0) return false;
    raw.push_back(std::move(features));
    sampleChar.push_back(charIndex);
    sampleGroup.push_back(group);
    return true;
}

// Samples are added by font, then character, then style, and KMeans settles its ties by this
// order. A character gets its index before its samples are drawn, so it can stay in the set
// without any; the steps that follow allow for that.
void AddRendered(FeatureSet& set, const std::vector<FontSource>& fonts, const std::vector<SampleStyle>& styles) {
    for (const FontSource& source : fonts) {
        const std::unique_ptr<render::Font> font = render::Font::Open(source.path, source.face);
        // A font that does not open is passed over without a message, so a caller that needs it
        // has to check first, as learn_zone does with the font path.
        if (!font) continue;
        for (const CharEntry& entry : source.chars) {
            // The model stores character codes in 16 bits, so higher ones are left out here.
            if (entry.code > 0xFFFF || !font->HasGlyph(entry.code)) continue;
            const int index = set.CharIndex(entry);
            for (const SampleStyle& style : styles) {
                PackedGlyph glyph;
                if (RenderSample(*font, entry.code, style, glyph)) set.AddGlyph(index, glyph.pixels.data(), glyph.width, glyph.height);
            }
        }
    }
}

GrayLibModel MakeGrayLibModel(const std::vector<FontSource>& fonts, const MakeOptions& options) {
    FeatureSet set;
    AddRendered(set, fonts, options.styles);
    return MakeGrayLibModel(set, options);
}

// Returns an empty model where no projection could be made: fewer than two samples, no positive
// weight in all, or no shift at which the weights fit.
GrayLibModel MakeGrayLibModel(const FeatureSet& set, const MakeOptions& options) {
    const Projection projection = MakeProjection(set, options);
    return projection.weights.empty() ? GrayLibModel() : MakeGrayLibModel(set, projection, options);
}

Projection MakeProjection(const FeatureSet& set, const MakeOptions& options) {
    return QuantiseProjection(MakeProjectionBasis(set, options));
}

namespace {

// Each sample's weight in the within-class scatter and the spread (its group's), and in the means
// and the between-class scatter (the same, or 0 outside the first group where asked).
struct SampleWeights {
    Eigen::VectorXd scatter, means;
};

// Without group weights every sample counts 1. A sample without a recorded group counts as group
// 0, a group beyond the list keeps weight 1, and a negative weight becomes 0.
SampleWeights WeighSamples(const FeatureSet& set, const MakeOptions& options) {
    const Eigen::Index n = Eigen::Index(set.raw.size());
    SampleWeights out{Eigen::VectorXd::Ones(n), Eigen::VectorXd()};
    for (Eigen::Index i = 0; i < n && !options.groupWeights.empty(); ++i) {
        const int g = size_t(i) < set.sampleGroup.size() ? set.sampleGroup[size_t(i)] : 0;
        if (g >= 0 && size_t(g) < options.groupWeights.size())
            out.scatter(i) = std::max(0.0, options.groupWeights[size_t(g)]);
    }
    // Copied before the later groups are zeroed, so scatter keeps them. With weights {1, 0.25} and
    // betweenOfFirstGroup, a sample of group 1 has scatter 0.25 and means 0: it widens its class
    // but does not move the class mean.
    out.means = out.scatter;
    for (Eigen::Index i = 0; i < n && options.betweenOfFirstGroup; ++i)
        if (size_t(i) < set.sampleGroup.size() && set.sampleGroup[size_t(i)] != 0) out.means(i) = 0;
    return out;
}

}  // namespace

// Finds the directions and their common gain in floating point; QuantiseProjection turns them into
// integer weights. The result stays empty, with no directions, where there is too little to learn
// from.
ProjectionBasis MakeProjectionBasis(const FeatureSet& set, const MakeOptions& options) {
    ProjectionBasis out;
    const std::vector<CharEntry>& chars = set.chars;
    const std::vector<std::vector<int16_t>>& raw = set.raw;
    const std::vector<int>& sampleChar = set.sampleChar;
    // At least as many directions as the coarse search compares, and no more than there are raw
    // features.
    const int u = std::clamp(options.projected, kGrayCoarseFeatures, kRaw);
    if (raw.size() < 2) return out;

    // Discriminant directions orthogonal to the mean feature vector, so that every projection
    // centres on 0 without an offset term: between-class scatter against the (regularised)
    // within-class scatter of the features with their component along the mean removed.  Each
    // sample counts with its group's weight (every one once where no weights are given).
    foundation::FixEigenBlocking();
    const Eigen::Index n = Eigen::Index(raw.size());
    const bool weighted = !options.groupWeights.empty();
    const SampleWeights weights = WeighSamples(set, options);
    const Eigen::VectorXd& w = weights.scatter;
    const Eigen::VectorXd& m = weights.means;
    const double total = weighted ? w.sum() : double(n);
    const double meanTotal = m.sum();
    // Written as a negation so that a NaN total is refused as well.
    if (!(total > 0) || !(meanTotal > 0)) return out;
    Eigen::MatrixXd X(n, kRaw);
    for (Eigen::Index i = 0; i < n; ++i)
        for (int j = 0; j < kRaw; ++j) X(i, j) = raw[size_t(i)][size_t(j)];
    const Eigen::VectorXd mean = weighted || options.betweenOfFirstGroup ? Eigen::VectorXd(X.transpose() * m / meanTotal)
                                                                         : Eigen::VectorXd(X.colwise().mean().transpose());
    // A zero mean has no direction; unit is then zero and the removal below changes nothing.
    const Eigen::VectorXd unit = mean.norm() > 0 ? Eigen::VectorXd(mean / mean.norm()) : mean;
    // Each row loses its part along unit: with unit (0.6, 0.8) the row (3, 4) has the product 5
    // and becomes (0, 0). The mean of Y under the weights m is thereby 0, which lets the
    // between-class scatter be taken about the origin.
    const Eigen::MatrixXd Y = X - (X * unit) * unit.transpose();
    Eigen::MatrixXd classMeans = Eigen::MatrixXd::Zero(Eigen::Index(chars.size()), kRaw);
    std::vector<double> counts(chars.size(), 0.0);
    for (Eigen::Index i = 0; i < n; ++i) {
        classMeans.row(sampleChar[size_t(i)]) += m(i) * Y.row(i);
        counts[size_t(sampleChar[size_t(i)])] += m(i);
    }
    // A character without weight keeps a zero row instead of being divided by 0.
    for (size_t c = 0; c < chars.size(); ++c)
        if (counts[c] > 0) classMeans.row(Eigen::Index(c)) /= counts[c];
    Eigen::MatrixXd within = Eigen::MatrixXd::Zero(kRaw, kRaw), between = Eigen::MatrixXd::Zero(kRaw, kRaw);
    {
        Eigen::MatrixXd centred = Y;
        for (Eigen::Index i = 0; i < n; ++i) {
            // The class means come from the weights m, the scatter from w. A later group left out
            // of the means is thus measured by its offset from the first group's mean, and that
            // offset counts as within-class spread.
            centred.row(i) -= classMeans.row(sampleChar[size_t(i)]);
            // The root, because the product below squares it: weight 0.25 halves the row and gives
            // it a quarter of the effect.
            if (weighted) centred.row(i) *= std::sqrt(w(i));
        }
        within = centred.transpose() * centred / total;
        Eigen::MatrixXd weightedMeans = classMeans;
        for (size_t c = 0; c < chars.size(); ++c) weightedMeans.row(Eigen::Index(c)) *= std::sqrt(counts[c] / meanTotal);
        between = weightedMeans.transpose() * weightedMeans;
    }
    // The solver needs a positive definite matrix, and within has no spread along the removed mean
    // nor along features that do not vary. The addition scales with the average variance; the 1e-6
    // covers a trace of 0.
    within += Eigen::MatrixXd::Identity(kRaw, kRaw) * (options.regularise * within.trace() / kRaw + 1e-6);
    Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::MatrixXd> solver(between, within);
    Eigen::MatrixXd basis(u, kRaw);
    for (int i = 0; i < u; ++i) {
        // Eigenvalues come in ascending order, so the last column separates the classes best and
        // becomes row 0. The coarse search relies on this order, as it compares the leading values
        // only.
        Eigen::VectorXd e = solver.eigenvectors().col(kRaw - 1 - i);
        // For 37 characters at most 36 directions carry between-class scatter, while the zone set
        // keeps 64; the remaining ones are not held off the mean by the solver, so the part along
        // it is taken out here.
        e -= unit * unit.dot(e);  // the projection of the mean is 0
        Eigen::Index at;
        e.cwiseAbs().maxCoeff(&at);
        // An eigenvector is as valid with either sign; making its largest component positive keeps
        // the dictionary reproducible.
        if (e(at) < 0) e = -e;  // a fixed sign for every direction
        basis.row(i) = e.transpose();
    }
    // Projected from X, the features as the recogniser gets them; the directions are orthogonal to
    // the mean, so the removed part adds nothing.
    const Eigen::MatrixXd spread = X * basis.transpose();
    double sigma = 1e-9;
    for (int i = 0; i < u; ++i) {
        const double square = weighted ? spread.col(i).cwiseAbs2().dot(w) / total : spread.col(i).squaredNorm() / double(n);
        sigma = std::max(sigma, std::sqrt(square));
    }
    out.u = u;
    // sigma is the root mean square of the widest direction, and three of it land on 110, inside
    // the signed byte range: sigma 1000 gives a gain of 0.0367, and a value of 3000 becomes 110.
    // One gain serves all directions, so their relative spreads, and with them their shares of a
    // distance, are kept.
    out.gain = 110.0 / (3.0 * sigma);
    out.directions.resize(size_t(u) * kRaw);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < kRaw; ++j) out.directions[size_t(i) * kRaw + size_t(j)] = basis(i, j);
    return out;
}

// scale stretches every projected value and so every distance, without turning the directions. An
// invalid basis or scale gives an empty projection.
Projection QuantiseProjection(const ProjectionBasis& basis, double scale) {
    Projection out;
    const int u = basis.u;
    if (u <= 0 || basis.directions.size() != size_t(u) * kRaw || !(scale > 0)) return out;
    const double gain = basis.gain * scale;  // projected units per unit along a direction

    // Integer weights: v = dot >> (16 + extra); the largest extra whose weights and sums fit.
    out.u = u;
    // Tried from the finest precision down. If gain times the largest component is 0.01, a total
    // shift of 21 (extra 5) gives the weight 20972, while 22 would give 41943 and not fit 16 bits.
    for (int extra = 23 - 8; extra >= -8; --extra) {
        const double factor = gain * std::ldexp(1.0, 16 + extra);
        bool fits = true;
        std::vector<int16_t> weights(size_t(u) * kRaw);
        for (int i = 0; i < u && fits; ++i) {
            double row = 0;
            for (int j = 0; j < kRaw && fits; ++j) {
                const long w = std::lround(basis.directions[size_t(i) * kRaw + size_t(j)] * factor);
                fits = std::labs(w) <= 32767;
                // A value that does not fit is cut short here, but fits is already false and the
                // whole table is discarded.
                weights[size_t(i) * kRaw + j] = int16_t(w);
                row += std::labs(w);
            }
            // Worst case of a dot product: even if every feature had magnitude 254 and the sign of
            // its weight, the sum would stay within a signed 32-bit integer.
            fits = fits && row * 254.0 < 2147483647.0;
        }
        if (fits) {
            out.weights = std::move(weights);
            out.extraShift = extra;
            break;
        }
    }
    // If no shift fitted, u is set but weights is empty; callers have to test weights, as
    // MakeGrayLibModel does.
    return out;
}

// Goes through the recogniser's own integer projection, so the prototypes are averaged from values
// with the same rounding and limits that a scanned glyph gets. The bytes are centred on 128;
// taking that off gives -128..127.
std::vector<std::vector<double>> Project(const Projection& projection, const std::vector<std::vector<int16_t>>& raw) {
    libRURuzuKernal::GrayDictionary view;
    view.t = kRaw;
    view.u = projection.u;
    view.weights = projection.weights;
    view.nShift = 8 + projection.extraShift;
    std::vector<std::vector<double>> projected(raw.size(), std::vector<double>(size_t(projection.u)));
    std::vector<uint8_t> bytes(static_cast<size_t>(projection.u));
    for (size_t i = 0; i < raw.size(); ++i) {
        libRURuzuKernal::ProjectGrayFeature(raw[i].data(), view, bytes.data());
        for (int j = 0; j < projection.u; ++j) projected[i][size_t(j)] = int(bytes[size_t(j)]) - 128;
    }
    return projected;
}

GrayLibModel MakeGrayLibModel(const FeatureSet& set, const Projection& projection, const MakeOptions& options) {
    GrayLibModel model;
    const std::vector<CharEntry>& chars = set.chars;
    const std::vector<std::vector<int16_t>>& raw = set.raw;
    const std::vector<int>& sampleChar = set.sampleChar;
    const int u = projection.u;
    model.mode = kMode;
    model.t = kRaw;
    model.u = u;
    model.weights = projection.weights;
    model.extraShift = projection.extraShift;
    // Projected values of every sample through the recogniser's own projection.
    const std::vector<std::vector<double>> projected = Project(projection, raw);

    // Prototypes per character: each one dictionary class; the samples of each group apart, the
    // first group's first.
    int groups = 1;
    // Groups are numbered from 0, and a number without samples just gives empty lists.
    for (int g : set.sampleGroup) groups = std::max(groups, g + 1);
    std::vector<std::vector<std::vector<size_t>>> samplesOf(size_t(groups), std::vector<std::vector<size_t>>(chars.size()));
    for (size_t i = 0; i < raw.size(); ++i)
        samplesOf[size_t(i < set.sampleGroup.size() ? set.sampleGroup[i] : 0)][size_t(sampleChar[i])].push_back(i);
    // Stays -1 for samples whose group gets no prototypes; they are then passed over when the
    // clusters are filled.
    std::vector<int> sampleClass(raw.size(), -1);
    std::vector<std::vector<double>> classTemplates;
    for (size_t c = 0; c < chars.size(); ++c)
        for (int g = 0; g < groups; ++g) {
            const std::vector<size_t>& of = samplesOf[size_t(g)][c];
            // The first group always gets at least one prototype: its own count where positive,
            // else the common one. Later groups get only what laterPrototypesOf grants, and
            // nothing by default. With 3 in common and 4 granted, a character has at most 7
            // classes.
            const int k = g > 0 ? (c < options.laterPrototypesOf.size() ? options.laterPrototypesOf[c] : 0)
                          : c < options.prototypesOf.size() && options.prototypesOf[c] > 0 ? options.prototypesOf[c]
                                                                                            : std::max(1, options.prototypes);
            if (of.empty() || k <= 0) continue;
            std::vector<std::vector<double>> points;
            for (size_t i : of) points.push_back(projected[i]);
            std::vector<int> group;
            const auto centres = KMeans(points, k, u, group);
            // KMeans numbers its groups from 0 for each call, so first shifts them to dictionary
            // classes: with 6 classes before, group 2 becomes class 8. It has to be read before
            // the new centres are appended.
            const int first = int(classTemplates.size());
            for (const auto& centre : centres) {
                // classTemplates, codes, masks, biases and templates grow together, and the
                // position in them is the class number.
                classTemplates.push_back(centre);
                model.codes.push_back(uint16_t(chars[c].code));
                model.masks.push_back(chars[c].mask);
                model.biases.push_back(0);
                for (double v : centre) model.templates.push_back(ToByte(v));
            }
            for (size_t j = 0; j < of.size(); ++j) sampleClass[of[j]] = first + group[j];
        }
    const int classes = int(classTemplates.size());
    // Cluster members are stored as 16-bit class numbers, so a larger set gives an empty model
    // instead of wrapped numbers.
    if (classes == 0 || classes > 65535) return GrayLibModel();

    // Clusters of the classes for the coarse search, compared on the first 48 values.
    const int coarse = std::min(kGrayCoarseFeatures, u);
    std::vector<std::vector<double>> centres;
    // Up to twice the cluster size one cluster holds every class, and the coarse search excludes
    // nothing. learn_zone stays here: 37 characters with 3 + 10 prototypes make 481 classes, below
    // 2 * 256 = 512.
    if (classes <= 2 * options.classesPerCluster) {
        centres.push_back(std::vector<double>(size_t(u), 0.0));
        model.clusterMembers.emplace_back();
        for (int c = 0; c < classes; ++c) model.clusterMembers[0].push_back(uint16_t(c));
    } else {
        std::vector<int> group;
        // Rounded up: 1000 classes at 256 a cluster ask for 4 clusters. KMeans may return fewer.
        const int k = (classes + options.classesPerCluster - 1) / options.classesPerCluster;
        centres = KMeans(classTemplates, k, coarse, group);
        std::vector<std::set<uint16_t>> members(centres.size());
        // The count nearest clusters by L1 distance to the rounded centres, since the centres are
        // stored as whole numbers. Equal distances go to the lower cluster number through the
        // pair's second member.
        auto nearest = [&](const std::vector<double>& point, int count) {
            std::vector<std::pair<double, int>> order;
            for (size_t c = 0; c < centres.size(); ++c) {
                double d = 0;
                for (int j = 0; j < coarse; ++j) d += std::abs(point[size_t(j)] - std::round(centres[c][size_t(j)]));
                order.push_back({d, int(c)});
            }
            std::partial_sort(order.begin(), order.begin() + std::min<size_t>(size_t(count), order.size()), order.end());
            order.resize(std::min<size_t>(size_t(count), order.size()));
            return order;
        };
        // A class is entered in several neighbouring clusters, so that a glyph near a border still
        // meets it when the coarse search picks the cluster next door.
        for (int c = 0; c < classes; ++c)
            for (const auto& near : nearest(classTemplates[size_t(c)], options.clusterSpread))
                members[size_t(near.second)].insert(uint16_t(c));
        // Every training sample finds its class in its own nearest cluster.
        for (size_t i = 0; i < raw.size(); ++i)
            if (sampleClass[i] >= 0) members[size_t(nearest(projected[i], 1)[0].second)].insert(uint16_t(sampleClass[i]));
        // The sets have removed duplicates, and the members come out in ascending order.
        for (const auto& m : members) model.clusterMembers.emplace_back(m.begin(), m.end());
    }
    for (const auto& centre : centres)
        for (double v : centre) model.centres.push_back(ToByte(v));

    // L1 distance: a difference d of projected value (v + 128) and template value costs |d - 128|.
    for (int d = kGrayDistanceMin; d <= kGrayDistanceMax; ++d) model.distance.push_back(uint16_t(std::abs(d - 128)));
    return model;
}

std::vector<CharEntry> DigitChars() { return Range(U'0', U'9', kMaskDigit); }
std::vector<CharEntry> CapitalChars() { return Range(U'A', U'Z', kMaskCapital); }
std::vector<CharEntry> SmallChars() { return Range(U'a', U'z', kMaskSmall); }

// 37 characters: digits at 0 to 9, A to Z at 10 to 35, '<' at 36. All codes are below 128, which
// the index table of AddHarvest in learn_zone depends on.
std::vector<CharEntry> ZoneChars() {
    auto chars = Concat(DigitChars(), CapitalChars());
    chars.push_back({U'<', kMaskSymbol});
    return chars;
}

std::vector<CharEntry> Gb2312Level1Chars() {
    // Level 1 occupies rows 0xB0..0xD7 of GB 2312, trail bytes 0xA1..0xFE (row 0xD7 ends at 0xF9).
    std::vector<std::pair<int, char32_t>> byCode;
    for (const auto& pair : CGb2unicode::Unicode_GB2312) {
        const int gb = pair[1], lead = gb >> 8, trail = gb & 0xFF;
        if (lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1 && trail <= 0xFE) byCode.push_back({gb, pair[0]});
    }
    // Sorted by GB code, so the order of the characters does not depend on that of the conversion
    // table.
    std::sort(byCode.begin(), byCode.end());
    std::vector<CharEntry> out;
    for (const auto& entry : byCode) out.push_back({entry.second, kMaskChinese});
    return out;
}

std::vector<CharEntry> Concat(std::vector<CharEntry> a, const std::vector<CharEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every combination of the values, the angle changing fastest, each with the next seed so that no
// two styles share their noise. The initialiser follows the fields of SampleStyle, where the angle
// comes before blur and noise, not the order of the loops.
std::vector<SampleStyle> StyleGrid(const std::vector<int>& sizes, const std::vector<double>& weights,
                                   const std::vector<double>& blurs, const std::vector<double>& noises,
                                   const std::vector<double>& angles, unsigned seed) {
    std::vector<SampleStyle> styles;
    for (int size : sizes)
        for (double weight : weights)
            for (double blur : blurs)
                for (double noise : noises)
                    for (double angle : angles) styles.push_back({size, weight, angle, blur, noise, seed++, Margins{}});
    return styles;
}

// The grid has 5 * 2 * 3 * 2 * 3 = 180 styles, and the two margins double them to 360 samples a
// character. learn_zone starts from the same options, so changing them changes its projection and
// rendered prototypes too.
MakeOptions ZoneRenderedOptions() {
    MakeOptions options;
    options.styles = WithMargins(
        StyleGrid({18, 24, 30, 38, 48}, {0.0, 0.5}, {0.0, 0.8, 1.3}, {0.0, 12.0}, {-2.0, 0.0, 2.0}, 101),
        LocatorMargins());
    options.projected = 64;
    options.prototypes = 3;
    return options;
}

std::vector<Margins> LocatorMargins() { return {Margins{}, Margins{1, 1, 2, 2}}; }

std::vector<SampleStyle> WithMargins(const std::vector<SampleStyle>& styles, const std::vector<Margins>& margins) {
    // New seeds start above the highest one given, so the copies of a style with different margins
    // get different noise: seeds 101 to 280 with two margins become 281 to 640.
    unsigned seed = 0;
    for (const SampleStyle& style : styles) seed = std::max(seed, style.seed);
    std::vector<SampleStyle> out;
    for (const SampleStyle& style : styles)
        for (const Margins& m : margins) {
            out.push_back(style);
            out.back().margins = m;
            out.back().seed = ++seed;
        }
    return out;
}

}  // namespace libmaker
