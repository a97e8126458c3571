// Still-image corner confirmation on a 1600 x 1200 photo of an identity card (front, slightly
// turned and in perspective), one thread: the side lines by the road's detectors, the four-line choice
// and the front check through the mapped number band, with a character reader that reads the
// band's boxes as two key characters and digits (the recognition kernel itself is not timed).
// Counters: the road's answer (4 = front found) and the largest corner error in pixels.
//
// The video road on a 1280 x 720 frame of a card held still: frames alternate between storing
// the corners (-202) and being accepted and checked (4), as a still card does in a stream.
// Counters: the share of accepted frames and the largest corner error in pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "corners/ConfirmRURuzuCorners.h"
#include "corners/CornerPorts.h"

namespace {

const double kCorners[4][2] = {{300, 250}, {1350, 285}, {280, 925}, {1372, 950}};  // TL, TR, BL, BR

// Card pixel value at reference coordinates (856 x 540): light paper, a number line of 21
// blocks along the lower band; outside the card a dark table.
int CardValue(double u, double v) {
    if (u < 0 || v < 0 || u >= 856 || v >= 540) return 50;
    if (v >= 450 && v < 480 && u >= 250 && u < 796) {
        const int offset = static_cast<int>(u - 250) % 26;
        if (offset < 20) return 20;
    }
    return 225;
}

CRawImage Photo(int width = 1600, int height = 1200, const double (&at)[4][2] = kCorners) {
    const double image[4][2] = {{at[0][0], at[0][1]}, {at[1][0], at[1][1]}, {at[3][0], at[3][1]}, {at[2][0], at[2][1]}};
    const double card[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    double toCard[3][3];
    CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(image, card, toCard);
    CRawImage photo;
    photo.Init(width, height, 8, 300);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u, v;
            CConfirmRURuzuCorners::transformPoint(static_cast<float>(x), static_cast<float>(y), u, v, toCard);
            photo.m_ppRows[y][x] = static_cast<unsigned char>(CardValue(u, v));
        }
    return photo;
}

class BenchRecog : public corners::RecogPort {
public:
    int RecogKernerInit(int, int, int, int) override {
        position = 0;
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        result.rcChar = box;
        result.wCandidate[0] = position == 0 ? u'公' : position == 1 ? u'民' : u'1';
        ++position;
        return 0;
    }

private:
    int position = 0;
};

void BM_StillCornerConfirmation(benchmark::State& state) {
    CRawImage photo = Photo();
    BenchRecog recog;
    corners::SetRecogPort(&recog);
    int answer = 0;
    double error = 0;
    for (auto _ : state) {
        CConfirmRURuzuCorners engine;
        answer = engine.VsFindCorners(photo, tagRECT{280, 250, 1372, 950}, false, 0, 0);
        std::vector<tagPOINT> corners;
        engine.GetFourCorners(corners);
        benchmark::DoNotOptimize(corners.data());
        error = corners.size() == 4 ? 0 : 1e9;
        for (size_t i = 0; i < corners.size(); ++i)
            error = std::max({error, std::fabs(corners[i].x - kCorners[i][0]), std::fabs(corners[i].y - kCorners[i][1])});
    }
    corners::ResetCornerPorts();
    state.counters["answer"] = answer;
    state.counters["corner_error_px"] = error;
}
BENCHMARK(BM_StillCornerConfirmation)->Unit(benchmark::kMillisecond);

const double kFrameCorners[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};  // TL, TR, BL, BR

void BM_VideoFrame(benchmark::State& state) {
    CRawImage frame = Photo(1280, 720, kFrameCorners);
    BenchRecog recog;
    corners::SetRecogPort(&recog);
    CConfirmRURuzuCorners::ResetStatics();
    int accepted = 0, frames = 0;
    double error = 0;
    for (auto _ : state) {
        CConfirmRURuzuCorners engine;
        const int answer = engine.RTFindCorners(frame, 0, 0, false);
        std::vector<tagPOINT> corners;
        engine.GetFourCorners(corners);
        benchmark::DoNotOptimize(corners.data());
        ++frames;
        if (answer == 4) ++accepted;
        if (corners.size() != 4) error = 1e9;
        for (size_t i = 0; i < corners.size(); ++i)
            error = std::max(error, std::hypot(corners[i].x - kFrameCorners[i][0], corners[i].y - kFrameCorners[i][1]));
    }
    corners::ResetCornerPorts();
    CConfirmRURuzuCorners::ResetStatics();
    state.counters["accepted_share"] = frames ? static_cast<double>(accepted) / frames : 0;
    state.counters["corner_error_px"] = error;
}
BENCHMARK(BM_VideoFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
