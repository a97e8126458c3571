// Camera frames in a row through the image-processing C interface, one thread, as a camera
// application calls it: IPLoadImageData + IPGetFourCornersRT + IPGetDrawCorners per frame.
//
//   BM_VideoStream/road/height   road = the video kind (IPSetVideoStreamDetectSideLineMethod 0, 1,
//                                2, 3, 6, 7), height 1080 (1920 x 1080 frames) or 720 (1280 x 720)
//   BM_StillStream/road/height   the same frames as still images: IPLoadImageData +
//                                IPGetFourCorners (the still road's kinds 0, 1, 2, 3, 6)
//
// Each stream is a card held in the hand in front of a phone camera: one pose drawn once
// (CardPose.h: focal length 0.9-1.2 x the frame's width, the card tilted up to 20 degrees, about
// 45% of the frame's width, near the middle, on a desk with clutter and falling light), every
// frame drawn again with each of the pose's numbers moved by up to 1% of its range (the card
// shakes by a pixel or two).  The card is the road's own: the ID card's front (0), the licence
// page (6), a business card (2), a passport page (3, its proportions set with IPSetCardScale),
// rendered cards of kinds 1 and 2 at ID-card proportions (1; 7 with its proportions set).
// kDistinct frames are rendered, as 24-bit colour (a camera's frame), and handed in turn until
// kFrames frames have gone through; the road's statics are reset before each stream.
//
// Counters: median_ms, p95_ms, max_ms (the frames after the first, wall time), first_ms;
// cpu_median_ms and cpu_p95_ms (the same in the thread's processor time); rss_first_kb (the
// resident set after the first frame) and rss_growth_kb (the largest resident set over the later
// frames minus rss_first_kb) and rss_late_growth_kb (the same over the second half of the frames,
// from the resident set after frame 50); accepted (frames with a positive answer), found (frames whose
// corners (the draw corners of the video road) lie within 1% of the card's diagonal of the truth).
//
// CARDIVEX_BENCH_FRAMES_DUMP=FILE appends every frame's answer and corners to FILE, so that two
// builds can be compared frame by frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "CardKindPhoto.h"
#include "CardKinds.h"
#include "IdCardPhoto.h"
#include "InterfaceCorners.h"
#include "cardivex/image_process.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "ipapi/CornerServices.h"
#include "ipapi/ImageProcess.h"

namespace {

constexpr int kFrames = 100;
constexpr int kDistinct = 20;

struct Frame {
    CRawImage photo;  // 24-bit
    double truth[4][2];
};

// The road's own card, upright and unwarped; the proportions a caller sets for roads 3 and 7.
bool RoadCard(int road, CRawImage& card, int& scaleW, int& scaleH) {
    scaleW = scaleH = 0;
    auto rendered = [&card](int kind, int w, int h) {
        const std::vector<unsigned char> pixels = testsupport::CardKindPixels(kind, w, h, 3, false);
        if (pixels.empty() || !card.Init(w, h, 8, 300)) return false;
        for (int y = 0; y < h; ++y) std::copy_n(pixels.data() + size_t(y) * size_t(w), size_t(w), card.m_ppRows[y]);
        return true;
    };
    switch (road) {
        case 0: return testsupport::IdCardFrontImage(card);
        case 6: return testsupport::LicencePageImage(true, card);
        case 2: return rendered(0, testsupport::kBusinessCardWidth, testsupport::kBusinessCardHeight);
        case 3:
            scaleW = testsupport::kPassportPageWidth;
            scaleH = testsupport::kPassportPageHeight;
            return rendered(3, scaleW, scaleH);
        case 1: return rendered(1, testsupport::kIdCardKindWidth, testsupport::kIdCardKindHeight);
        default:
            scaleW = testsupport::kIdCardKindWidth;
            scaleH = testsupport::kIdCardKindHeight;
            return rendered(2, scaleW, scaleH);
    }
}

// A grey photo as a camera's colour frame: a slightly warm tint.
CRawImage Colour(const CRawImage& grey) {
    CRawImage colour;
    colour.Init(grey.m_nWidth, grey.m_nHeight, 24, 300);
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x) {
            const int v = grey.m_ppRows[y][x];
            unsigned char* p = colour.m_ppRows[y] + 3 * x;
            p[0] = static_cast<unsigned char>(v * 9 / 10);
            p[1] = static_cast<unsigned char>(v * 19 / 20);
            p[2] = static_cast<unsigned char>(v);
        }
    return colour;
}

// kDistinct frames of one card held in the hand; false when a font is missing.
bool Stream(int road, int width, int height, std::vector<Frame>& frames, int& scaleW, int& scaleH) {
    CRawImage card;
    if (!RoadCard(road, card, scaleW, scaleH)) return false;
    const double w = width, h = height;
    const testsupport::DeskShot shot{width, height, 0.42 * w, 0.48 * w, 0.46 * w, 0.54 * w, 0.46 * h, 0.54 * h};
    std::mt19937 shake(unsigned(road * 7919 + height));
    frames.resize(kDistinct);
    for (Frame& f : frames) {
        std::mt19937 pose(unsigned(road + 1));  // the same numbers every frame ...
        std::uniform_real_distribution<double> unit(0, 1), move(-0.01, 0.01);
        const testsupport::UniformDraw uniform = [&](double lo, double hi) {
            const double u = std::clamp(unit(pose) + move(shake), 0.0, 1.0);  // ... each moved a little
            return lo + (hi - lo) * u;
        };
        CRawImage grey;
        if (!testsupport::PhotographOnDesk(card, shot, uniform, grey, f.truth)) return false;
        f.photo = Colour(grey);
    }
    return true;
}

// The calling thread's processor time in milliseconds: the frame's own work, whatever else the
// machine runs.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Hands the stream's frames in a row to the video road (IPGetFourCornersRT) or the still road
// (IPGetFourCorners) and reports the counters above.
void RunStream(benchmark::State& state, bool video) {
    const int road = int(state.range(0)), height = int(state.range(1)), width = height == 1080 ? 1920 : 1280;
    std::vector<Frame> frames;
    int scaleW = 0, scaleH = 0;
    if (!Stream(road, width, height, frames, scaleW, scaleH)) {
        state.SkipWithError("a font is not installed");
        return;
    }
    const char* dumpPath = std::getenv("CARDIVEX_BENCH_FRAMES_DUMP");
    FILE* dump = dumpPath ? std::fopen(dumpPath, "a") : nullptr;
    for (auto _ : state) {
        CConfirmRURuzuCorners::ResetStatics();
        CImageProcess::ResetShared();
        IPSetVideoStreamDetectSideLineMethod(road);
        IPSetCardScale(scaleW, scaleH);
        // The still road looks for the card around the guide the application draws: here the
        // first frame's card box.
        const double(&t)[4][2] = frames.front().truth;
        IPSetROI(int(std::min(t[0][0], t[2][0])), int(std::min(t[0][1], t[1][1])), int(std::max(t[1][0], t[3][0])),
                 int(std::max(t[2][1], t[3][1])));
        std::vector<double> ms, cpu;
        long rssFirst = 0, rssMax = 0, rssHalf = 0, rssLateMax = 0;
        int accepted = 0, found = 0;
        for (int i = 0; i < kFrames; ++i) {
            Frame& f = frames[size_t(i % kDistinct)];
            int c[8] = {}, d[8] = {};
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMs();
            IPLoadImageData(f.photo.m_pBits, f.photo.m_nWidth, f.photo.m_nHeight, 24);
            int answer = 0;
            bool drawn = false;
            if (video) {
                answer = IPGetFourCornersRT(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
                drawn = IPGetDrawCorners(&d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]) == 1;
            } else {
                answer = IPGetFourCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
                std::copy(c, c + 8, d);
                drawn = answer > 0;
            }
            const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            const double cpuElapsed = ThreadCpuMs() - cpuStart;
            const long rss = ResidentKilobytes();
            if (i == 0) {
                state.counters["first_ms"] = elapsed;
                rssFirst = rss;
            } else {
                ms.push_back(elapsed);
                cpu.push_back(cpuElapsed);
                rssMax = std::max(rssMax, rss);
                if (i == kFrames / 2) rssHalf = rss;
                if (i > kFrames / 2) rssLateMax = std::max(rssLateMax, rss);
            }
            accepted += answer > 0;
            found += drawn && testsupport::WithinOnePercent(d, f.truth);
            if (dump) {
                std::fprintf(dump, "%s %d %d %d %d", video ? "video" : "still", road, height, i, answer);
                for (int v : c) std::fprintf(dump, " %d", v);
                for (int v : d) std::fprintf(dump, " %d", v);
                std::fprintf(dump, "\n");
            }
        }
        state.counters["median_ms"] = Percentile(ms, 0.5);
        state.counters["p95_ms"] = Percentile(ms, 0.95);
        state.counters["max_ms"] = Percentile(ms, 1.0);
        state.counters["cpu_median_ms"] = Percentile(cpu, 0.5);
        state.counters["cpu_p95_ms"] = Percentile(cpu, 0.95);
        state.counters["rss_first_kb"] = double(rssFirst);
        state.counters["rss_growth_kb"] = double(std::max(0L, rssMax - rssFirst));
        state.counters["rss_late_growth_kb"] = double(std::max(0L, rssLateMax - rssHalf));
        state.counters["accepted"] = accepted;
        state.counters["found"] = found;
    }
    if (dump) std::fclose(dump);
    CConfirmRURuzuCorners::ResetStatics();
    CImageProcess::ResetShared();
}

void BM_VideoStream(benchmark::State& state) { RunStream(state, true); }
BENCHMARK(BM_VideoStream)
    ->ArgsProduct({{0, 1, 2, 3, 6, 7}, {1080, 720}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_StillStream(benchmark::State& state) { RunStream(state, false); }
BENCHMARK(BM_StillStream)->ArgsProduct({{0, 1, 2, 3, 6}, {1080, 720}})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
