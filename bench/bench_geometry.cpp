// Rotation and perspective correction on a 12-megapixel colour image, one thread, with OpenCV's
// rotate, warpAffine and warpPerspective (bilinear) as yardsticks when it is installed.  The turn
// by 3 degrees (bilinear, keep size, white background) is also measured on colour and grey images
// of 1, 4, 12 and 48 megapixels (arguments width, height, bits per pixel).  After the runs the
// program prints the ratio of our time to OpenCV's for each pair (fastest repetition of each).
// BM_TurnAgainstWarpAffinePairs times the grey turn at 12 megapixels and OpenCV's call by call in
// turn, for a ratio that does not depend on which spell of the machine's load each run met.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "BenchSupport.h"
#include "imagelib/geometry/ProjectiveTransform.h"
#include "imagelib/geometry/RotateProcessor.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kAngle = 3 * 3.14159265358979323846 / 180;
// A card seen at an angle, inside the frame.
const tagPOINT kCorners[4] = {{310, 240}, {3720, 410}, {150, 2810}, {3880, 2620}};

// Made once, outside the timed loops.
CRawImage& Source() {
    static CRawImage image = [] {
        CRawImage s;
        s.Init(kWidth, kHeight, 24, 300);
        FillNoise(s);
        return s;
    }();
    return image;
}

// Noise sources of other sizes and depths for the turn by an angle, made once each.
CRawImage& Source(int width, int height, int bitCount) {
    static std::map<std::tuple<int, int, int>, CRawImage> images;
    CRawImage& image = images[{width, height, bitCount}];
    if (image.IsEmpty()) {
        image.Init(width, height, bitCount, 300);
        FillNoise(image);
    }
    return image;
}

// Each benchmark runs its operation once before timing, so that the destination's pixels are
// allocated and touched (a fresh 36 MB block costs more to fault in than most of these
// operations take); ours and OpenCV's reuse their destination from then on.
void QuarterTurn(benchmark::State& state, unsigned long option) {
    CRawImage& source = Source();
    CRawImage dst;
    auto run = [&] {
        CRotateProcessor p(&source);
        p.SetOption(option);
        return p.ProcessTo(&dst);
    };
    run();
    for (auto _ : state) benchmark::DoNotOptimize(run());
}

void BM_TurnClockwise(benchmark::State& state) { QuarterTurn(state, 1); }
void BM_TurnHalf(benchmark::State& state) { QuarterTurn(state, 2); }

// The turn by kAngle, bilinear, keeping the size, on a white background.
int TurnByAngle(CRawImage& source, CRawImage& dst) {
    CRotateProcessor p(&source);
    p.SetAngle(kAngle);
    p.SetInterpolationMethod(1);
    p.SetKeepOriginalSize(1);
    p.SetBackGroundColor(1);
    return p.ProcessTo(&dst);
}

void BM_TurnByAngleBilinear(benchmark::State& state) {
    CRawImage& source =
        Source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    CRawImage dst;
    auto run = [&] { return TurnByAngle(source, dst); };
    run();
    for (auto _ : state) benchmark::DoNotOptimize(run());
}

// The whole frame, and a card cut out of the photograph at 856 x 540 (the card croppers' size).
void Perspective(benchmark::State& state, int width, int height) {
    CRawImage& source = Source();
    CRawImage dst;
    auto run = [&] {
        CPerspectiveTransform t(&source);
        t.SetParams(width, height, kCorners[0], kCorners[1], kCorners[2], kCorners[3]);
        return t.ProcessTo(&dst);
    };
    run();
    for (auto _ : state) benchmark::DoNotOptimize(run());
}
void BM_PerspectiveBilinear(benchmark::State& state) { Perspective(state, kWidth, kHeight); }
void BM_PerspectiveCard(benchmark::State& state) { Perspective(state, 856, 540); }

// On a shared machine the fastest of several repetitions is the steadiest figure.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define GEOMETRY_BENCHMARK(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->MinTime(1.0)->ComputeStatistics("min", Fastest)

GEOMETRY_BENCHMARK(BM_TurnClockwise);
GEOMETRY_BENCHMARK(BM_TurnHalf);
// 1, 4, 12 and 48 megapixels, colour and grey.
void TurnSizes(benchmark::internal::Benchmark* b) {
    for (int bits : {24, 8})
        for (auto [w, h] : {std::pair{1152, 864}, {2304, 1728}, {kWidth, kHeight}, {8000, 6000}}) b->Args({w, h, bits});
}
GEOMETRY_BENCHMARK(BM_TurnByAngleBilinear)->Apply(TurnSizes);
GEOMETRY_BENCHMARK(BM_PerspectiveBilinear);
GEOMETRY_BENCHMARK(BM_PerspectiveCard);

#ifdef CARDIVEX_HAVE_OPENCV

cv::Mat View(CRawImage& image) {
    return cv::Mat(image.m_nHeight, image.m_nWidth, CV_8UC3, image.m_pBits, static_cast<size_t>(image.m_nRowBytes));
}

void OpenCvRotate(benchmark::State& state, cv::RotateFlags flag) {
    cv::setNumThreads(1);
    const cv::Mat src = View(Source());
    cv::Mat dst;
    cv::rotate(src, dst, flag);
    for (auto _ : state) {
        cv::rotate(src, dst, flag);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_OpenCV_RotateClockwise(benchmark::State& state) { OpenCvRotate(state, cv::ROTATE_90_CLOCKWISE); }
void BM_OpenCV_RotateHalf(benchmark::State& state) { OpenCvRotate(state, cv::ROTATE_180); }

void BM_OpenCV_WarpAffineBilinear(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    CRawImage& source = Source(width, height, static_cast<int>(state.range(2)));
    const cv::Mat src(height, width, source.m_nBitCount == 8 ? CV_8UC1 : CV_8UC3, source.m_pBits,
                      static_cast<size_t>(source.m_nRowBytes));
    // The same map as the turn: destination to source, about the centres.
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const double hx = (width - 1) / 2.0, hy = (height - 1) / 2.0;
    const cv::Matx23d m(c, s, -c * hx - s * hy + (width - 1) / 2, -s, c, s * hx - c * hy + (height - 1) / 2);
    cv::Mat dst;
    auto run = [&] {
        cv::warpAffine(src, dst, m, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
    };
    run();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(dst.data);
    }
}

// Processor time of the calling thread, in milliseconds.
double ThreadMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The turn by 3 degrees of a 12-megapixel grey image and warpAffine's, call by call in turn (no
// separate runs): the processor time of each call and their ratio, pair by pair.  On a machine
// shared with other work the time of a call that streams a frame through memory swings with the
// others' load by up to twice over spells of minutes, ours and OpenCV's alike (an arithmetic loop
// that stays in the first-level cache does not); a pair meets one spell.  Counters: ours_ms,
// opencv_ms (medians), ours_fastest_ms, ratio (median of the pairs' ratios) and ratio_p90.
void BM_TurnAgainstWarpAffinePairs(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = kWidth, height = kHeight;
    CRawImage& source = Source(width, height, 8);
    const cv::Mat src(height, width, CV_8UC1, source.m_pBits, static_cast<size_t>(source.m_nRowBytes));
    const double c = std::cos(kAngle), s = std::sin(kAngle);
    const double hx = (width - 1) / 2.0, hy = (height - 1) / 2.0;
    const cv::Matx23d m(c, s, -c * hx - s * hy + (width - 1) / 2, -s, c, s * hx - c * hy + (height - 1) / 2);
    CRawImage dst;
    cv::Mat theirs;
    const auto ours = [&] { return TurnByAngle(source, dst); };
    const auto warp = [&] {
        cv::warpAffine(src, theirs, m, src.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                       cv::Scalar::all(255));
    };
    ours();
    warp();
    std::vector<double> ourTimes, theirTimes, ratios;
    for (auto _ : state) {
        const double t0 = ThreadMilliseconds();
        benchmark::DoNotOptimize(ours());
        const double t1 = ThreadMilliseconds();
        warp();
        benchmark::DoNotOptimize(theirs.data);
        const double t2 = ThreadMilliseconds();
        ourTimes.push_back(t1 - t0);
        theirTimes.push_back(t2 - t1);
        ratios.push_back((t1 - t0) / (t2 - t1));
    }
    const auto at = [](std::vector<double> v, double share) {
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(share * static_cast<double>(v.size() - 1))];
    };
    state.counters["ours_ms"] = at(ourTimes, 0.5);
    state.counters["opencv_ms"] = at(theirTimes, 0.5);
    state.counters["ours_fastest_ms"] = at(ourTimes, 0.0);
    state.counters["ratio"] = at(ratios, 0.5);
    state.counters["ratio_p90"] = at(ratios, 0.9);
}
BENCHMARK(BM_TurnAgainstWarpAffinePairs)->Unit(benchmark::kMillisecond)->Iterations(60);

void OpenCvPerspective(benchmark::State& state, int width, int height) {
    cv::setNumThreads(1);
    const cv::Mat src = View(Source());
    CPerspectiveTransform t(&Source());
    t.SetParams(width, height, kCorners[0], kCorners[1], kCorners[2], kCorners[3]);
    const PerspectiveTransform& a = t.m_transform;
    const cv::Matx33d m(a.a11, a.a21, a.a31, a.a12, a.a22, a.a32, a.a13, a.a23, a.a33);
    cv::Mat dst;
    auto run = [&] {
        cv::warpPerspective(src, dst, m, cv::Size(width, height), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_CONSTANT, cv::Scalar::all(255));
    };
    run();
    for (auto _ : state) {
        run();
        benchmark::DoNotOptimize(dst.data);
    }
}

GEOMETRY_BENCHMARK(BM_OpenCV_RotateClockwise);
GEOMETRY_BENCHMARK(BM_OpenCV_RotateHalf);
GEOMETRY_BENCHMARK(BM_OpenCV_WarpAffineBilinear)->Apply(TurnSizes);
void BM_OpenCV_WarpPerspectiveBilinear(benchmark::State& state) { OpenCvPerspective(state, kWidth, kHeight); }
void BM_OpenCV_WarpPerspectiveCard(benchmark::State& state) { OpenCvPerspective(state, 856, 540); }
GEOMETRY_BENCHMARK(BM_OpenCV_WarpPerspectiveBilinear);
GEOMETRY_BENCHMARK(BM_OpenCV_WarpPerspectiveCard);

#endif

}  // namespace

// On a shared machine, run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving
// so that ours and OpenCV's meet the same spells of load.
int main(int argc, char** argv) {
    const std::string timed = "/min_time:1.000";
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* name : {"TurnClockwise", "TurnHalf"})
        pairs.push_back({std::string("BM_") + name + timed, std::string("BM_OpenCV_Rotate") + (name + 4) + timed});
    pairs.push_back({"BM_PerspectiveBilinear" + timed, "BM_OpenCV_WarpPerspectiveBilinear" + timed});
    pairs.push_back({"BM_PerspectiveCard" + timed, "BM_OpenCV_WarpPerspectiveCard" + timed});
    for (int bits : {24, 8}) {
        for (const char* size : {"1152/864", "2304/1728", "4000/3000", "8000/6000"}) {
            const std::string args = std::string("/") + size + "/" + std::to_string(bits) + timed;
            pairs.push_back({"BM_TurnByAngleBilinear" + args, "BM_OpenCV_WarpAffineBilinear" + args});
        }
    }
    return RunWithRatios(argc, argv, pairs);
}
