// The HOG extractor (see MyHOGML.h).
#include "classifier/MyHOGML.h"

// Turns a size type into a window, stretches the image onto it and computes one HOG vector.
// SetParas records the window that later GetFeatureData calls use; before it, the window is 80 x
// 48.
Size2i CMyHOGML::Window(int sizeType) {
    if (sizeType == 2) return Size2i(72, 48);
    if (sizeType == 4) return Size2i(48, 64);
    return Size2i(80, 48);
}

int CMyHOGML::FeatureLength(int sizeType) {
    // Blocks of 16 x 16 at a stride of 8, each of 2 x 2 cells of 9 bins.
    const Size2i window = Window(sizeType);
    // Counts block positions on both axes, the last one included: 72 x 48 gives 8 x 5 = 40 blocks,
    // and 40 x 36 values are 1440.
    return ((window.width - 16) / 8 + 1) * ((window.height - 16) / 8 + 1) * HOGML::kBlockValues;
}

int CMyHOGML::SetParas(int sizeType, bool debug) {
    const Size2i window = Window(sizeType);
    m_nWindowWidth = window.width;
    m_nWindowHeight = window.height;
    m_bDebug = debug;
    return 0;
}

int CMyHOGML::SetInitPath(const wchar_t*) { return 0; }

int CMyHOGML::GetFeatureData(CRawImage image, int count, std::vector<std::vector<float>>& features, int index) {
    const Size2i cell(HOGML::kCell, HOGML::kCell);
    // Repeated for each image, because SetParas only stores the window and does not touch m_hog.
    m_hog.setparameter(Size2i(m_nWindowWidth, m_nWindowHeight), Size2i(16, 16), cell, cell, HOGML::kBins);
    if (image.IsEmpty()) {
        StoreFeature({}, count, features, index);
        return -1;
    }
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 16);
    if (image.m_nBitCount == 1) image.BinToGray(nullptr);
    // The source corners run top left, top right, bottom left, bottom right, so the aspect ratio
    // is not kept.
    image.PerspectiveTransform(&m_workImage, 0, 0, image.m_nWidth, 0, 0, image.m_nHeight, image.m_nWidth,
                               image.m_nHeight, m_nWindowWidth, m_nWindowHeight);
    std::vector<float> descriptor;
    m_hog.compute(m_workImage, descriptor, Size2i(1, 1), Size2i(0, 0));
    return StoreFeature(std::move(descriptor), count, features, index);
}

int CMyHOGML::GetFeatureData(std::vector<std::wstring> files, const wchar_t* directory,
                             std::vector<std::vector<float>>& features, std::vector<int>& ticks) {
    return WalkFiles(files, directory, L"HOGMLProcess.txt", m_bDebug, features, ticks);
}
