// The machine-readable zones of real documents read through the main command's road
// (examples/read_road.c: the card classifier and the card, then the zone entries), one thread.
//
//   CARDIVEX_REALDOCS=DIR CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_real_documents
//
// DIR holds images/ and truth.tsv (file, kind, line1, line2, line3, ...: the zone as printed);
// the benchmark skips when it is absent (default ../shared/realdocs).  Counters: images,
// exact_zones, char_accuracy (1 - edit distance / zone length, averaged), misread_chars (edit
// distance summed), median_ms per image (loading included) and median_cpu_ms, the processor time
// of that one thread (the figure to compare on a shared machine).  Every image that is not exact is
// printed with what was read.
//
//   CARDIVEX_PHOTODEV=DIR CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_real_documents
//
// reads a set of photographs of the real documents in the same way (tools/photodev/make_photos
// writes one: DIR/images and DIR/truth.tsv, whose note gives each photograph's conditions) and
// prints beside the counters the exact zones, character accuracy and median processor time of
// each class of photographs: frame size, turn in the plane, keystone, glare (the benchmark skips
// without it).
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
#include <vector>

#include <benchmark/benchmark.h>

#include "cardivex/cardivex.h"
#include "read_road.h"

namespace {

struct Truth {
    std::string file, kind, zone, note;
};

std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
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
                        cells.size() > 6 ? cells[6] : ""});
    }
    return rows;
}

size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The zone the road left in the results, as narrow text.
std::string ReadZone(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    wchar_t zone[512];
    ReadZoneOf(wide.c_str(), zone, 512);
    return std::string(zone, zone + std::wcslen(zone));
}

// One image's reading: what was read, wall and processor milliseconds.
struct Reading {
    std::string zone;
    double ms, cpuMs;
};

Reading Read(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    Reading r;
    r.zone = ReadZone(path);
    r.cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return r;
}

double MedianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Exact zones, accuracy and times of a group of readings.
struct Tally {
    size_t images = 0, exact = 0, misread = 0;
    double accuracy = 0;
    std::vector<double> times, cpuTimes;
    void Add(const Reading& r, const std::string& truth) {
        const size_t distance = EditDistance(r.zone, truth);
        ++images;
        exact += distance == 0;
        misread += distance;
        accuracy += std::max(0.0, 1.0 - static_cast<double>(distance) / static_cast<double>(truth.size()));
        times.push_back(r.ms);
        cpuTimes.push_back(r.cpuMs);
    }
};

// The value after `key ` in a photograph's note; 0 when missing.
double NoteValue(const std::string& note, const std::string& key) {
    const size_t at = note.find(key + " ");
    return at == std::string::npos ? 0.0 : std::atof(note.c_str() + at + key.size() + 1);
}

// The classes a photograph belongs to, by its note (frame WxH, angle, key, glare).
std::vector<std::string> Classes(const std::string& note) {
    std::vector<std::string> out;
    const size_t frame = note.find("frame ");
    int w = 0, h = 0;
    if (frame != std::string::npos) std::sscanf(note.c_str() + frame, "frame %dx%d", &w, &h);
    const double mp = w * static_cast<double>(h) / 1e6;
    out.push_back(mp <= 2.2 ? "frame <=2 MP" : mp <= 8.5 ? "frame 2-8 MP" : "frame >8 MP");
    double angle = NoteValue(note, "angle");
    const int quarters = static_cast<int>(std::floor((angle + 45) / 90));
    angle -= 90.0 * quarters;
    out.push_back(quarters != 0 ? "turned a quarter or half" : std::fabs(angle) < 10 ? "angle <10" : std::fabs(angle) < 25 ? "angle 10-25" : "angle 25-35");
    const double key = NoteValue(note, "key");
    out.push_back(key < 0.08 ? "keystone <8%" : key < 0.16 ? "keystone 8-16%" : "keystone 16-25%");
    out.push_back(NoteValue(note, "glare") > 0 ? "glare" : "no glare");
    if (note.find(" copy") != std::string::npos) out.push_back("size copies");
    return out;
}

void Report(benchmark::State& state, const Tally& all) {
    state.counters["images"] = static_cast<double>(all.images);
    state.counters["exact_zones"] = static_cast<double>(all.exact);
    state.counters["char_accuracy"] = all.images ? all.accuracy / static_cast<double>(all.images) : 0.0;
    state.counters["misread_chars"] = static_cast<double>(all.misread);
    state.counters["median_ms"] = MedianOf(all.times);
    state.counters["median_cpu_ms"] = MedianOf(all.cpuTimes);
}

// Reads every row of dir's truth.tsv; prints the rows not read exactly and, with classes, the
// figures of each class of the notes.
void ReadSet(benchmark::State& state, const std::string& dir, bool classes) {
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    const std::vector<Truth> rows = ReadTruth(dir);
    if (rows.empty() || !std::filesystem::is_directory(dir + "/images"))
        return state.SkipWithError("no documents (set the folder's variable to one with images/ and truth.tsv)");
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) return state.SkipWithError("CARDIVEX_BENCH_DATA did not load");
    Tally all;
    std::map<std::string, Tally> byClass;
    for (auto _ : state) {
        for (const Truth& row : rows) {
            const Reading r = Read(dir + "/" + row.file);
            all.Add(r, row.zone);
            if (classes)
                for (const std::string& c : Classes(row.note)) byClass[c].Add(r, row.zone);
            if (r.zone != row.zone)
                std::printf("%-50s %-5s read  %s\n%56s truth %s\n", row.file.c_str(), row.kind.c_str(), r.zone.c_str(), "",
                            row.zone.c_str());
        }
    }
    FreeRURuzu();
    for (const auto& [name, t] : byClass)
        std::printf("%-26s %3zu images, exact %3zu (%5.1f%%), accuracy %.3f, median %.0f ms (processor %.0f ms)\n",
                    name.c_str(), t.images, t.exact, 100.0 * static_cast<double>(t.exact) / static_cast<double>(t.images),
                    t.accuracy / static_cast<double>(t.images), MedianOf(t.times), MedianOf(t.cpuTimes));
    Report(state, all);
}

void BM_RealDocumentZones(benchmark::State& state) { ReadSet(state, Env("CARDIVEX_REALDOCS", "../shared/realdocs"), false); }

void BM_PhotoDocumentZones(benchmark::State& state) {
    const std::string dir = Env("CARDIVEX_PHOTODEV", "");
    if (dir.empty()) return state.SkipWithError("no photographs (set CARDIVEX_PHOTODEV to a folder make_photos wrote)");
    ReadSet(state, dir, true);
}

}  // namespace

BENCHMARK(BM_RealDocumentZones)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PhotoDocumentZones)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
