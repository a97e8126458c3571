// Component labelling and morphology on a 12-megapixel page of synthetic scanned text
// (4000 x 3000, 300 dpi): lines of glyph-like stroke clusters, specks of noise, a ruled line and
// a ragged black scan border.  OpenCV, when present, is the yardstick on one thread: its
// labelling and morphology read one byte per pixel where ours read one bit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/GreyMorphology.h"
#include "imagelib/components/MorphoProcessor.h"

#ifdef CARDIVEX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif
#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLine = 16;  // the horizontal opening length of the skew detector
constexpr int kGreyHalf = 20;  // the colour enhancement's 41 x 41 closing

// A page as one byte per pixel, 1 for ink.
class Page {
public:
    Page() : m_ink(static_cast<size_t>(kWidth) * kHeight, 0), m_rng(2024) {
        Text();
        Noise();
        // A ruled line under the heading and a ragged scan border down the left edge.
        Box(200, 330, kWidth - 200, 333);
        std::uniform_int_distribution<int> ragged(12, 40);
        for (int y = 0; y < kHeight; ++y) Box(0, y, ragged(m_rng), y + 1);
    }

    const std::vector<unsigned char>& Ink() const { return m_ink; }

private:
    void Box(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x) m_ink[static_cast<size_t>(y) * kWidth + x] = 1;
        }
    }

    void Stroke(double x0, double y0, double x1, double y1, int thickness) {
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const int x = static_cast<int>(x0 + (x1 - x0) * i / steps);
            const int y = static_cast<int>(y0 + (y1 - y0) * i / steps);
            Box(x, y, x + thickness, y + thickness);
        }
    }

    void Bowl(double cx, double cy, double rx, double ry, int thickness) {
        for (int a = 0; a < 64; ++a) {
            const double t = a * 2 * M_PI / 64;
            Box(static_cast<int>(cx + rx * std::cos(t)), static_cast<int>(cy + ry * std::sin(t)),
                static_cast<int>(cx + rx * std::cos(t)) + thickness, static_cast<int>(cy + ry * std::sin(t)) + thickness);
        }
    }

    // One glyph of width w whose x-height band is y .. y + 24: stems, bars, diagonals and bowls,
    // with ascenders, descenders and detached dots now and then.
    void Glyph(int x, int y, int w) {
        std::uniform_int_distribution<int> kind(0, 9);
        const int t = 3;
        switch (kind(m_rng)) {
            case 0: Stroke(x, y - 10, x, y + 24, t); Bowl(x + w / 2.0, y + 14, w / 2.0 - 1, 10, t); break;
            case 1: Bowl(x + w / 2.0, y + 12, w / 2.0 - 1, 11, t); break;
            case 2: Stroke(x, y, x, y + 24, t); Stroke(x, y + 2, x + w - 3, y, t); Stroke(x + w - 3, y, x + w - 3, y + 24, t); break;
            case 3: Stroke(x, y, x + w - 3, y + 24, t); Stroke(x + w - 3, y, x, y + 24, t); break;
            case 4: Stroke(x + w / 2, y, x + w / 2, y + 24, t); Box(x + w / 2, y - 9, x + w / 2 + 4, y - 5); break;
            case 5: Stroke(x, y, x + w / 2, y + 24, t); Stroke(x + w / 2, y + 24, x + w - 3, y, t); break;
            case 6: Stroke(x + 3, y - 12, x + 3, y + 24, t); Stroke(x, y, x + w - 3, y, t); break;
            case 7: Bowl(x + w / 2.0, y + 12, w / 2.0 - 1, 11, t); Stroke(x + w - 4, y, x + w - 4, y + 34, t); break;
            case 8: Stroke(x, y + 12, x + w - 3, y + 12, t); Bowl(x + w / 2.0, y + 12, w / 2.0 - 1, 11, t); break;
            default: Stroke(x, y, x, y + 24, t); Stroke(x, y + 12, x + w - 3, y, t); Stroke(x, y + 12, x + w - 3, y + 24, t);
        }
    }

    void Text() {
        std::uniform_int_distribution<int> glyphWidth(14, 24), gap(3, 7), wordLength(2, 9), wordGap(14, 26);
        for (int y = 260; y + 40 < kHeight - 200; y += 56) {
            if (y > 300 && y < 360) continue;  // room for the ruled line
            int x = 220;
            while (x < kWidth - 260) {
                for (int n = wordLength(m_rng); n > 0 && x < kWidth - 260; --n) {
                    const int w = glyphWidth(m_rng);
                    Glyph(x, y, w);
                    x += w + gap(m_rng);
                }
                x += wordGap(m_rng);
            }
        }
    }

    void Noise() {
        std::uniform_int_distribution<int> px(0, kWidth - 1), py(0, kHeight - 1), size(1, 3);
        for (int i = 0; i < 6000; ++i) {
            const int x = px(m_rng), y = py(m_rng), width = size(m_rng), height = size(m_rng);
            Box(x, y, x + width, y + height);
        }
    }

    std::vector<unsigned char> m_ink;
    std::mt19937 m_rng;
};

const Page& ThePage() {
    static const Page page;
    return page;
}

CRawImage BinaryPage() {
    CRawImage image;
    image.Init(kWidth, kHeight, 1, 300);
    const std::vector<unsigned char>& ink = ThePage().Ink();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (ink[static_cast<size_t>(y) * kWidth + x]) image.m_ppRows[y][x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return image;
}

// A grey scan of the page: ink near 40, paper near 220, with a little noise.
std::vector<unsigned char> GreyPage() {
    std::vector<unsigned char> grey(ThePage().Ink().size());
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>((ThePage().Ink()[i] ? 40 : 220) + noise(rng));
    return grey;
}

CRawImage NoisePage() {
    CRawImage image;
    image.Init(kWidth, kHeight, 1, 300);
    FillNoise(image);
    return image;
}

void RunLabel(benchmark::State& state, CRawImage image) {
    CConnectAnalyzer analyzer(&image);
    for (auto _ : state) {
        analyzer.Destroy();
        analyzer.Analyse(nullptr);
        benchmark::DoNotOptimize(analyzer.m_ConnectBlocks.m_aT);
    }
    state.counters["components"] = analyzer.m_ConnectBlocks.GetSize();
}

void Label(benchmark::State& state) { RunLabel(state, BinaryPage()); }
BENCHMARK(Label)->Unit(benchmark::kMillisecond);

// The worst case for merging: every pixel black or white at random.
void LabelNoise(benchmark::State& state) { RunLabel(state, NoisePage()); }
BENCHMARK(LabelNoise)->Unit(benchmark::kMillisecond);

// The binary operations work in place: each run starts from a fresh copy, made outside the timing.
template <int (CMorphoProcessor::*Operation)(int)>
void Binary(benchmark::State& state) {
    const CRawImage page = BinaryPage();
    CRawImage image;
    for (auto _ : state) {
        state.PauseTiming();
        image.Copy(&page);
        state.ResumeTiming();
        CMorphoProcessor morpho(&image);
        (morpho.*Operation)(kLine);
        benchmark::DoNotOptimize(image.m_pBits);
    }
}
BENCHMARK_TEMPLATE(Binary, &CMorphoProcessor::binDilateHorz)->Name("DilateHorz16")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Binary, &CMorphoProcessor::binErodeHorz)->Name("ErodeHorz16")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Binary, &CMorphoProcessor::binDilateVert)->Name("DilateVert16")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Binary, &CMorphoProcessor::binErodeVert)->Name("ErodeVert16")->Unit(benchmark::kMillisecond);

void GreyDilate(benchmark::State& state) {
    const std::vector<unsigned char> src = GreyPage();
    std::vector<unsigned char> out(src.size());
    unsigned char* dst = out.data();
    for (auto _ : state) {
        Dilat_Grayscale(src.data(), dst, kWidth, kHeight, kGreyHalf);
        benchmark::DoNotOptimize(dst);
    }
}
BENCHMARK(GreyDilate)->Unit(benchmark::kMillisecond);

void GreyErode(benchmark::State& state) {
    const std::vector<unsigned char> src = GreyPage();
    std::vector<unsigned char> out(src.size());
    for (auto _ : state) {
        Erode_Grayscale(src.data(), out.data(), kWidth, kHeight, kGreyHalf);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(GreyErode)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_LEPTONICA
// Leptonica's 8-connected labelling with boxes (pixConnComp) on the same 1-bit page; Leptonica's
// 1-bit rows are 32-bit words, most significant bit first, which our rows are byte by byte.
PIX* PixOf(const CRawImage& image) {
    PIX* pix = pixCreate(kWidth, kHeight, 1);
    for (int y = 0; y < kHeight; ++y) {
        l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        for (int x = 0; x < kWidth; ++x)
            if (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) SET_DATA_BIT(line, x);
    }
    return pix;
}

void RunLeptonicaLabel(benchmark::State& state, const CRawImage& image) {
    PIX* pix = PixOf(image);
    int count = 0;
    for (auto _ : state) {
        BOXA* boxes = pixConnComp(pix, nullptr, 8);
        count = boxaGetCount(boxes);
        boxaDestroy(&boxes);
    }
    pixDestroy(&pix);
    state.counters["components"] = count;
}
void LeptonicaLabel(benchmark::State& state) { RunLeptonicaLabel(state, BinaryPage()); }
BENCHMARK(LeptonicaLabel)->Unit(benchmark::kMillisecond);
void LeptonicaLabelNoise(benchmark::State& state) { RunLeptonicaLabel(state, NoisePage()); }
BENCHMARK(LeptonicaLabelNoise)->Unit(benchmark::kMillisecond);
#endif

#ifdef CARDIVEX_HAVE_OPENCV

// One byte per pixel, 255 for ink.
cv::Mat MatOf(const CRawImage& image) {
    cv::Mat mat(kHeight, kWidth, CV_8UC1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            mat.at<unsigned char>(y, x) = (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return mat;
}

cv::Mat InkMat() { return MatOf(BinaryPage()); }

// withStats: labels plus each component's box and area (what our labelling gives); plain:
// labels only, OpenCV's fastest form.
void RunOpenCVLabel(benchmark::State& state, const cv::Mat& ink, bool withStats) {
    cv::setNumThreads(1);
    cv::Mat labels, stats, centroids;
    int count = 0;
    for (auto _ : state) {
        count = withStats ? cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S)
                          : cv::connectedComponents(ink, labels, 8, CV_32S);
        benchmark::DoNotOptimize(labels.data);
    }
    state.counters["components"] = count - 1;  // label 0 is the background
}

void OpenCVLabel(benchmark::State& state) { RunOpenCVLabel(state, InkMat(), true); }
BENCHMARK(OpenCVLabel)->Unit(benchmark::kMillisecond);
void OpenCVLabelOnly(benchmark::State& state) { RunOpenCVLabel(state, InkMat(), false); }
BENCHMARK(OpenCVLabelOnly)->Unit(benchmark::kMillisecond);

void OpenCVLabelNoise(benchmark::State& state) { RunOpenCVLabel(state, MatOf(NoisePage()), true); }
BENCHMARK(OpenCVLabelNoise)->Unit(benchmark::kMillisecond);
void OpenCVLabelOnlyNoise(benchmark::State& state) { RunOpenCVLabel(state, MatOf(NoisePage()), false); }
BENCHMARK(OpenCVLabelOnlyNoise)->Unit(benchmark::kMillisecond);

// The same elements: the dilation covers x .. x + 15 (anchor at the start), the erosion
// x - 15 .. x (anchor at the end); outside the image OpenCV uses the neutral value as we do.
void OpenCVBinary(benchmark::State& state, bool dilate, bool vertical) {
    cv::setNumThreads(1);
    const cv::Mat ink = InkMat();
    const cv::Size size = vertical ? cv::Size(1, kLine) : cv::Size(kLine, 1);
    const int anchorAt = dilate ? 0 : kLine - 1;
    const cv::Point anchor = vertical ? cv::Point(0, anchorAt) : cv::Point(anchorAt, 0);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, size, anchor);
    cv::Mat out;
    for (auto _ : state) {
        if (dilate) cv::dilate(ink, out, element, anchor);
        else cv::erode(ink, out, element, anchor);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK_CAPTURE(OpenCVBinary, DilateHorz16, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCVBinary, ErodeHorz16, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCVBinary, DilateVert16, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCVBinary, ErodeVert16, false, true)->Unit(benchmark::kMillisecond);

void OpenCVGrey(benchmark::State& state, bool dilate) {
    cv::setNumThreads(1);
    const std::vector<unsigned char> grey = GreyPage();
    const cv::Mat src(kHeight, kWidth, CV_8UC1, const_cast<unsigned char*>(grey.data()));
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * kGreyHalf + 1, 2 * kGreyHalf + 1));
    cv::Mat out;
    for (auto _ : state) {
        if (dilate) cv::dilate(src, out, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        else cv::erode(src, out, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK_CAPTURE(OpenCVGrey, Dilate, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenCVGrey, Erode, false)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

BENCHMARK_MAIN();
