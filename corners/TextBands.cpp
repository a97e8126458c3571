/*
 * Groups character rectangles into text bands and cuts each band into runs of neighbours.
 * WordBands sums the rectangles into one value per row and passes the smoothed sums to
 * ProfileBands; a resulting band then goes to ChainsOfBand, which asks IsChainNeighbour where to
 * cut. The functions share no state, and chains are appended, so several bands can fill one
 * vector.
 */
#include "corners/TextBands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace corners {

void ProfileBands(double* profile, int height, int width, std::vector<tagRECT>& bands) {
    CSkewEstimation::CalWordLinePos(profile, height, width, bands);
}

void WordBands(const std::vector<tagRECT>& components, int height, int width, std::vector<tagRECT>& bands) {
    if (height <= 0) return;
    std::vector<double> profile(static_cast<size_t>(height), 0.0);
    for (const tagRECT& r : components) {
        const int32_t t = static_cast<int32_t>(r.top), b = static_cast<int32_t>(r.bottom);
        const int32_t h = b - t < 2 ? 1 : b - t;
        for (int32_t y = std::max(t, 0); y < b && y < height; ++y) {
            // With top 10 and bottom 20, row 10 adds 0, row 15 adds 1 and row 19 adds 0.2; a
            // rectangle one row high adds nothing.
            const float weight = 1.0f - static_cast<float>(std::abs(t + b - 2 * y)) / static_cast<float>(h);
            profile[static_cast<size_t>(y)] += static_cast<double>(weight);
        }
    }
    std::vector<double> smoothed = CSkewEstimation::MedianSmoothed(profile);
    ProfileBands(smoothed.data(), height, width, bands);
}

bool IsChainNeighbour(const tagRECT& a, const tagRECT& b, int divisor) {
    const int32_t ha = static_cast<int32_t>(a.bottom - a.top), hb = static_cast<int32_t>(b.bottom - b.top);
    // With divisor 2, heights 20 and 22 give m = 10 and allow gaps up to 23, negative ones
    // included. A height below the divisor makes m 0, and no pair passes.
    const int32_t m = std::min(ha / divisor, hb / divisor);
    const int32_t gap = static_cast<int32_t>(b.left) - static_cast<int32_t>(a.right);
    const int64_t cyA = (a.top + a.bottom) / 2, cyB = (b.top + b.bottom) / 2;
    return std::abs(ha - hb) < m && gap < static_cast<int32_t>(ha * 1.2) && std::llabs(cyB - cyA) <= m;
}

bool ChainsOfBand(const tagRECT& band, const std::vector<tagRECT>& components, int divisor, size_t minLength,
                  std::vector<KNNC>& chains) {
    std::vector<tagRECT> members;
    for (const tagRECT& r : components) {
        if (Meets(r, band)) members.push_back(r);
    }
    if (members.empty()) return false;
    std::stable_sort(members.begin(), members.end(), CSkewEstimation::sort_x);
    KNNC chain;
    auto close = [&]() {
        if (chain.m_vecRect.size() >= minLength) chains.push_back(chain);
        chain.m_vecRect.clear();
    };
    for (const tagRECT& r : members) {
        if (!chain.m_vecRect.empty() && !IsChainNeighbour(chain.m_vecRect.back(), r, divisor)) close();
        chain.m_vecRect.push_back(r);
    }
    close();
    return true;
}

}  // namespace corners
