/*
 * Chooses a whole-number factor for shrinking a large photograph and builds the shrunken image
 * set. The factor comes from the pitch of the first zone found in the image, or from the pixel
 * count when no zone is found; 1 means no reduction. Both memos recognise unchanged images by a
 * hash of sampled pixels, so repeated calls skip the zone search and the rescaling.
 */
#include "frontend/FittedSet.h"

#include <algorithm>
#include <cmath>

namespace frontend {

// Rounds down: a pitch of 2.5 times kFittedZonePitch gives 2, and anything under twice gives 1.
// The negated test also sends a NaN pitch to 1, and the cap at 1000 keeps the cast within int.
int FittedReduction(const PhotoZone& zone) {
    if (!(zone.pitch >= 2 * kFittedZonePitch)) return 1;
    return static_cast<int>(std::min(zone.pitch / kFittedZonePitch, 1000.0));
}

namespace {

// A sample of an image's pixels: its size and depth and the bytes of a grid of 64 x 64 of its
// pixels, hashed (FNV-1a).
uint64_t PixelSample(const CRawImage& image) {
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](uint64_t value) {
        for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ (value & 0xFF)) * 1099511628211ull;
    };
    mix(static_cast<uint64_t>(image.m_nWidth));
    mix(static_cast<uint64_t>(image.m_nHeight));
    mix(static_cast<uint64_t>(image.m_nBitCount));
    if (image.IsEmpty()) return hash;
    const int bytes = std::max(1, image.m_nBitCount / 8);
    for (int j = 0; j < 64; ++j) {
        // Scaling by 64 spreads the grid evenly: a height of 640 reads rows 0, 10, up to 630. A
        // side shorter than 64 repeats pixels and never runs past the end.
        const unsigned char* row = image.m_ppRows[static_cast<int64_t>(j) * image.m_nHeight / 64];
        for (int i = 0; i < 64; ++i) {
            const int x = static_cast<int>(static_cast<int64_t>(i) * image.m_nWidth / 64);
            // At one bit per pixel the byte holding the pixel is hashed, neighbours included.
            const unsigned char* p = image.m_nBitCount == 1 ? row + x / 8 : row + static_cast<int64_t>(x) * bytes;
            for (int k = 0; k < (image.m_nBitCount == 1 ? 1 : bytes); ++k) mix(p[k]);
        }
    }
    return hash;
}

}  // namespace

const std::vector<PhotoZone>& PhotoZoneMemo::Of(const CRawImage& image) {
    const uint64_t sample = PixelSample(image);
    // m_known lets an empty zone list count as a remembered answer. The returned reference shows
    // new contents once a different image is passed.
    if (!m_known || sample != m_sample) {
        m_zones = FindPhotoZones(image);
        m_sample = sample;
        m_known = true;
    }
    return m_zones;
}

int FrameReduction(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const double pixels = static_cast<double>(width) * height;
    // Reducing by n divides the pixel count by n squared, hence the root: 9 times
    // kFittedFramePixels gives 3, and 8 times gives 2.
    return std::max(1, static_cast<int>(std::sqrt(pixels / static_cast<double>(kFittedFramePixels))));
}

int FittedReduction(const CRawImage& image, PhotoZoneMemo& zones) {
    if (image.IsEmpty() || static_cast<long long>(image.m_nWidth) * image.m_nHeight < kFittedMinPixels) return 1;
    const std::vector<PhotoZone>& found = zones.Of(image);
    return found.empty() ? FrameReduction(image.m_nWidth, image.m_nHeight) : FittedReduction(found.front());
}

ImageSet ReducedSet(ImageSet& set, int factor) {
    ImageSet out;
    // An empty result tells the caller that there is no reduced set.
    if (factor < 2) return out;
    out.reserve(set.size());
    for (ImageSetEntry& entry : set) {
        ImageSetEntry reduced;
        reduced.m_nLightType = entry.m_nLightType;
        reduced.m_nXResolution = entry.m_nXResolution;
        reduced.m_nYResolution = entry.m_nYResolution;
        reduced.m_nImageFlag = entry.m_nImageFlag;
        if (!entry.m_ColorImage.IsEmpty()) {
            entry.m_ColorImage.ReduceImage(&reduced.m_ColorImage, factor);
            // One failed reduction discards the whole set, so entries always match the source set
            // in number and order.
            if (reduced.m_ColorImage.IsEmpty()) return ImageSet();
            // Resolution shrinks with the pixels: 300 dpi at factor 4 becomes 75, and never falls
            // below 1.
            reduced.m_ColorImage.m_nXDpi = std::max(1, entry.m_ColorImage.m_nXDpi / factor);
            reduced.m_ColorImage.m_nYDpi = std::max(1, entry.m_ColorImage.m_nYDpi / factor);
            reduced.m_ColorImage.m_bResolutionFromFile = entry.m_ColorImage.m_bResolutionFromFile;
            reduced.m_ColorImage.m_nLightType = entry.m_ColorImage.m_nLightType;
        }
        out.push_back(std::move(reduced));
    }
    return out;
}

ImageSet ReducedSetMemo::Of(ImageSet& set, int factor) {
    if (factor < 2) return ImageSet();
    std::vector<uint64_t> samples;
    samples.reserve(set.size());
    for (const ImageSetEntry& entry : set) samples.push_back(PixelSample(entry.m_ColorImage));
    // Comparing the sample lists also catches an added or removed entry. An empty stored set is
    // rebuilt each time, so a failed reduction is tried again.
    if (m_set.empty() || factor != m_factor || samples != m_samples) {
        m_set = ReducedSet(set, factor);
        m_samples = std::move(samples);
        m_factor = factor;
    }
    return m_set;
}

}  // namespace frontend
