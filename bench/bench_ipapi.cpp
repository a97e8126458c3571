// The image-processing interface, one thread, through its C functions:
//   BM_IPAutoCropImage12MP   IPAutoCropImage (ID-card kind) on a 4000 x 3000 photograph
//   BM_VideoCornerRoad       IPLoadImageData + IPGetFourCornersRT + IPGetDrawCorners on a
//                            1280 x 720 frame (general-card kind 7)
//   BM_OpenCVDocumentFinder  the yardstick: grey blur, Canny, findContours, approxPolyDP, the
//                            largest convex quadrilateral, on the same frame or photograph
//   BM_CornerAccuracy        both finders on the same 60 rendered photos (ID-card fronts with
//                            perspective on an unevenly lit desk): the share within 1% of the
//                            card's diagonal at every corner
// Counters: err = the largest corner error in pixels; hit = share of photos within 1%.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "IdCardPhoto.h"
#include "cardivex/image_process.h"
#include "ipapi/CornerServices.h"
#include "ipapi/ImageProcess.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

bool Photo(int width, int height, const tagRECT& card, int skew, CRawImage& photo, double (&truth)[4][2]) {
    testsupport::IdCardPhotoDesc desc;
    desc.pageWidth = width;
    desc.pageHeight = height;
    desc.card = card;
    desc.skew = skew;
    return testsupport::IdCardPhoto(desc, photo, truth);
}

double WorstError(const int (&c)[8], const double (&truth)[4][2]) {
    double worst = 0;
    for (int i = 0; i < 4; ++i) worst = std::max(worst, std::hypot(c[2 * i] - truth[i][0], c[2 * i + 1] - truth[i][1]));
    return worst;
}

// The interface's corners of one frame: true with c when it drew four corners.
bool InterfaceCorners(const CRawImage& photo, int (&c)[8]) {
    IPLoadImageData(photo.m_pBits, photo.m_nWidth, photo.m_nHeight, photo.m_nBitCount);
    IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    return IPGetDrawCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) == 1;
}

void Prepare() {
    ipapi::ConnectCornerServices();
    IPSetVideoStreamDetectSideLineMethod(7);
}

void BM_IPAutoCropImage12MP(benchmark::State& state) {
    CRawImage photo;
    double truth[4][2];
    if (!Photo(4000, 3000, tagRECT{900, 800, 3060, 2196}, 200, photo, truth)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    for (auto _ : state) {
        int count = 0;
        bool flag = false;
        const int ok = IPAutoCropImage(photo.m_ppRows, photo.m_nWidth, photo.m_nHeight, 8, 0, &count, &flag);
        state.counters["ok"] = ok;
        state.counters["cards"] = count;
    }
}
BENCHMARK(BM_IPAutoCropImage12MP)->Unit(benchmark::kMillisecond);

void BM_VideoCornerRoad(benchmark::State& state) {
    Prepare();
    CRawImage photo;
    double truth[4][2];
    if (!Photo(1280, 720, tagRECT{300, 140, 960, 560}, 60, photo, truth)) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    int c[8] = {};
    bool found = false;
    for (auto _ : state) found = InterfaceCorners(photo, c);
    state.counters["err"] = found ? WorstError(c, truth) : -1;
}
BENCHMARK(BM_VideoCornerRoad)->Unit(benchmark::kMillisecond);

#ifdef CARDIVEX_HAVE_OPENCV
// The usual contour document finder: corners TL, TR, BL, BR of the largest convex quadrilateral.
bool OpenCVCorners(const CRawImage& photo, int (&c)[8]) {
    cv::Mat grey(photo.m_nHeight, photo.m_nWidth, CV_8UC1, photo.m_pBits, size_t(photo.m_nRowBytes));
    const double scale = 1000.0 / std::max(photo.m_nWidth, photo.m_nHeight);
    cv::Mat small, edges;
    if (scale < 1) cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    else small = grey;
    cv::GaussianBlur(small, small, cv::Size(5, 5), 0);
    cv::Canny(small, edges, 50, 150);
    cv::dilate(edges, edges, cv::Mat());
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    double best = 0;
    std::vector<cv::Point> quad;
    for (const auto& contour : contours) {
        std::vector<cv::Point> approx;
        cv::approxPolyDP(contour, approx, 0.02 * cv::arcLength(contour, true), true);
        const double area = std::fabs(cv::contourArea(approx));
        if (approx.size() == 4 && cv::isContourConvex(approx) && area > best) {
            best = area;
            quad = approx;
        }
    }
    if (quad.size() != 4) return false;
    // TL smallest x + y, BR largest, TR smallest y - x, BL largest y - x.
    auto pick = [&quad](auto key) { return *std::min_element(quad.begin(), quad.end(), key); };
    const cv::Point tl = pick([](auto a, auto b) { return a.x + a.y < b.x + b.y; });
    const cv::Point br = pick([](auto a, auto b) { return a.x + a.y > b.x + b.y; });
    const cv::Point tr = pick([](auto a, auto b) { return a.y - a.x < b.y - b.x; });
    const cv::Point bl = pick([](auto a, auto b) { return a.y - a.x > b.y - b.x; });
    const double back = scale < 1 ? 1 / scale : 1;
    const cv::Point pts[4] = {tl, tr, bl, br};
    for (int i = 0; i < 4; ++i) {
        c[2 * i] = int(pts[i].x * back);
        c[2 * i + 1] = int(pts[i].y * back);
    }
    return true;
}

void BM_OpenCVDocumentFinder(benchmark::State& state) {
    CRawImage photo;
    double truth[4][2];
    const bool large = state.range(0) == 1;
    const bool made = large ? Photo(4000, 3000, tagRECT{900, 800, 3060, 2196}, 200, photo, truth)
                            : Photo(1280, 720, tagRECT{300, 140, 960, 560}, 60, photo, truth);
    if (!made) {
        state.SkipWithError("DejaVu Sans is not installed");
        return;
    }
    int c[8] = {};
    bool found = false;
    for (auto _ : state) found = OpenCVCorners(photo, c);
    state.counters["err"] = found ? WorstError(c, truth) : -1;
}
BENCHMARK(BM_OpenCVDocumentFinder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_CornerAccuracy(benchmark::State& state) {
    Prepare();
    std::mt19937 rng(11);
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    struct Sample {
        CRawImage photo;
        double truth[4][2];
    };
    std::vector<Sample> set(60);
    for (Sample& s : set) {
        testsupport::IdCardPhotoDesc desc;
        const int w = int(uniform(460, 640)), x = int(uniform(80, 900 - w)), y = int(uniform(80, 250));
        desc.card = tagRECT{x, y, x + w, y + w * 55 / 85};
        desc.skew = int(uniform(0, w * 0.18));
        desc.surface = int(uniform(40, 140));
        if (!testsupport::IdCardPhoto(desc, s.photo, s.truth)) {
            state.SkipWithError("DejaVu Sans is not installed");
            return;
        }
    }
    auto within = [](const int (&c)[8], const double (&truth)[4][2]) {
        return WorstError(c, truth) <= 0.01 * std::hypot(truth[3][0] - truth[0][0], truth[3][1] - truth[0][1]);
    };
    for (auto _ : state) {
        int ours = 0, theirs = 0;
        for (Sample& s : set) {
            int c[8] = {};
            ours += InterfaceCorners(s.photo, c) && within(c, s.truth);
#ifdef CARDIVEX_HAVE_OPENCV
            int o[8] = {};
            theirs += OpenCVCorners(s.photo, o) && within(o, s.truth);
#endif
        }
        state.counters["hit"] = double(ours) / double(set.size());
        state.counters["hit_opencv"] = double(theirs) / double(set.size());
    }
}
BENCHMARK(BM_CornerAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
