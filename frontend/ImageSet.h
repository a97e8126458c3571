// The front end's image set and its requested card identifiers.
//
// ImageSetEntry is one image of a document's image set, one per light source: the
// pre-processing steps' record (light type, the image as loaded, the work image the steps
// change, the resolution pair and a flag).
//
// RequestedCard is one requested card kind: a main identifier and the sub identifiers accepted
// for it (the identifier setters fill the list; the camera-frame loader reads it).
#pragma once

#include <vector>

#include "kernel/preprocess/RawImagePlus.h"

namespace frontend {

using ImageSetEntry = libRURuzuKernal::CRawImagePlus;
using ImageSet = std::vector<ImageSetEntry>;

struct RequestedCard {
    int m_nMainID = 0;
    std::vector<int> m_vecSubID;
};

}  // namespace frontend
