// The grey and binary work images of the text roads, made from an image of any depth: a 1-bit
// image gives its grey copy and itself; an 8-bit image itself and its block binarisation
// (method 6); a 24-bit image its grey by the given filter code and that grey's binarisation.
// Other depths leave both empty.
#pragma once

#include "foundation/image/RawImage.h"

namespace corners {

void MakeWorkImages(CRawImage& image, int colourFilter, CRawImage& grey, CRawImage& binary);

}  // namespace corners

// The video road's work images of one frame, the frame in grey and the text gate's binary image,
// kept by a caller that searches frame after frame so that their pixels are reused.
struct RTWorkImages {
    CRawImage grey;
    CRawImage binary;
};
