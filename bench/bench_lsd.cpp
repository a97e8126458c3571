// LSD segment detection on a card photographed on a textured desk, one thread, against OpenCV's
// LineSegmentDetector asked for the same segments: the same parameters (scale 0.8, sigma 0.6,
// quantisation 2, angle tolerance 22.5, log epsilon 0, density 0.7, 1024 bins) and the same steps
// after region growing (density refinement, rectangle improvement and the false-alarm test:
// LSD_REFINE_ADV).  After the runs the program prints the number of segments each found and the
// ratio of our time to OpenCV's for each size (fastest repetition of each).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "SyntheticCard.h"
#include "detect/lsd/LineDectorOnLSD.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// The segments found at each size, ours and OpenCV's ("WxH").
std::map<std::string, int> g_ourSegments, g_theirSegments;
std::string SizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A grey photo: a slightly turned card on a desk with wood-like stripes and sensor noise.
std::vector<unsigned char> Photo(int w, int h) {
    const double sx = w / 1000.0, sy = h / 700.0;
    const double corners[4][2] = {{160 * sx, 120 * sy}, {845 * sx, 132 * sy}, {153 * sx, 551 * sy}, {838 * sx, 563 * sy}};
    CRawImage card = testsupport::RenderCardPhoto(w, h, 8, static_cast<int>(686 * sx), static_cast<int>(432 * sy), corners);
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double v = card.m_ppRows[y][x];
            if (v == 255) v = 150 + 30 * std::sin(x * 0.02 + 0.3 * std::sin(y * 0.01));  // the desk
            v += noise(rng);
            pixels[static_cast<size_t>(y) * w + x] = static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
        }
    }
    return pixels;
}

void BM_Lsd(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const auto pixels = Photo(w, h);
    std::vector<double> image(pixels.begin(), pixels.end());
    int count = 0;
    for (auto _ : state) {
        CLineDectorOnLSD lsd;
        lsd.lsdEx(&count, image.data(), w, h);
        benchmark::DoNotOptimize(lsd.m_vecSegments.data());
    }
    state.counters["segments"] = count;
    g_ourSegments[SizeName(w, h)] = count;
}
BENCHMARK(BM_Lsd)->Args({1280, 720})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV
void BM_OpenCvLsd(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    auto pixels = Photo(w, h);
    cv::Mat mat(h, w, CV_8UC1, pixels.data());
    auto lsd = cv::createLineSegmentDetector(cv::LSD_REFINE_ADV, 0.8, 0.6, 2.0, 22.5, 0, 0.7, 1024);
    std::vector<cv::Vec4f> lines;
    for (auto _ : state) {
        lines.clear();
        lsd->detect(mat, lines);
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["segments"] = static_cast<double>(lines.size());
    g_theirSegments[SizeName(w, h)] = static_cast<int>(lines.size());
}
BENCHMARK(BM_OpenCvLsd)->Args({1280, 720})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    const int result = RunWithRatios(
        argc, argv, {{"BM_Lsd/1280/720", "BM_OpenCvLsd/1280/720"}, {"BM_Lsd/4000/3000", "BM_OpenCvLsd/4000/3000"}});
    for (const auto& [size, ours] : g_ourSegments) {
        const auto theirs = g_theirSegments.find(size);
        if (theirs != g_theirSegments.end())
            std::printf("segments %s: ours %d, OpenCV %d\n", size.c_str(), ours, theirs->second);
    }
    return result;
}
