// Edge Drawing on a card photographed on a textured desk, one thread, against OpenCV ximgproc's
// EdgeDrawing (detectEdges + detectLines) on the same grey image.  Ours runs at scale 1 (the same
// pixels as OpenCV) and at 0.5 (the scale the side-line searches use).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "SyntheticCard.h"
#include "detect/EdgeDrawing.h"

#ifdef CARDIVEX_HAVE_XIMGPROC
#include <opencv2/core.hpp>
#include <opencv2/ximgproc/edge_drawing.hpp>
#endif

namespace {

CRawImage Photo(int w, int h) { return testsupport::RenderDeskPhoto(w, h); }

void BM_EdgeDrawing(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const float scale = static_cast<float>(state.range(2)) / 10.0f;
    CRawImage image = Photo(w, h);
    size_t lines = 0;
    for (auto _ : state) {
        CEdgeDrawing ed;
        ed.EdgeDrawing(image, tagRECT{0, 0, w, h}, scale, 15, 20);
        lines = ed.m_vecHorLine.size() + ed.m_vecVerLine.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_EdgeDrawing)
    ->Args({1280, 720, 10})
    ->Args({1280, 720, 5})
    ->Args({4000, 3000, 10})
    ->Args({4000, 3000, 5})
    ->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_XIMGPROC
void BM_OpenCvEdgeDrawing(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    CRawImage image = Photo(w, h);
    cv::Mat mat(h, w, CV_8UC1);
    for (int y = 0; y < h; ++y) std::copy(image.m_ppRows[y], image.m_ppRows[y] + w, mat.ptr<unsigned char>(y));
    auto ed = cv::ximgproc::createEdgeDrawing();
    std::vector<cv::Vec4f> lines;
    for (auto _ : state) {
        ed->detectEdges(mat);
        ed->detectLines(lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_OpenCvEdgeDrawing)->Args({1280, 720})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
