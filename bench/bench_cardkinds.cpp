// Card-kind locating on a 1280 x 860 photo of a slightly turned card, one thread: the side lines
// in four bands around the card's rough rectangle (frame lines and Edge Drawing at scale 0.5),
// and the deep-learning locator road's straightening with scripted corners (the locator itself
// is not timed).  Counters: the largest corner error of the crossed longest side lines, pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "SyntheticCard.h"
#include "cardkinds/CloudGeneral.h"

namespace {

const double kCorners[4][2] = {{212, 148}, {1030, 176}, {196, 672}, {1012, 700}};  // TL, TR, BL, BR

CRawImage Photo(int bits) { return testsupport::RenderCardPhoto(1280, 860, bits, 856, 540, kCorners); }

LIINE_INFO Longest(const CCloudGeneral::Lines& v) {
    auto len = [](const LIINE_INFO& l) {
        return std::hypot(double(l.ptEnd.x - l.ptStart.x), double(l.ptEnd.y - l.ptStart.y));
    };
    return *std::max_element(v.begin(), v.end(), [&](const auto& a, const auto& b) { return len(a) < len(b); });
}

void BM_SideLinesAroundCard(benchmark::State& state) {
    CRawImage photo = Photo(8);
    double worst = 0.0;
    for (auto _ : state) {
        CCloudGeneral engine;
        engine.m_nWorkWidth = photo.m_nWidth;
        engine.m_nWorkHeight = photo.m_nHeight;
        CCloudGeneral::Lines top, bottom, left, right;
        engine.DetectLineRURuzu(tagRECT{220, 170, 1010, 680}, photo, 0.5f, top, bottom, left, right);
        if (top.empty() || bottom.empty() || left.empty() || right.empty()) {
            state.SkipWithError("a side without lines");
            return;
        }
        const LIINE_INFO t = Longest(top), b = Longest(bottom), l = Longest(left), r = Longest(right);
        const tagPOINT found[4] = {engine.GetCrossPoint(t.ptStart, t.ptEnd, l.ptStart, l.ptEnd),
                                   engine.GetCrossPoint(t.ptStart, t.ptEnd, r.ptStart, r.ptEnd),
                                   engine.GetCrossPoint(b.ptStart, b.ptEnd, l.ptStart, l.ptEnd),
                                   engine.GetCrossPoint(b.ptStart, b.ptEnd, r.ptStart, r.ptEnd)};
        worst = 0.0;
        for (int i = 0; i < 4; ++i)
            worst = std::max(worst, std::hypot(found[i].x - kCorners[i][0], found[i].y - kCorners[i][1]));
    }
    state.counters["corner_error_px"] = worst;
}
BENCHMARK(BM_SideLinesAroundCard)->Unit(benchmark::kMillisecond);

class FixedCrop : public cardkinds::DLCropLocator {
public:
    int AutoCrop(unsigned char**, int, int, int, int* c) override {
        for (int i = 0; i < 4; ++i) {
            c[2 * i] = int(kCorners[i][0]);
            c[2 * i + 1] = int(kCorners[i][1]);
        }
        return 1;
    }
};

void BM_DeepLearningRoad(benchmark::State& state) {
    CRawImage photo = Photo(24);
    FixedCrop crop;
    for (auto _ : state) {
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        benchmark::DoNotOptimize(engine.ProcessAllDL(crop, out, photo, 0, 540, 856));
    }
}
BENCHMARK(BM_DeepLearningRoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
