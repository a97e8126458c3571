// The passport road on a 12-megapixel photo (4000 x 3000) of a rendered data page lying on a
// dark desk, one thread: scaling, direction, zone, page region, edge bands, selection and the
// perspective correction onto 1000 x 704, then the dispatcher's re-check.  The direction judge
// and the text-line skew run with their defaults (no recognition kernel is loaded).  Counters:
// whether the four edges were found (1) or the page was cropped (0), and the mean grey
// difference of the result against the rendered page.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "MrzPages.h"
#include "SyntheticCard.h"
#include "cardkinds/CloudGeneral.h"

namespace {

constexpr int kPageW = 1000, kPageH = 704;

void BM_PassportRoad12MP(benchmark::State& state) {
    std::mt19937 random(5);
    testsupport::MrzPageOptions options;
    options.width = 3000;
    options.height = 2112;
    options.maxAngleDegrees = 0.0;
    options.noise = 3.0;
    options.jpegQuality = 0;
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    if (page.image.IsEmpty()) {
        state.SkipWithError("OCR-B face missing");
        return;
    }
    const double corners[4][2] = {{520, 110}, {3490, 90}, {470, 2215}, {3530, 2240}};
    const CRawImage photo = testsupport::WarpCardPhoto(page.image, 4000, 3000, 8, corners, 60);
    CRawImage reference(page.image);
    reference.PerspectiveTransform(nullptr, 0, 0, 2999, 0, 0, 2111, 2999, 2111, kPageW, kPageH);

    // Whether the four edges were found: the road's own result is then exactly the page size.
    int found = 0;
    {
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        CRawImage input(photo);
        found = engine.ProcessPassportEx(out, input, 13, kPageH, kPageW) == 13 && out.size() == 1 &&
                out[0].m_nWidth == kPageW && out[0].m_nHeight == kPageH;
    }
    double difference = 0.0;
    for (auto _ : state) {
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        CRawImage input(photo);
        if (engine.ProcessAll(out, input, 13, kPageH, kPageW) != 13 || out.size() != 1) {
            state.SkipWithError("no page");
            return;
        }
        const CRawImage& result = out.front();
        if (result.m_nWidth != kPageW || result.m_nHeight != kPageH || result.m_nBitCount != 8) continue;
        double sum = 0.0;
        for (int y = 0; y < kPageH; ++y)
            for (int x = 0; x < kPageW; ++x) sum += std::abs(int(result.m_ppRows[y][x]) - int(reference.m_ppRows[y][x]));
        difference = sum / (double(kPageW) * kPageH);
    }
    state.counters["edges_found"] = found;
    state.counters["mean_grey_difference"] = difference;
}
BENCHMARK(BM_PassportRoad12MP)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
