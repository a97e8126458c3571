/*
 * Turns part of a grey image into character boxes, text rows and a slant. A rectangle is clipped,
 * halved and binarised; the components of a binary image are filtered by size and shape; the
 * survivors are cut into rows, and neighbouring centres give a slope. The functions share no
 * state, but the row cut relies on input ordered by top, as the blob filter leaves it.
 */
#include "corners/TextRows.h"

#include <algorithm>

#include "corners/CornerImages.h"

namespace corners {

namespace {
constexpr int32_t kMaxElongation = 3;
constexpr double kUprightSlope = 1.5707965;
constexpr int kBlockBinariser = 6;
}  // namespace

CRawImage HalvedBinaryCrop(CRawImage& image, const tagRECT& rect, tagRECT& cropped) {
    // Set before any early return. The result is at half scale, so its column x lies at
    // cropped.left + 2x in the image.
    cropped = tagRECT{std::clamp<int64_t>(rect.left, 0, image.m_nWidth), std::clamp<int64_t>(rect.top, 0, image.m_nHeight),
                      std::clamp<int64_t>(rect.right, 0, image.m_nWidth),
                      std::clamp<int64_t>(rect.bottom, 0, image.m_nHeight)};
    CRawImage crop, half;
    if (image.IsEmpty() || cropped.right <= cropped.left || cropped.bottom <= cropped.top) return half;
    if (!image.Crop(&crop, cropped) || crop.IsEmpty()) return half;
    crop.ReduceImage(&half, 2);
    if (half.IsEmpty()) return half;
    half.GrayToBinary(nullptr, kBlockBinariser);
    return half;
}

std::vector<tagRECT> CharacterBlobs(CRawImage& binary, int32_t minHeight, int64_t minArea, int64_t maxArea) {
    std::vector<tagRECT> kept;
    for (const tagRECT& r : ConnectedRects(binary)) {
        const int32_t w = static_cast<int32_t>(r.right - r.left), h = static_cast<int32_t>(r.bottom - r.top);
        const int64_t area = static_cast<int64_t>(w) * h;
        // Whole division: a box 39 high and 10 wide gives 3 and passes, 40 by 10 gives 4 and
        // fails. Zero width counts as 0 to avoid dividing by it.
        const int32_t elongation = w == 0 ? 0 : h / w;
        if (h >= minHeight && area >= minArea && area <= maxArea && elongation <= kMaxElongation) kept.push_back(r);
    }
    return kept;
}

std::vector<std::vector<tagRECT>> GroupRows(const std::vector<tagRECT>& rects, int32_t slack, size_t minCount) {
    std::vector<std::vector<tagRECT>> rows;
    if (rects.empty()) return rows;
    std::vector<tagRECT> row;
    int32_t lowest = static_cast<int32_t>(rects.front().bottom);
    auto close = [&]() {
        if (row.size() >= minCount) rows.push_back(row);
        row.clear();
    };
    for (const tagRECT& r : rects) {
        // With lowest at 50 and a slack of 5, a top of 55 stays in the row and 56 opens a new one.
        if (!row.empty() && static_cast<int32_t>(r.top) > lowest + slack) close();
        row.push_back(r);
        lowest = std::max(lowest, static_cast<int32_t>(r.bottom));
    }
    // The last row has no successor to close it.
    close();
    return rows;
}

double MedianStepSlope(const std::vector<tagRECT>& rects) {
    if (rects.size() < 2) return 0;
    std::vector<double> slopes;
    for (size_t i = 0; i + 1 < rects.size(); ++i) {
        const int64_t cx0 = (rects[i].left + rects[i].right) / 2, cy0 = (rects[i].top + rects[i].bottom) / 2;
        const int64_t cx1 = (rects[i + 1].left + rects[i + 1].right) / 2;
        const int64_t cy1 = (rects[i + 1].top + rects[i + 1].bottom) / 2;
        // y grows downward, so the difference is taken as first minus second to make a rising step
        // positive.
        slopes.push_back(cx0 == cx1 ? kUprightSlope : static_cast<double>(cy0 - cy1) / static_cast<double>(cx1 - cx0));
    }
    std::sort(slopes.begin(), slopes.end());
    return slopes[slopes.size() / 2];
}

}  // namespace corners
