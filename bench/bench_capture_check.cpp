// The check set of the capture model (tools/capture/CaptureModel.h): captures of the check seeds,
// which nothing learns from, read through the main command's road (examples/read_road.c: the
// whole flow, every sample kind requested with its credibility check) as read_card reads them.
//
//   CARDIVEX_DATA=DATA [CARDIVEX_CHECK_COUNT=3000] [CARDIVEX_CHECK_JOBS=2] build/<dir>/bench/bench_capture_check
//
// DATA is the data directory read with (default data/ of the tree it runs in: run it from the
// tree's top), so that two dictionaries are compared on the same set.  The captures are made
// and read in CARDIVEX_CHECK_JOBS processes (each its own library state; every capture is drawn
// from its seed alone, so the set and its figures do not depend on the number), each capture
// written to a temporary file (CARDIVEX_TMP or /tmp) and read from it.  Printed: the character
// error rate (edit distance over the zone's length, summed over the captures; and over the zones
// found alone, what the dictionaries decide) with the exact and the not found zones, for the whole set, by layout and by capture tag; the readings whose
// check digits all agree while a character they cover is wrong; the most frequent character
// confusions (readings of the zone's length), overall and by tag.  With CARDIVEX_CHECK_READINGS=FILE
// every capture's row is also written to FILE (seed, layout, tags, the printed zone, the zone read),
// for comparing two data directories capture by capture.  Counters: captures, cer,
// found_cer, exact, not_found, agreeing_but_wrong, median_cpu_ms (a reading's processor time, the capture's
// making not included).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "cardivex/cardivex.h"
#include "read_road.h"
#include "tools/capture/CaptureModel.h"
#include "tools/capture/ZoneContent.h"
#include "BenchSupport.h"

namespace {

// One worker process: the captures i = worker, worker + workers, ... read through the road, each
// written as "index<TAB>milliseconds<TAB>kind<TAB>tags<TAB>printed lines<TAB>zone read" (tags
// joined by commas, lines by '|') to its results file.  Answers the exit status.
int Work(int worker, int workers, size_t count, const std::string& data, const std::string& tmp) {
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) return 3;
    const std::string image = tmp + "/capture-check-" + std::to_string(getpid()) + ".jpg";
    std::ofstream out(tmp + "/capture-check-" + std::to_string(getppid()) + "-" + std::to_string(worker) + ".tsv");
    for (size_t i = static_cast<size_t>(worker); i < count; i += static_cast<size_t>(workers)) {
        const capture::Capture c = capture::MakeCapture(capture::kCheckSeeds.first + i);
        if (c.jpeg.empty()) return 4;
        {
            std::ofstream file(image, std::ios::binary);
            file.write(reinterpret_cast<const char*>(c.jpeg.data()), static_cast<std::streamsize>(c.jpeg.size()));
        }
        const std::wstring wide(image.begin(), image.end());
        wchar_t zone[512];
        const std::clock_t start = std::clock();
        ReadZoneOf(wide.c_str(), zone, 512);
        const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::string tags, lines;
        for (const std::string& tag : c.effects) tags += (tags.empty() ? "" : ",") + tag;
        for (const std::string& line : c.lines) lines += (lines.empty() ? "" : "|") + line;
        out << i << "\t" << ms << "\t" << c.kind << "\t" << tags << "\t" << lines << "\t"
            << std::string(zone, zone + std::wcslen(zone)) << "\n";
    }
    std::remove(image.c_str());
    FreeRURuzu();
    return out.good() ? 0 : 5;
}

struct Tally {
    size_t captures = 0, exact = 0, notFound = 0, errors = 0, chars = 0, foundErrors = 0, foundChars = 0;
    std::map<std::pair<char, char>, size_t> confusions;  // (printed, read) of same-length readings
    void Add(const std::string& read, const std::string& truth) {
        ++captures;
        const size_t d = EditDistance(read, truth);
        exact += d == 0;
        notFound += read.empty();
        errors += d;
        chars += truth.size();
        if (!read.empty()) foundErrors += d, foundChars += truth.size();
        if (read.size() == truth.size())
            for (size_t k = 0; k < truth.size(); ++k)
                if (read[k] != truth[k]) ++confusions[{truth[k], read[k]}];
    }
    double Cer() const { return chars ? static_cast<double>(errors) / static_cast<double>(chars) : 0.0; }
    // Over the zones found (what the dictionaries decide).
    double FoundCer() const { return foundChars ? static_cast<double>(foundErrors) / static_cast<double>(foundChars) : 0.0; }
    std::string Top(size_t n) const {
        std::vector<std::pair<size_t, std::pair<char, char>>> sorted;
        for (const auto& [pair, times] : confusions) sorted.push_back({times, pair});
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
        std::string text;
        for (size_t k = 0; k < sorted.size() && k < n; ++k)
            text += std::string(k ? " " : "") + sorted[k].second.first + ">" + sorted[k].second.second + ":" + std::to_string(sorted[k].first);
        return text;
    }
};

void Print(const char* what, const std::string& name, const Tally& t, size_t confusions) {
    std::printf("%-6s %-15s %5zu captures  CER %6.2f%% (found %5.2f%%)  exact %5zu (%5.1f%%)  not found %4zu (%5.1f%%)%s%s\n",
                what, name.c_str(), t.captures, 100 * t.Cer(), 100 * t.FoundCer(), t.exact, 100.0 * t.exact / std::max<size_t>(1, t.captures), t.notFound,
                100.0 * t.notFound / std::max<size_t>(1, t.captures), confusions ? "  " : "", confusions ? t.Top(confusions).c_str() : "");
}

void BM_CaptureCheckSet(benchmark::State& state) {
    const std::string data = Env("CARDIVEX_DATA", "data"), tmp = Env("CARDIVEX_TMP", "/tmp");
    const size_t count = static_cast<size_t>(std::max(1L, std::atol(Env("CARDIVEX_CHECK_COUNT", "3000").c_str())));
    const int workers = std::max(1, std::atoi(Env("CARDIVEX_CHECK_JOBS", "2").c_str()));
    static std::string reason;
    if (!std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) {
        reason = "no data directory at " + data + " (set CARDIVEX_DATA; scripts/make-data.sh writes one)";
        return state.SkipWithError(reason.c_str());
    }
    struct Row {
        std::string kind, zone;
        std::vector<std::string> tags, lines;
    };
    std::vector<Row> rows(count);
    std::vector<double> ms;
    for (auto _ : state) {
        const bool failed = !RunInProcesses(workers, [&](int w) { return Work(w, workers, count, data, tmp); });
        for (int w = 0; w < workers; ++w) {
            const std::string path = tmp + "/capture-check-" + std::to_string(getpid()) + "-" + std::to_string(w) + ".tsv";
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line)) {
                std::stringstream split(line);
                std::string index, time, tags, lines;
                Row row;
                std::getline(split, index, '\t');
                std::getline(split, time, '\t');
                std::getline(split, row.kind, '\t');
                std::getline(split, tags, '\t');
                std::getline(split, lines, '\t');
                std::getline(split, row.zone);
                std::string part;
                for (std::stringstream t(tags); std::getline(t, part, ',');) row.tags.push_back(part);
                for (std::stringstream l(lines); std::getline(l, part, '|');) row.lines.push_back(part);
                const size_t i = std::stoul(index);
                if (i < count) rows[i] = row;
                ms.push_back(std::stod(time));
            }
            std::remove(path.c_str());
        }
        if (failed || ms.size() != count) return state.SkipWithError("a worker failed (the data directory, the fonts or a file)");
    }
    Tally all;
    std::map<std::string, Tally> byLayout, byTag;
    size_t agreeingWrong = 0;
    for (size_t i = 0; i < count; ++i) {
        const Row& c = rows[i];
        const capture::Layout* layout = capture::FindLayout(c.kind);
        if (layout == nullptr) return state.SkipWithError("a capture's row was not read back");
        std::string truth;
        for (const std::string& line : c.lines) truth += line;
        all.Add(c.zone, truth);
        byLayout[c.kind].Add(c.zone, truth);
        bool camera = false;  // a tag of the camera's (after the printing's seven)
        for (const std::string& tag : c.tags) {
            byTag[tag].Add(c.zone, truth);
            camera |= std::find(capture::CaptureTags().begin() + 7, capture::CaptureTags().end(), tag) != capture::CaptureTags().end();
        }
        if (!camera) byTag["(no camera tag)"].Add(c.zone, truth);
        if (capture::AgreeingButWrong(*layout, c.zone, c.lines)) {
            ++agreeingWrong;
            std::printf("agreeing but wrong: seed %llu %s read  %s\n%*s truth %s\n",
                        static_cast<unsigned long long>(capture::kCheckSeeds.first + i), c.kind.c_str(), c.zone.c_str(),
                        static_cast<int>(26 + c.kind.size()), "", truth.c_str());
        }
    }
    if (const std::string file = Env("CARDIVEX_CHECK_READINGS", ""); !file.empty()) {
        std::ofstream out(file);
        out << "seed\tkind\ttags\tprinted\tread\n";
        for (size_t i = 0; i < count; ++i) {
            std::string tags, printed;
            for (const std::string& tag : rows[i].tags) tags += (tags.empty() ? "" : ",") + tag;
            for (const std::string& line : rows[i].lines) printed += line;
            out << capture::kCheckSeeds.first + i << "\t" << rows[i].kind << "\t" << tags << "\t" << printed << "\t" << rows[i].zone << "\n";
        }
    }
    std::printf("check set: %zu captures of seeds %llu.., data %s\n", count, static_cast<unsigned long long>(capture::kCheckSeeds.first), data.c_str());
    Print("all", "", all, 40);
    for (const auto& [kind, t] : byLayout) Print("layout", kind, t, 0);
    for (const std::string& tag : capture::CaptureTags())
        if (byTag.count(tag)) Print("tag", tag, byTag[tag], 8);
    if (byTag.count("(no camera tag)")) Print("tag", "(no camera tag)", byTag["(no camera tag)"], 8);
    std::printf("agreeing but wrong: %zu\n", agreeingWrong);
    std::sort(ms.begin(), ms.end());
    state.counters["captures"] = static_cast<double>(count);
    state.counters["cer"] = all.Cer();
    state.counters["found_cer"] = all.FoundCer();
    state.counters["exact"] = static_cast<double>(all.exact);
    state.counters["not_found"] = static_cast<double>(all.notFound);
    state.counters["agreeing_but_wrong"] = static_cast<double>(agreeingWrong);
    state.counters["median_cpu_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
}

}  // namespace

BENCHMARK(BM_CaptureCheckSet)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
