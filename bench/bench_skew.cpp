// Skew measurement on a 12-megapixel page of synthetic text (4000 x 3000, 26 lines of 30-pixel
// capitals, turned counter-clockwise by 1 degree), one thread: the skew detector on the colour,
// grey and 1-bit forms of the page (made in memory, so reduced by 6), and the word-line skew
// estimate of the 1-bit page.  Leptonica's pixFindSkew on
// the same 1-bit page is the yardstick when it is installed.  Each benchmark reports the angle it
// found in degrees, counter-clockwise positive (the detector's slope converted).
#include <benchmark/benchmark.h>

#include <cmath>

#include "TurnedTextPage.h"
#include "imagelib/ColorConvert.h"
#include "imagelib/geometry/SkewDetector.h"
#include "imagelib/geometry/SkewEstimation.h"

#ifdef CARDIVEX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace {

constexpr double kDegrees = 1.0;
constexpr double kPi = 3.14159265358979323846;

testsupport::TextPageLayout PageLayout() {
    testsupport::TextPageLayout layout;
    layout.width = 4000;
    layout.height = 3000;
    layout.left = 300;
    layout.top = 200;
    layout.lines = 26;
    layout.lineSpacing = 100;
    layout.lineLength = 3400;
    return layout;
}

// Made once, outside the timed loops.
struct Pages {
    CRawImage colour, grey, binary;
    Pages() {
        const testsupport::InkPage page = testsupport::MakeInkPage(PageLayout());
        grey = testsupport::TurnedGrey(page, kDegrees);
        binary = testsupport::TurnedBinary(page, kDegrees);
        CGrayToTrueColor(&grey).ProcessTo(&colour);
    }
};

Pages& ThePages() {
    static Pages pages;
    return pages;
}

void Detect(benchmark::State& state, CRawImage& image) {
    double slope = 0;
    for (auto _ : state) {
        CSkewDetector detector(&image);
        benchmark::DoNotOptimize(detector.Analyse(&slope));
    }
    state.counters["degrees"] = -std::atan(slope) * 180 / kPi;
}

void BM_SkewDetectorColour(benchmark::State& state) { Detect(state, ThePages().colour); }
void BM_SkewDetectorGrey(benchmark::State& state) { Detect(state, ThePages().grey); }
void BM_SkewDetectorBinary(benchmark::State& state) { Detect(state, ThePages().binary); }

void BM_SkewEstimationBinary(benchmark::State& state) {
    CRawImage& binary = ThePages().binary;
    double angle = 0;
    for (auto _ : state) {
        CSkewEstimation estimator;
        benchmark::DoNotOptimize(estimator.CalculateSkew(binary, angle));
    }
    state.counters["degrees"] = angle * 180 / kPi;
}

BENCHMARK(BM_SkewDetectorColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewDetectorGrey)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewDetectorBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkewEstimationBinary)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_LEPTONICA
// The 1-bit page as a Leptonica image: 32-bit words, leftmost pixel in the most significant bit.
PIX* ToPix(const CRawImage& binary) {
    PIX* pix = pixCreate(binary.m_nWidth, binary.m_nHeight, 1);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < binary.m_nHeight; ++y) {
        const unsigned char* row = binary.m_ppRows[y];
        l_uint32* line = data + static_cast<size_t>(y) * wpl;
        for (int w = 0; w < wpl && 4 * w < binary.m_nRowBytes; ++w) {
            line[w] = (l_uint32(row[4 * w]) << 24) | (l_uint32(row[4 * w + 1]) << 16) | (l_uint32(row[4 * w + 2]) << 8) |
                      l_uint32(row[4 * w + 3]);
        }
    }
    return pix;
}

void BM_LeptonicaFindSkew(benchmark::State& state) {
    PIX* pix = ToPix(ThePages().binary);
    l_float32 angle = 0, confidence = 0;
    for (auto _ : state) benchmark::DoNotOptimize(pixFindSkew(pix, &angle, &confidence));
    // Leptonica's angle is positive for a page to be turned clockwise, i.e. lines rising to the
    // right as shown.
    state.counters["degrees"] = angle;
    state.counters["confidence"] = confidence;
    pixDestroy(&pix);
}
BENCHMARK(BM_LeptonicaFindSkew)->Unit(benchmark::kMillisecond);

// The yardstick of the colour page: Leptonica's own way from the colour page to the skew, its
// luminance conversion, a fixed threshold (130) and pixFindSkew.
void BM_LeptonicaFindSkewColour(benchmark::State& state) {
    const CRawImage& colour = ThePages().colour;
    PIX* pix = pixCreate(colour.m_nWidth, colour.m_nHeight, 32);
    for (int y = 0; y < colour.m_nHeight; ++y) {
        const unsigned char* row = colour.m_ppRows[y];
        l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * pixGetWpl(pix);
        for (int x = 0; x < colour.m_nWidth; ++x) composeRGBPixel(row[3 * x + 2], row[3 * x + 1], row[3 * x], line + x);
    }
    l_float32 angle = 0, confidence = 0;
    for (auto _ : state) {
        PIX* grey = pixConvertRGBToLuminance(pix);
        PIX* binary = pixThresholdToBinary(grey, 130);
        benchmark::DoNotOptimize(pixFindSkew(binary, &angle, &confidence));
        pixDestroy(&binary);
        pixDestroy(&grey);
    }
    state.counters["degrees"] = angle;
    pixDestroy(&pix);
}
BENCHMARK(BM_LeptonicaFindSkewColour)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
