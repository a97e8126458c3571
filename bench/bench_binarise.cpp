// The local binarisers on a 12-megapixel grey page (4000 x 3000): lines of dark pen strokes on
// paper lit unevenly, with noise.  Yardsticks on one thread: OpenCV's adaptiveThreshold (window
// mean) for the window-mean methods; for the Sauvola method OpenCV ximgproc's niBlackThreshold
// (Sauvola, window 41, k 0.2) and Leptonica's pixSauvolaBinarize (half window 20, k 0.2), where
// installed.  Ours does more than either (a background estimate and a contrast-adaptive second
// threshold after the Sauvola map), so the comparison is a ceiling, not a like-for-like race.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/image/RawImage.h"
#include "imagelib/binarise/ImgPro.h"
#include "imagelib/binarise/NiblackBinary.h"
#include "imagelib/binarise/SauvolaBinary.h"
#include "imagelib/binarise/WillnerBinary.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef CARDIVEX_HAVE_XIMGPROC
#include <opencv2/ximgproc.hpp>
#endif
#ifdef CARDIVEX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

CRawImage MakePage() {
    CRawImage page;
    page.Init(kWidth, kHeight, 8, 300);
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> noise(-4, 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double light = 1.0 - 0.05 * (double(x) / kWidth + double(y) / kHeight);
            page.m_ppRows[y][x] = static_cast<unsigned char>(225 * light + noise(rng));
        }
    }
    // Text lines of short strokes, 3 pixels wide.
    std::uniform_int_distribution<int> length(8, 30), gap(4, 16), pick(0, 2);
    for (int top = 150; top + 40 < kHeight - 150; top += 60) {
        for (int x = 150; x < kWidth - 180;) {
            const int n = length(rng), kind = pick(rng);
            for (int t = 0; t < n; ++t) {
                for (int k = 0; k < 3; ++k) {
                    const int px = kind == 0 ? x + t : (kind == 1 ? x + k : x + t / 2 + k);
                    const int py = kind == 0 ? top + 20 + k : top + t;
                    page.m_ppRows[py][px] = static_cast<unsigned char>(50 + noise(rng));
                }
            }
            x += (kind == 0 ? n : 6) + gap(rng);
        }
    }
    return page;
}

const CRawImage& Page() {
    static const CRawImage page = MakePage();
    return page;
}

// Times run(grey rows, binary rows) on a private copy of the page.
template <typename Run>
void Measure(benchmark::State& state, Run run) {
    CRawImage grey = Page();
    CRawImage binary;
    binary.Init(kWidth, kHeight, 1, 300);
    for (auto _ : state) {
        run(grey.m_ppRows, binary.m_ppRows);
        benchmark::DoNotOptimize(binary.m_pBits);
    }
}

// A binariser of the common shape as the dispatcher runs it (levelled first when Level).
template <typename Binariser, bool Level = false>
void Run(benchmark::State& state) {
    Measure(state, [](unsigned char** grey, unsigned char** binary) {
        Binariser b;
        b.SetGrayImgBuf(kWidth, kHeight, grey);
        b.SetBzImgBuf(kWidth, kHeight, binary);
        if constexpr (Level) b.SetThreshold();
        b.Binarize();
    });
}
BENCHMARK_TEMPLATE(Run, CNiblackBinary, true)->Name("Niblack")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Run, CSauvolaBinary)->Name("Sauvola")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Run, CNiblackBinaryLab)->Name("NiblackLab")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Run, CNiblackBinaryLayout)->Name("NiblackLayout")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Run, CWillnerBinary)->Name("WindowMean")->Unit(benchmark::kMillisecond);

void Strokes(benchmark::State& state) {
    Measure(state, [](unsigned char** grey, unsigned char** binary) {
        CImgPro b;
        b.SetGrayImgBuf(kWidth, kHeight, grey);
        b.SetBzImgBuf(kWidth, kHeight, binary);
        b.Binarize(4, 20.0f);
    });
}
BENCHMARK(Strokes)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_XIMGPROC
void OpenCVSauvola(benchmark::State& state) {
    cv::setNumThreads(1);
    const CRawImage& grey = Page();
    cv::Mat src(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) std::copy(grey.m_ppRows[y], grey.m_ppRows[y] + kWidth, src.ptr(y));
    cv::Mat dst;
    for (auto _ : state) {
        cv::ximgproc::niBlackThreshold(src, dst, 255, cv::THRESH_BINARY, 41, 0.2, cv::ximgproc::BINARIZATION_SAUVOLA);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(OpenCVSauvola)->Unit(benchmark::kMillisecond);
#endif

#ifdef CARDIVEX_HAVE_LEPTONICA
void LeptonicaSauvola(benchmark::State& state) {
    const CRawImage& grey = Page();
    PIX* pix = pixCreate(kWidth, kHeight, 8);
    for (int y = 0; y < kHeight; ++y) {
        l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        for (int x = 0; x < kWidth; ++x) SET_DATA_BYTE(line, x, grey.m_ppRows[y][x]);
    }
    for (auto _ : state) {
        PIX* binary = nullptr;
        pixSauvolaBinarize(pix, 20, 0.2f, 1, nullptr, nullptr, nullptr, &binary);
        benchmark::DoNotOptimize(binary);
        pixDestroy(&binary);
    }
    pixDestroy(&pix);
}
BENCHMARK(LeptonicaSauvola)->Unit(benchmark::kMillisecond);
#endif


#ifdef CARDIVEX_HAVE_OPENCV

// The yardstick of the window-mean methods: adaptiveThreshold with the mean of a window of the
// method's size on this page (OpenCV needs an odd size; an even window takes the next odd one):
//   15    Niblack (15 x 15)
//   131   the layout variant's large window (R = 66: 131 x 131)
//   187   the window-mean method (r = height / 32 = 93: 186 x 186)
//   2221  the Lab variant's large window (R = 1111: 2221 x 2221)
void OpenCVMean(benchmark::State& state) {
    cv::setNumThreads(1);
    const CRawImage& grey = Page();
    cv::Mat src(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) std::copy(grey.m_ppRows[y], grey.m_ppRows[y] + kWidth, src.ptr(y));
    cv::Mat dst;
    const int blockSize = static_cast<int>(state.range(0));
    const double C = 5;
    for (auto _ : state) {
        cv::adaptiveThreshold(src, dst, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, blockSize, C);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(OpenCVMean)->Arg(15)->Arg(131)->Arg(187)->Arg(2221)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
