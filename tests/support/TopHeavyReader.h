// An orientation reader for rendered text: it reads every character as one code, confidently
// when the ink of the rectangle sits above its middle (the rendered letters used are heavier at
// the top) and poorly otherwise, so an upright page reads better than a turned one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kernel/preprocess/RotateImage.h"

namespace testsupport {

class TopHeavyReader : public libRURuzuKernal::OrientationReader {
public:
    int calls = 0;
    uint16_t code = 'F';
    bool Ready() override { return true; }
    int RecogCharEx(const CRawImage& grey, const tagRECT& r, _OCR_RESULT& result) override {
        ++calls;
        result = _OCR_RESULT{};
        double ink = 0, moment = 0;
        for (int64_t y = std::max<int64_t>(r.top, 0); y < std::min<int64_t>(r.bottom, grey.m_nHeight); ++y)
            for (int64_t x = std::max<int64_t>(r.left, 0); x < std::min<int64_t>(r.right, grey.m_nWidth); ++x) {
                const double v = 255 - grey.m_ppRows[y][x];
                ink += v;
                moment += v * static_cast<double>(y);
            }
        if (ink <= 0) return 0;
        const bool top = moment / ink < (r.top + r.bottom) / 2.0;
        result.wCandidate[0] = code;
        result.wDistance[0] = top ? 100 : 900;
        result.wDistance[1] = 1000;
        return 1;
    }
};

}  // namespace testsupport
