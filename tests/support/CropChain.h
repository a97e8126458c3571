// The text-layout steps of the automatic cropper chained for one card, for the accuracy suite and
// the benchmark: binarise, judge the text direction, bound the text, find the frame lines at zoom
// 0.3, rest each side of the card on the outermost long frame line outside the text (a plain choice
// made here, not the cropper's own refinement), and complete the rectangle by the card's ratio
// and the candidate lines.
#pragma once

#include "crop/AutoCrop.h"

namespace testsupport {

struct CropChainOptions {
    double ratio = 85.0 / 55.0;  // card width over height
    // Sides whose frame lines are ignored (as when the card's edge does not show).
    bool dropLeft = false, dropTop = false, dropRight = false, dropBottom = false;
};

struct CropChainResult {
    tagRECT text;    // text region
    tagRECT card;    // completed card rectangle
    int sidesFound = 0;
    bool horizontal = true;
};

// grey: an 8-bit page.  The engine keeps what its steps wrote.
CropChainResult RunCropChain(CAutoCrop& crop, CRawImage& grey, const CropChainOptions& options = {});

}  // namespace testsupport
