// The machine-readable zones of real documents read through the main command's road
// (examples/read_road.c: the whole flow, every sample kind requested with its credibility check)
// and through the passport template's page road (read_card --photo 13), one thread; and the
// zones of real camera captures (phone-video frames of passport pages) through both roads.
//
//   CARDIVEX_REALDOCS=DIR CARDIVEX_REALCAPTURES=DIR2 CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_real_documents
//
// DIR holds images/ and truth.tsv (file, kind, line1, line2, line3, ..., note: the zone as
// printed); a benchmark skips when its folder is absent (default ../shared/realdocs and
// ../shared/realcaptures).  A note "capture: TAG, TAG, ..." gives a frame's capture tags (dark,
// coloured-light, uneven-light, its frame size), and the exact zones are printed by tag.  Counters: images,
// exact_zones, char_accuracy (1 - edit distance / zone length, averaged), misread_chars (edit
// distance summed), median_ms per image (loading included) and median_cpu_ms, the processor time
// of that one thread (the figure to compare on a shared machine), zone_readings (readings of a
// zone template, with the most for one image printed).  Every image that is not exact is
// printed with what was read, and the median, 90th percentile and slowest processor time of the
// images by frame size (JPEG and PNG sizes, in classes of about 0.5, 1, 2, 4, 8 and 12 megapixels),
// with the three slowest images of each class.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "ImageFileSize.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "read_road.h"
#include "BenchSupport.h"

namespace {

struct Truth {
    std::string file, kind, zone;
    std::vector<std::string> tags;  // the note's capture tags, none where it has none
};

// The tags of a note "capture: photo, gray-copy, 1080x1920, dark; frame ...": the words between
// "capture:" and the first semicolon.
std::vector<std::string> CaptureTags(const std::string& note) {
    std::vector<std::string> tags;
    const std::string head = "capture:";
    if (note.compare(0, head.size(), head) != 0) return tags;
    const std::string list = note.substr(head.size(), note.find(';') - head.size());
    std::stringstream split(list);
    std::string tag;
    while (std::getline(split, tag, ',')) {
        const size_t first = tag.find_first_not_of(' '), last = tag.find_last_not_of(' ');
        if (first != std::string::npos) tags.push_back(tag.substr(first, last - first + 1));
    }
    return tags;
}

std::vector<Truth> ReadTruth(const std::string& dir) {
    std::vector<Truth> rows;
    std::ifstream in(dir + "/truth.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        std::string cell;
        while (std::getline(split, cell, '\t')) cells.push_back(cell);
        if (cells.size() < 4) continue;
        rows.push_back({cells[0], cells[1], cells[2] + cells[3] + (cells.size() > 4 ? cells[4] : ""),
                        cells.size() > 6 ? CaptureTags(cells[6]) : std::vector<std::string>()});
    }
    return rows;
}

// The frame size of a JPEG or PNG file in pixels (from its header), 0 when not found.
double FramePixels(const std::string& path) {
    int width = 0, height = 0;
    if (!benchsupport::ReadImageFileSize(path, width, height)) return 0;
    return static_cast<double>(width) * static_cast<double>(height);
}

// The frame-size class of a pixel count: the nearest of 0.5, 1, 2, 4, 8 and 12 megapixels.
double SizeClass(double pixels) {
    static const double classes[] = {0.5, 1, 2, 4, 8, 12};
    double best = classes[0];
    for (double c : classes)
        if (std::fabs(std::log(pixels / 1e6 / c)) < std::fabs(std::log(pixels / 1e6 / best))) best = c;
    return best;
}

// The roads: the main command's (the whole flow), the passport template's page road.
enum Road { kMainRoad = 0, kPassportPage = 2 };

// The zone the road left in the results, as narrow text (empty when nothing was read).
std::string ReadZone(const std::string& path, int road) {
    const std::wstring wide(path.begin(), path.end());
    wchar_t zone[512];
    zone[0] = L'\0';
    if (road == kMainRoad) {
        ReadZoneOf(wide.c_str(), zone, 512);
    } else {
        int lines = 0;
        if (ReadWholeFlow(wide.c_str(), road == kPassportPage ? 13 : 0) <= 0 || CurrentZone(zone, 512, &lines) < 0)
            zone[0] = L'\0';
    }
    return std::string(zone, zone + std::wcslen(zone));
}

// The zones of the folder that the environment variable `folder` names (`fallback` without it)
// read through the road the benchmark's argument gives.
void ReadFolderZones(benchmark::State& state, const char* folder, const char* fallback) {
    const int road = static_cast<int>(state.range(0));
    const std::string dir = Env(folder, fallback);
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    const std::vector<Truth> rows = ReadTruth(dir);
    if (rows.empty() || !std::filesystem::is_directory(dir + "/images"))
        return state.SkipWithError("no images (set CARDIVEX_REALDOCS or CARDIVEX_REALCAPTURES to a folder with truth.tsv)");
    // The reason outlives the call: the benchmark library may keep the text it is given.
    static std::string reason;
    if (!std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) {
        reason = "no data directory at " + data + " (set CARDIVEX_BENCH_DATA; scripts/make-data.sh writes one)";
        return state.SkipWithError(reason.c_str());
    }
    if (const int answer = InitRURuzuANSI("", 1, data.c_str()); answer != 0) {
        reason = "initialisation with " + data + " answered " + std::to_string(answer) +
                 (answer == 3 ? ": a classifier did not load (its description file, or the image classifier library "
                                "libVarisort.so of the build)"
                              : ": a template did not load");
        return state.SkipWithError(reason.c_str());
    }
    size_t exact = 0, misread = 0;
    uint64_t zoneReadings = 0, mostReadings = 0;  // readings of a zone template, all and of one image
    double accuracy = 0;
    std::vector<double> times, cpuTimes;
    std::map<double, std::vector<double>> cpuBySize;  // size class -> processor times
    std::map<double, std::vector<std::pair<double, std::string>>> slowest;  // size class -> (time, file)
    std::map<std::string, std::pair<size_t, size_t>> byTag;  // capture tag -> (exact, images)
    // The process's first reading pays what every later one finds done (the recognisers' tables
    // loaded, the image container's large pages first touched): it is read once beforehand and
    // its time printed on its own.
    {
        const std::clock_t cpuStart = std::clock();
        ReadZone(dir + "/" + rows.front().file, road);
        std::printf("road %d, first reading of the process (not counted below): %.1f ms of processor time\n", road,
                    1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    for (auto _ : state) {
        for (const Truth& row : rows) {
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            const uint64_t readingsBefore = MainProcess.m_nZoneReadings;
            const std::string got = ReadZone(dir + "/" + row.file, road);
            const uint64_t readings = MainProcess.m_nZoneReadings - readingsBefore;
            zoneReadings += readings;
            mostReadings = std::max(mostReadings, readings);
            cpuTimes.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (const double pixels = FramePixels(dir + "/" + row.file); pixels > 0) {
                cpuBySize[SizeClass(pixels)].push_back(cpuTimes.back());
                slowest[SizeClass(pixels)].emplace_back(cpuTimes.back(), row.file);
            }
            const size_t distance = EditDistance(got, row.zone);
            exact += distance == 0;
            misread += distance;
            for (const std::string& tag : row.tags) {
                byTag[tag].first += distance == 0;
                ++byTag[tag].second;
            }
            accuracy += std::max(0.0, 1.0 - static_cast<double>(distance) / static_cast<double>(row.zone.size()));
            if (distance != 0)
                std::printf("%-50s %-5s read  %s\n%56s truth %s\n", row.file.c_str(), row.kind.c_str(), got.c_str(), "",
                            row.zone.c_str());
        }
    }
    // The credibility checks the one-call roads asked for outlive a release: off again for the
    // next road.
    for (int kind : kRoadKinds) SetRURuzuRejectType(kind, false);
    FreeRURuzu();
    for (auto& [size, cpu] : cpuBySize) {
        std::sort(cpu.begin(), cpu.end());
        std::printf("road %d, frames of about %g MP: %zu images, median %.1f ms of processor time, 90th percentile "
                    "%.1f ms, slowest %.1f ms\n",
                    road, size, cpu.size(), cpu[cpu.size() / 2], cpu[cpu.size() * 9 / 10], cpu.back());
        std::vector<std::pair<double, std::string>>& named = slowest[size];
        std::sort(named.rbegin(), named.rend());
        for (size_t i = 0; i < named.size() && i < 3; ++i)
            std::printf("    %.1f ms %s\n", named[i].first, named[i].second.c_str());
    }
    for (const auto& [tag, count] : byTag)
        std::printf("road %d, capture tag %s: %zu of %zu exact\n", road, tag.c_str(), count.first, count.second);
    std::printf("road %d: %llu readings of a zone template for %zu images, at most %llu for one\n", road,
                static_cast<unsigned long long>(zoneReadings), rows.size(), static_cast<unsigned long long>(mostReadings));
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    state.counters["images"] = static_cast<double>(rows.size());
    state.counters["exact_zones"] = static_cast<double>(exact);
    state.counters["char_accuracy"] = accuracy / static_cast<double>(rows.size());
    state.counters["misread_chars"] = static_cast<double>(misread);
    state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["median_cpu_ms"] = cpuTimes.empty() ? 0.0 : cpuTimes[cpuTimes.size() / 2];
    state.counters["zone_readings"] = static_cast<double>(zoneReadings);
}

void BM_RealDocumentZones(benchmark::State& state) {
    ReadFolderZones(state, "CARDIVEX_REALDOCS", "../shared/realdocs");
}

void BM_RealCaptureZones(benchmark::State& state) {
    ReadFolderZones(state, "CARDIVEX_REALCAPTURES", "../shared/realcaptures");
}

}  // namespace

// Argument: the road (0 the main command's, 2 the passport page road).
BENCHMARK(BM_RealDocumentZones)->ArgName("road")->Arg(kMainRoad)->Arg(kPassportPage)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RealCaptureZones)->ArgName("road")->Arg(kMainRoad)->Arg(kPassportPage)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
