// Automatic cropping: the text-layout steps on a rendered card photograph (judge, text region,
// frame lines at zoom 0.3, rectangle completion), the direction judge alone, and the ID-card
// driver on a 12-megapixel photograph of one card.
#include <benchmark/benchmark.h>

#include "CardOnPage.h"
#include "CropChain.h"
#include "IdCardPhoto.h"

namespace {

CRawImage Page(int kind) {
    testsupport::CardOnPageDesc desc;
    desc.kind = kind;
    desc.card = tagRECT{150, 120, 575, 395};
    return testsupport::CardOnPage(desc);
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

// The whole ID-card crop (both entry-point steps, one thread) on a 4000 x 3000 photograph.
void BM_AutoCropIdCard12MP(benchmark::State& state) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = 4000;
    desc.pageHeight = 3000;
    desc.card = tagRECT{900, 800, 3060, 2196};
    desc.skew = 20;
    CRawImage photo;
    double corners[4][2];
    if (!testsupport::IdCardPhoto(desc, photo, corners)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    for (auto _ : state) {
        CAutoCrop crop;
        crop.AutoCrop(photo, 0);
        state.counters["cards"] = static_cast<double>(crop.m_vecCropRect.size());
        state.counters["direction"] = crop.m_vecDirect.empty() ? -1 : crop.m_vecDirect[0];
    }
}
BENCHMARK(BM_AutoCropIdCard12MP)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
