// Still-image corner confirmation on a 1600 x 1200 photo of an identity card (front, slightly
// turned and in perspective), one thread: the side lines by Edge Drawing, the four-line choice
// and the front check through the mapped number band, with a character reader that reads the
// band's boxes as two key characters and digits (the recognition kernel itself is not timed).
// Counters: the road's answer (4 = front found) and the largest corner error in pixels.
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

CRawImage Photo() {
    const double image[4][2] = {{kCorners[0][0], kCorners[0][1]}, {kCorners[1][0], kCorners[1][1]},
                                {kCorners[3][0], kCorners[3][1]}, {kCorners[2][0], kCorners[2][1]}};
    const double card[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    double toCard[3][3];
    CConfirmRURuzuCorners::qxgetPerspectiveTransformEx(image, card, toCard);
    CRawImage photo;
    photo.Init(1600, 1200, 8, 300);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x) {
            float u, v;
            CConfirmRURuzuCorners::transformPoint(static_cast<float>(x), static_cast<float>(y), u, v, toCard);
            photo.m_ppRows[y][x] = static_cast<unsigned char>(CardValue(u, v));
        }
    return photo;
}

class BenchSideLines : public corners::SideLinePort {
public:
    bool RNFALines(CQXLineDetector& detector, CRawImage& grey, tagRECT rect, corners::Lines& l, corners::Lines& t,
                   corners::Lines& r, corners::Lines& b, int* status) override {
        return detector.qxDetectCardLineBaseED(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, rect, 0.5, l, t, r, b,
                                               status);
    }
};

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
    BenchSideLines lines;
    BenchRecog recog;
    corners::SetSideLinePort(&lines);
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

}  // namespace

BENCHMARK_MAIN();
