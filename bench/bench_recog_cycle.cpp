// Memory over many recognition cycles through the C interface: initialise with a generated data
// directory, load a card image, request a card, recognise, read every result, release.  The
// resident set size before and after the cycles is reported as counters (kilobytes); a steady
// library leaves them equal apart from allocator noise.  The data directory's classifiers hold a
// size filter alone, so the cycle needs no image classifier library.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "ClassifierXml.h"
#include "DataDirectory.h"
#include "cardivex/cardivex.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "frontend/Process.h"

namespace {

struct CycleData {
    std::string folder;
    std::wstring dataDir;
    std::wstring image;
};

CycleData MakeData() {
    CycleData d;
    d.folder = (std::filesystem::temp_directory_path() / ("cardivex-cycle-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d.folder + "/data");
    testsupport::DataDirectory data(d.folder + "/data");
    // Classifiers of a size filter alone (the zone classifier with its passport template) load
    // without the image classifier library.
    using namespace testsupport;
    for (const std::string& file : DataDirectory::ClassifierFiles()) {
        const bool zone = file.find("MRZ") != std::string::npos;
        const XmlNode sizes = SizeFilter(1, 0, {{1, 3370, 2125}});
        data.Write(file, zone ? ClassifierDoc(true, 0, {sizes}, std::vector<XmlNode>{ClassTemplate(13, 1, {}, {})})
                              : ClassifierDoc(false, 0, {sizes}));
    }
    d.dataDir = data.WidePath();
    CRawImage card;
    card.Init(428, 270, 24, 300);
    for (int y = 0; y < card.m_nHeight; ++y)
        for (int x = 0; x < card.m_nRowBytes; ++x) card.m_ppRows[y][x] = static_cast<unsigned char>((x / 3 + 2 * y) % 256);
    const std::string path = d.folder + "/card.png";
    card.Save(CCommanfuncRURuzu::s2ws(path).c_str(), 2);
    d.image = CCommanfuncRURuzu::s2ws(path);
    return d;
}

// One cycle; the answers are checked so that a broken cycle cannot pass for a cheap one.
bool Cycle(const CycleData& d) {
    int sub = 0;
    if (InitRURuzu(nullptr, 1, d.dataDir.c_str()) != 0) return false;
    if (SetRURuzuID(1015, &sub, 1) != 0) return false;
    if (LoadImageToMemory(d.image.c_str(), 1) != 0) return false;
    if (RecogRURuzu() != 1015) return false;
    wchar_t text[64];
    int capacity = 64;
    if (GetRURuzuName(text, &capacity) != 0) return false;
    for (int field = 0; field < 4; ++field) {
        capacity = 64;
        GetRecogResult(field, text, &capacity);
        capacity = 64;
        GetFieldName(field, text, &capacity);
        GetFieldConf(field);
        int l = 0, t = 0, r = 0, b = 0;
        GetRecogFieldPos(field, &l, &t, &r, &b);
    }
    GetSubID();
    FreeRURuzu();
    return true;
}

void BM_RecognitionCycle(benchmark::State& state) {
    const CycleData d = MakeData();
    // A few cycles first so that lazily built process-wide tables are not counted as growth.
    for (int i = 0; i < 20; ++i) Cycle(d);
    const long before = ResidentKilobytes();
    long failures = 0;
    for (auto _ : state)
        if (!Cycle(d)) ++failures;
    const long after = ResidentKilobytes();
    state.counters["rss_before_kb"] = static_cast<double>(before);
    state.counters["rss_after_kb"] = static_cast<double>(after);
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
    state.counters["failed_cycles"] = static_cast<double>(failures);
    std::filesystem::remove_all(d.folder);
}

}  // namespace

BENCHMARK(BM_RecognitionCycle)->Iterations(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
