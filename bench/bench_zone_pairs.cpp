// Pages of many zone-like line pairs read through the main command's road (examples/read_road.c),
// one thread: pairs of two OCR-B lines of a zone's length that the locator finds as zones of two
// lines and the road would read one by one (testsupport::MakeZoneLikePairsPage,
// MakeZoneUnderPairsPage).
//
// BM_ZoneLikePairs: pairs alone, 36 on a page of 12 megapixels (4000 x 3000, two columns) and 66 on
// one of 48 (8000 x 6000, three columns).  No zone to find: the road reads candidates until its
// bound of work (kZoneRoad.zoneReadings) and answers none.  Goal: at most 1 s at 48 megapixels.
//
// BM_ZoneUnderPairs: a zone drawn clean under such pairs, as a page of dense print or a table
// above its zone shows: a passport's zone under 5 pairs of 44 and a card's two lines of 36 under 4
// pairs of 36 (2480 pixels wide, characters 25 pixels apart, pairs 225 pixels apart), and a
// passport's zone under 96 pairs on a page of 48 megapixels (8000 x 6000, four columns, characters
// 36 pixels apart).  Counter exact: 1 where the road answers the zone as drawn.  Goal: the zone
// read, at most 1 s at 48 megapixels.  Pages 3 to 6 are their mirror, the zone in the first
// pair's place and the pairs under it: a passport's zone over 8 pairs of 44, a card's two lines
// of 36 over 8 pairs of 36, a passport's zone first of 51 pairs at 48 megapixels, and first of
// 123 pairs in four columns at 48 megapixels (characters 30 pixels apart).
//
//   CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_zone_pairs
//
// Counters: candidates (the zones the locator finds), zone_readings (readings of a zone template a
// page) and cpu_ms (processor time of a reading, loading the page's file included; the real time is
// the benchmark's).  The pages are written to a temporary folder (CARDIVEX_TMP or /tmp), where
// `read_card` reads them in a fresh process.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "MrzPages.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneCandidateOrder.h"
#include "frontend/zone/ZoneRoad.h"
#include "read_road.h"

namespace {

// The page written as a PNG to the benchmarks' folder under `name`; its path, empty when it could
// not be written.
std::string WrittenPage(CRawImage& page, const std::string& name) {
    const std::string dir = Env("CARDIVEX_TMP", "/tmp") + "/bench-zone-pairs";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name + ".png";
    return page.Save(path.c_str(), 2) == 1 ? path : std::string();
}

// Reads the page at `path` through the main command's road as often as the state asks, after one
// reading untimed (the process's first loads the recognisers' tables); the counters of the last
// reading set, the zone it left in `zone`.  False, the state skipped, without the data directory.
bool TimedReadings(benchmark::State& state, const std::string& path, const CRawImage& page, std::wstring& zone) {
    const std::string data = BenchDataDirectory(state);
    if (data.empty()) return false;
    static std::string reason;
    const std::wstring wide(path.begin(), path.end());
    if (const int answer = InitRURuzuANSI("", 1, data.c_str()); answer != 0) {
        reason = "initialisation with " + data + " answered " + std::to_string(answer);
        state.SkipWithError(reason.c_str());
        return false;
    }
    wchar_t read[512];
    ReadZoneOf(wide.c_str(), read, 512);
    double cpu = 0;
    uint64_t readings = 0;
    for (auto _ : state) {
        const uint64_t before = MainProcess.m_nZoneReadings;
        const std::clock_t start = std::clock();
        ReadZoneOf(wide.c_str(), read, 512);
        cpu = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        readings = MainProcess.m_nZoneReadings - before;
    }
    zone = read;
    for (int kind : kRoadKinds) SetRURuzuRejectType(kind, false);
    FreeRURuzu();
    state.counters["candidates"] = static_cast<double>(frontend::LocateZones(page).size());
    state.counters["zone_readings"] = static_cast<double>(readings);
    state.counters["cpu_ms"] = cpu;
    return true;
}

void BM_ZoneLikePairs(benchmark::State& state) {
    const int megapixels = static_cast<int>(state.range(0));
    const int width = megapixels >= 48 ? 8000 : 4000, height = width * 3 / 4;
    const int pairs = megapixels >= 48 ? 66 : 36, columns = megapixels >= 48 ? 3 : 2;
    std::mt19937 random(114);
    CRawImage page = testsupport::MakeZoneLikePairsPage(random, width, height, pairs, columns);
    if (page.IsEmpty()) return state.SkipWithError("OCR-B face missing");
    const std::string path = WrittenPage(page, "pairs-" + std::to_string(megapixels) + "mp");
    if (path.empty()) return state.SkipWithError("the page could not be written");
    std::wstring zone;
    TimedReadings(state, path, page, zone);
}

BENCHMARK(BM_ZoneLikePairs)->ArgName("megapixels")->Arg(12)->Arg(48)->Iterations(3)->Unit(benchmark::kMillisecond);

// The pages of a zone under pairs: 0 a passport's zone under 5 pairs of 44, 1 a card's two lines
// of 36 under 4 pairs of 36 (2480 pixels wide), 2 a passport's zone under 96 pairs at 48
// megapixels; 3 to 6 the zone over the pairs: a passport's zone over 8 pairs, a card's two lines
// of 36 over 8, a passport's zone first of 51 pairs at 48 megapixels, and first of 123 pairs in
// four columns there.
void BM_ZoneUnderPairs(benchmark::State& state) {
    const int page = static_cast<int>(state.range(0));
    testsupport::ZoneUnderPairsOptions options;
    int kind = 3;
    options.zoneAbove = page >= 3;
    if (page == 3 || page == 4) options.pairs = 8;
    if (page == 1 || page == 4) {
        kind = 2;
        options.pairs = page == 1 ? 4 : 8;
    }
    if (page == 2 || page == 5) {
        options.width = 8000;
        options.height = 6000;
        options.columns = 3;
        options.pitch = 48;
        options.period = 312;
        options.pairs = 51;
    }
    if (page == 6) {
        options.width = 8000;
        options.height = 6000;
        options.columns = 4;
        options.pitch = 30;
        options.period = 190;
        options.pairs = 123;
        options.zoneAbove = true;
    }
    std::mt19937 random(120);
    testsupport::MrzPage drawn = testsupport::MakeZoneUnderPairsPage(random, kind, options);
    if (drawn.image.IsEmpty()) return state.SkipWithError("OCR-B face missing");
    const std::string path = WrittenPage(drawn.image, "zone-under-pairs-" + std::to_string(page));
    if (path.empty()) return state.SkipWithError("the page could not be written");
    std::wstring zone;
    if (!TimedReadings(state, path, drawn.image, zone)) return;
    std::string truth;
    for (const std::string& line : drawn.lines) truth += line;
    state.counters["exact"] = zone == std::wstring(truth.begin(), truth.end()) ? 1 : 0;
    // Where the zone comes in the road's order (its candidate: the one whose box holds the zone's
    // centre), -1 where none was located there.
    const std::vector<frontend::ZoneCandidate> candidates = frontend::LocateZones(drawn.image);
    const double x = (drawn.zone.left + drawn.zone.right) / 2.0, y = (drawn.zone.top + drawn.zone.bottom) / 2.0;
    const std::vector<size_t> order = frontend::ReadingOrder(candidates, {frontend::kTwoLinesOf44, frontend::kTwoLinesOf36});
    state.counters["zone_order"] = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const frontend::ZoneCandidate& c = candidates[order[i]];
        if (x > c.corners[0][0] && x < c.corners[1][0] && y > c.corners[0][1] && y < c.corners[2][1]) {
            state.counters["zone_order"] = static_cast<double>(i);
            break;
        }
    }
    state.counters["megapixels"] = static_cast<double>(drawn.image.m_nWidth) * drawn.image.m_nHeight / 1e6;
}

BENCHMARK(BM_ZoneUnderPairs)->ArgName("page")->DenseRange(0, 6)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
