/*
 * Finds the row of characters near a card's bottom edge and works back from it to the card's
 * rectangle. Both ConfirmSide forms cut a band around the expected row, collect its blobs, let
 * CalIDPos pick a run and let ResizeRegionByID grow it to card size. The first form takes the tilt
 * from the run itself, the second from the whole card area, and the second can retry along the top
 * edge for an upside-down card. No results stay in the object; m_fMaxAngle and m_bDetect180 are
 * settings.
 */
#include "corners/ConfirmSideByID.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/SkewCalculate.h"
#include "corners/TextRows.h"
#include "detect/ImageScale.h"

namespace {

constexpr int kBlockBinariser = 6;
// These three limits apply to the halved band, so a height of 5 stands for about 10 image rows.
constexpr int32_t kMinBlobHeight = 5;
constexpr int64_t kMinBlobArea = 50;
constexpr int64_t kMaxBlobArea = 500;
constexpr int32_t kRowSlack = 5;
constexpr size_t kMinLine = 16;
constexpr size_t kMaxLine = 19;
constexpr double kPiApprox = 3.141593;

int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }

bool IsLineLength(size_t n) { return n >= kMinLine && n <= kMaxLine; }

// Card height and width from the line's blob heights (0 for fewer than two blobs).
void CardSize(const std::vector<tagRECT>& line, int32_t& height, int32_t& width) {
    height = width = 0;
    if (line.size() < 2) return;
    int32_t sum = 0, largest = 0;
    for (const tagRECT& r : line) {
        const int32_t h = Lo(r.bottom - r.top);
        sum += h;
        largest = std::max(largest, h);
    }
    const int32_t mean = sum / static_cast<int32_t>(line.size());
    // With all blobs 29 high, mean + largest is 58, so the height is 540 and the width 85 * 540 /
    // 55 = 834.
    height = (mean + largest) * 540 / 58;
    width = 85 * height / 55;
}

tagRECT Band(int64_t left, int64_t top, int64_t right, int64_t bottom) { return tagRECT{left, top, right, bottom}; }

}  // namespace

bool CompareTop(const tagRECT& a, const tagRECT& b) { return a.top < b.top; }
bool CompareLeft(const tagRECT& a, const tagRECT& b) { return a.left < b.left; }
bool CompareRight(const tagRECT& a, const tagRECT& b) { return a.right > b.right; }

std::vector<tagRECT> CConfirmSideByID::BandBlobs(CRawImage& image, const tagRECT& band) {
    tagRECT cropped;
    CRawImage binary = corners::HalvedBinaryCrop(image, band, cropped);
    std::vector<tagRECT> blobs = corners::CharacterBlobs(binary, kMinBlobHeight, kMinBlobArea, kMaxBlobArea);
    for (tagRECT& r : blobs) {
        // Blob coordinates count halved pixels from the crop's corner: 40 in a crop starting at
        // 100 becomes 180.
        r.left = 2 * Lo(r.left) + Lo(cropped.left);
        r.right = 2 * Lo(r.right) + Lo(cropped.left);
        r.top = 2 * Lo(r.top) + Lo(cropped.top);
        r.bottom = 2 * Lo(r.bottom) + Lo(cropped.top);
    }
    return blobs;
}

// Tests each edge on its own. A region 850 x 550 with n = 10 lets left and right differ by 85, top
// and bottom by 55.
bool CConfirmSideByID::NearRegion(const tagRECT& rect, const tagRECT& region, int n) {
    const int32_t tx = n > 0 ? Lo(region.right - region.left) / n : 0;
    const int32_t ty = n > 0 ? Lo(region.bottom - region.top) / n : 0;
    const auto within = [](int64_t v, int64_t ref, int32_t tolerance) { return v >= ref - tolerance && v <= ref + tolerance; };
    return within(rect.left, region.left, tx) && within(rect.top, region.top, ty) && within(rect.right, region.right, tx) &&
           within(rect.bottom, region.bottom, ty);
}

void CConfirmSideByID::CalIDPos(std::vector<tagRECT>& blobs, std::vector<tagRECT>& line, int mode) {
    line.clear();
    for (std::vector<tagRECT>& row : corners::GroupRows(blobs, kRowSlack, kMinLine)) {
        if (mode == 0) std::stable_sort(row.begin(), row.end(), CompareLeft);
        if (mode == 1) std::stable_sort(row.begin(), row.end(), CompareRight);
        // The blob two thirds along the row, index 12 of 18, sets the allowed gap: if it is 30
        // high, gaps must stay below 18.
        const tagRECT& reference = row[2 * row.size() / 3];
        const int32_t g = 3 * Lo(reference.bottom - reference.top) / 5;
        line.assign(1, row[0]);
        for (size_t i = 1; i < row.size(); ++i) {
            const tagRECT& previous = row[i - 1];
            const tagRECT& blob = row[i];
            // Gaps are signed, so overlapping blobs count as near. A mode other than 0 or 1 makes
            // nothing near and yields no line.
            const bool near = (mode == 0 && Lo(blob.left) - Lo(previous.right) < g) ||
                              (mode == 1 && Lo(previous.left) - Lo(blob.right) < g);
            if (near) {
                line.push_back(blob);
                continue;
            }
            // A wide gap ends a run that is long enough, while a shorter run is dropped and
            // restarts at this blob. A run above 19 fails the length test below, and the next row
            // is tried.
            if (line.size() >= kMinLine) break;
            line.assign(1, blob);
        }
        if (IsLineLength(line.size())) return;
    }
    line.clear();
}

void CConfirmSideByID::ResizeRegionByID(std::vector<tagRECT>& line, int width, int height, tagRECT& card, bool turned) {
    if (line.empty()) return;
    int32_t o = 0, wc = 0;
    CardSize(line, o, wc);
    const tagRECT& first = line.front();
    const tagRECT& middle = line[line.size() / 2];
    const auto clampRight = [&](int32_t v) { return v >= width ? width - 1 : v; };
    const auto clampBottom = [&](int32_t v) { return v >= height ? height - 1 : v; };
    if (!turned) {
        // The first blob is the leftmost here. For a card 834 x 540 the left edge goes 294 before
        // it and the top 441 above the middle blob; right and bottom follow from the limited left
        // and top.
        card.left = std::max(Lo(first.left) - 30 * wc / 85, 1);
        card.top = std::max(Lo(middle.top) - 45 * o / 55, 1);
        card.right = clampRight(Lo(card.left) + wc);
        card.bottom = clampBottom(Lo(card.top) + o);
    } else {
        // A turned line must come from mode 1, so that first is the rightmost blob; the same
        // offsets then run the other way.
        card.right = clampRight(Lo(first.right) + 30 * wc / 85);
        card.bottom = clampBottom(Lo(middle.bottom) + 45 * o / 55);
        card.left = std::max(Lo(card.right) - wc, 1);
        card.top = std::max(Lo(card.bottom) - o, 1);
    }
}

void CConfirmSideByID::CalAngle(std::vector<tagRECT>& line, float& angle) {
    angle = line.size() < kMinLine ? 0.0f : static_cast<float>(std::atan(corners::MedianStepSlope(line)));
}

bool CConfirmSideByID::CalIDRegionElem(std::vector<tagRECT>& line, int& maxHeight, int& maxWidth, int& meanWidth,
                                       int& meanHeight) {
    if (line.size() < 2) return false;
    int32_t sumW = 0, sumH = 0, bigW = 0, bigH = 0;
    for (const tagRECT& r : line) {
        const int32_t w = Lo(r.right - r.left), h = Lo(r.bottom - r.top);
        sumW += w;
        sumH += h;
        bigW = std::max(bigW, w);
        bigH = std::max(bigH, h);
    }
    const int32_t n = static_cast<int32_t>(line.size());
    maxHeight = bigH;
    maxWidth = bigW;
    meanWidth = sumW / n;
    meanHeight = sumH / n;
    return true;
}

bool CConfirmSideByID::ConfirmSide(CRawImage& image, tagRECT region, int corners[4][2], int n, float& angle) {
    const int32_t h = Lo(region.bottom - region.top);
    // For a region 480 high the band runs from 140 above its bottom edge to 60 below it.
    const tagRECT band = Band(region.left, Lo(region.bottom) - 7 * h / 24, region.right, Lo(region.bottom) + h / 8);
    tagRECT cropped{std::clamp<int64_t>(band.left, 0, image.m_nWidth), std::clamp<int64_t>(band.top, 0, image.m_nHeight),
                    std::clamp<int64_t>(band.right, 0, image.m_nWidth), std::clamp<int64_t>(band.bottom, 0, image.m_nHeight)};
    CRawImage crop, half;
    std::vector<tagRECT> blobs;
    if (!image.IsEmpty() && cropped.right > cropped.left && cropped.bottom > cropped.top && image.Crop(&crop, cropped) &&
        !crop.IsEmpty() && CImageScale::ImageScale(crop, half, 0.5, 0.5, 1) && !half.IsEmpty()) {
        half.GrayToBinary(nullptr, kBlockBinariser);
        blobs = corners::CharacterBlobs(half, kMinBlobHeight, kMinBlobArea, kMaxBlobArea);
        const auto back = [](int64_t v, int64_t origin) {
            return static_cast<int64_t>(static_cast<float>(2 * v) + static_cast<float>(origin));
        };
        for (tagRECT& r : blobs)
            r = tagRECT{back(r.left, cropped.left), back(r.top, cropped.top), back(r.right, cropped.left),
                        back(r.bottom, cropped.top)};
    }
    std::vector<tagRECT> line;
    CalIDPos(blobs, line, 0);
    // When no line was found, card stays all zero and the angle is 0, so the tilt test passes and
    // NearRegion decides.
    tagRECT card{};
    ResizeRegionByID(line, image.m_nWidth, image.m_nHeight, card, false);
    CalAngle(line, angle);
    if (std::fabs(angle * 180 / kPiApprox) > m_fMaxAngle) return false;
    if (!NearRegion(card, region, n)) return false;
    // Corners run clockwise from the top left and are written only on success; angle is set either
    // way.
    const int64_t xs[4] = {card.left, card.right, card.right, card.left};
    const int64_t ys[4] = {card.top, card.top, card.bottom, card.bottom};
    for (int i = 0; i < 4; ++i) {
        corners[i][0] = static_cast<int>(xs[i]);
        corners[i][1] = static_cast<int>(ys[i]);
    }
    return true;
}

int CConfirmSideByID::ConfirmSide(CRawImage& image, tagRECT region, int n, tagRECT& card, float& angle, bool& turned,
                                  bool source) {
    turned = false;
    const int32_t h = Lo(region.bottom - region.top);
    // Without source the search follows the caller's card, and region supplies only the height h.
    const tagRECT& base = source ? region : card;
    const int32_t bottom = Lo(base.bottom), top = Lo(base.top);
    tagRECT band = source ? Band(region.left, bottom - 7 * h / 24, region.right, bottom + h / 8)
                          : Band(card.left, bottom - 7 * h / 24, card.right, bottom);
    std::vector<tagRECT> blobs = BandBlobs(image, band);
    std::vector<tagRECT> line;
    CalIDPos(blobs, line, 0);
    // Only a missing line at the bottom starts the search along the top edge. turned stays true
    // even if the answer is later 1.
    if (line.empty()) {
        if (!m_bDetect180) return 0;
        band = source ? Band(region.left, top - h / 8, region.right, top + 7 * h / 24)
                      : Band(card.left, top, card.right, top + 7 * h / 24);
        blobs = BandBlobs(image, band);
        CalIDPos(blobs, line, 1);
        if (line.empty()) return 0;
        turned = true;
    }
    tagRECT derived = card;
    ResizeRegionByID(line, image.m_nWidth, image.m_nHeight, derived, turned);

    tagRECT cropped;
    CRawImage binary = corners::HalvedBinaryCrop(image, base, cropped);
    double skew = 0;
    // The skew is in radians, taken over the whole base rectangle. Without source, passing the
    // tilt test is enough for 2 and card is left alone.
    CSkewCalculate().CalculateSkew(binary, skew);
    angle = static_cast<float>(skew);
    const double degrees = static_cast<double>(angle) * 180 / kPiApprox;
    if (std::fabs(degrees) > m_fMaxAngle) return 1;
    if (!source) return 2;
    if (!NearRegion(derived, region, n)) return 1;
    card = derived;
    return 2;
}
