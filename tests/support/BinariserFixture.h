// Runs a binariser of the common shape (SetGrayImgBuf, SetBzImgBuf, Binarize) on an 8-bit
// image and returns its 1-bit result, for the binariser suites.
#pragma once

#include <functional>

#include "foundation/image/RawImage.h"

namespace testsupport {

// A 1-bit image of the grey image's size, initially white, after binariser.Binarize().
// `prepare` runs between the buffer setters and Binarize (for SetThreshold and the like).
template <typename Binariser>
CRawImage Binarise(Binariser& binariser, CRawImage& grey, const std::function<void(Binariser&)>& prepare = {}) {
    CRawImage binary;
    binary.Init(grey.m_nWidth, grey.m_nHeight, 1, grey.m_nXDpi);
    binariser.SetGrayImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    binariser.SetBzImgBuf(binary.m_nWidth, binary.m_nHeight, binary.m_ppRows);
    if (prepare) prepare(binariser);
    binariser.Binarize();
    return binary;
}

// The global threshold a run-profile threshold object (CConThld or alike) finds for the grey
// image: SetInImgBuf, GetRunHisto, GetSlideProfile, GetThres.
template <typename Threshold>
int RunProfileThreshold(CRawImage& grey) {
    Threshold threshold;
    threshold.SetInImgBuf(grey.m_nWidth, grey.m_nHeight, grey.m_ppRows);
    threshold.GetRunHisto();
    threshold.GetSlideProfile();
    return threshold.GetThres();
}

// Number of black pixels of a 1-bit image.
inline int BlackCount(const CRawImage& binary) {
    int count = 0;
    for (int y = 0; y < binary.m_nHeight; ++y) {
        for (int x = 0; x < binary.m_nWidth; ++x) count += (binary.m_ppRows[y][x >> 3] >> (7 - (x & 7))) & 1;
    }
    return count;
}

}  // namespace testsupport
