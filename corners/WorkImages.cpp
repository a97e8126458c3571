/*
 * Turns one input image into a grey and a binary one, choosing the conversions by its bit depth.
 */
#include "corners/WorkImages.h"

namespace corners {

void MakeWorkImages(CRawImage& image, int colourFilter, CRawImage& grey, CRawImage& binary) {
    // Both outputs are emptied before the input is tested, so image must be a separate object from
    // either.
    grey.Unload();
    binary.Unload();
    if (image.IsEmpty()) return;
    if (image.m_nBitCount == 1) {
        image.BinToGray(&grey);
        binary = image;
    } else if (image.m_nBitCount == 8) {
        grey = image;
        grey.GrayToBinary(&binary, 6);
    } else if (image.m_nBitCount == 24) {
        image.TrueColorToGray(&grey, colourFilter);
        grey.GrayToBinary(&binary, 6);
    }
}

}  // namespace corners
