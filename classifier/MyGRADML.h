// CMyGRADML: the gradient extractor of gradient training and testing runs: the 288 gradient
// features of each image (CGradientML).  The size type and the init path are stored; the
// features do not depend on them.
#pragma once

#include <string>

#include "classifier/FeatureExtractML.h"
#include "classifier/GradientML.h"

class CMyGRADML : public CFeatureExtractML {
public:
    int SetParas(int sizeType, bool debug) override;
    int SetInitPath(const wchar_t* path) override;
    // features[index] becomes the 288 values, or an empty vector when they were not computed; 0.
    int GetFeatureData(CRawImage image, int count, std::vector<std::vector<float>>& features, int index) override;
    // Debug list "GradProcess.txt" in the directory.
    int GetFeatureData(std::vector<std::wstring> files, const wchar_t* directory,
                       std::vector<std::vector<float>>& features, std::vector<int>& ticks);

private:
    CGradientML m_gradient;
    std::wstring m_strInitPath;
    int m_nSizeType = 0;
    bool m_bDebug = false;
};
