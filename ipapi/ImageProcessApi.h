// The two functions of the image-processing interface that keep C++ linkage (their names encode
// their parameter types).  The shared library exports them under those mangled names, beside its
// C-linkage functions (declared in cardivex/image_process.h).
#pragma once

#include <vector>

#include "foundation/Export.h"
#include "foundation/image/RawImage.h"

// The card-kind road's object form on the one image-processing object: number of images or a
// negative code.
CARDIVEX_CXX_API int IPPTFindFourCornersDLModel(std::vector<CRawImage>& out, CRawImage* image, int kind, int width,
                                                int height);
// Does nothing: 1, the list unchanged.
CARDIVEX_CXX_API int IPGetPTImgResult(std::vector<CRawImage>& images);
