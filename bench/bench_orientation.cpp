// Speed of the orientation judge with the real recognition kernel, one thread: rendered
// card-like images (640 x 400, the tests' card maker) turned by 0, 90, 180 and 270 degrees, read
// with the tests' card dictionary (built by the dictionary writer).  Each benchmark reports the
// share of pages judged right ("accuracy").
//   BM_LineRoad    JudgeDirect type 3: layout judge, then the line road's half-turn judgement
//   BM_Road2017    JudgeDirect2017 told the layout (mode 3 for a card taller than wide)
//   BM_LayMode     the layout judge alone
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "CardDictionary.h"
#include "RenderedCard.h"
#include "ipapi/IPCommanfunc.h"
#include "ipapi/IPImageTool.h"
#include "ipapi/IPRecog.h"
#include "ipapi/IPRotateImage.h"

namespace {

struct Page {
    CRawImage image;
    int expected;  // the judge's answer for the turn
};

// 25 cards in four turns, and the dictionary in place; empty when the fonts are missing.
const std::vector<Page>& Pages() {
    static const std::vector<Page> pages = [] {
        std::vector<Page> out;
        const std::string folder = (std::filesystem::temp_directory_path() / "cardivex-bench-orientation/").string();
        std::filesystem::create_directories(folder);
        if (!iprecogtest::WriteCardDictionaryTo(folder)) return out;
        CIPRecog::SetEngineDirectory(CIPCommanfunc::s2ws(folder).c_str());
        CIPRecog::m_nKernalSubType = iprecogtest::kCardSubType;
        const int answers[4] = {0, 3, 2, 1};
        for (unsigned variant = 1; variant <= 25; ++variant) {
            const testsupport::RenderedCard card = testsupport::RenderCard(variant);
            for (int option = 0; option < 4; ++option)
                out.push_back(Page{testsupport::TurnedCard(card.image, option), answers[option]});
        }
        return out;
    }();
    return pages;
}

// Layout only: the answer is whether the text runs vertically, bit 0 of the full answer.
template <typename Judge>
void Run(benchmark::State& state, Judge judge, bool layoutOnly = false) {
    const std::vector<Page>& pages = Pages();
    if (pages.empty()) {
        state.SkipWithError("fonts not installed");
        return;
    }
    size_t i = 0, right = 0, total = 0;
    for (auto _ : state) {
        const Page& page = pages[i++ % pages.size()];
        state.PauseTiming();
        CRawImage image = page.image;
        state.ResumeTiming();
        right += judge(image) == (layoutOnly ? page.expected & 1 : page.expected);
        ++total;
    }
    state.counters["accuracy"] = total ? double(right) / double(total) : 0.0;
}

void BM_LineRoad(benchmark::State& state) {
    Run(state, [](CRawImage& image) { return CIPRotateImage().JudgeDirect(image, 3); });
}

void BM_Road2017(benchmark::State& state) {
    Run(state, [](CRawImage& image) {
        return CIPRotateImage().JudgeDirect2017(image, image.m_nHeight > image.m_nWidth ? 3 : 2,
                                                iprecogtest::kCardSubType);
    });
}

void BM_LayMode(benchmark::State& state) {
    Run(state, [](CRawImage& image) { return CIPJudgeLayMode().JudgeLayMode(image); }, true);
}

}  // namespace

BENCHMARK(BM_LineRoad)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_Road2017)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_LayMode)->Unit(benchmark::kMillisecond)->Iterations(100);

BENCHMARK_MAIN();
