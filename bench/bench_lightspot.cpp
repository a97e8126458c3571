// The glare spot detector on one thread: a 1280 x 720 NV21 camera frame and a 12-megapixel
// (4000 x 3000) B,G,R image, each a textured card filling most of the picture with one 60 x 60
// glare patch.  OpenCV, when present, is the yardstick: a threshold of the same picture's
// luminance plane (cv::threshold) and a colour conversion (cv::cvtColor), the two passes any glare
// check costs at least.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/LightSpotDetector.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using libRURuzuKernal::CLightSpotDetector;

// A grey level per pixel: card texture between 60 and 220 with one saturated patch.
int Level(int x, int y, int width, int height, unsigned noise) {
    // The patch has its top-left corner at the picture's centre: in the 1280 x 720 frame it covers
    // columns 640 to 699 and rows 360 to 419.
    const int px = width / 2, py = height / 2;
    if (x >= px && x < px + 60 && y >= py && y < py + 60) return 255;
    // The remainder keeps texture within 60 to 219, well below the patch's 255, so a high
    // threshold separates the two completely.
    return 60 + static_cast<int>((x * 7 + y * 13 + noise) % 160);
}

tagRECT CardOf(int width, int height) {
    // Leaves a margin of one twentieth on each side: 1280 x 720 gives 64, 36, 1216, 684.
    return tagRECT{width / 20, height / 20, width - width / 20, height - height / 20};
}

struct Frame {
    int width = 1280, height = 720;
    std::vector<unsigned char> bytes;
    // NV21 holds a full-size luminance plane followed by interleaved chroma at a quarter of the
    // resolution, hence 3 / 2 bytes per pixel. The loop overwrites only the luminance; the chroma
    // stays at 128, which is neutral, so the frame is grey. The size repeats the width and height
    // defaults and must change with them.
    Frame() : bytes(static_cast<size_t>(1280) * 720 * 3 / 2, 128) {
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bytes[static_cast<size_t>(y) * width + x] =
                    static_cast<unsigned char>(Level(x, y, width, height, random() % 16));
    }
};

struct Picture {
    int width = 4000, height = 3000;
    CRawImage image;
    Picture() {
        image.Init(width, height, 24, 300);
        std::mt19937 random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int level = Level(x, y, width, height, random() % 16);
                unsigned char* p = image.m_ppRows[y] + 3 * x;
                // Equal channels make the picture grey, so a conversion to luminance gives the
                // level back and the patch stays at 255.
                p[0] = static_cast<unsigned char>(level);
                p[1] = static_cast<unsigned char>(level);
                p[2] = static_cast<unsigned char>(level);
            }
    }
};

const Frame& TheFrame() {
    static const Frame frame;
    return frame;
}
Picture& ThePicture() {
    static Picture picture;
    return picture;
}

void BM_GlareNv21_1280x720(benchmark::State& state) {
    const Frame& frame = TheFrame();
    for (auto _ : state) {
        // Detector and spot are created anew in each iteration, so no result carries over into the
        // next one.
        CLightSpotDetector detector;
        tagRECT spot{};
        benchmark::DoNotOptimize(detector.detectStreamNV21(frame.bytes.data(), frame.width, frame.height,
                                                           CardOf(frame.width, frame.height), spot, 0));
    }
}
BENCHMARK(BM_GlareNv21_1280x720)->Unit(benchmark::kMillisecond);

void BM_GlareBgr_12MP(benchmark::State& state) {
    Picture& picture = ThePicture();
    for (auto _ : state) {
        CLightSpotDetector detector;
        tagRECT spot{};
        benchmark::DoNotOptimize(detector.DetectLightSpotIOS(picture.image.m_ppRows, picture.width, picture.height, 24,
                                                             CardOf(picture.width, picture.height), spot, 2));
    }
}
BENCHMARK(BM_GlareBgr_12MP)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV
void BM_OpenCvThreshold_1280x720(benchmark::State& state) {
    cv::setNumThreads(1);
    const Frame& frame = TheFrame();
    // The header covers just the first width * height bytes, the luminance plane, without copying.
    // The const_cast is needed because Mat takes a writable pointer; the threshold only reads from
    // it.
    const cv::Mat luma(frame.height, frame.width, CV_8UC1, const_cast<unsigned char*>(frame.bytes.data()));
    cv::Mat out;
    for (auto _ : state) {
        // Only values strictly above 252 become 255, so exactly the 60 x 60 patch survives and
        // countNonZero yields 3600.
        cv::threshold(luma, out, 252, 255, cv::THRESH_BINARY);
        benchmark::DoNotOptimize(cv::countNonZero(out));
    }
}
BENCHMARK(BM_OpenCvThreshold_1280x720)->Unit(benchmark::kMillisecond);

void BM_OpenCvGreyThreshold_12MP(benchmark::State& state) {
    cv::setNumThreads(1);
    Picture& picture = ThePicture();
    // The Mat shares the picture's memory, and the explicit stride lets it step over any row
    // padding.
    const cv::Mat bgr(picture.height, picture.width, CV_8UC3, picture.image.m_pBits,
                      static_cast<size_t>(picture.image.m_nRowBytes));
    cv::Mat grey, out;
    for (auto _ : state) {
        // The conversion is inside the loop, so this timing covers both passes plus the count,
        // unlike the frame benchmark, which starts from ready luminance.
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        cv::threshold(grey, out, 252, 255, cv::THRESH_BINARY);
        benchmark::DoNotOptimize(cv::countNonZero(out));
    }
}
BENCHMARK(BM_OpenCvGreyThreshold_12MP)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
