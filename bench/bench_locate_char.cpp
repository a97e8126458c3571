// Character locating speed, one thread: a rendered 44-character OCR-B zone line (32-pixel em)
// from its located line rectangle to character boxes (grey and binary work images, connected
// components, merging and splitting, filtering and padding), and the same followed by reading
// every character with the grey OCR-B recogniser (a dictionary built by the dictionary writer
// from other sizes).  Reports time per line and characters per second ("chars/s").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GreyCharKernel.h"
#include "FlowSteps.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/flow/LocateChar.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/libmaker/GrayLibWriter.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;

// Holds the fixture that both benchmarks share: the rendered line and the locating settings that
// go with it. `ready` stays false when the font cannot be opened or the line is not rendered, and
// `Run` tests it before using anything else here.
struct ZoneLine {
    render::RenderedLine line;
    CRecogInfo item;
    bool ready = false;
    ZoneLine() {
        auto font = render::Font::Open(render::OcrBFontPath());
        if (!font) return;
        render::LineOptions options;
        options.pixelSize = 32;
        ready = render::RenderLine(*font, render::FromUtf8("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"), options, line);
        CLocateInfo& info = item.locateInfo;
        info.nMinElementNum = info.nMaxElementNum = 44;
        info.nMinWidth = 2;
        info.nMaxWidth = 24;
        info.nMinHeight = 8;
        info.nMaxHeight = 32;
        info.nMinSpace = -3;
        info.nMaxSpace = 32;
        info.nMinWHRatio = 5;
        info.nMaxWHRatio = 120;
        // The rectangle spans the whole rendered image, so its coordinates are valid in the same
        // image that `Run` later passes to `SetFullImage`.
        info.rcLocate = tagRECT{0, 0, line.image.m_nWidth, line.image.m_nHeight};
        CLocateMethod method;
        method.nLocateMethod = 1;
        // The list ends with two entries: a default-constructed one at index 0 from the resize,
        // then the binarising step at index 1.
        method.vecProcessImage.resize(1);
        method.vecProcessImage.push_back(testsupport::BinariseStep());
        info.vecCLocateMethod = {method};
    }
};

void Run(benchmark::State& state, bool read) {
    // Rendered on the first call only; Google Benchmark may call this function several times while
    // it settles the iteration count.
    static const ZoneLine zone;
    if (!zone.ready) {
        state.SkipWithError("OCR-B not installed");
        return;
    }
    CRecogInfo item = zone.item;
    // All dictionary work happens before the timed loop, so its cost stays out of the result,
    // though it is repeated on each call of `Run`.
    if (read) {
        const auto dir = std::filesystem::temp_directory_path() / "cardivex-bench-locate";
        std::filesystem::create_directories(dir);
        const std::string path = dir.string() + "/";
        libmaker::MakeOptions options;
        // The 32-pixel size of the rendered line is not among the training sizes.
        options.styles = libmaker::WithMargins(libmaker::StyleGrid({18, 24, 30, 38, 48}, {0.0, 0.5}, {0.0, 1.0}, {0.0}),
                                               libmaker::LocatorMargins());
        if (!libmaker::SaveGrayLib(libmaker::MakeGrayLibModel({{render::OcrBFontPath(), 0, libmaker::ZoneChars()}}, options),
                                   path + "KAVEL_ocrb.lib")) {
            state.SkipWithError("dictionary not written");
            return;
        }
        ResetKernal();
        CRecog::SetEngineDirectory(std::wstring(path.begin(), path.end()).c_str());
        const CKernalInfo kernel = testsupport::GreyCharKernel(23, -1, 0, 70);
        item.vecKernal = {kernel};
    }
    // Both are overwritten in each iteration, so the counters show the last pass, not a sum.
    size_t found = 0, right = 0;
    const std::u32string truth = render::FromUtf8("P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<");
    for (auto _ : state) {
        // Locating and reading write their results into the item, so each pass starts from a fresh
        // copy; the copying is timed too.
        CRecogInfo work = item;
        CLocateChar locator;
        locator.SetFullImage(zone.line.image);
        locator.LocateChar(work, false, false);
        if (read) CRecog().RecogAllChar(work, true);
        found = work.locateInfo.vecRect.size();
        right = 0;
        // Characters are compared by position, so one missing or extra box near the start shifts
        // all later comparisons.
        for (size_t i = 0; read && i < work.vecResult.size() && i < truth.size(); ++i)
            right += work.vecResult[i].wCandidate[0] == truth[i];
        benchmark::DoNotOptimize(found);
    }
    CRecog::ResetRecogState();
    ResetKernal();
    state.counters["boxes"] = static_cast<double>(found);
    if (read) state.counters["read right"] = static_cast<double>(right);
    // The rate counts the 44 printed characters, whatever number of boxes was found: 1000
    // iterations in 0.5 s give 88,000 chars/s.
    state.counters["chars/s"] = benchmark::Counter(44.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_LocateZoneLine(benchmark::State& state) { Run(state, false); }
void BM_LocateAndReadZoneLine(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LocateZoneLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateAndReadZoneLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
