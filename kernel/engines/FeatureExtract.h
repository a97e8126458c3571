// CFeatureExtract: classifies a whole card image with one libsvm model over the 192 x 192
// gradient features (GradFeature.h).  The front end keeps two, one for the colour-photocopy
// check ("IDCDF/ColorIDCopyPredict.model" with "IDCDF/ColorIDCopynormal.dat") and one for the
// completeness check ("IDCDF/CompleteDetect.model" with "IDCDF/CompleteDetectnormal.dat"); what
// a label means is fixed by the model.
//
// Predict answers the predicted label, or -3 range or model file missing or unreadable (tried
// again by the next call), -1 an image without pixels or not 8-bit after a colour copy's grey
// conversion, -2 an image narrower or lower than 2 pixels (or wider or higher than 65535).  The
// first successful load is kept: later calls do not look at their paths.  The caller's image is
// not changed.
//
// ExtractSobelFeatures is the feature computation as a plain function (one process-wide
// extractor), the form the image classifier library's gradient extractor (CGradientML) calls.
//
// This file and its sources (GradFeature.cpp, LibsvmModel.cpp) include only foundation/, the
// standard library and libsvm, so the image classifier library can compile them as they stand.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/engines/GradFeature.h"

namespace libRURuzuKernal {

class CFeatureExtract : public CGradFeatureSvm {
public:
    CFeatureExtract();
    ~CFeatureExtract() override;

    int Predict(const CRawImage& image, const CStdStr<wchar_t>& modelPath, const CStdStr<wchar_t>& rangePath);

    // The 288 features of 8-bit rows: 0, or -1 when a side is below 2 pixels.
    static int ExtractSobelFeatures(unsigned char** rows, unsigned short width, unsigned short height,
                                    uint16_t* features);
};

}  // namespace libRURuzuKernal
