// CClahe: contrast-limited adaptive histogram equalisation (after Zuiderveld) of one packed grey
// plane, rows one after the other, width bytes each.
//
// The plane is divided into regionsX x regionsY context regions; each region's histogram of
// bins bins is clipped at clipLimit times its mean bin height, the clipped excess is spread
// over the bins again, and the cumulative histogram becomes the region's grey map into
// [min, max].  Every pixel then takes the bilinear mix of the maps of the four nearest region
// centres (the nearest one or two at the borders).
#pragma once

#include <cstdint>
#include <vector>

namespace libRURuzuKernal {

class CClahe {
public:
    // Equalises pixels in place: 0 on success or when clipLimit is exactly 1 (nothing to do);
    // -1000 no buffer, -1 / -2 more than 16 regions across / down, -3 / -4 width / height not a
    // multiple of the regions, -6 min >= max, -7 fewer than 2 regions, -8 no room for the maps.
    // bins 0 means 128.  On any refusal the buffer is left as it was.
    int OptimizeImg(unsigned char* pixels, unsigned width, unsigned height, unsigned char min, unsigned char max,
                    unsigned regionsX, unsigned regionsY, unsigned bins, float clipLimit);

    unsigned m_uiMaxRegionX = 16;
    unsigned m_uiMaxRegionY = 16;

private:
    static void MakeLut(unsigned char* lut, unsigned char min, unsigned char max, unsigned bins);
    static void MakeHistogram(const unsigned char* pixels, unsigned width, unsigned xs, unsigned ys,
                              uint64_t* histogram, const unsigned char* lut);
    static void ClipHistogram(uint64_t* histogram, unsigned bins, uint64_t limit);
    static void MapHistogram(uint64_t* histogram, unsigned char min, unsigned char max, unsigned bins,
                             uint64_t pixelCount);
    static void Interpolate(unsigned char* pixels, unsigned width, const uint64_t* mapLU, const uint64_t* mapRU,
                            const uint64_t* mapLB, const uint64_t* mapRB, unsigned w, unsigned h,
                            const unsigned char* lut);
};

}  // namespace libRURuzuKernal
