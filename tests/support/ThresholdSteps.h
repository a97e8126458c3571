// A pre-processing step runner for the locating suites and benchmarks: a step of type 2 turns a
// grey image into a binary one (ink below 128, set bits black, the light type kept); every other
// step leaves the image as it is.
#pragma once

#include <cstring>

#include "kernel/flow/FlowPorts.h"

namespace testsupport {

class ThresholdSteps : public libRURuzuKernal::StepRunner {
public:
    int ProcessImage(libRURuzuKernal::CProcessImage& step, CRawImage& image) override {
        if (step.m_nProcessType != 2 || image.m_nBitCount != 8) return 0;
        CRawImage binary;
        binary.Init(image.m_nWidth, image.m_nHeight, 1, 300);
        for (int y = 0; y < image.m_nHeight; ++y) {
            std::memset(binary.m_ppRows[y], 0, static_cast<size_t>(binary.m_nRowBytes));
            for (int x = 0; x < image.m_nWidth; ++x)
                if (image.m_ppRows[y][x] < 128) binary.m_ppRows[y][x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
        binary.m_nLightType = image.m_nLightType;
        image = binary;
        return 0;
    }
};

}  // namespace testsupport
