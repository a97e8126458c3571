// Component queries and line morphology of the image class.
#include <algorithm>

#include "foundation/image/RawImage.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/MorphoProcessor.h"

int CRawImage::GetMaxCon(int& largest) {
    CConnectAnalyzer analyser(this);
    analyser.Destroy();
    analyser.Analyse(nullptr);
    int most = 0;
    const CSimpleArrayLocal<CBlockConnect>& blocks = analyser.m_ConnectBlocks;
    for (int i = 0; i < blocks.GetSize(); ++i) most = std::max(most, blocks[i].m_nPixelCount);
    largest = most;
    return most;
}

int CRawImage::GetConnectedComponent(int minimum, tagRECT* rects, int& count) {
    // A missing array holds nothing, whatever capacity is claimed for it.
    const int capacity = rects ? std::max(count, 0) : 0;
    std::fill(rects, rects + capacity, tagRECT{0, 0, 0, 0});

    CConnectAnalyzer analyser(this);
    analyser.Analyse(nullptr);
    const CSimpleArrayLocal<CBlockConnect>& blocks = analyser.m_ConnectBlocks;
    if (capacity < blocks.GetSize()) {
        count = blocks.GetSize();
        return 0;
    }
    int listed = 0;
    for (int i = 0; i < blocks.GetSize(); ++i) {
        if (blocks[i].m_nPixelCount >= minimum) rects[listed++] = blocks[i].m_rect;
    }
    count = listed;
    return 1;
}

// ---- Morphology ---------------------------------------------------------------------------------

namespace {

// One step of a morphology method: an operation of the processor along one axis.
using MorphoStep = int (CMorphoProcessor::*)(int);

constexpr MorphoStep kDilateVert = &CMorphoProcessor::binDilateVert;
constexpr MorphoStep kDilateHorz = &CMorphoProcessor::binDilateHorz;
constexpr MorphoStep kErodeVert = &CMorphoProcessor::binErodeVert;
constexpr MorphoStep kErodeHorz = &CMorphoProcessor::binErodeHorz;

// Runs the steps in order on image, each with the same length: the result of the last one.
// Directions other than 1 (vertical), 2 (horizontal) and 3 (both) do nothing and give 1.
int RunSteps(CRawImage* image, int direction, int length, const MorphoStep (&steps)[3][4]) {
    if (direction < 1 || direction > 3) return 1;
    CMorphoProcessor processor(image);
    int result = 1;
    for (MorphoStep step : steps[direction - 1]) {
        if (step) result = (processor.*step)(length);
    }
    return result;
}

// Steps by direction (vertical, horizontal, both).
constexpr MorphoStep kDilate[3][4] = {{kDilateVert}, {kDilateHorz}, {kDilateVert, kDilateHorz}};
constexpr MorphoStep kErode[3][4] = {{kErodeVert}, {kErodeHorz}, {kErodeVert, kErodeHorz}};
constexpr MorphoStep kClose[3][4] = {{kDilateVert, kErodeVert},
                                     {kDilateHorz, kErodeHorz},
                                     {kDilateVert, kDilateHorz, kErodeVert, kErodeHorz}};
constexpr MorphoStep kOpen[3][4] = {{kErodeVert, kDilateVert},
                                    {kErodeHorz, kDilateHorz},
                                    {kErodeVert, kErodeHorz, kDilateVert, kDilateHorz}};

}  // namespace

int CRawImage::binDilate(CRawImage* /*dst*/, int direction, int length) {
    return RunSteps(this, direction, length, kDilate);
}

int CRawImage::binErode(CRawImage* /*dst*/, int direction, int length) {
    return RunSteps(this, direction, length, kErode);
}

int CRawImage::binClose(CRawImage* /*dst*/, int direction, int length) {
    return RunSteps(this, direction, length, kClose);
}

int CRawImage::binOpen(CRawImage* /*dst*/, int direction, int length) {
    return RunSteps(this, direction, length, kOpen);
}
