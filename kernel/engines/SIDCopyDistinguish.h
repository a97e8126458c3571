// CSIDCopy_Distinguish: two checks on the colour image of an identity card, both on the image
// scaled to cover 896 x 569 pixels (in place, keeping the aspect ratio):
//   IsColor   16 when at least 200 pixels have |B - G| or |B - R| above 35, else 8 (also for an
//             image that is not 24-bit or has no pixels);
//   Predict   photocopy or card: the label of the SVM model "IDCDF/SIDcopymodel.dat" (loaded
//             on first use and kept) over 128 colour statistics; -3 when the model does not
//             load (tried again next time), 1 for an 8-bit image (not scaled), -1 for an image
//             without pixels or of another depth.
//
// Features (ExtractFeatures): an 8 x 8 grid of blocks, block k in row k / 8 and column k mod 8,
// columns W x column / 8 up to (W + W x column) / 8 and rows likewise (upper ends excluded);
// value 2k + 1 is the block's colourfulness (sum of per-pixel colour deviations over
// pixel count x 104), value 2k + 2 the share of the 256 cells of an HSV histogram that the
// block's pixels occupy.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/engines/LibsvmModel.h"

namespace libRURuzuKernal {

class CSIDCopy_Distinguish {
public:
    static constexpr int kTargetWidth = 896;
    static constexpr int kTargetHeight = 569;
    static constexpr int kFeatureCount = 128;
    // The largest result of ResizeImage, in multiples of the target's area.
    static constexpr double kMaxResizePixelsPerTarget = 64.0;

    CSIDCopy_Distinguish();
    ~CSIDCopy_Distinguish();
    CSIDCopy_Distinguish(const CSIDCopy_Distinguish&) = delete;
    CSIDCopy_Distinguish& operator=(const CSIDCopy_Distinguish&) = delete;

    // Frees any model and loads the file; whether a model was loaded.
    bool LoadModel(const wchar_t* path);
    void FreeModel();

    // Scales the image to cover width x height, keeping its aspect ratio, by bilinear
    // interpolation: 0, or -1 for an image without pixels or not 8- or 24-bit, or one so narrow
    // that covering the target would take more than 64 times its area (left unchanged).
    static int ResizeImage(CRawImage& image, int width, int height);
    int IsColor(CRawImage& image);
    int Predict(CRawImage& image, const CStdStr<wchar_t>& dataDirectory);
    // The 128 features of a 24-bit image as it stands (not scaled); empty for another image.
    static std::vector<double> ExtractFeatures(const CRawImage& image);

private:
    std::unique_ptr<CLibsvmModel> m_pModel;
};

}  // namespace libRURuzuKernal
