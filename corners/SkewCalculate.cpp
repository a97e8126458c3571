/*
 * Estimates the tilt of a one-bit page along two roads, leaving the pixel work to a
 * CSkewEstimation. The text road turns connected components into word bands, bands into chains of
 * neighbouring characters, and chains into an angle. The ruled-line road picks long flat
 * components and takes the middle slope of three. Both share m_vecCC, which CalculateSkew fills,
 * so the components must have been computed for the image before CalculateSkewByWordLine or
 * CalculateSkewByHorLine is called directly.
 */
#include "corners/SkewCalculate.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "corners/TextBands.h"

namespace {

constexpr int kMinComponentWidth = 4;
constexpr int kMinComponentHeight = 6;
constexpr int kNeighbourDivisor = 5;  // chain neighbours: heights and centres within a fifth
constexpr size_t kMinChain = 3;
constexpr int64_t kLineMaxHeight = 100;
constexpr int64_t kLineMinWidth = 400;
constexpr int kStrokeMaxLength = 10;
constexpr int kLineDilation = 5;
constexpr int kHorizontal = 2;

}  // namespace

// Builds a newly configured estimator for each call, so limits changed through SetCCThreshold
// apply from the next call on and nothing is carried over between calls.
CSkewEstimation CSkewCalculate::Estimator() const {
    CSkewEstimation estimator;
    estimator.SetCCThresholdEx(kMinComponentWidth, kMinComponentHeight, m_nMaxWidth, m_nMaxHeight, INT_MAX, INT_MIN);
    return estimator;
}

void CSkewCalculate::SetCCThreshold(int maxWidth, int maxHeight) {
    m_nMaxWidth = maxWidth;
    m_nMaxHeight = maxHeight;
}

// For an empty image or one that is not one-bit, it returns 0 and leaves both the angle and the
// stored components as they were.
int CSkewCalculate::CalculateSkew(CRawImage& image, double& angle) {
    if (image.IsEmpty() || image.m_nBitCount != 1) return 0;
    CalConnectedComponents(image, m_vecCC);
    return CalculateSkewByWordLine(image, angle);
}

int CSkewCalculate::CalculateSkewByWordLine(CRawImage& image, double& angle) {
    std::vector<tagRECT> lines;
    CalWordLinePos(image, m_vecCC, lines);
    return EstimateSkew(image, m_vecCC, lines, angle);
}

int CSkewCalculate::CalConnectedComponents(CRawImage& image, std::vector<tagRECT>& components) {
    return Estimator().CalConnectedComponents(image, components);
}

int CSkewCalculate::CalWordLinePos(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& lines) {
    // The height goes before the width in this call.
    corners::WordBands(components, image.m_nHeight, image.m_nWidth, lines);
    return 1;
}

// A null profile leaves lines unchanged and still returns 1.
int CSkewCalculate::CalWordLinePos(double* profile, int length, int width, std::vector<tagRECT>& lines) {
    if (profile) corners::ProfileBands(profile, length, width, lines);
    return 1;
}

int CSkewCalculate::EstimateSkew(CRawImage& image, std::vector<tagRECT>& components, std::vector<tagRECT>& lines,
                                 double& angle) {
    std::vector<KNNC> chains;
    // One vector is passed along for all bands, so the angle is estimated from the whole page and
    // not band by band.
    for (const tagRECT& line : lines) CalCurLineNCC(line, components, chains);
    return EstimateSkew(image, chains, angle);
}

bool CSkewCalculate::CalCurLineNCC(tagRECT line, std::vector<tagRECT>& components, std::vector<KNNC>& chains) {
    return corners::ChainsOfBand(line, components, kNeighbourDivisor, kMinChain, chains);
}

int CSkewCalculate::EstimateSkew(CRawImage& image, std::vector<KNNC>& chains, double& angle) {
    return Estimator().EstimateSkew(image, chains, angle);
}

// Uses the same divisor as CalCurLineNCC, which keeps this test in step with the chains built
// there.
bool CSkewCalculate::IsValidNNC(const tagRECT& left, const tagRECT& right) {
    return corners::IsChainNeighbour(left, right, kNeighbourDivisor);
}

int CSkewCalculate::EstimateSkewBySingleLine(std::vector<tagRECT>& rects, double& angle) {
    return Estimator().EstimateSkewBySingleLine(rects, angle);
}

int CSkewCalculate::EraseVerStroke(CRawImage& image, int maxLength) { return Estimator().EraseVerStroke(image, maxLength); }

int CSkewCalculate::CalculateSkewByHorLine(CRawImage& image, double& angle) {
    CRawImage processed(image);
    // Strokes are erased on a copy, before the dilation could thicken them; the caller's image
    // stays unchanged.
    EraseVerStroke(processed, kStrokeMaxLength);
    processed.binDilate(nullptr, kHorizontal, kLineDilation);
    std::vector<tagRECT> lines;
    CalculateHorLinePos(processed, lines);
    if (lines.size() < 3) return 0;
    return EstimateSkewByLine(processed, lines, angle);
}

// Selects from the stored components, not from the raster, and appends without clearing. Both
// limits are strict: 401 wide and 99 high passes, 400 wide does not.
int CSkewCalculate::CalculateHorLinePos(CRawImage& /*image*/, std::vector<tagRECT>& lines) {
    for (const tagRECT& r : m_vecCC) {
        if (r.bottom - r.top < kLineMaxHeight && r.right - r.left > kLineMinWidth) lines.push_back(r);
    }
    return 1;
}

// Needs three lines and otherwise returns 0 without touching the angle. The caller's vector is
// reordered by the sort, whose first three entries are used.
int CSkewCalculate::EstimateSkewByLine(CRawImage& image, std::vector<tagRECT>& lines, double& angle) {
    if (lines.size() < 3) return 0;
    std::stable_sort(lines.begin(), lines.end(), sort_line_length);
    // One slope variable serves the three lines, so a failed fit repeats the slope before it.
    double slope = 0;
    double slopes[3];
    for (int i = 0; i < 3; ++i) {
        CalculateLineDirection(image, lines[static_cast<size_t>(i)], slope);
        slopes[i] = slope;
    }
    std::sort(slopes, slopes + 3);
    // The median keeps one stray line from spoiling the result: slopes of 0.01, 0.02 and 0.30 give
    // -atan(0.02), about -0.02 radians.
    angle = -std::atan(slopes[1]);
    return 1;
}

int CSkewCalculate::CalculateLineDirection(CRawImage& image, tagRECT line, double& slope) {
    return Estimator().CalculateLineDirection(image, line, slope);
}

int CSkewCalculate::LeastSquare(std::vector<tagPOINT>& points, double& slope) { return Estimator().LeastSquare(points, slope); }

int CSkewCalculate::UnionCC(std::vector<tagRECT>& rects) { return Estimator().UnionCC(rects); }
