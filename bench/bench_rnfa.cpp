// The matrix Canny (Canny_TEV 11/30) at 1280 x 720 and 12 MP (4000 x 3000), the 3x3 Sobel and
// Scharr derivatives at 12 MP and the a-contrario line detector at 1280 x 720, on a card photo
// on a textured desk, one thread, against OpenCV's Canny with the same thresholds, its Sobel and
// Scharr (two calls, x and y, 16-bit results, replicated border) and its LineSegmentDetector
// (default parameters).  Every benchmark runs its operation once before timing, so that ours and
// OpenCV's outputs (edge image, derivative matrices) are allocated and touched alike and reused
// from then on.  After the runs the program prints the ratio of our time to
// OpenCV's for each pair (fastest repetition of each; use --benchmark_repetitions on a busy
// machine).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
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
    auto run = [&] {
        Canny_TEV canny(11, 30, 3, false);
        canny.Process(&img, edges);
    };
    run();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(edges.m_pBits);
    }
}
BENCHMARK(BM_CannyTEV)->Args({1280, 720})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void RunDerivatives(benchmark::State& state, bool (*derivatives)(MatData<int>&, MatData<int>&, const CRawImage*)) {
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    MatData<int> gx, gy;
    gx.Reshape(img.m_nHeight, img.m_nWidth);
    gy.Reshape(img.m_nHeight, img.m_nWidth);
    derivatives(gx, gy, &img);
    for (auto _ : state) {
        derivatives(gx, gy, &img);
        benchmark::DoNotOptimize(gx.data);
        benchmark::DoNotOptimize(gy.data);
    }
}
void BM_Sobel(benchmark::State& state) { RunDerivatives(state, Sobel); }
BENCHMARK(BM_Sobel)->Args({4000, 3000})->Unit(benchmark::kMillisecond);
void BM_Scharr(benchmark::State& state) { RunDerivatives(state, Scharr); }
BENCHMARK(BM_Scharr)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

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
    cv::Canny(View(img), edges, 11, 30, 3, false);
    for (auto _ : state) {
        cv::Canny(View(img), edges, 11, 30, 3, false);
        benchmark::DoNotOptimize(edges.data);
    }
}
BENCHMARK(BM_OpenCvCanny)->Args({1280, 720})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void RunOpenCvDerivatives(benchmark::State& state, bool scharr) {
    cv::setNumThreads(1);
    const CRawImage img = Photo(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat dx, dy;
    auto run = [&] {
        if (scharr) {
            cv::Scharr(View(img), dx, CV_16S, 1, 0, 1, 0, cv::BORDER_REPLICATE);
            cv::Scharr(View(img), dy, CV_16S, 0, 1, 1, 0, cv::BORDER_REPLICATE);
        } else {
            cv::Sobel(View(img), dx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(View(img), dy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        }
    };
    run();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(dx.data);
        benchmark::DoNotOptimize(dy.data);
    }
}
void BM_OpenCvSobel(benchmark::State& state) { RunOpenCvDerivatives(state, false); }
BENCHMARK(BM_OpenCvSobel)->Args({4000, 3000})->Unit(benchmark::kMillisecond);
void BM_OpenCvScharr(benchmark::State& state) { RunOpenCvDerivatives(state, true); }
BENCHMARK(BM_OpenCvScharr)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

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

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv,
                         {{"BM_CannyTEV/1280/720", "BM_OpenCvCanny/1280/720"},
                          {"BM_CannyTEV/4000/3000", "BM_OpenCvCanny/4000/3000"},
                          {"BM_Sobel/4000/3000", "BM_OpenCvSobel/4000/3000"},
                          {"BM_Scharr/4000/3000", "BM_OpenCvScharr/4000/3000"},
                          {"BM_RNFALines/1280/720", "BM_OpenCvLsd/1280/720"}});
}
