/*
 * Chooses how far a photograph can be reduced before it is read, and makes the reduced copy. The
 * factor comes from the pitch of the zone found in it, or from the pixel count where no zone was
 * found; 1 means no reduction. ReducedSet applies a factor to a set, whole factors through
 * ReduceImage and fractions through ReduceByFraction, and ReducedSetMemo keeps the latest result.
 * Both answer a factor of 1 or a failure with an empty set, which tells the caller there is no
 * reduced copy.
 */
#include "frontend/zone/FittedSet.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace frontend {

double FittedReduction(const PhotoZone& zone) {
    // Written as a negation so that a NaN pitch also gives 1. A pitch of 75 gives 75 / 30 = 2.5,
    // cut to 2, which leaves 37.5 pixels; the cap of 1000 keeps the cast within int.
    if (!(zone.pitch >= 2 * kFittedZonePitch)) return 1;
    return static_cast<int>(std::min(zone.pitch / kFittedZonePitch, 1000.0));
}

double FittedFraction(const PhotoZone& zone, const CRawImage& image) {
    if (zone.pitch >= 2 * kFittedZonePitch || !(zone.pitch >= kFittedFractionFrom * kFittedZonePitch) ||
        static_cast<long long>(image.m_nWidth) * image.m_nHeight < kFittedMinPixels)
        return FittedReduction(zone);
    // Reached for pitches from 37.5 to just under 60: 45 gives 384 / 256 = 1.5. Rounding down
    // keeps the reduced pitch from falling under 30.
    return std::floor(256 * zone.pitch / kFittedZonePitch) / 256;
}

int FrameReduction(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const double pixels = static_cast<double>(width) * height;
    // 4000 x 3000 pixels are 6 times the target; the root, 2.45, is cut to 2 and leaves 2000 x
    // 1500.
    return std::max(1, static_cast<int>(std::sqrt(pixels / static_cast<double>(kFittedFramePixels))));
}

bool WorthFitting(const CRawImage& image) {
    return !image.IsEmpty() && static_cast<long long>(image.m_nWidth) * image.m_nHeight >= kFittedMinPixels;
}

double FittedReduction(const CRawImage& image, const std::vector<PhotoZone>& zones) {
    if (!WorthFitting(image)) return 1;
    return zones.empty() ? FrameReduction(image.m_nWidth, image.m_nHeight) : FittedReduction(zones.front());
}

namespace {

// The source pixels a cell of a fractional reduction covers along one axis and how much of each
// (in 256ths of a pixel): cell i covers [i scale, (i + 1) scale) in 256ths.
struct Coverage {
    int first = 0;
    std::vector<int> weights;
};

// With scale 384, cell 0 takes pixel 0 whole and half of pixel 1 (256, 128), and cell 1 the other
// half and pixel 2 (128, 256). Each cell's weights sum to scale as long as cells * scale stays
// within sourceLength * 256.
std::vector<Coverage> Coverages(int cells, int scale, int sourceLength) {
    std::vector<Coverage> out(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        const int64_t from = static_cast<int64_t>(i) * scale, to = from + scale;
        Coverage& c = out[static_cast<size_t>(i)];
        c.first = static_cast<int>(from / 256);
        for (int64_t s = c.first; s * 256 < to && s < sourceLength; ++s)
            c.weights.push_back(static_cast<int>(std::min<int64_t>(to, (s + 1) * 256) - std::max<int64_t>(from, s * 256)));
    }
    return out;
}

}  // namespace

bool ReduceByFraction(const CRawImage& image, int scale, CRawImage& out) {
    // Emptied before image is read, so out must not be the same object as image.
    out = CRawImage();
    if (scale <= 256 || scale > 256 * 256 || image.IsEmpty() || (image.m_nBitCount != 8 && image.m_nBitCount != 24))
        return false;
    // Rounded down, so that no cell reaches past the source: 1000 pixels at scale 384 give 666
    // cells covering 999 pixels, and the last pixel is dropped.
    const int width = static_cast<int>(static_cast<int64_t>(image.m_nWidth) * 256 / scale);
    const int height = static_cast<int>(static_cast<int64_t>(image.m_nHeight) * 256 / scale);
    if (width < 1 || height < 1 || !out.Init(width, height, image.m_nBitCount, image.m_nXDpi) || out.IsEmpty()) {
        out = CRawImage();
        return false;
    }
    const int channels = image.m_nBitCount / 8;
    const std::vector<Coverage> across = Coverages(width, scale, image.m_nWidth);
    const std::vector<Coverage> down = Coverages(height, scale, image.m_nHeight);
    // A cell's weights sum to scale squared: at most 2^32 / 255 is summed in 64 bits.
    const uint64_t area = static_cast<uint64_t>(scale) * static_cast<uint64_t>(scale);
    const size_t values = static_cast<size_t>(width) * channels;
    std::vector<uint64_t> row(values), sums(values);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), uint64_t{0});
        const Coverage& cy = down[static_cast<size_t>(y)];
        for (size_t k = 0; k < cy.weights.size(); ++k) {
            // Each source row is first summed across into row, then added to sums by its weight
            // down, so a pixel counts by the product of its two weights.
            const unsigned char* source = image.m_ppRows[cy.first + static_cast<int>(k)];
            for (int x = 0; x < width; ++x) {
                const Coverage& cx = across[static_cast<size_t>(x)];
                for (int c = 0; c < channels; ++c) {
                    uint64_t sum = 0;
                    for (size_t j = 0; j < cx.weights.size(); ++j)
                        sum += static_cast<uint64_t>(cx.weights[j]) * source[(static_cast<size_t>(cx.first) + j) * channels + c];
                    row[static_cast<size_t>(x) * channels + c] = sum;
                }
            }
            for (size_t i = 0; i < values; ++i) sums[i] += static_cast<uint64_t>(cy.weights[k]) * row[i];
        }
        unsigned char* d = out.m_ppRows[y];
        for (size_t i = 0; i < values; ++i) d[i] = static_cast<unsigned char>(sums[i] / area);
    }
    return true;
}

ImageSet ReducedSet(ImageSet& set, double factor) {
    ImageSet out;
    if (!(factor > 1)) return out;
    const bool whole = factor == std::floor(factor);
    out.reserve(set.size());
    for (ImageSetEntry& entry : set) {
        ImageSetEntry reduced;
        reduced.m_nLightType = entry.m_nLightType;
        reduced.m_nXResolution = entry.m_nXResolution;
        reduced.m_nYResolution = entry.m_nYResolution;
        reduced.m_nImageFlag = entry.m_nImageFlag;
        if (!entry.m_ColorImage.IsEmpty()) {
            if (whole)
                entry.m_ColorImage.ReduceImage(&reduced.m_ColorImage, static_cast<int>(factor));
            else
                ReduceByFraction(entry.m_ColorImage, static_cast<int>(std::lround(factor * 256)), reduced.m_ColorImage);
            // One image that fails discards the whole set, so a caller never gets a partial one. A
            // factor that rounds to 256/256, such as 1.001, ends here too.
            if (reduced.m_ColorImage.IsEmpty()) return ImageSet();
            // The resolution falls with the pixels, so the physical size stays about the same: 300
            // dpi at 1.5 becomes 200.
            reduced.m_ColorImage.m_nXDpi = std::max(1, static_cast<int>(entry.m_ColorImage.m_nXDpi / factor));
            reduced.m_ColorImage.m_nYDpi = std::max(1, static_cast<int>(entry.m_ColorImage.m_nYDpi / factor));
            reduced.m_ColorImage.m_bResolutionFromFile = entry.m_ColorImage.m_bResolutionFromFile;
            reduced.m_ColorImage.m_nLightType = entry.m_ColorImage.m_nLightType;
        }
        out.push_back(std::move(reduced));
    }
    return out;
}

ImageSet ReducedSetMemo::Of(ImageSet& set, double factor, uint64_t serial) {
    if (!(factor > 1)) return ImageSet();
    // The set's contents are not compared, so a changed set needs a new serial. An empty m_set
    // counts as nothing kept: Forget need only clear it, and a failed reduction is tried again at
    // the next call.
    if (m_set.empty() || factor != m_factor || serial != m_serial) {
        m_set = ReducedSet(set, factor);
        m_serial = serial;
        m_factor = factor;
    }
    return m_set;
}

}  // namespace frontend
