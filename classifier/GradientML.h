// CGradientML: the 288 gradient (Sobel) features of a grey image, as the recognition kernel
// computes them for its gradient-feature classifier.
//
// The feature computation itself is the kernel's code (CFeatureExtract::ExtractSobelFeatures,
// compiled into this library too): it fills 288 unsigned 16-bit values from the rows of an 8-bit
// image.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/RawImage.h"

class CGradientML {
public:
    static constexpr int kFeatureCount = 288;

    // 0 with features[0 .. 287] filled; -1 when width or height is below 2.
    int extract_sobel_feat(unsigned char** rows, unsigned short width, unsigned short height, uint16_t* features);

    // The features of an image as floats: 0 filled; -1 no image, or not 8-bit after converting a
    // colour copy to grey with filter 0; -2 the features could not be computed (also for an
    // image wider or higher than 65535 pixels).  out is emptied first.
    int extract_feature(CRawImage& image, std::vector<float>& out);
};
