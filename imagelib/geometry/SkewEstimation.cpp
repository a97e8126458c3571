/*
 * Finds the tilt of a 1-bit image, in radians, positive for lines that rise to the right.
 * CalculateSkew first fills m_vecCC with the component boxes that pass the size limits, and the
 * methods it then tries work from that list, so the list must be fresh before they run. One route
 * fits slopes through long flat boxes, another links character boxes into chains along text bands,
 * and a third fits random pairs of box centres. The first two stand in for each other: when one
 * answers 0 the other is tried. The word-line route also re-sorts m_vecCC in place.
 */
#include "imagelib/geometry/SkewEstimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "imagelib/components/BinaryRow.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/MorphoProcessor.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTinyVariance = 1.0 / (1 << 23);  // 2^-23: the floor of a fit's x variance

// Random-sample fit: component counts it accepts, iterations, inlier distance.
constexpr int kRansacMinComponents = 15;
constexpr int kRansacMaxComponents = 145;
constexpr int kRansacIterations = 50;
constexpr int kRansacMinInliers = 5;

// Chains: the shortest chain that gives an angle, and per band mode the misses allowed and the
// shortest chain kept.
constexpr size_t kMinChain = 5;
// Strictly exceeded in the test, so long mode starts at 60 boxes in a band.
constexpr int kShortModeMaxCount = 59;
// The miss count is the number of misses in a row that ends a chain: 1 stops at the first box that
// does not fit, 3 steps over two and stops at the third.
constexpr int kShortMisses = 1, kShortMinChain = 3;
constexpr int kLongMisses = 3, kLongMinChain = 21;

// Line candidates of the horizontal-line method and their pre-processing.
constexpr int64_t kLineMaxHeight = 100;
constexpr int64_t kLineMinWidth = 400;
constexpr int kStrokeMaxLength = 10;
constexpr int kLineDilation = 5;
constexpr size_t kMinLinePoints = 20;

// Guards the bit-wise row reads: an empty image or another depth is turned away before a row is
// touched.
bool IsBinary(const CRawImage& image) { return !image.IsEmpty() && image.m_nBitCount == 1; }

// Right and bottom are exclusive throughout, so the plain difference is the number of columns or
// rows.
int64_t Width(const tagRECT& r) { return r.right - r.left; }
int64_t Height(const tagRECT& r) { return r.bottom - r.top; }

// Overlap in both directions with a non-empty common part.
bool Overlaps(const tagRECT& a, const tagRECT& b) {
    // Both comparisons are strict, so boxes that merely touch do not overlap: columns 0 to 10 and
    // 10 to 20 give 10 < 10, which fails.
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

int64_t CentreX(const tagRECT& r) { return (r.left + r.right) / 2; }
int64_t CentreY(const tagRECT& r) { return (r.top + r.bottom) / 2; }

// Horizontal distance between the centres of a chain's end members, at least 1.
double ChainSpan(const std::vector<tagRECT>& chain) {
    // The floor of 1 keeps the callers' division defined when both centres share a column or the
    // last lies left of the first.
    const int64_t dx = CentreX(chain.back()) - CentreX(chain.front());
    return static_cast<double>(dx > 1 ? dx : 1);
}

// The angle of one chain from the centres of its end members.
double SingleChainAngle(const std::vector<tagRECT>& chain) {
    // First minus last, because rows grow downwards: centres on rows 100 and 90 with a span of 200
    // give atan(10 / 200), about 0.05, for a rising chain.
    const int64_t dy = CentreY(chain.front()) - CentreY(chain.back());
    return std::atan(static_cast<double>(dy) / ChainSpan(chain));
}

// Least-squares line y = slope x + intercept through the first n points, with the x variance
// floored at 2^-23 so that points in one column give a steep finite slope.
void FitLine(const double* xs, const double* ys, int n, double& slope, double& intercept) {
    // The means are taken first so that the sums below run over small differences instead of large
    // coordinates. n must be at least 1, as it divides here.
    double mx = 0, my = 0;
    for (int i = 0; i < n; ++i) {
        mx += xs[i];
        my += ys[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0;
    for (int i = 0; i < n; ++i) {
        sxy += (xs[i] - mx) * (ys[i] - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
    }
    // When all xs are the same whole number, sxy is 0 as well; the floor then turns 0 / 0 into a
    // slope of 0, and the intercept becomes the mean of ys.
    slope = sxy / std::max(sxx, kTinyVariance);
    intercept = my - mx * slope;
}

// TooFew and Degenerate both leave the caller's slope untouched; only Done writes it.
enum class Fit { TooFew, Degenerate, Done };

// Least-squares slope by the normal equations, from 20 points on.
Fit NormalEquationSlope(const std::vector<tagPOINT>& points, double& slope) {
    if (points.size() < kMinLinePoints) return Fit::TooFew;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const tagPOINT& p : points) {
        const double x = static_cast<double>(p.x), y = static_cast<double>(p.y);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = static_cast<double>(points.size());
    // Zero when all points share one column. For x = 0 to 19 it is 20 * 2470 - 190 * 190 = 13300,
    // far above the threshold.
    const double d = n * sxx - sx * sx;
    // Written as a negated comparison so that a NaN also ends as Degenerate.
    if (!(std::fabs(d) > static_cast<double>(1e-6f))) return Fit::Degenerate;
    slope = (n * sxy - sx * sy) / d;
    return Fit::Done;
}

// The centre row of the first black run of each column of rect, for the line fit.
std::vector<tagPOINT> LineCentres(const CRawImage& image, const tagRECT& rect) {
    std::vector<tagPOINT> points;
    if (!IsBinary(image)) return points;
    // The box is clipped to the image because its coordinates index rows and bits directly; a box
    // wholly outside yields no points.
    const int64_t left = std::max<int64_t>(rect.left, 0), right = std::min<int64_t>(rect.right, image.m_nWidth);
    const int64_t top = std::max<int64_t>(rect.top, 0), bottom = std::min<int64_t>(rect.bottom, image.m_nHeight);
    for (int64_t x = left; x < right; ++x) {
        const int column = static_cast<int>(x);
        int64_t y = top;
        while (y < bottom && !binrow::IsBlack(image.m_ppRows[y], column)) ++y;
        // A column without black adds no point, so gaps in a line do not pull the fit.
        if (y == bottom) continue;
        const int64_t firstBlack = y;
        while (y < bottom && binrow::IsBlack(image.m_ppRows[y], column)) ++y;
        tagPOINT p;
        p.x = x;
        // y is one past the run: black rows 10 to 12 give (10 + 13) / 2 = 11.
        p.y = (firstBlack + y) / 2;
        points.push_back(p);
    }
    return points;
}

}  // namespace

void CSkewEstimation::SetCCThreshold(int maxWidth, int maxHeight) {
    m_nMaxWidth = maxWidth;
    m_nMaxHeight = maxHeight;
}

void CSkewEstimation::SetCCThresholdEx(int minWidth, int minHeight, int maxWidth, int maxHeight, int maxRatio,
                                       int minRatio) {
    m_nMinWidth = minWidth;
    m_nMinHeight = minHeight;
    m_nMaxWidth = maxWidth;
    m_nMaxHeight = maxHeight;
    m_nMaxRatio = maxRatio;
    m_nMinRatio = minRatio;
}

// The median of three without sorting: for 5, 1, 3 the inner values are 1 and min(5, 3) = 3, and
// the larger, 3, is the answer.
int CSkewEstimation::mid(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

int CSkewEstimation::CalConnectedComponents(CRawImage& image, std::vector<tagRECT>& rects) {
    rects.clear();
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    const CSimpleArrayLocal<CBlockConnect>& blocks = analyzer.m_ConnectBlocks;
    for (int i = 0; i < blocks.GetSize(); ++i) {
        const tagRECT& r = blocks[i].m_rect;
        const int64_t height = Height(r), width = Width(r);
        if (height == 0 || height > m_nMaxHeight || width > m_nMaxWidth || height < m_nMinHeight ||
            width < m_nMinWidth) {
            continue;
        }
        // Width as a percentage of height, so a box 30 wide and 20 high has 150; the ratio limits
        // are in the same unit.
        const int64_t ratio = width * 100 / (height < 2 ? 1 : height);
        if (ratio > m_nMaxRatio || ratio < m_nMinRatio) continue;
        rects.push_back(r);
    }
    return 1;
}

// Answers 1 when angle holds a result. On 0 the line and word routes leave angle as it was, while
// method 2 has already set it to 0 if the component count was accepted.
int CSkewEstimation::CalculateSkew(CRawImage& image, double& angle) {
    if (!IsBinary(image)) return 0;
    CalConnectedComponents(image, m_vecCC);
    switch (m_nSkewMethod) {
    case 2: {
        const int count = static_cast<int>(m_vecCC.size());
        if (count < kRansacMinComponents || count > kRansacMaxComponents) return 0;
        angle = 0;
        double slope = 0;
        // Starts below any possible inlier count, so the first sampled line is always taken.
        int best = -1;
        RansacLineFit(image, slope, best);
        if (best < kRansacMinInliers) return 0;
        // x = G y + c: a near-vertical fit is a column of characters, a near-horizontal one a line.
        angle = std::atan(slope);
        // A slope of 10 means one row down per ten columns: atan(10) - pi / 2 is about -0.1, the
        // sign the other methods give a descending line. A slope of 0.1 is a column leaning by 0.1
        // and needs no turn.
        if (std::fabs(slope) >= 1) angle += slope > 0 ? -kPi / 2 : kPi / 2;
        return 1;
    }
    case 1:
        if (CalculateSkewByWordLine(image, angle)) return 1;
        return CalculateSkewByHorLine(image, angle);
    default:
        if (CalculateSkewByHorLine(image, angle)) return 1;
        return CalculateSkewByWordLine(image, angle);
    }
}

// ---- Horizontal lines -------------------------------------------------------------------------

int CSkewEstimation::CalculateSkewByHorLine(CRawImage& image, double& angle) {
    std::vector<tagRECT> lines;
    CalculateHorLinePos(image, lines);
    // The processed copy serves only the line fits: without three candidates it is not made.
    if (lines.size() < 3) return 0;
    CRawImage processed(image);
    // A vertical stroke crossing a line would lengthen the black run in its columns and shift the
    // centre taken there. The strokes go first, and the horizontal dilation then narrows the gaps
    // they leave.
    EraseVerStroke(processed, kStrokeMaxLength);
    CMorphoProcessor(&processed).binDilateHorz(kLineDilation);
    return EstimateSkewByLine(processed, lines, angle);
}

int CSkewEstimation::CalculateHorLinePos(CRawImage& /*image*/, std::vector<tagRECT>& lines) {
    // Candidates must already have passed the limits of CalConnectedComponents, so a m_nMaxWidth
    // of 400 or less leaves this method with none. Boxes are appended; lines is not cleared.
    for (const tagRECT& r : m_vecCC) {
        if (Height(r) < kLineMaxHeight && Width(r) > kLineMinWidth) lines.push_back(r);
    }
    return 1;
}

int CSkewEstimation::EstimateSkewByLine(CRawImage& image, std::vector<tagRECT>& lines, double& angle) {
    if (lines.size() < 3) return 0;
    // This order decides which three boxes are fitted; the rest are ignored.
    std::sort(lines.begin(), lines.end(), sort_line_length);
    double slopes[3];
    for (int i = 0; i < 3; ++i) {
        // A line without a slope of its own leaves no median of three: the method gives way.
        if (NormalEquationSlope(LineCentres(image, lines[i]), slopes[i]) != Fit::Done) return 0;
    }
    std::sort(slopes, slopes + 3);
    // The median drops one stray slope on either side: 0.01, 0.012 and 0.3 give 0.012. The sign
    // turns because the fitted slope grows downwards.
    angle = -std::atan(slopes[1]);
    return 1;
}

int CSkewEstimation::CalculateLineDirection(CRawImage& image, tagRECT rect, double& slope) {
    return NormalEquationSlope(LineCentres(image, rect), slope) == Fit::TooFew ? 0 : 1;
}

int CSkewEstimation::LeastSquare(std::vector<tagPOINT>& points, double& slope) {
    // Points that all share one column also answer 1, with slope left as it came in, so the caller
    // should set it beforehand.
    return NormalEquationSlope(points, slope) == Fit::TooFew ? 0 : 1;
}

int CSkewEstimation::EraseVerStroke(CRawImage& image, int maxLength) {
    CMorphoProcessor(&image).binVertLineRemoval(maxLength);
    return 1;
}

// ---- Word lines -------------------------------------------------------------------------------

int CSkewEstimation::CalculateSkewByWordLine(CRawImage& image, double& angle) {
    std::vector<tagRECT> bands;
    CalWordLinePos(image, m_vecCC, bands);
    return EstimateSkew(image, m_vecCC, bands, angle);
}

int CSkewEstimation::CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& bands) {
    const int height = image.m_nHeight;
    if (height <= 0) return 1;
    // Each component weighs about 1 on its middle row, falling to 0 at its top row.
    std::vector<double> profile(static_cast<size_t>(height), 0.0);
    for (const tagRECT& r : components) {
        const int64_t h = Height(r) < 2 ? 1 : Height(r);
        const int64_t from = std::max<int64_t>(r.top, 0), to = std::min<int64_t>(r.bottom, height);
        for (int64_t y = from; y < to; ++y) {
            // A box from row 10 to 20 adds 1 on row 15, 0.4 on row 12 and 0.2 on row 19. A box one
            // row high adds 0.
            profile[y] += 1.0 - static_cast<double>(std::llabs(r.top + r.bottom - 2 * y)) / static_cast<double>(h);
        }
    }
    const std::vector<double> smoothed = MedianSmoothed(profile);
    return CalWordLinePos(smoothed.data(), height, image.m_nWidth, bands);
}

std::vector<double> CSkewEstimation::MedianSmoothed(const std::vector<double>& profile) {
    std::vector<double> smoothed(profile);
    // Reads the unsmoothed profile, so a changed row does not feed the next. The casts drop
    // fractions: 2.7, 0.9, 3.1 become 2, 0, 3 with median 2. The first and last rows keep their
    // raw values, and y + 1 < size() also holds off an empty profile, where size() - 1 would wrap.
    for (size_t y = 1; y + 1 < profile.size(); ++y) {
        smoothed[y] = mid(static_cast<int>(profile[y - 1]), static_cast<int>(profile[y]), static_cast<int>(profile[y + 1]));
    }
    return smoothed;
}

int CSkewEstimation::CalWordLinePos(const double* profile, int height, int width, std::vector<tagRECT>& bands) {
    if (!profile) return 1;
    int y = 0;
    while (y < height) {
        if (!(profile[y] > 0.5)) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && profile[end] >= 0.5) ++end;
        if (end >= height) break;  // a band reaching the last row is not closed: no band
        tagRECT band;
        band.left = 0;
        band.top = y;
        band.right = width - 1;
        band.bottom = end;
        bands.push_back(band);
        // Row end is already known to be below 0.5 and can be skipped. For 0, 0, 2, 3, 2, 0, 0 the
        // band is top 2, bottom 5, and the scan resumes at row 6.
        y = end + 1;
    }
    return 1;
}

int CSkewEstimation::EstimateSkew(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& bands,
                                  double& angle) {
    std::vector<KNNC> chains;
    // Chains of all bands go into one list. A box that overlaps two bands can appear in chains of
    // both.
    for (const tagRECT& band : bands) CalCurLineNCC(band, components, chains);
    return EstimateSkew(image, chains, angle);
}

bool CSkewEstimation::IsValidNNC(const tagRECT& last, const tagRECT& next) {
    const int64_t hL = Height(last), hC = Height(next);
    // A fifth of the smaller height, in whole rows, bounds both the height difference and the
    // centre offset. Heights 20 and 22 give 4, so they may differ by at most 3 rows, with a gap
    // under 24 columns. Below a height of 5 it is 0 and nothing links. Overlapping boxes pass the
    // gap test, as their gap is negative.
    const int64_t m = std::min(hL / 5, hC / 5);
    return std::llabs(hL - hC) < m && next.left - last.right < static_cast<int>(static_cast<double>(hL) * 1.2) &&
           std::llabs(CentreY(next) - CentreY(last)) < m;
}

int CSkewEstimation::CalCurLineNCC(tagRECT band, std::vector<tagRECT>& components, std::vector<KNNC>& chains) {
    if (components.empty()) return 0;
    // Reorders the caller's list, which is m_vecCC on the word-line route.
    std::sort(components.begin(), components.end(), sort_x);
    std::vector<tagRECT> selected;
    for (const tagRECT& r : components) {
        if (Overlaps(r, band)) selected.push_back(r);
    }
    if (selected.empty()) return 0;

    int64_t minLeft = band.right, maxRight = band.left, minTop = band.top, maxBottom = band.bottom;
    int32_t heightSum = 0;
    for (const tagRECT& r : selected) {
        minLeft = std::min(minLeft, r.left);
        maxRight = std::max(maxRight, r.right);
        minTop = std::min(minTop, r.top);
        maxBottom = std::max(maxBottom, r.bottom);
        // Added as unsigned so that a very large sum wraps instead of being signed overflow.
        heightSum = static_cast<int32_t>(static_cast<uint32_t>(heightSum) + static_cast<uint32_t>(Height(r)));
    }
    const int count = static_cast<int>(selected.size());
    // Long mode: a crowded band spanning most of the width, not much higher than its characters
    // (a long line of text): chains may skip more and must be longer.
    const bool longMode = count > kShortModeMaxCount &&
                          static_cast<double>(Width(band)) * 0.8 < static_cast<double>(maxRight - minLeft) &&
                          4 * static_cast<int64_t>(heightSum) / count <= maxBottom - minTop;
    const int misses = longMode ? kLongMisses : kShortMisses;
    const size_t minChain = static_cast<size_t>(longMode ? kLongMinChain : kShortMinChain);

    std::sort(selected.begin(), selected.end(), sort_x);
    // A box that joined a chain may not open one of its own, which avoids reporting the tail of a
    // chain again. It can still be picked up by a chain opened later from another box.
    std::vector<bool> canOpen(selected.size(), true);
    for (size_t i = 0; i < selected.size(); ++i) {
        if (!canOpen[i]) continue;
        KNNC chain;
        chain.m_vecRect.push_back(selected[i]);
        // Each new member refills the budget, so only misses in a row count, and the next
        // candidate is compared with the newest member, not the opener.
        int budget = misses;
        for (size_t j = i + 1; j < selected.size(); ++j) {
            if (IsValidNNC(chain.m_vecRect.back(), selected[j])) {
                chain.m_vecRect.push_back(selected[j]);
                canOpen[j] = false;
                budget = misses;
            } else if (--budget == 0) {
                break;
            }
        }
        if (chain.m_vecRect.size() >= minChain) chains.push_back(std::move(chain));
    }
    return 1;
}

int CSkewEstimation::EstimateSkew(CRawImage& /*image*/, std::vector<KNNC>& chains, double& angle) {
    if (chains.empty()) return 0;
    std::sort(chains.begin(), chains.end(), sort_knnc);
    // Only the first chain after sorting must have 5 members; the second and third may be as short
    // as the band's minimum.
    if (chains.front().m_vecRect.size() < kMinChain) return 0;
    if (chains.size() >= 3) {
        double slopes[3];
        for (int i = 0; i < 3; ++i) {
            const std::vector<tagRECT>& chain = chains[i].m_vecRect;
            // Bottom edges are used here, whereas the single-chain case uses centres. Bottoms at
            // 100 and 94 over a span of 300 give 0.02, rising.
            slopes[i] = static_cast<double>(chain.front().bottom - chain.back().bottom) / ChainSpan(chain);
        }
        std::sort(slopes, slopes + 3);
        angle = std::atan(slopes[1]);
        return 1;
    }
    angle = SingleChainAngle(chains.front().m_vecRect);
    return 1;
}

int CSkewEstimation::EstimateSkewBySingleLine(std::vector<tagRECT>& chain, double& angle) {
    if (chain.size() < kMinChain) return 0;
    angle = SingleChainAngle(chain);
    return 1;
}

// ---- Random-sample fit ------------------------------------------------------------------------

void CSkewEstimation::polyFitNew(std::vector<double>& xs, std::vector<double>& ys, int n, double& slope,
                                 double& intercept) {
    // Limits n to the shorter vector; with nothing to fit, slope and intercept stay as they were.
    n = std::min<int>(n, static_cast<int>(std::min(xs.size(), ys.size())));
    if (n > 0) FitLine(xs.data(), ys.data(), n, slope, intercept);
}

int CSkewEstimation::RansacLineFit(CRawImage& /*image*/, double& slope, int& bestCount) {
    if (m_vecCC.empty()) return 0;
    const int count = static_cast<int>(m_vecCC.size());
    // Two different points are needed for a line: one component would draw for ever.
    if (count < 2) return 0;
    std::vector<double> xs(count), ys(count);
    for (int i = 0; i < count; ++i) {
        xs[i] = static_cast<double>(CentreX(m_vecCC[i]));
        ys[i] = static_cast<double>(CentreY(m_vecCC[i]));
    }
    auto draw = [&]() {
        const unsigned r = static_cast<unsigned>(m_random());
        // The remainder is at most 99, so the index stays below count: for 15 components 99 gives
        // floor(14.85) = 14.
        return static_cast<int>(std::floor(count * 0.01 * static_cast<double>(r % 100)));
    };
    for (int iteration = 0; iteration < kRansacIterations; ++iteration) {
        int a = draw(), b = draw();
        while (a == b) b = draw();
        // x = G y + c through the two centres.
        const double py[2] = {ys[a], ys[b]}, px[2] = {xs[a], xs[b]};
        double g = 0, c = 0;
        // Rows are passed as the abscissa, so an upright column of centres has a slope near 0
        // instead of an unbounded one.
        FitLine(py, px, 2, g, c);
        const double norm = std::sqrt(g * g + 1);
        int inliers = 0;
        for (int i = 0; i < count; ++i) {
            // Dividing by the norm makes this the perpendicular distance, under one pixel. At g =
            // 10 the norm is about 10.05, so a centre may be some 10 columns off, which is only
            // about one row.
            if (std::fabs(g * ys[i] + c - xs[i]) / norm < 1) ++inliers;
        }
        // Strictly greater, so the earliest of equally good lines stays.
        if (inliers > bestCount) {
            bestCount = inliers;
            slope = g;
        }
    }
    return 1;
}

// ---- Rectangle union --------------------------------------------------------------------------

int CSkewEstimation::UnionCC(std::vector<tagRECT>& rects) {
    if (rects.empty()) return 0;
    std::vector<tagRECT> kept;
    for (const tagRECT& r : rects) {
        // The limits apply before merging only; a union may grow past them. If no box passes,
        // rects ends empty and the answer is still 1.
        if (Height(r) <= m_nMaxHeight && Width(r) <= m_nMaxWidth) kept.push_back(r);
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        bool merged = true;
        // Repeats until a pass merges nothing, because a grown box can reach ones already passed
        // over. With columns 0-10, 20-30 and 5-25 on the same rows, the first pass takes only the
        // third, giving 0-25, and the second pass takes 20-30.
        while (merged) {
            merged = false;
            const tagRECT passStart = kept[i];
            for (size_t j = i + 1; j < kept.size();) {
                if (Overlaps(passStart, kept[j])) {
                    kept[i] = UnionRect(kept[i], kept[j]);
                    // The next box moves into position j, so j is not advanced after an erase.
                    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    rects.swap(kept);
    return 1;
}
