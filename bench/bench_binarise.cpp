// The local binarisers on a 12-megapixel grey page (4000 x 3000): lines of dark pen strokes on
// paper lit unevenly, with noise.  Yardsticks on one thread: OpenCV's adaptiveThreshold (window
// mean) for the window-mean methods, and a straightforward Sauvola threshold over 64-bit integral
// images for the Sauvola method.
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

// Sauvola's threshold mean * (1 + k (sd / 128 - 1)) over a 41 x 41 window clamped to the image,
// from 64-bit integral images of g and g * g, written as packed bits.
void PlainSauvola(benchmark::State& state) {
    const CRawImage& grey = Page();
    const int w = kWidth, h = kHeight, r = 20;
    std::vector<uint64_t> sum(size_t(w + 1) * (h + 1)), squares(size_t(w + 1) * (h + 1));
    std::vector<unsigned char> bits(size_t((w + 7) / 8) * h);
    for (auto _ : state) {
        for (int y = 0; y < h; ++y) {
            uint64_t rs = 0, rq = 0;
            const unsigned char* g = grey.m_ppRows[y];
            for (int x = 0; x < w; ++x) {
                rs += g[x];
                rq += uint32_t(g[x]) * g[x];
                sum[size_t(y + 1) * (w + 1) + x + 1] = sum[size_t(y) * (w + 1) + x + 1] + rs;
                squares[size_t(y + 1) * (w + 1) + x + 1] = squares[size_t(y) * (w + 1) + x + 1] + rq;
            }
        }
        for (int y = 0; y < h; ++y) {
            const int y0 = std::max(y - r, 0), y1 = std::min(y + r, h - 1) + 1;
            const unsigned char* g = grey.m_ppRows[y];
            unsigned char* out = bits.data() + size_t((w + 7) / 8) * y;
            std::fill(out, out + (w + 7) / 8, 0);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::max(x - r, 0), x1 = std::min(x + r, w - 1) + 1;
                const auto box = [&](const std::vector<uint64_t>& I) {
                    return I[size_t(y1) * (w + 1) + x1] - I[size_t(y0) * (w + 1) + x1] - I[size_t(y1) * (w + 1) + x0] +
                           I[size_t(y0) * (w + 1) + x0];
                };
                const double n = double(y1 - y0) * (x1 - x0);
                const double mean = box(sum) / n;
                const double sd = std::sqrt(std::max(box(squares) / n - mean * mean, 0.0));
                if (g[x] < mean * (1.0 + 0.2 * (sd / 128.0 - 1.0))) out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            }
        }
        benchmark::DoNotOptimize(bits.data());
    }
}
BENCHMARK(PlainSauvola)->Unit(benchmark::kMillisecond);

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
