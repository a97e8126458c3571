// A page of many zone-like line pairs read through the main command's road (examples/read_road.c),
// one thread: pairs of two OCR-B lines of 44 that the locator finds as zones of two lines and the
// road would read one by one (testsupport::MakeZoneLikePairsPage), 36 pairs on a page of 12
// megapixels (4000 x 3000, two columns) and 66 on one of 48 (8000 x 6000, three columns).  The road
// reads at most kZoneRoad.readCandidates of the candidates a page holds, so the work per page stays
// bounded however many zone-like lines it shows.  Goal: at most 1 s at 48 megapixels.
//
//   CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_zone_pairs
//
// Counters: candidates (the zones the locator finds), zone_readings (readings of a zone template a
// page) and cpu_ms (processor time of a reading, loading the page's file included; the real time is
// the benchmark's).  The pages are written to a temporary folder (CARDIVEX_TMP or /tmp).
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "MrzPages.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneRoad.h"
#include "read_road.h"

namespace {

std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

void BM_ZoneLikePairs(benchmark::State& state) {
    const int megapixels = static_cast<int>(state.range(0));
    const int width = megapixels >= 48 ? 8000 : 4000, height = width * 3 / 4;
    const int pairs = megapixels >= 48 ? 66 : 36, columns = megapixels >= 48 ? 3 : 2;
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    static std::string reason;
    if (!std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) {
        reason = "no data directory at " + data + " (set CARDIVEX_BENCH_DATA; scripts/make-data.sh writes one)";
        return state.SkipWithError(reason.c_str());
    }
    std::mt19937 random(114);
    CRawImage page = testsupport::MakeZoneLikePairsPage(random, width, height, pairs, columns);
    if (page.IsEmpty()) return state.SkipWithError("OCR-B face missing");
    const std::string dir = Env("CARDIVEX_TMP", "/tmp") + "/bench-zone-pairs";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/pairs-" + std::to_string(megapixels) + "mp.png";
    if (page.Save(path.c_str(), 2) != 1) return state.SkipWithError("the page could not be written");
    const std::wstring wide(path.begin(), path.end());
    if (const int answer = InitRURuzuANSI("", 1, data.c_str()); answer != 0) {
        reason = "initialisation with " + data + " answered " + std::to_string(answer);
        return state.SkipWithError(reason.c_str());
    }
    wchar_t zone[512];
    // The process's first reading loads the recognisers' tables: read once before the timing.
    ReadZoneOf(wide.c_str(), zone, 512);
    double cpu = 0;
    uint64_t readings = 0;
    for (auto _ : state) {
        const uint64_t before = MainProcess.m_nZoneReadings;
        const std::clock_t start = std::clock();
        ReadZoneOf(wide.c_str(), zone, 512);
        cpu = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        readings = MainProcess.m_nZoneReadings - before;
    }
    for (int kind : kRoadKinds) SetRURuzuRejectType(kind, false);
    FreeRURuzu();
    state.counters["candidates"] = static_cast<double>(frontend::LocateZones(page).size());
    state.counters["zone_readings"] = static_cast<double>(readings);
    state.counters["cpu_ms"] = cpu;
}

BENCHMARK(BM_ZoneLikePairs)->ArgName("megapixels")->Arg(12)->Arg(48)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
