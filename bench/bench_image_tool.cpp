// The recognition flow's image tool on a 1000 x 640 binary card of text-like strokes: row and
// column projections of the whole card and of one text line, and the flood-fill component list
// of a text line.  OpenCV, when present, is the yardstick on one thread: a byte-per-pixel row
// count (countNonZero per row) and connectedComponentsWithStats over the same line.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kernel/flow/ImageTool.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using libRURuzuKernal::CImageTool;
using libRURuzuKernal::CLocateInfo;
using libRURuzuKernal::ZQ_PROJINFO;

constexpr int kWidth = 1000, kHeight = 640;
const tagRECT kCard{0, 0, kWidth, kHeight};
// Right and bottom are exclusive. The box frames the card's fourth line of clusters, whose top is
// 300: its strokes reach at most row 336 and column 956.
const tagRECT kLine{40, 300, 960, 340};

// Lines of glyph-sized stroke clusters, as bytes (1 ink) and as a 1-bit image.
struct Card {
    // The same drawing is kept twice: bytes for OpenCV, bits in `image` for CImageTool, so both
    // sides work on identical ink.
    std::vector<unsigned char> ink = std::vector<unsigned char>(static_cast<size_t>(kWidth) * kHeight, 0);
    CRawImage image;
    Card() {
        // The fixed seed gives the same card on every run. Plain remainders are used instead of a
        // standard distribution, whose results may differ between libraries.
        std::mt19937 random(26);
        // Tops run from 60 to 540 in steps of 80, which makes seven lines.
        for (int top = 60; top + 40 < kHeight; top += 80)
            for (int x = 40; x + 20 < kWidth - 40; x += 24)
                for (int stroke = 0; stroke < 3; ++stroke) {
                    const int sx = x + static_cast<int>(random() % 16), sy = top + static_cast<int>(random() % 24);
                    const bool vertical = random() % 2;
                    for (int k = 0; k < 14; ++k)
                        for (int t = 0; t < 3; ++t) {
                            // A stroke is 14 pixels long and 3 thick, lying along either axis.
                            // With the offsets above it stays within 37 rows of the line's top, so
                            // the write needs no bounds check.
                            const int px = vertical ? sx + t : sx + k, py = vertical ? sy + k : sy + t;
                            ink[static_cast<size_t>(py) * kWidth + px] = 1;
                        }
                }
        image.Init(kWidth, kHeight, 1, 300);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (ink[static_cast<size_t>(y) * kWidth + x]) image.Setpointcolor(y, x, true);
    }
};

const Card& TheCard() {
    static const Card card;
    return card;
}

void BM_RowProjection_Card(benchmark::State& state) {
    const CImageTool tool;
    std::vector<ZQ_PROJINFO> proj(kHeight);
    for (auto _ : state) {
        tool.HGetProjInfo(TheCard().image, proj.data(), &kCard);
        benchmark::DoNotOptimize(proj.data());
    }
}
BENCHMARK(BM_RowProjection_Card);

void BM_ColumnProjection_Line(benchmark::State& state) {
    const CImageTool tool;
    // One entry per column of the whole image, although kLine spans only 920 of them.
    std::vector<ZQ_PROJINFO> proj(kWidth);
    const CRawImage& image = TheCard().image;
    for (auto _ : state) {
        tool.VGetProjInfo(image.m_ppRows, kWidth, kHeight, proj.data(), &kLine);
        benchmark::DoNotOptimize(proj.data());
    }
}
BENCHMARK(BM_ColumnProjection_Line);

void BM_Components_Line(benchmark::State& state) {
    const CImageTool tool;
    CLocateInfo info;
    const bool unsorted = false;
    for (auto _ : state) {
        tool.GetConnectedComponent(info, TheCard().image, kLine, unsorted, 2);
        benchmark::DoNotOptimize(info.vecRect.data());
    }
    // Taken after the loop, so it reports the list left by the last call.
    state.counters["components"] = static_cast<double>(info.vecRect.size());
}
BENCHMARK(BM_Components_Line);

#ifdef CARDIVEX_HAVE_OPENCV
void BM_OpenCV_RowCount_Card(benchmark::State& state) {
    cv::setNumThreads(1);
    // The Mat wraps the card's bytes without copying them. Its constructor wants a non-const
    // pointer, hence the cast; the shared card must only be read through it.
    const cv::Mat ink(kHeight, kWidth, CV_8UC1, const_cast<unsigned char*>(TheCard().ink.data()));
    std::vector<int> counts(kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) counts[y] = cv::countNonZero(ink.row(y));
        benchmark::DoNotOptimize(counts.data());
    }
}
BENCHMARK(BM_OpenCV_RowCount_Card);

void BM_OpenCV_Components_Line(benchmark::State& state) {
    cv::setNumThreads(1);
    const cv::Mat ink(kHeight, kWidth, CV_8UC1, const_cast<unsigned char*>(TheCard().ink.data()));
    // cv::Rect takes a width and height where tagRECT holds edges: 960 - 40 = 920 by 340 - 300 =
    // 40. The result is a view into `ink`, not a copy.
    const cv::Mat line = ink(cv::Rect(static_cast<int>(kLine.left), static_cast<int>(kLine.top),
                                      static_cast<int>(kLine.right - kLine.left),
                                      static_cast<int>(kLine.bottom - kLine.top)));
    // Declared outside the loop so that later passes can reuse the buffers allocated by the first.
    cv::Mat labels, stats, centroids;
    for (auto _ : state) {
        // The count includes the background as label 0, so it is one more than the number of ink
        // components.
        const int n = cv::connectedComponentsWithStats(line, labels, stats, centroids, 8, CV_32S);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_OpenCV_Components_Line);
#endif

}  // namespace

BENCHMARK_MAIN();
