// Gradient features through the kernel's computation (see GradientML.h).
#include "classifier/GradientML.h"

#include "kernel/engines/FeatureExtract.h"

// Computes the kernel's gradient features for one image: extract_feature prepares an 8-bit copy,
// has extract_sobel_feat fill the integer values and widens them to floats.
int CGradientML::extract_sobel_feat(unsigned char** rows, unsigned short width, unsigned short height,
                                    uint16_t* features) {
    if (width < 2 || height < 2) return -1;
    return libRURuzuKernal::CFeatureExtract::ExtractSobelFeatures(rows, width, height, features) == 0 ? 0 : -1;
}

int CGradientML::extract_feature(CRawImage& image, std::vector<float>& out) {
    out.clear();
    if (image.IsEmpty()) return -1;
    // The grey conversion works on this copy, so the caller's image keeps its colours.
    CRawImage copy(image);
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, 0);
    if (copy.IsEmpty() || copy.m_nBitCount != 8) return -1;
    // Checked before the casts below: a width of 65536 would become 0 as an unsigned short.
    if (copy.m_nWidth > 0xFFFF || copy.m_nHeight > 0xFFFF) return -2;
    uint16_t features[kFeatureCount] = {};
    if (extract_sobel_feat(copy.m_ppRows, static_cast<unsigned short>(copy.m_nWidth),
                           static_cast<unsigned short>(copy.m_nHeight), features) != 0)
        return -2;
    out.assign(features, features + kFeatureCount);
    return 0;
}
