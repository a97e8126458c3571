// The gradient extractor (see MyGRADML.h).
#include "classifier/MyGRADML.h"

// Computes the gradient feature vector of one image or of a file list and leaves storage to
// StoreFeature and WalkFiles.
int CMyGRADML::SetParas(int sizeType, bool debug) {
    m_nSizeType = sizeType;
    m_bDebug = debug;
    return 0;
}

int CMyGRADML::SetInitPath(const wchar_t* path) {
    m_strInitPath = path ? path : L"";
    return 0;
}

int CMyGRADML::GetFeatureData(CRawImage image, int count, std::vector<std::vector<float>>& features, int index) {
    std::vector<float> vector;
    m_gradient.extract_feature(image, vector);
    // The local vector is moved, as it is not needed after this call.
    return StoreFeature(std::move(vector), count, features, index);
}

int CMyGRADML::GetFeatureData(std::vector<std::wstring> files, const wchar_t* directory,
                              std::vector<std::vector<float>>& features, std::vector<int>& ticks) {
    // The debug flag is false until SetParas sets it.
    return WalkFiles(files, directory, L"GradProcess.txt", m_bDebug, features, ticks);
}
