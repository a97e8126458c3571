// CLayerRedBlack: splits a colour document image into a red-ink layer (stamps, seals) and a
// dark-ink layer.
//
// A pixel is red when its red byte exceeds 1.1 times both its green and its blue byte.  Every
// pixel gets a level: a red pixel its red byte, any other its grey level (30 R + 59 G + 11 B) /
// 100.  The dark-ink threshold is the valley between the paper peak and the ink peak of the
// smoothed histogram of those levels (GetThreshold), and every pixel at or below it joins the
// dark layer; so a dark red pixel can be in both layers.
#pragma once

#include "imagelib/ImageProcessor.h"

class CLayerRedBlack : public CImageProcessor {
public:
    explicit CLayerRedBlack(CRawImage* source) : CImageProcessor(source) {}

    // Both layers become 1-bit images of the source's size at 300 dpi.  Returns the number of
    // red pixels; 0, with both layers untouched, unless the source is a non-empty 24-bit image
    // and the layers are two other images (or when they cannot be allocated).
    int Layer(CRawImage* red, CRawImage* black);

    // The threshold level of a histogram of `count` entries (256 for grey levels); 0 for a null
    // histogram or no entries.
    static int GetThreshold(int* histogram, int count);

    // The work is done by Layer.
    int ProcessTo(CRawImage* /*dst*/) override { return 0; }
    int Process() override { return 0; }
};
