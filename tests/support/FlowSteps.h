// Template settings of the recognition flow made as a template would make them, for the flow's
// suites and benchmarks: the pre-processing steps that turn an image grey (type 1) and binarise
// it (type 2), and a region's line locating by grey-level rows.
#pragma once

#include <memory>

#include "kernel/preprocess/ColourSteps.h"
#include "kernel/preprocess/ProcessImage.h"
#include "kernel/template/LocateLine.h"

namespace testsupport {

// Type 1: a colour image turned grey.
inline libRURuzuKernal::CProcessImage GreyStep() {
    libRURuzuKernal::CProcessImage step;
    step.m_nProcessType = 1;
    step.m_pProcess = libRURuzuKernal::CProcessImage::CreateObject(1);
    return step;
}

// Type 2: a grey image binarised in one strip, by Otsu's threshold unless another method is named.
inline libRURuzuKernal::CProcessImage BinariseStep(int method = 7) {
    libRURuzuKernal::CProcessImage step;
    step.m_nProcessType = 2;
    auto binarise = std::make_unique<libRURuzuKernal::CIDGrayToBinaryEx>();
    binarise->m_vecBinaryParam = {libRURuzuKernal::BINARYPARAM{method, 1}};
    step.m_pProcess = std::move(binarise);
    return step;
}

// A region's lines located by the grey-level row search (method 0) over the region turned grey,
// rows and ends searched over the whole region; after the text-line detector's quadrilaterals
// (method 5) when detectorFirst.  Heights, widths and spaces in template units (of 10000); at
// least one line, no upper count, the located lines handed to the template lines in order.
inline void LocateLinesByGreyRows(libRURuzuKernal::CLocateLine& settings, int minHeight, int maxHeight, int minWidth,
                                  bool detectorFirst) {
    settings.rcRowArea = settings.rcEndArea = tagRECT{0, 0, 100, 100};
    libRURuzuKernal::CLocateInfo& info = settings.locateInfo;
    info.nMinElementNum = 1;
    info.nMaxElementNum = -1;
    info.nMinHeight = minHeight;
    info.nMaxHeight = maxHeight;
    info.nMinWidth = minWidth;
    info.nMinSpace = 50;
    info.nMaxSpace = 2000;
    info.bPostProcess = false;
    info.vecCLocateMethod.clear();
    if (detectorFirst) {
        libRURuzuKernal::CLocateMethod detector;
        detector.nLocateMethod = 5;
        info.vecCLocateMethod.push_back(detector);
    }
    libRURuzuKernal::CLocateMethod rows;
    rows.nLocateMethod = 0;
    rows.vecProcessImage.push_back(GreyStep());
    info.vecCLocateMethod.push_back(rows);
}

}  // namespace testsupport
