// The outside corner and object locators as the locator roads of CCloudGeneral see them.
//
// The image-processing interface prepares the locators (their libraries are loaded by name at run
// time) and hands one to a road; here each is an abstract class whose defaults answer the
// locator's "not prepared" code, so a road without a connected locator fails as it would with an
// absent library.  Corner layouts:
//   DLCropLocator::AutoCrop                     8 ints, TL, TR, BL, BR as x, y pairs (pixels); 1 on
//                                               success, -3 when the model was not prepared
//   EightCornerLocator::ProcessEightCornersLocate 18 ints: [0] first card found when >= 0, [1]
//                                               second card, [2..9] and [10..17] the two cards'
//                                               corners clockwise from TL in 1/128 of the image
//                                               width (x) or height (y); 0 on success, 1 when the
//                                               image is not 24-bit, 2 when the model pair is missing
//   FourCornerLocator::ProcessFourCornersLocate 10 ints: [0] card found when >= 0, [1..8] corners
//                                               clockwise from TL (pixels); codes as above
//   ObjectLocator::LocateProcess                8 ints, corners clockwise from TL (pixels); 0 on
//                                               success, -3 when the kind's template is not loaded
#pragma once

#include "foundation/image/RawImage.h"

namespace cardkinds {

class DLCropLocator {
public:
    virtual ~DLCropLocator() = default;
    virtual int AutoCrop(unsigned char** rows, int width, int height, int bytesPerPixel, int* corners);
};

class EightCornerLocator {
public:
    virtual ~EightCornerLocator() = default;
    virtual int ProcessEightCornersLocate(CRawImage& image, int mainType, int subType, int* out);
};

class FourCornerLocator {
public:
    virtual ~FourCornerLocator() = default;
    virtual int ProcessFourCornersLocate(CRawImage& image, int mainType, int subType, int* out);
};

class ObjectLocator {
public:
    virtual ~ObjectLocator() = default;
    virtual int LocateProcess(CRawImage& image, int kind, int* corners);
};

}  // namespace cardkinds
