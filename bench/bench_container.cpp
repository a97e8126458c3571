// Container operations on a 12-megapixel colour image.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

// Times repeated deep copies of one noise-filled image, 4000 x 3000 x 3 bytes, about 36 MB a pass.
static void BM_CopyColour12MP(benchmark::State& state) {
    CRawImage source;
    source.Init(4000, 3000, 24, 300);
    FillNoise(source);
    // Outlives the loop, so later passes copy onto an already filled image.
    CRawImage copy;
    for (auto _ : state) {
        copy.Copy(&source);
        benchmark::DoNotOptimize(copy.m_pBits);
    }
}
BENCHMARK(BM_CopyColour12MP)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
