// CMoirePredictor: adapter of the outside screen-check library; see MoirePredictor.h.
#include "kernel/engines/MoirePredictor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"

namespace libRURuzuKernal {

CMoirePredictor::CMoirePredictor(std::string libraryPath) : m_strLibrary(std::move(libraryPath)) {}

CMoirePredictor::~CMoirePredictor() {
    // The model must be freed while the library is still open, because the function that frees it
    // lives there.
    if (m_bModelLoaded && m_pfnFreeModel) m_pfnFreeModel();
    m_hLibrary.Close();
    m_bModelLoaded = false;
}

int CMoirePredictor::InitDLL(const CStdStr<wchar_t>&) {
    if (m_bLibraryLoaded) return 1;
    if (!m_hLibrary.Open(m_strLibrary, true)) return 0;
    if (m_hLibrary.Bind("IniSVMModel", m_pfnIniSVMModel) && m_hLibrary.Bind("MoireSVMPredict", m_pfnMoireSVMPredict) &&
        m_hLibrary.Bind("free_model", m_pfnFreeModel)) {
        m_bLibraryLoaded = true;
        return 1;
    }
    m_hLibrary.Close();
    // Binding stops at the first missing name, so earlier pointers may already be set. They must
    // not outlive the closed library, and LoadModel takes a null m_pfnIniSVMModel as not ready.
    m_pfnIniSVMModel = nullptr;
    m_pfnMoireSVMPredict = nullptr;
    m_pfnFreeModel = nullptr;
    return 0;
}

bool CMoirePredictor::LoadModel(const CStdStr<wchar_t>& path) {
    if (!m_pfnIniSVMModel) return false;
    char utf8[kModelPathBytes] = {};
    CCommanfuncRURuzu::WCharToUTF8Char(utf8, path.c_str(), kModelPathBytes);
    return (m_pfnIniSVMModel(utf8) & 1) != 0;
}

int CMoirePredictor::Predict(const CRawImage& image, const CStdStr<wchar_t>& dataDirectory) {
    // Library and model come before the image check, so an empty image still triggers loading and
    // may be answered with -2 or -3.
    if (!m_bLibraryLoaded && !InitDLL(dataDirectory)) return -2;
    // The path is joined without a separator, so dataDirectory must end with one.
    if (!m_bModelLoaded) m_bModelLoaded = LoadModel(dataDirectory + kModelFile);
    if (!m_bModelLoaded) return -3;

    CRawImage copy(image);
    if (copy.IsEmpty() || copy.m_nWidth <= 0 || copy.m_nHeight <= 0) return -1;
    if (copy.m_nBitCount == 24) copy.TrueColorToGray(nullptr, -1);
    else if (copy.m_nBitCount == 1) copy.BinToGray(nullptr);

    // A width of 101 becomes 104, and the library is told 104.
    const int paddedWidth = (copy.m_nWidth + 3) / 4 * 4;
    const size_t rowLength = static_cast<size_t>(paddedWidth) * copy.m_nBitCount / 8;
    // The smaller length keeps memcpy inside both the source row and the buffer row; bytes beyond
    // it stay zero.
    const size_t kept = std::min(rowLength, static_cast<size_t>(std::max(copy.m_nRowBytes, 0)));
    std::vector<unsigned char> buffer(rowLength * copy.m_nHeight, 0);
    for (int y = 0; y < copy.m_nHeight; ++y) std::memcpy(buffer.data() + rowLength * y, copy.m_ppRows[y], kept);
    return m_pfnMoireSVMPredict(buffer.data(), paddedWidth, copy.m_nHeight);
}

}  // namespace libRURuzuKernal
