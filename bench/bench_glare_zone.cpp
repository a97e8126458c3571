// Glare over a photographed zone read through the main command's road (examples/read_road.c):
// rendered passport pages and three-line cards photographed at 1600 x 1200 with a keystone, a
// glare band crossing the zone (a lamp's reflection) or a glare spot on it, at strengths from
// 0.85 (the ink left at 85% of the way to white) to 0.99, three scenes each, one thread.
//
//   CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_glare_zone
//
// Counters: photographs, exact_zones, exact_bands, exact_spots and median_cpu_ms (processor time
// of a reading, loading included).  Every photograph not read exactly is printed with what was
// read; the exact ones by strength are printed at the end.  The photographs are written to a
// temporary folder (CARDIVEX_TMP or /tmp) and left there for a look.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "MrzPages.h"
#include "PagePhoto.h"
#include "cardivex/cardivex.h"
#include "read_road.h"
#include "BenchSupport.h"

namespace {

struct Scene {
    bool band;        // a band across the zone, else a spot on it
    double strength;  // the glare's share of the light each grey lacks
    int kind;         // 3 passport, 1 three-line card
    unsigned seed;
};

// One scene photographed: the page's angle, keystone and the spot's place follow the seed.
CRawImage Photograph(const Scene& s, std::string& truth) {
    std::mt19937 random(s.seed);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, s.kind, options);
    truth.clear();
    for (const std::string& line : page.lines) truth += line;
    if (page.image.IsEmpty()) return CRawImage();
    testsupport::PagePhotoOptions photo;
    photo.frameWidth = 1600;
    photo.frameHeight = 1200;
    photo.cover = 0.6;
    photo.angleDegrees = 12.0 * (s.seed % 3 + 1) - 20 + s.seed;
    photo.keystone = 0.07 * (s.seed % 3 + 1);
    photo.blur = 0.8;
    photo.light = 0.7;
    photo.noise = 3;
    photo.jpegQuality = 80;
    if (s.band) {
        photo.glareBand = s.strength;
    } else {
        photo.glare = s.strength;
        photo.glareX = 0.3 + 0.2 * (s.seed % 3);
        photo.glareY = s.kind == 1 ? 0.8 : 0.85;
        photo.glareRadius = 0.1;
    }
    return testsupport::PagePhoto(page.image, photo);
}

void BM_GlareOverTheZone(benchmark::State& state) {
    const std::string data = BenchDataDirectory(state);
    if (data.empty()) return;
    static std::string reason;
    if (const int answer = InitRURuzuANSI("", 1, data.c_str()); answer != 0) {
        reason = "initialisation with " + data + " answered " + std::to_string(answer);
        return state.SkipWithError(reason.c_str());
    }
    const std::string dir = Env("CARDIVEX_TMP", "/tmp") + "/bench-glare-zone";
    std::filesystem::create_directories(dir);
    std::vector<Scene> scenes;
    for (bool band : {true, false})
        for (double strength : band ? std::vector<double>{0.85, 0.9, 0.93, 0.95} : std::vector<double>{0.9, 0.95, 0.97, 0.99})
            for (int kind : {3, 1})
                for (unsigned seed = 1; seed <= 3; ++seed) scenes.push_back(Scene{band, strength, kind, seed});
    size_t exact = 0, bands = 0, spots = 0;
    std::map<std::string, int> byStrength;
    std::vector<double> cpuTimes;
    for (auto _ : state) {
        for (const Scene& s : scenes) {
            std::string truth;
            CRawImage image = Photograph(s, truth);
            if (image.IsEmpty()) {
                FreeRURuzu();
                return state.SkipWithError("OCR-B face missing");
            }
            char name[96];
            std::snprintf(name, sizeof name, "%s-%.2f-k%d-s%u.jpg", s.band ? "band" : "spot", s.strength, s.kind, s.seed);
            const std::string path = dir + "/" + name;
            image.Save(path.c_str(), 0);
            const std::wstring wide(path.begin(), path.end());
            wchar_t zone[512];
            zone[0] = L'\0';
            const std::clock_t start = std::clock();
            ReadZoneOf(wide.c_str(), zone, 512);
            cpuTimes.push_back(1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC);
            const std::string got(zone, zone + std::wcslen(zone));
            char key[32];
            std::snprintf(key, sizeof key, "%s %.2f", s.band ? "band" : "spot", s.strength);
            byStrength[key] += got == truth;
            if (got == truth) {
                ++exact;
                ++(s.band ? bands : spots);
            } else {
                std::printf("%-22s read  %s\n%22s truth %s\n", name, got.c_str(), "", truth.c_str());
            }
        }
    }
    FreeRURuzu();
    for (const auto& [key, count] : byStrength) std::printf("%s: %d of 6 exact\n", key.c_str(), count);
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["photographs"] = static_cast<double>(scenes.size());
    state.counters["exact_zones"] = static_cast<double>(exact);
    state.counters["exact_bands"] = static_cast<double>(bands);
    state.counters["exact_spots"] = static_cast<double>(spots);
    state.counters["median_cpu_ms"] = cpuTimes.empty() ? 0.0 : cpuTimes[cpuTimes.size() / 2];
}

BENCHMARK(BM_GlareOverTheZone)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
