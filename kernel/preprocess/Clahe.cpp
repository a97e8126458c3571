/*
 * Equalises a grey plane in two phases. The first only reads pixels: each region's histogram is
 * counted, clipped and summed into a grey map, all in the same slots of one array. The second
 * walks blocks offset by half a region and overwrites their pixels with a blend of the surrounding
 * maps. Both phases use one table from grey value to bin, so a pixel is mapped by the bin it was
 * counted in.
 */
#include "kernel/preprocess/Clahe.h"

#include <cstddef>
#include <new>

namespace libRURuzuKernal {

int CClahe::OptimizeImg(unsigned char* pixels, unsigned width, unsigned height, unsigned char min,
                        unsigned char max, unsigned regionsX, unsigned regionsY, unsigned bins, float clipLimit) {
    if (!pixels) return -1000;
    if (regionsX > m_uiMaxRegionX) return -1;
    if (regionsY > m_uiMaxRegionY) return -2;
    if (width % regionsX) return -3;
    if (height % regionsY) return -4;
    if (min >= max) return -6;
    if (regionsX < 2 || regionsY < 2) return -7;
    if (clipLimit == 1.0f) return 0;
    if (bins == 0) bins = 128;

    std::vector<uint64_t> maps;
    try {
        maps.assign(static_cast<size_t>(regionsX) * regionsY * bins, 0);
    } catch (const std::bad_alloc&) {
        return -8;
    }

    const unsigned xs = width / regionsX, ys = height / regionsY;
    const uint64_t pixelCount = static_cast<uint64_t>(xs) * ys;
    // A clipLimit of 0 or less keeps this fixed cap. Otherwise a 64 x 64 region with 128 bins and
    // clipLimit 2 gives 4096 * 2 / 128 = 64 counts per bin.
    uint64_t limit = 16384;
    if (clipLimit > 0.0f) {
        limit = static_cast<unsigned>(static_cast<float>(xs) * static_cast<float>(ys) * clipLimit /
                                      static_cast<float>(bins));
        if (limit < 1) limit = 1;
    }

    unsigned char lut[256] = {};
    MakeLut(lut, min, max, bins);

    // All maps must be finished before the first block is written: blocks straddle regions, so
    // blending in place would change pixels still to be counted.
    for (unsigned ry = 0; ry < regionsY; ++ry) {
        for (unsigned rx = 0; rx < regionsX; ++rx) {
            uint64_t* histogram = &maps[(static_cast<size_t>(ry) * regionsX + rx) * bins];
            const unsigned char* region = pixels + static_cast<size_t>(ry) * ys * width + static_cast<size_t>(rx) * xs;
            MakeHistogram(region, width, xs, ys, histogram, lut);
            ClipHistogram(histogram, bins, limit);
            MapHistogram(histogram, min, max, bins, pixelCount);
        }
    }

    // Blocks: half a region (integer half) at each edge, whole regions between the region centres.
    // With an odd region size the last row or column of the image keeps its value.
    unsigned char* row = pixels;
    // There is one more block than regions each way. With two regions of 32 rows the block heights
    // are 16, 32, 16; the outer ones use the same region on both sides, which cancels the blend in
    // that direction.
    for (unsigned by = 0; by <= regionsY; ++by) {
        unsigned h, yU, yB;
        if (by == 0) {
            h = ys / 2;
            yU = yB = 0;
        } else if (by == regionsY) {
            h = ys / 2;
            yU = yB = regionsY - 1;
        } else {
            h = ys;
            yU = by - 1;
            yB = by;
        }
        unsigned char* block = row;
        for (unsigned bx = 0; bx <= regionsX; ++bx) {
            unsigned w, xL, xR;
            if (bx == 0) {
                w = xs / 2;
                xL = xR = 0;
            } else if (bx == regionsX) {
                w = xs / 2;
                xL = xR = regionsX - 1;
            } else {
                w = xs;
                xL = bx - 1;
                xR = bx;
            }
            const uint64_t* lu = &maps[(static_cast<size_t>(yU) * regionsX + xL) * bins];
            const uint64_t* ru = &maps[(static_cast<size_t>(yU) * regionsX + xR) * bins];
            const uint64_t* lb = &maps[(static_cast<size_t>(yB) * regionsX + xL) * bins];
            const uint64_t* rb = &maps[(static_cast<size_t>(yB) * regionsX + xR) * bins];
            Interpolate(block, width, lu, ru, lb, rb, w, h, lut);
            block += w;
        }
        row += static_cast<size_t>(h) * width;
    }
    return 0;
}

// The step makes the range fit the bins: 0 .. 255 with 128 bins gives 1 + 255 / 128 = 2, and 255
// lands in bin 127. Entries outside min .. max are not written and keep the caller's 0.
void CClahe::MakeLut(unsigned char* lut, unsigned char min, unsigned char max, unsigned bins) {
    const unsigned char binSize = static_cast<unsigned char>(1 + (max - min) / bins);
    for (int v = min; v <= max; ++v) lut[v] = static_cast<unsigned char>((v - min) / binSize);
}

void CClahe::MakeHistogram(const unsigned char* pixels, unsigned width, unsigned xs, unsigned ys,
                           uint64_t* histogram, const unsigned char* lut) {
    for (unsigned y = 0; y < ys; ++y) {
        const unsigned char* p = pixels + static_cast<size_t>(y) * width;
        for (unsigned x = 0; x < xs; ++x) ++histogram[lut[p[x]]];
    }
}

// Counts are moved, not dropped, while bins have room. With limit 10, the counts 20, 8, 2, 2 have
// excess 10 and increment 2; the first pass gives 10, 10, 4, 4 with 4 left, and the closing loop
// ends at 10, 10, 6, 6, still 32 in total.
void CClahe::ClipHistogram(uint64_t* histogram, unsigned bins, uint64_t limit) {
    uint64_t excess = 0;
    for (unsigned i = 0; i < bins; ++i)
        if (histogram[i] > limit) excess += histogram[i] - limit;

    const uint64_t increment = excess / bins;
    const uint64_t upper = limit > increment ? limit - increment : 0;
    for (unsigned i = 0; i < bins; ++i) {
        if (histogram[i] > limit) {
            histogram[i] = limit;
        } else if (histogram[i] > upper) {
            // This bin has less room than increment, so it takes only what fits. No bin draws more
            // than increment, which keeps the unsigned excess from wrapping below 0.
            excess -= limit - histogram[i];
            histogram[i] = limit;
        } else {
            excess -= increment;
            histogram[i] += increment;
        }
    }
    // Spread what is left one count at a time; each round either uses some excess or finds
    // every bin full, so the walk ends.
    while (excess) {
        const uint64_t before = excess;
        for (unsigned start = 0; start < bins && excess; ++start) {
            const uint64_t step = bins / excess > 1 ? bins / excess : 1;
            for (uint64_t i = start; i < bins && excess; i += step) {
                if (histogram[i] < limit) {
                    ++histogram[i];
                    --excess;
                }
            }
        }
        if (excess == before) break;
    }
}

void CClahe::MapHistogram(uint64_t* histogram, unsigned char min, unsigned char max, unsigned bins,
                          uint64_t pixelCount) {
    const float scale = static_cast<float>(max - min) / static_cast<float>(pixelCount);
    uint64_t sum = 0;
    for (unsigned i = 0; i < bins; ++i) {
        sum += histogram[i];
        const uint64_t value = min + static_cast<uint64_t>(static_cast<float>(sum) * scale);
        // The cast above drops the fraction, so half of a region's pixels give 127 in a 0 .. 255
        // map. The cap holds values that come out past max.
        histogram[i] = value > max ? max : value;
    }
}

void CClahe::Interpolate(unsigned char* pixels, unsigned width, const uint64_t* mapLU, const uint64_t* mapRU,
                         const uint64_t* mapLB, const uint64_t* mapRB, unsigned w, unsigned h,
                         const unsigned char* lut) {
    const unsigned area = w * h;
    if (area == 0) return;
    // A power-of-two area divides by a shift.
    const bool power = (area & (area - 1)) == 0;
    unsigned shift = 0;
    while (power && (1u << shift) < area) ++shift;
    for (unsigned j = 0; j < h; ++j) {
        unsigned char* p = pixels + static_cast<size_t>(j) * width;
        for (unsigned i = 0; i < w; ++i) {
            const unsigned char bin = lut[p[i]];
            // The four weights add up to area. In a 32 x 32 block at i = 16, j = 0, a left value
            // of 100 and a right value of 200 give 32 * (1600 + 3200) / 1024 = 150.
            const uint64_t mix = (h - j) * ((w - i) * mapLU[bin] + i * mapRU[bin]) +
                                 j * ((w - i) * mapLB[bin] + i * mapRB[bin]);
            p[i] = static_cast<unsigned char>(power ? mix >> shift : mix / area);
        }
    }
}

}  // namespace libRURuzuKernal
