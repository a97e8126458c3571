// The text layout analyser on a 300-dpi A4 page of printed text (one thread).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "detect/layout/AutoLayout.h"
#include "foundation/image/RawImage.h"

namespace {

// 2480 x 3508 pixels: 70 lines of about 60 character shapes (ring-like boxes of 22..30 x 34
// pixels, word gaps every 4..9 characters) between 150-pixel margins.
CRawImage A4Page() {
    CRawImage page;
    page.Init(2480, 3508, 1, 300);
    std::mt19937 rng(7);
    auto set = [&page](int x, int y) { page.m_ppRows[y][x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7)); };
    for (int line = 0; line < 70; ++line) {
        const int top = 150 + line * 45;
        int x = 150, word = 0;
        while (x < 2300) {
            const int w = 22 + static_cast<int>(rng() % 9), h = 34;
            for (int y = top; y < top + h; ++y)
                for (int xx = x; xx < x + w; ++xx)
                    if (y < top + 4 || y >= top + h - 4 || xx < x + 4 || xx >= x + w - 4) set(xx, y);
            x += w + 5;
            if (++word >= 4 + static_cast<int>(rng() % 6)) {
                x += 20;
                word = 0;
            }
        }
    }
    return page;
}

void BM_AnalyzeA4(benchmark::State& state) {
    CRawImage page = A4Page();
    const tagRECT area{1, 1, page.m_nWidth - 1, page.m_nHeight - 1};
    size_t lines = 0;
    for (auto _ : state) {
        libIPLayout::CAutoLayout layout;
        layout.SetLayoutAtttib(true, true);
        benchmark::DoNotOptimize(layout.Analyze(page, area, 300));
        lines = layout.m_vecLines.size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_AnalyzeA4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
