// Depth conversion, crop, mirrors and the global/block binarisers on a 12-megapixel image, each
// beside its OpenCV counterpart (one thread) when OpenCV is available.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <type_traits>

#include "BenchSupport.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/Cropper.h"
#include "imagelib/Flip.h"
#include "imagelib/binarise/BlockBinary.h"
#include "imagelib/binarise/Otsu.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Builds one synthetic page per pixel depth on first use and times image operations over those
// shared pixels. Each benchmark fetches its page before its loop, so neither page building nor the
// copy into a local CRawImage is timed. Inside the loop the library side constructs a fresh
// processor object per iteration, while the output image lives outside the loop and is reused. The
// OpenCV side views the same page through Wrap. Handing the output pointer to DoNotOptimize keeps
// the compiler from discarding the work.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photographed page: a lighting gradient, dark strokes and sensor noise.
CRawImage MakePage(int bitCount) {
    CRawImage image;
    image.Init(kWidth, kHeight, bitCount, 300);
    // The fixed seed gives the same page in every run. The noise still differs between depths,
    // because a 24-bit page draws three numbers per pixel and an 8-bit page one.
    std::mt19937 rng(3);
    const int channels = bitCount / 8;
    for (int y = 0; y < kHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < kWidth; ++x) {
            // Strokes are 4 columns wide every 37 columns, in the first 40 rows of each 60-row
            // band; a full-width rule fills rows 45 to 47 of the band.
            const bool ink = (x % 37 < 4 && y % 60 < 40) || (y % 60 > 44 && y % 60 < 48);
            // Paper runs from 170 at the top left to 170 + 6998 * 60 / 7000 = 229 at the bottom
            // right.
            const int base = ink ? 40 : 170 + (x + y) * 60 / (kWidth + kHeight);
            for (int c = 0; c < channels; ++c) {
                // The brightest possible value is 229 + 12 + 11 = 252, so the clamp only matters
                // if the constants above grow.
                row[x * channels + c] = static_cast<unsigned char>(std::min(255, base + c * 6 + static_cast<int>(rng() % 12)));
            }
        }
    }
    return image;
}

const CRawImage& Colour() {
    // The static is built on the first call and then kept, so repeated runs of a benchmark while
    // the library settles its iteration count do not rebuild it.
    static const CRawImage image = MakePage(24);
    return image;
}

const CRawImage& Grey() {
    static const CRawImage image = MakePage(8);
    return image;
}

constexpr tagRECT kCropRect{500, 400, 3500, 2600};

#ifdef CARDIVEX_HAVE_OPENCV
// The Mat borrows the pixels without copying them, so the image must outlive it. The row stride is
// passed explicitly because rows may be padded. Any depth other than 24 is treated as one byte per
// pixel.
cv::Mat Wrap(const CRawImage& image) {
    const int type = image.m_nBitCount == 24 ? CV_8UC3 : CV_8UC1;
    return cv::Mat(image.m_nHeight, image.m_nWidth, type, image.m_pBits, static_cast<size_t>(image.m_nRowBytes));
}
#endif

}  // namespace

static void BM_Grey_Code0(benchmark::State& state) {
    CRawImage source = Colour();
    CRawImage grey;
    for (auto _ : state) {
        CTrueColorToGray converter(&source);
        converter.SetFilter(0);
        converter.ProcessTo(&grey);
        benchmark::DoNotOptimize(grey.m_pBits);
    }
}
BENCHMARK(BM_Grey_Code0)->Unit(benchmark::kMillisecond);

static void BM_Grey_Default(benchmark::State& state) {
    CRawImage source = Colour();
    CRawImage grey;
    for (auto _ : state) {
        CTrueColorToGray converter(&source);
        converter.ProcessTo(&grey);
        benchmark::DoNotOptimize(grey.m_pBits);
    }
}
BENCHMARK(BM_Grey_Default)->Unit(benchmark::kMillisecond);

// A binariser run as the grey-to-binary dispatch runs it (Otsu: method 7, with its levelling;
// the block binariser: method 6).
template <typename Binariser>
static void BM_Binarise(benchmark::State& state) {
    CRawImage source = Grey();
    CRawImage binary;
    // The binarisers receive bare row pointers, so the 1-bit destination must be allocated before
    // the loop.
    binary.Init(kWidth, kHeight, 1, 300);
    for (auto _ : state) {
        Binariser binariser;
        binariser.SetGrayImgBuf(kWidth, kHeight, source.m_ppRows);
        binariser.SetBzImgBuf(kWidth, kHeight, binary.m_ppRows);
        // The branch is dropped at compile time for other types, so they need no SetThreshold. For
        // COtsu it has to run between setting the buffers and Binarize.
        if constexpr (std::is_same_v<Binariser, COtsu>) binariser.SetThreshold();
        binariser.Binarize();
        benchmark::DoNotOptimize(binary.m_pBits);
    }
}
BENCHMARK_TEMPLATE(BM_Binarise, COtsu)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Binarise, CBlockBinary)->Unit(benchmark::kMillisecond);

static void BM_Crop_Colour(benchmark::State& state) {
    CRawImage source = Colour();
    CRawImage dst;
    for (auto _ : state) {
        CCropper cropper(&source);
        cropper.SetRect(kCropRect);
        cropper.ProcessTo(&dst);
        benchmark::DoNotOptimize(dst.m_pBits);
    }
}
BENCHMARK(BM_Crop_Colour)->Unit(benchmark::kMillisecond);

// The page comes in as a function pointer, so registering the benchmark builds nothing; the page
// is made only when a benchmark that uses it runs.
static void BM_Flip(benchmark::State& state, const CRawImage& (*image)(), bool horizontal) {
    CRawImage source = image();
    CRawImage dst;
    for (auto _ : state) {
        if (horizontal) {
            CFlipHorizon(&source).ProcessTo(&dst);
        } else {
            CFlipVert(&source).ProcessTo(&dst);
        }
        benchmark::DoNotOptimize(dst.m_pBits);
    }
}
BENCHMARK_CAPTURE(BM_Flip, Hori_Colour, Colour, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flip, Vert_Colour, Colour, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Flip, Hori_Grey, Grey, true)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV

static void BM_OpenCV_CvtColor(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat source = Wrap(Colour());
    cv::Mat grey;
    for (auto _ : state) {
        cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
        benchmark::DoNotOptimize(grey.data);
    }
}
BENCHMARK(BM_OpenCV_CvtColor)->Unit(benchmark::kMillisecond);

static void BM_OpenCV_Otsu(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat source = Wrap(Grey());
    cv::Mat binary;
    for (auto _ : state) {
        // With THRESH_OTSU the given threshold of 0 is ignored and computed from the histogram.
        // The result has one byte per pixel, not the one bit that BM_Binarise writes.
        cv::threshold(source, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        benchmark::DoNotOptimize(binary.data);
    }
}
BENCHMARK(BM_OpenCV_Otsu)->Unit(benchmark::kMillisecond);

static void BM_OpenCV_Crop_Colour(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat source = Wrap(Colour());
    const cv::Rect roi(static_cast<int>(kCropRect.left), static_cast<int>(kCropRect.top),
                       static_cast<int>(kCropRect.right - kCropRect.left), static_cast<int>(kCropRect.bottom - kCropRect.top));
    cv::Mat dst;
    for (auto _ : state) {
        // Taking the region only makes a header; copyTo moves the 3000 x 2200 pixels, reusing
        // dst's memory after the first iteration.
        source(roi).copyTo(dst);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK(BM_OpenCV_Crop_Colour)->Unit(benchmark::kMillisecond);

// flipCode 1 mirrors left-right, 0 top-bottom.
static void BM_OpenCV_Flip(benchmark::State& state, const CRawImage& (*image)(), int flipCode) {
    cv::setNumThreads(1);
    const cv::Mat source = Wrap(image());
    cv::Mat dst;
    for (auto _ : state) {
        cv::flip(source, dst, flipCode);
        benchmark::DoNotOptimize(dst.data);
    }
}
BENCHMARK_CAPTURE(BM_OpenCV_Flip, Hori_Colour, Colour, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCV_Flip, Vert_Colour, Colour, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCV_Flip, Hori_Grey, Grey, 1)->Unit(benchmark::kMillisecond);

#endif

BENCHMARK_MAIN();
