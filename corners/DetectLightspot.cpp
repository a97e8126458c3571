/*
 * Finds one compact patch of glare by thresholding and projection. The region's grey histogram
 * gives a level, the pixels above it become a point list, and the longest runs in the list's
 * column and row tallies bound the patch. Points inside that rectangle are tallied again to
 * tighten it, then tests of width, share, elongation and density decide. The point count is
 * checked before projecting because a later division relies on a non-empty list.
 */
#include "corners/DetectLightspot.h"

#include <algorithm>

namespace {

constexpr int kHistogramCount = 6000;
constexpr int kLowestThreshold = 170;
constexpr int kLowestLevel = 160;
constexpr int kRunStart = 4;
constexpr int kRunContinue = 3;
constexpr float kSmallSpotShare = 0.85f;
constexpr int kSmallSpotSide = 30;
constexpr int kMaxElongation = 2;
constexpr float kMinDensity = 0.1f;

int PixelValue(const CRawImage& image, int x, int y) {
    const unsigned char* row = image.m_ppRows[y];
    if (image.m_nBitCount == 8) return row[x];
    if (image.m_nBitCount == 24) return std::min({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
    return 0;
}

// The rectangle's rows and columns that lie in the image.
struct Span {
    int x0, x1, y0, y1;
};
Span Clip(const CRawImage& image, const tagRECT& r) {
    return Span{static_cast<int>(std::clamp<int64_t>(r.left, 0, image.m_nWidth)),
                static_cast<int>(std::clamp<int64_t>(r.right, 0, image.m_nWidth)),
                static_cast<int>(std::clamp<int64_t>(r.top, 0, image.m_nHeight)),
                static_cast<int>(std::clamp<int64_t>(r.bottom, 0, image.m_nHeight))};
}

// The longest run of the tally: first index and the index after it; (0, 0) without a run.
void LongestRun(const std::vector<int>& tally, int64_t& first, int64_t& end) {
    first = end = 0;
    int64_t best = 0;
    const size_t n = tally.size();
    size_t i = 0;
    while (i < n) {
        if (tally[i] < kRunStart) {
            ++i;
            continue;
        }
        size_t stop = i + 1;
        while (stop < n && tally[stop] >= kRunContinue) ++stop;
        // Strictly longer, so the first of equal runs wins. For the tally 0 4 3 3 2 5 the run is 1
        // to 4; the later 5 stands alone and does not replace it.
        if (static_cast<int64_t>(stop - i) > best) {
            best = static_cast<int64_t>(stop - i);
            first = static_cast<int64_t>(i);
            end = static_cast<int64_t>(stop);
        }
        i = stop + 1;
    }
}

}  // namespace

void CDetectLightspot::BrightCountLimits(int width, int height, int64_t& lowest, int64_t& highest) {
    const int64_t m = std::max(width, height);
    lowest = m * 400 / 1024;
    highest = m * 120000 / 1024;
}

int CDetectLightspot::CalculateBrightTH(CRawImage& image, tagRECT rect) {
    CRawImage grey;
    if (image.m_nBitCount == 24)
        image.TrueColorToGray(&grey, 0);
    else
        grey = image;
    if (grey.IsEmpty() || grey.m_nBitCount != 8) return kLowestThreshold;
    int histogram[256] = {};
    const Span s = Clip(grey, rect);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) ++histogram[grey.m_ppRows[y][x]];
    int sum = 0;
    for (int v = 255; v >= kLowestLevel; --v) {
        sum += histogram[v];
        // The level returned is the one that pushed the total past 6000. With 4000 pixels at 255
        // and 2500 at 230 the result is 230, and as DetectLightspot takes values strictly above
        // it, the 2500 are left out.
        if (sum > kHistogramCount) return std::max(v, kLowestThreshold);
    }
    return kLowestThreshold;
}

bool CDetectLightspot::SearchLightSpotRegion(CRawImage& image, std::vector<tagPOINT>& points, tagRECT& rect) {
    if (points.empty() || image.IsEmpty() || image.m_nWidth <= 0 || image.m_nHeight <= 0) return false;
    rect = tagRECT{};
    std::vector<int> columns(static_cast<size_t>(image.m_nWidth), 0), rows(static_cast<size_t>(image.m_nHeight), 0);
    for (const tagPOINT& p : points) {
        if (p.x >= 0 && p.x < image.m_nWidth) ++columns[static_cast<size_t>(p.x)];
        if (p.y >= 0 && p.y < image.m_nHeight) ++rows[static_cast<size_t>(p.y)];
    }
    LongestRun(columns, rect.left, rect.right);
    LongestRun(rows, rect.top, rect.bottom);
    return true;
}

bool CDetectLightspot::DetectLightspot(CRawImage& image, tagRECT search, tagRECT& spot) {
    if (image.IsEmpty() || image.m_nBitCount == 1) return false;
    const int width = image.m_nWidth, height = image.m_nHeight;
    const int margin = std::min(width / 16, height / 16);
    const unsigned char threshold = static_cast<unsigned char>(CalculateBrightTH(image, search));

    tagRECT scan{std::max<int64_t>(search.left, margin), std::max<int64_t>(search.top, margin),
                 std::min<int64_t>(width - margin, search.right), std::min<int64_t>(height - margin, search.bottom)};
    const Span s = Clip(image, scan);
    std::vector<tagPOINT> points;
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x)
            if (PixelValue(image, x, y) > threshold) points.push_back(tagPOINT{x, y});
    const int64_t n = static_cast<int64_t>(points.size());
    int64_t lowest = 0, highest = 0;
    BrightCountLimits(width, height, lowest, highest);
    // For images with sides of 2 or less the lower limit rounds down to 0, so the empty list needs
    // its own test; the share below divides by n.
    if (n < lowest || n > highest || n == 0) return false;

    SearchLightSpotRegion(image, points, spot);
    // Points outside the first rectangle no longer count, so a column tally that stray pixels in
    // other rows had raised can now fall below 3 and narrow the run.
    std::vector<tagPOINT> gathered;
    for (const tagPOINT& p : points)
        if (spot.left <= p.x && p.x <= spot.right && spot.top <= p.y && p.y <= spot.bottom) gathered.push_back(p);
    SearchLightSpotRegion(image, gathered, spot);

    const int64_t w = spot.right - spot.left, h = spot.bottom - spot.top;
    if (w > width / 2) return false;
    int64_t inside = 0;
    for (const tagPOINT& p : gathered)
        if (spot.left < p.x && p.x < spot.right && spot.top < p.y && p.y < spot.bottom) ++inside;
    // Measured against all bright points of the scan, not just the gathered ones: 800 of 1000
    // inside gives 0.8, which refuses a spot 25 pixels wide but not one of 30 by 30.
    const float share = static_cast<float>(static_cast<double>(inside) / static_cast<double>(n));
    if ((w < kSmallSpotSide || h < kSmallSpotSide) && share < kSmallSpotShare) return false;
    const int64_t big = std::max(w, h), small = std::min(w, h);
    // Whole-number division: 89 by 30 gives 2 and passes, 90 by 30 gives 3 and fails. The zero
    // test comes first because an axis without a run has extent 0.
    if (small <= 0 || big / small > kMaxElongation) return false;
    return static_cast<float>(static_cast<double>(inside) / static_cast<double>(big * small)) > kMinDensity;
}
