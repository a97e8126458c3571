// Pieces of the character-locating suites: items holding boxes with plain pixel limits, paper
// images, a scripted character engine in the SVM slot of the recognition kernel, and a locating
// method whose steps binarise grey line images as a template's steps would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/LocateChar.h"
#include "tests/support/BoxImages.h"
#include "tests/support/FlowSteps.h"

namespace locatechartest {

using namespace libRURuzuKernal;

// An item whose located boxes are given, with limits in pixels: widths 5..40, heights 10..50,
// spacing 0..30, ratio 10..300.
inline CRecogInfo ItemWithBoxes(const std::vector<tagRECT>& boxes, int minCount) {
    CRecogInfo item;
    CLocateInfo& info = item.locateInfo;
    info.vecRect = boxes;
    info.nMinElementNum = minCount;
    info.nMaxElementNum = 40;
    info.nMinWidth = 5;
    info.nMaxWidth = 40;
    info.nMinHeight = 10;
    info.nMaxHeight = 50;
    info.nMinSpace = 0;
    info.nMaxSpace = 30;
    info.nMinWHRatio = 10;
    info.nMaxWHRatio = 300;
    info.bPostProcess = true;
    return item;
}

// White paper: 8-bit grey 255, or a white 1-bit image.
inline CRawImage Paper(int width, int height, int bits = 8) {
    if (bits == 1) return testsupport::BinaryWithBoxes(width, height, {});
    CRawImage image;
    image.Init(width, height, 8, 300);
    for (int y = 0; y < height; ++y) std::memset(image.m_ppRows[y], 255, static_cast<size_t>(image.m_nRowBytes));
    return image;
}

inline void FillGrey(CRawImage& image, const tagRECT& r, int level) {
    for (int64_t y = std::max<int64_t>(r.top, 0); y < std::min<int64_t>(r.bottom, image.m_nHeight); ++y)
        for (int64_t x = std::max<int64_t>(r.left, 0); x < std::min<int64_t>(r.right, image.m_nWidth); ++x)
            image.m_ppRows[y][x] = static_cast<unsigned char>(level);
}

inline void FillBlack(CRawImage& image, const tagRECT& r) {
    for (int64_t y = std::max<int64_t>(r.top, 0); y < std::min<int64_t>(r.bottom, image.m_nHeight); ++y)
        for (int64_t x = std::max<int64_t>(r.left, 0); x < std::min<int64_t>(r.right, image.m_nWidth); ++x)
            image.m_ppRows[y][x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
}

inline bool Black(const CRawImage& image, int x, int y) { return (image.m_ppRows[y][x >> 3] >> (7 - (x & 7))) & 1; }

// A character-like ring: the box inked with a white inside, strokes 3 pixels wide.
inline void DrawRing(CRawImage& image, const tagRECT& r) {
    FillGrey(image, r, 0);
    FillGrey(image, tagRECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, 255);
}

// Paper with every box inked: a ring in grey (bits 8), solid black (bits 1).
inline CRawImage InkedPaper(int width, int height, const std::vector<tagRECT>& boxes, int bits = 8) {
    if (bits == 1) return testsupport::BinaryWithBoxes(width, height, boxes);
    CRawImage image = Paper(width, height);
    for (const tagRECT& b : boxes) DrawRing(image, b);
    return image;
}

// The two best candidates of a scripted reading.
struct Reading {
    uint16_t code0, distance0, code1, distance1;
};

// A character engine in the SVM slot (main type 10) answering by the rectangle it is given.
class ScriptedEngine : public CKernalEngine {
public:
    std::function<Reading(const tagRECT&)> answer = [](const tagRECT&) { return Reading{'A', 10, 'B', 90}; };
    int calls = 0;
    int Init(const KernalGlobals&, int, const char*, const char*) override { return 0; }
    int RecogChar(const KernalGlobals&, const OCR_REGION& region, _OCR_RESULT& out) override {
        ++calls;
        const Reading r = answer(region.rcRegion);
        out = _OCR_RESULT{};
        out.rcChar = region.rcRegion;
        out.wCandidate[0] = r.code0;
        out.wDistance[0] = r.distance0;
        out.wCandidate[1] = r.code1;
        out.wDistance[1] = r.distance1;
        return 0;
    }
};

// Installs a ScriptedEngine for the test and puts the kernel back afterwards.
class ScriptedEngineGuard {
public:
    ScriptedEngineGuard() {
        ResetKernal();
        auto engine = std::make_unique<ScriptedEngine>();
        m_engine = engine.get();
        SetKernalEngine(10, std::move(engine));
    }
    ~ScriptedEngineGuard() { ResetKernal(); }
    ScriptedEngine* operator->() { return m_engine; }

private:
    ScriptedEngine* m_engine;
};

// A character kernel of the scripted engine reading the grey image, with one ratio.
inline CKernalInfo ScriptedKernel(int charType, int ratio) {
    CKernalInfo k;
    k.kernalMainType = 10;
    k.nKernalSubType = 0;
    k.nRecogType = 1;
    k.nRecogImgeType = 0;
    CCharRatio r;
    r.charType = charType;
    r.nWHRatio = ratio;
    k.vecCharRatio = {r};
    return k;
}

// Gives item what the flow's character reading needs: `kernels` scripted-engine kernels (every
// character type, the given width-to-height ratio) reading the grey work image, white paper of
// the given size.
inline void ReadableByScriptedEngine(CRecogInfo& item, int width, int height, int ratio = 100, int kernels = 1) {
    item.vecKernal.assign(static_cast<size_t>(kernels), ScriptedKernel(0, ratio));
    item.imgWork2 = Paper(width, height);
}

// A connected-component method whose steps keep the grey image (a holder without a step) and
// then binarise it with the template's binarisation step.
inline CLocateMethod ComponentMethod() {
    CLocateMethod method;
    method.nLocateMethod = 1;
    method.vecProcessImage.resize(1);
    method.vecProcessImage[0].m_nProcessType = 0;
    method.vecProcessImage.push_back(testsupport::BinariseStep());
    return method;
}

// An item locating 6 solid characters (16 × 30) in area, limits in pixels.
inline CRecogInfo LocateItem(const tagRECT& area) {
    CRecogInfo item = ItemWithBoxes({}, 6);
    item.locateInfo.nMaxElementNum = 6;
    item.locateInfo.rcLocate = area;
    item.locateInfo.vecCLocateMethod = {ComponentMethod()};
    return item;
}

}  // namespace locatechartest
