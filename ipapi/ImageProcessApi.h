// The two functions of the image-processing interface that keep C++ linkage (their names encode
// their parameter types).  The shared library exports only C-linkage names, so they serve callers
// inside the library; the C-linkage functions are declared in cardivex/image_process.h.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

// The card-kind road's object form on the one image-processing object: number of images or a
// negative code.
int IPPTFindFourCornersDLModel(std::vector<CRawImage>& out, CRawImage* image, int kind, int width, int height);
// Does nothing: 1, the list unchanged.
int IPGetPTImgResult(std::vector<CRawImage>& images);
