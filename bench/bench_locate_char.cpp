// Character locating speed, one thread: a rendered 44-character OCR-B zone line (32-pixel em)
// from its located line rectangle to character boxes (grey and binary work images, connected
// components, merging and splitting, filtering and padding).  Reports time per line and
// characters per second ("chars/s").
#include <benchmark/benchmark.h>

#include <memory>

#include "ThresholdSteps.h"
#include "kernel/flow/LocateChar.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;

void BM_LocateZoneLine(benchmark::State& state) {
    auto font = render::Font::Open(render::OcrBFontPath());
    if (!font) {
        state.SkipWithError("OCR-B not installed");
        return;
    }
    render::LineOptions options;
    options.pixelSize = 32;
    render::RenderedLine line;
    render::RenderLine(*font, render::FromUtf8("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"), options, line);
    SetFlowPorts({nullptr, nullptr, nullptr, nullptr, std::make_shared<testsupport::ThresholdSteps>()});
    CRecogInfo item;
    CLocateInfo& info = item.locateInfo;
    info.nMinElementNum = info.nMaxElementNum = 44;
    info.nMinWidth = 2;
    info.nMaxWidth = 24;
    info.nMinHeight = 8;
    info.nMaxHeight = 32;
    info.nMinSpace = -3;
    info.nMaxSpace = 32;
    info.nMinWHRatio = 5;
    info.nMaxWHRatio = 120;
    info.rcLocate = tagRECT{0, 0, line.image.m_nWidth, line.image.m_nHeight};
    CLocateMethod method;
    method.nLocateMethod = 1;
    method.vecProcessImage.resize(2);
    method.vecProcessImage[1].m_nProcessType = 2;
    info.vecCLocateMethod = {method};
    size_t found = 0;
    for (auto _ : state) {
        CRecogInfo work = item;
        CLocateChar locator;
        locator.SetFullImage(line.image);
        locator.RunLocateChar(work, false, false);
        found = work.locateInfo.vecRect.size();
        benchmark::DoNotOptimize(found);
    }
    ResetFlowPorts();
    state.counters["boxes"] = static_cast<double>(found);
    state.counters["chars/s"] = benchmark::Counter(44.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LocateZoneLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
