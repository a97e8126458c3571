// CRawImagePlus: one image of a document's image set, one entry per light source (white,
// infrared, ultraviolet, ...).  A vector of them is the image set, index 0 first; the
// pre-processing steps change the work images in place and never the colour images.
//
// The record depends on the image class alone, so any layer that loads images can hold a set.
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {

// Light type of an image (0 unspecified, 1 white light, 2 infrared, 4 ultraviolet); the same
// int the template records keep.
typedef int LIGHTTYPE;

class CRawImagePlus {
public:
    // Two empty images, resolution pair and flag 0; the light type is left for the image intake
    // to set (0 here, so that a record is never read uninitialised).
    CRawImagePlus() = default;

    LIGHTTYPE m_nLightType = 0;  // light source of this image
    CRawImage m_ColorImage;      // the image as loaded; steps never change it
    CRawImage m_WorkImage;       // the image the steps process; empty until a step fills it
    int m_nXResolution = 0;      // resolution pair of the set (0 unless the intake sets it)
    int m_nYResolution = 0;
    int m_nImageFlag = 0;        // 0 or 1, tested by the enable modes 1 and 2 of the steps

    // Fills the work image from the colour image when it has no pixels yet.
    void FillWorkImage() {
        if (m_WorkImage.IsEmpty()) m_WorkImage.Copy(&m_ColorImage);
    }
};

}  // namespace libRURuzuKernal
