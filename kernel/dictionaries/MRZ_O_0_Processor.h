// CMRZ_O_0_Processor: decides again whether characters of a recognised zone line read as 'O'
// or '0' are the letter or the digit.  Each listed character is cut out of the item's grey work
// image, normalised to 33 x 42 (resizeGrayImage, smoothGrayImage), described by 97 features
// (ComputeFeatures: gradient-direction energies per block and per plane, the box's aspect, and
// the grey sums of 16 border rings) and classified by an SVM model (label 0 the digit, any other
// the letter).  The model is "IDCDF/O_0_model.dat" in the data directory, loaded on first use;
// without it nothing changes.
#pragma once

#include <memory>
#include <vector>

#include "foundation/image/RawImage.h"
#include "foundation/text/StdStr.h"
#include "kernel/engines/LibsvmModel.h"
#include "kernel/template/RecogInfo.h"

namespace libRURuzuKernal {

class CMRZ_O_0_Processor {
public:
    static constexpr int kWidth = 33;
    static constexpr int kHeight = 42;
    static constexpr int kFeatureCount = 97;

    CMRZ_O_0_Processor() = default;
    ~CMRZ_O_0_Processor() { FreeModel(); }
    CMRZ_O_0_Processor(const CMRZ_O_0_Processor&) = delete;
    CMRZ_O_0_Processor& operator=(const CMRZ_O_0_Processor&) = delete;

    // 1 when a model is loaded from path, 0 otherwise (any earlier model is freed first).
    int LoadModel(const wchar_t* path);
    void FreeModel();
    // Loads dataDir + "IDCDF/O_0_model.dat" when no model is loaded (0 when that fails, and
    // nothing changes), then re-decides the listed characters of info; 1.
    int Predict(CStdStr<wchar_t>& positions, CRecogInfo& info, CStdStr<wchar_t>& dataDir);
    // 0 for an empty position text, else 1.
    int ReClassifyOand0(CStdStr<wchar_t>& positions, CRecogInfo& info, const CLibsvmModel& model);

    // The two image steps (8-bit grey); dst must already have its size.
    static void resizeGrayImage(const CRawImage& src, CRawImage& dst);
    static void smoothGrayImage(const CRawImage& src, CRawImage& dst);
    // The 97 features of one character crop (8-bit grey) whose box is width x height; false for
    // an empty crop or box.
    static bool ComputeFeatures(const CRawImage& crop, int width, int height, std::vector<double>& features);
    // The character indices of a position text, in list order.
    static std::vector<int> ParsePositions(const CStdStr<wchar_t>& positions);

private:
    std::unique_ptr<CLibsvmModel> m_pModel;
};

}  // namespace libRURuzuKernal
