// CMyHOGML: the HOG extractor of every prediction and of HOG training and testing runs.  The
// input is mapped whole onto a window-sized work image by the perspective transform, and the
// HOG of that window (block 16 x 16, stride 8 x 8, cell 8 x 8, 9 bins) is the feature vector.
// Windows by size type (width x height): 2 gives 72 x 48 (1440 values), 4 gives 48 x 64 (1260),
// any other 80 x 48 (1620).
#pragma once

#include "classifier/FeatureExtractML.h"
#include "classifier/HOGML.h"

class CMyHOGML : public CFeatureExtractML {
public:
    int SetParas(int sizeType, bool debug) override;
    // The window (width x height) of a size type, and the length of its feature vector.
    static Size2i Window(int sizeType);
    static int FeatureLength(int sizeType);
    // The path is not used.
    int SetInitPath(const wchar_t* path) override;
    // The input should be 8-bit grey (callers convert colour with filter 16); a 1-bit or 24-bit
    // image is converted here the same way.  An empty image stores an empty vector and gives -1.
    int GetFeatureData(CRawImage image, int count, std::vector<std::vector<float>>& features, int index) override;
    // Debug list "HOGMLProcess.txt" in the directory.
    int GetFeatureData(std::vector<std::wstring> files, const wchar_t* directory,
                       std::vector<std::vector<float>>& features, std::vector<int>& ticks);

private:
    HOGML m_hog;
    int m_nWindowWidth = 80;
    int m_nWindowHeight = 48;
    bool m_bDebug = false;
    CRawImage m_workImage;
};
