// Automatic cropping: the text-layout steps on a rendered card photograph (judge, text region,
// frame lines at zoom 0.3, rectangle completion), and the direction judge alone.
#include <benchmark/benchmark.h>

#include "CardOnPage.h"
#include "CropChain.h"

namespace {

CRawImage Page(int kind) {
    testsupport::CardOnPageSpec spec;
    spec.kind = kind;
    spec.card = tagRECT{150, 120, 575, 395};
    return testsupport::CardOnPage(spec);
}

void BM_CropChain(benchmark::State& state) {
    CRawImage page = Page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CAutoCrop crop;
        crop.m_nCropType = 1;
        const testsupport::CropChainResult r = testsupport::RunCropChain(crop, page);
        state.counters["sides"] = r.sidesFound;
    }
}
BENCHMARK(BM_CropChain)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_JudgeTextDirection(benchmark::State& state) {
    CRawImage page = Page(0), binary;
    page.GrayToBinary(&binary, 6);
    for (auto _ : state) {
        CAutoCrop crop;
        crop.m_nCropType = 1;
        crop.m_nWidth = binary.m_nWidth;
        crop.m_nHeight = binary.m_nHeight;
        CRawImage copy(binary);
        CAutoCrop::Rects rects;
        crop.JudgeTextDirection(copy, rects, crop.m_bHorizontal, true);
        benchmark::DoNotOptimize(rects.data());
        state.counters["lines"] = static_cast<double>(rects.size());
    }
}
BENCHMARK(BM_JudgeTextDirection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
