// The front end's image set and its requested card identifiers.
//
// ImageSetEntry is one image of a document's image set, one per light source: the light type
// (0 unspecified, 1 white light, 2 infrared, 4 ultraviolet), the image as loaded, the work image
// the recognition steps change (empty until a recognition fills it), the resolution pair and a
// flag.  Its fields carry the names of the pre-processing subsystem's image-set record, so the
// alias below is the one line to change when the front end takes that record over.
//
// RequestedCard is one requested card kind: a main identifier and the sub identifiers accepted
// for it (the identifier setters fill the list; the camera-frame loader reads it).
#pragma once

#include <vector>

#include "foundation/image/RawImage.h"

namespace frontend {

struct FrontImageEntry {
    int m_nLightType = 0;
    CRawImage m_ColorImage;
    CRawImage m_WorkImage;
    int m_nXResolution = 0;
    int m_nYResolution = 0;
    int m_nImageFlag = 0;
};

using ImageSetEntry = FrontImageEntry;
using ImageSet = std::vector<ImageSetEntry>;

struct RequestedCard {
    int m_nMainID = 0;
    std::vector<int> m_vecSubID;
};

}  // namespace frontend
