// Card-border detection on a rendered 1920 x 1080 scan of an ID-size card on a dark plate: the
// whole detection at full size and with the working images scaled by one half.
//   BM_CheckerboardBorder   IPDetectCardBorderEx (scanner road, no scaling) on checkerboards of
//                           12 and 48 megapixels, squares of 1/40 of the width: every square's
//                           edge is a line, so the number of four-line candidates is what the
//                           road's bounds allow.  Goal: at most 1 s at 48 MP.
#include <benchmark/benchmark.h>

#include "CardOnPage.h"
#include "Checkerboard.h"
#include "cardivex/image_process.h"
#include "crop/AutoCrop.h"

namespace {

CRawImage Scan() {
    testsupport::CardOnPageDesc desc;
    desc.pageWidth = 1920;
    desc.pageHeight = 1080;
    desc.kind = 3;
    desc.variant = 9;
    desc.card = tagRECT{360, 160, 1560, 920};
    desc.surface = 60;
    desc.seed = 10;
    return testsupport::CardOnPage(desc);
}

void BM_ProdDetectCardBorder(benchmark::State& state) {
    const CRawImage scan = Scan();
    const bool scaled = state.range(0) != 0;
    for (auto _ : state) {
        CRawImage image(scan);
        CAutoCrop crop;
        bool valid = false, special = false;
        int c[8];
        const int r = crop.ProdDetectCardBorder(image, valid, special, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                                scaled, 0.5f, false);
        state.counters["result"] = r;
        state.counters["corners"] = valid;
    }
}
BENCHMARK(BM_ProdDetectCardBorder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckerboardBorder(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = width * 3 / 4;
    CRawImage board = testsupport::Checkerboard(width, height, width / 40);
    for (auto _ : state) {
        bool valid = false, special = false;
        int c[8];
        const int r = IPDetectCardBorderEx(board.m_ppRows, width, height, 8, &valid, &special, &c[0], &c[1], &c[2],
                                           &c[3], &c[4], &c[5], &c[6], &c[7], false, 1.0f, false);
        state.counters["result"] = r;
    }
}
BENCHMARK(BM_CheckerboardBorder)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
