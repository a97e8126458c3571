// The layout analyser's object, entry point and pipeline.
#include "detect/layout/AutoLayout.h"

#include <algorithm>

namespace libIPLayout {

CAutoLayout::CAutoLayout() = default;

CAutoLayout::~CAutoLayout() {
    FreeArraryMemory();
    ReleaseCandidates();
}

// The released pointers are nulled, so the call can be repeated, as the destructor does after a
// failed analysis. m_vecLines is left alone: the lines found outlive the working data.
void CAutoLayout::FreeArraryMemory() {
    std::free(m_pPeaks);
    m_pPeaks = nullptr;
    m_nPeakCount = 0;
    std::free(m_pTagImage);
    m_pTagImage = nullptr;
    m_arrBlocks.RemoveAll();
    m_arrLineBoxes.RemoveAll();
    m_arrChunks.RemoveAll();
}

int CAutoLayout::FreeTagImage() {
    std::free(m_pTagImage);
    m_pTagImage = nullptr;
    return 0;
}

// The row pointers are stored in m_ppRows, not copied, so the image must stay alive while the
// analyser still works on it.
int CAutoLayout::Analyze(CRawImage& image, tagRECT rcArea, int nDpi) {
    return AnalyzeTextLine(image.m_ppRows, image.m_nWidth, image.m_nHeight, rcArea, nDpi);
}

// The common start of every road: results cleared, sizes from the dpi, the tag image built.
// 0, or 1 when the tag image cannot be allocated.
int CAutoLayout::PrepareAnalysis(unsigned char** ppRows, int nWidth, int nHeight, tagRECT& rcArea, int nDpi) {
    m_vecLines.clear();
    FreeArraryMemory();
    m_ppRows = ppRows;
    m_nImageWidth = nWidth;
    m_nImageHeight = nHeight;
    if (nDpi < 100 || nDpi > 1000) nDpi = 300;
    // Limits scale from 300 dpi and round to the nearest pixel: 200 dpi gives 7 and 167 instead of
    // 10 and 250.
    m_nMinCharSize = static_cast<int>(nDpi * 10 / 300.0 + 0.5);
    m_nMaxCharSize = static_cast<int>(nDpi * 250 / 300.0 + 0.5);
    // The area is read only inside the image.
    if (!ppRows || nWidth <= 0 || nHeight <= 0) rcArea = tagRECT{};
    // An area wholly outside the image ends up with left >= right or top >= bottom, which Label
    // takes as an area without blocks.
    rcArea.left = std::max<int64_t>(rcArea.left, 0);
    rcArea.top = std::max<int64_t>(rcArea.top, 0);
    rcArea.right = std::min<int64_t>(rcArea.right, std::max(nWidth, 0));
    rcArea.bottom = std::min<int64_t>(rcArea.bottom, std::max(nHeight, 0));
    m_arrChunks.RemoveAll();
    GroupingChunks(m_arrChunks);
    if (InitTagImage(std::max(nWidth, 0), std::max(nHeight, 0), m_arrChunks) != 0) return 1;
    m_arrBlocks.RemoveAll();
    return 0;
}

// Answers 0 on success, 1 when the preparation fails and 4 when collecting blocks or building
// lines fails.
int CAutoLayout::AnalyzeTextLine(unsigned char** ppRows, int nWidth, int nHeight, tagRECT rcArea, int nDpi) {
    if (PrepareAnalysis(ppRows, nWidth, nHeight, rcArea, nDpi) != 0) return 1;
    if (!GetAllBlock3(rcArea, false)) {
        FreeArraryMemory();
        return 4;
    }
    MergeBlock1(m_arrBlocks);
    MergeBlock2(m_arrBlocks);
    // Merging has changed the block sizes, so the peaks are learned again before CalcBlockConf
    // scores the blocks against them.
    PeakValue();
    CalcBlockConf(m_arrBlocks);
    CalcAllNeighbor(1);
    CalcAllNeighbor(0);
    CheckBlockNeighbor();
    m_nContentCode = CheckContent();
    CalculateNNCS();
    if (MergeLine2(m_vecLines)) return 0;
    FreeArraryMemory();
    return 4;
}

}  // namespace libIPLayout
