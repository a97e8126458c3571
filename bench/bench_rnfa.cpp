// The matrix Canny (Canny_TEV 11/30) and the a-contrario line detector on a 1280 x 720 card photo
// on a textured desk, one thread, against OpenCV's Canny with the same thresholds and OpenCV's
// LineSegmentDetector (default parameters).
#include <benchmark/benchmark.h>

#include "SyntheticCard.h"
#include "detect/edge/CannyTEV.h"
#include "detect/rnfa/RNFALines.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

CRawImage Photo(int w, int h) { return testsupport::RenderDeskPhoto(w, h); }

void BM_CannyTEV(benchmark::State& state) {
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CRawImage edges;
    for (auto _ : state) {
        Canny_TEV canny(11, 30, 3, false);
        canny.Process(&img, edges);
        benchmark::DoNotOptimize(edges.m_pBits);
    }
}
BENCHMARK(BM_CannyTEV)->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_RNFALines(benchmark::State& state) {
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    size_t count = 0;
    for (auto _ : state) {
        RNFALines lines(120);
        lines.Process(&img);
        count = lines.m_lines.size();
        benchmark::DoNotOptimize(lines.m_lines.data());
    }
    state.counters["segments"] = static_cast<double>(count);
}
BENCHMARK(BM_RNFALines)->Args({1280, 720})->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV
cv::Mat View(const CRawImage& img) {
    return cv::Mat(img.m_nHeight, img.m_nWidth, CV_8UC1, img.m_pBits, static_cast<size_t>(img.m_nRowBytes));
}

void BM_OpenCvCanny(benchmark::State& state) {
    cv::setNumThreads(1);
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat edges;
    for (auto _ : state) {
        cv::Canny(View(img), edges, 11, 30, 3, false);
        benchmark::DoNotOptimize(edges.data);
    }
}
BENCHMARK(BM_OpenCvCanny)->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_OpenCvLsd(benchmark::State& state) {
    cv::setNumThreads(1);
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto lsd = cv::createLineSegmentDetector();
    std::vector<cv::Vec4f> lines;
    for (auto _ : state) {
        lines.clear();
        lsd->detect(View(img), lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["segments"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_OpenCvLsd)->Args({1280, 720})->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
