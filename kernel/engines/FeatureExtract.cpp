// CFeatureExtract: the gradient-feature image classifier; see FeatureExtract.h.
#include "kernel/engines/FeatureExtract.h"

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

// Turns a whole image into a class label. Predict loads the model and range data on first need,
// reduces a private copy of the image to 8-bit grey and passes its rows to the inherited
// classifier, while ExtractSobelFeatures runs the same class's feature step with no model loaded.
CFeatureExtract::CFeatureExtract() : CGradFeatureSvm(kImageGeometry) {}

CFeatureExtract::~CFeatureExtract() = default;

int CFeatureExtract::Predict(const CRawImage& image, const CStdStr<wchar_t>& modelPath,
                             const CStdStr<wchar_t>& rangePath) {
    // Loading comes before the image check, so a failed load answers -3 even for an empty image.
    if (!m_pOwnModel) {
        const std::string model = CCommanfuncRURuzu::ws2s(modelPath.c_str());
        const std::string range = CCommanfuncRURuzu::ws2s(rangePath.c_str());
        if (svm_init(model.c_str(), range.c_str()) != 1) return -3;
    }
    m_pCurrentModel = m_pOwnModel.get();
    if (image.IsEmpty()) return -1;

    CRawImage copy(image);
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, 0);
    if (copy.IsEmpty() || copy.m_nBitCount != 8) return -1;
    // The sides are narrowed to unsigned short below; a width of 65536 would wrap to 0.
    if (copy.m_nWidth > 65535 || copy.m_nHeight > 65535) return -2;

    int label = 0;
    double confidence = 0.0;
    const int result = svm_classify(copy.m_ppRows, static_cast<unsigned short>(copy.m_nWidth),
                                    static_cast<unsigned short>(copy.m_nHeight), label, confidence);
    return result != 0 ? result : label;
}

int CFeatureExtract::ExtractSobelFeatures(unsigned char** rows, unsigned short width, unsigned short height,
                                          uint16_t* features) {
    // Built on the first call and reused by later ones.
    static CFeatureExtract extractor;
    return extractor.extract_feat(rows, width, height, features);
}

}  // namespace libRURuzuKernal
