/*
 * Looks for the long character rows of a machine-readable zone and names the format by their
 * lengths. A crop with a margin is binarised and reduced to character-sized blobs, which are
 * grouped into text bands and then into chains of neighbours. The chains give the tilt, the zone
 * rectangle and the format code. Blobs, bands and chains stay in crop coordinates; DetectCode
 * shifts the rectangle back to the image at the end.
 */
#include "corners/DetectMRCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "corners/TextBands.h"
#include "corners/TextRows.h"

namespace {

constexpr int32_t kCropMargin = 20;
constexpr int kBlockBinariser = 6;
constexpr int32_t kMinBlobHeight = 10;
constexpr int32_t kMinBlobArea = 30;
constexpr int32_t kMaxBlobArea = 2000;
constexpr int kNeighbourDivisor = 2;
constexpr size_t kMinChain = 29;
constexpr size_t kMinAngleChain = 5;
constexpr int32_t kZoneMarginX = 40;
constexpr int32_t kZoneMarginY = 20;

int32_t Lo(int64_t v) { return static_cast<int32_t>(v); }

}  // namespace

std::vector<tagRECT> CDetectMRCode::Blobs(CRawImage& binary) {
    return corners::CharacterBlobs(binary, kMinBlobHeight, kMinBlobArea, kMaxBlobArea);
}

int CDetectMRCode::DetectCode(CRawImage& image, tagRECT search, tagRECT& zone, float& angle) {
    zone = search;
    angle = 0;
    if (image.IsEmpty()) return kNoZone;
    const int32_t width = image.m_nWidth, height = image.m_nHeight;
    const tagRECT cropRect{std::max(Lo(search.left) - kCropMargin, 0), std::max(Lo(search.top) - kCropMargin, 0),
                           std::min(Lo(search.right) + kCropMargin, width),
                           std::min(Lo(search.bottom) + kCropMargin, height)};
    CRawImage crop;
    if (!image.Crop(&crop, cropRect) || crop.IsEmpty()) return kNoZone;
    crop.GrayToBinary(nullptr, kBlockBinariser);
    std::vector<tagRECT> blobs = Blobs(crop);

    // JudgeType writes the zone from two chains up, and its left and top are then 0 or more, so
    // this value survives only when nothing was written.
    const tagRECT unset{INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    tagRECT found = unset;
    const int code = JudgeType(crop, blobs, search, found, angle);
    // A zone that was not found stays the search rectangle, already in image coordinates.
    if (found.left == unset.left && found.top == unset.top && found.right == unset.right &&
        found.bottom == unset.bottom)
        return code;
    // This is the crop's left plus 20 in either case: 100 for a crop at 80, and 20 for a search at
    // 5 with its crop at 0. The zone therefore comes out 20 pixels wider on each side than a plain
    // shift: with the search at 100, a found span of 30 to 500 maps to 90 to 600 instead of 110 to
    // 580, before clamping.
    const int32_t cl = std::max(Lo(search.left), kCropMargin);
    const int32_t ct = Lo(cropRect.top);
    const int32_t left = cl + Lo(found.left) - 2 * kCropMargin;
    zone.left = left > 0 ? left : 0;
    zone.right = std::min(cl + Lo(found.right), width);
    zone.top = Lo(found.top) + ct;
    zone.bottom = Lo(found.bottom) + ct;
    return code;
}

int CDetectMRCode::JudgeType(CRawImage& crop, std::vector<tagRECT>& blobs, tagRECT /*unused*/, tagRECT& zone,
                             float& angle) {
    std::vector<tagRECT> bands;
    CalWordLinePos(crop, blobs, bands);
    std::vector<VECNNC> chains;
    for (const tagRECT& band : bands) CalCurLineNCC(band, blobs, chains);
    // Runs before the chain count is tested, so a single chain still yields a tilt although no
    // zone is reported.
    CalAngle(crop, chains, angle);
    if (chains.size() < 2) return kNoZone;

    const std::vector<tagRECT>& f = chains.front().m_vecRect;
    const std::vector<tagRECT>& l = chains.back().m_vecRect;
    zone.left = std::max(Lo(std::min(f.front().left, l.front().left)) - kZoneMarginX, 0);
    // The top comes from the first chain and the bottom from the last, which relies on chains
    // being listed from the top row down.
    zone.top = std::max(Lo(std::min(f.front().top, f.back().top)) - kZoneMarginY, 0);
    zone.right = std::min(Lo(std::max(f.back().right, l.back().right)) + kZoneMarginX, crop.m_nWidth);
    zone.bottom = std::min(Lo(std::max(l.front().bottom, l.back().bottom)) + kZoneMarginY, crop.m_nHeight);

    const auto size = [&](size_t i) { return static_cast<int>(chains[i].m_vecRect.size()); };
    if (chains.size() == 2 && std::abs(size(0) - size(1)) <= 1) {
        if (size(0) == 44) return kTwoLines44;
        if (size(0) == 36) return kTwoLines36;
        // The zone stays written although the code is 0, so DetectCode still maps it to the image.
        return kNoZone;
    }
    if (chains.size() == 3 && std::abs(size(0) - size(1)) <= 1 && std::abs(size(0) - size(2)) <= 1 && size(1) == 30)
        return kThreeLines30;
    return kNoZone;
}

bool CDetectMRCode::CalWordLinePos(CRawImage& crop, std::vector<tagRECT>& blobs, std::vector<tagRECT>& bands) {
    corners::WordBands(blobs, crop.m_nHeight, crop.m_nWidth, bands);
    return true;
}

int CDetectMRCode::CalWordLinePos(double* profile, int rows, int width, std::vector<tagRECT>& bands) {
    if (profile) corners::ProfileBands(profile, rows, width, bands);
    return 1;
}

void CDetectMRCode::CalCurLineNCC(tagRECT band, std::vector<tagRECT>& blobs, std::vector<VECNNC>& chains) {
    corners::ChainsOfBand(band, blobs, kNeighbourDivisor, kMinChain, chains);
}

bool CDetectMRCode::IsValidNNC(const tagRECT& previous, const tagRECT& next) {
    return corners::IsChainNeighbour(previous, next, kNeighbourDivisor);
}

bool CDetectMRCode::CalAngle(CRawImage& /*unused*/, std::vector<VECNNC>& chains, float& angle) {
    if (chains.empty() || chains.front().m_vecRect.size() < kMinAngleChain) return false;
    std::vector<double> slopes;
    for (size_t i = 0; i < chains.size() && i < 3; ++i) {
        const tagRECT& f = chains[i].m_vecRect.front();
        const tagRECT& g = chains[i].m_vecRect.back();
        const int32_t dx = Lo((g.left + g.right) / 2) - Lo((f.left + f.right) / 2);
        // First bottom minus last, because rows count downwards: 120 to 110 over 500 columns gives
        // 0.02, rising text. The lower bound of 1 prevents division by zero.
        slopes.push_back(static_cast<double>(Lo(f.bottom - g.bottom)) / std::max(dx, 1));
    }
    std::sort(slopes.begin(), slopes.end());
    // With two chains index 1 picks the larger slope; with three it is the middle one.
    angle = static_cast<float>(std::atan(slopes[slopes.size() / 2]));
    return true;
}
