// Accuracy and speed of whole-document reading on a rendered set with known truth, with Tesseract
// reading the same zone crops as a yardstick.
//
//   build/<dir>/tools/make_documents SET --count 300        (kinds and conditions in turn)
//   scripts/make-data.sh DATA build/<dir>/tools
//   CARDIVEX_BENCH_SET=SET CARDIVEX_BENCH_DATA=DATA build/<dir>/bench/bench_end_to_end
//
// One pass over the set on one thread: each document is loaded from its file and recognised as
// its kind through the recognition interface (a photographed passport page after the passport
// template's corner finder, as the main command's --photo 13 reads it).  Counters: documents,
// exact_zone (every zone line read exactly), exact_zone_photo_passport, field_accuracy (fields
// read exactly, the blanks between words included), median_ms per document and per passport;
// the Tesseract counters read the zone crop of every document that is not photographed (its
// place is known from the layout) with the zone alphabet, on one thread (the program restarts
// itself with OMP_THREAD_LIMIT=1).  Per-field accuracy is printed as a table.  BM_DocumentsInARow reads 100 of the
// set's documents in a row and reports the time and resident memory per document.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "tools/sampledata/DocumentLayout.h"
#include "tools/sampledata/Truth.h"

#ifdef CARDIVEX_HAVE_TESSERACT
#include <tesseract/baseapi.h>
#endif

namespace {

using Doc = sampledata::TruthRecord;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string FieldText(int i) {
    wchar_t buffer[512];
    int capacity = 512;
    if (GetRecogResult(i, buffer, &capacity) != 0) return {};
    std::string out;
    for (const wchar_t* p = buffer; *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

std::string NoSpaces(std::string s) {
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
    return s;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool IsZoneField(const std::string& name) { return name.rfind("Machine-readable line", 0) == 0; }

#ifdef CARDIVEX_HAVE_TESSERACT
// The zone's box on the page from the layout, with a margin of half a line.
sampledata::Box ZoneBox(const sampledata::Kind& kind) {
    const sampledata::Document layout = sampledata::MakeDocument(kind, sampledata::SamplePerson(kind));
    sampledata::Box box{kind.width, kind.height, 0, 0};
    for (const sampledata::PrintedLine* line : sampledata::ReadLines(layout)) {
        const int x = line->x * kind.width / 10000, y = line->y * kind.height / 10000;
        box.left = std::min(box.left, x - 20);
        box.top = std::min(box.top, y - 20);
        box.right = std::max(box.right, x + line->chars * line->pitch + 20);
        box.bottom = std::max(box.bottom, y + line->pixelSize + 10);
    }
    box.left = std::max(0, box.left);
    box.top = std::max(0, box.top);
    box.right = std::min(kind.width, box.right);
    box.bottom = std::min(kind.height, box.bottom);
    return box;
}
#endif

// Reads one document as its kind: a photographed passport page as a user reads one, through the
// whole flow after the passport template's corner finder has cut the page out and straightened
// it (processing mode 1); every other document by its template on the image as it stands.
int Read(const Doc& d, const std::string& path) {
    const bool photoPage = d.kind == "td3" && d.condition == "photo";
    if (photoPage) {
        int kinds[1] = {d.mainID};
        if (SetRURuzuRecogID(kinds, 1) != 0) return -1001;
    }
    if (LoadImageToMemory(Wide(path).c_str(), 1) != 0) return -1000;
    if (!photoPage) return RecogRURuzuEX(d.mainID, 0);
    SetParameter(1, d.mainID);
    return RecogRURuzuID();
}

// The set's truth and the library initialised with the data directory; false (the benchmark
// skipped) when either is missing.
bool OpenSet(benchmark::State& state, const std::string& set, std::vector<Doc>& docs) {
    const std::string data = Env("CARDIVEX_BENCH_DATA", "data");
    docs = sampledata::ReadTruth(set + "/truth.tsv");
    if (docs.empty()) {
        state.SkipWithError("no truth.tsv in CARDIVEX_BENCH_SET (make_documents SET --count 300)");
        return false;
    }
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) {
        state.SkipWithError("CARDIVEX_BENCH_DATA did not load");
        return false;
    }
    return true;
}

void BM_ReadGeneratedSet(benchmark::State& state) {
    const std::string set = Env("CARDIVEX_BENCH_SET", "build/bench-set");
    std::vector<Doc> docs;
    if (!OpenSet(state, set, docs)) return;

    size_t zoneDocs = 0, exactZones = 0, photoPassports = 0, photoPassportExact = 0, fields = 0, rightFields = 0;
    std::map<std::string, std::pair<int, int>> perField;      // name: right, total
    std::map<std::string, std::pair<int, int>> perCondition;  // condition: exact zones, zone documents
    std::vector<double> times, passportTimes;
    for (auto _ : state) {
        for (const Doc& d : docs) {
            const auto start = std::chrono::steady_clock::now();
            const int answer = Read(d, set + "/" + d.file);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            times.push_back(ms);
            if (d.kind == "td3") passportTimes.push_back(ms);
            bool zoneExact = true, hasZone = false;
            for (size_t i = 0; i < d.fields.size(); ++i) {
                const std::string got = answer == d.mainID ? FieldText(static_cast<int>(i)) : std::string();
                const bool right = got == d.fields[i].second;
                auto& tally = perField[d.fields[i].first];
                tally.first += right;
                ++tally.second;
                rightFields += right;
                ++fields;
                if (IsZoneField(d.fields[i].first)) {
                    hasZone = true;
                    zoneExact &= right;
                }
            }
            if (hasZone) {
                ++zoneDocs;
                exactZones += zoneExact;
                perCondition[d.condition].first += zoneExact;
                ++perCondition[d.condition].second;
            }
            if (d.kind == "td3" && d.condition == "photo") {
                ++photoPassports;
                photoPassportExact += zoneExact;
            }
        }
    }
    FreeRURuzu();
    state.counters["documents"] = static_cast<double>(docs.size());
    state.counters["exact_zone"] = zoneDocs ? double(exactZones) / zoneDocs : 0.0;
    state.counters["exact_zone_photo_passport"] = photoPassports ? double(photoPassportExact) / photoPassports : 0.0;
    state.counters["field_accuracy"] = fields ? double(rightFields) / fields : 0.0;
    state.counters["median_ms"] = Median(times);
    state.counters["median_ms_passport"] = Median(passportTimes);
    std::printf("%-26s %8s %8s\n", "field", "right", "of");
    for (const auto& [name, tally] : perField) std::printf("%-26s %8d %8d\n", name.c_str(), tally.first, tally.second);
    std::printf("%-26s %8s %8s\n", "exact zone by condition", "exact", "of");
    for (const auto& [name, tally] : perCondition)
        std::printf("%-26s %8d %8d\n", name.c_str(), tally.first, tally.second);

#ifdef CARDIVEX_HAVE_TESSERACT
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "eng") != 0) return;
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    api.SetVariable("tessedit_char_whitelist", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
    size_t tessDocs = 0, tessExact = 0;
    std::vector<double> tessTimes, tessPassportTimes;
    for (const Doc& d : docs) {
        const sampledata::Kind* kind = sampledata::FindKind(d.kind);
        if (!kind || kind->zoneLines == 0 || d.condition == "photo") continue;
        CRawImage page;
        if (page.Load((set + "/" + d.file).c_str()) != 0) continue;
        const sampledata::Box box = ZoneBox(*kind);
        CRawImage crop;
        page.Crop(&crop, tagRECT{box.left, box.top, box.right, box.bottom});
        if (crop.m_nBitCount != 8) continue;
        const auto start = std::chrono::steady_clock::now();
        api.SetImage(crop.m_pBits, crop.m_nWidth, crop.m_nHeight, 1, crop.m_nRowBytes);
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        tessTimes.push_back(ms);
        if (d.kind == "td3") tessPassportTimes.push_back(ms);
        std::string zone;
        for (const auto& [name, value] : d.fields)
            if (IsZoneField(name)) zone += value;
        ++tessDocs;
        const bool exact = NoSpaces(text ? text.get() : "") == zone;
        tessExact += exact;
        if (!exact && tessDocs - tessExact == 1)
            std::printf("Tesseract's first miss, %s:\n%s\nwanted %s\n", d.file.c_str(), text ? text.get() : "", zone.c_str());
    }
    state.counters["tesseract_exact_zone"] = tessDocs ? double(tessExact) / tessDocs : 0.0;
    state.counters["tesseract_median_ms"] = Median(tessTimes);
    state.counters["tesseract_median_ms_passport"] = Median(tessPassportTimes);
    const double tessPassport = Median(tessPassportTimes);
    state.counters["passport_time_ratio"] = tessPassport > 0 ? Median(passportTimes) / tessPassport : 0.0;
#endif
}
BENCHMARK(BM_ReadGeneratedSet)->Unit(benchmark::kMillisecond)->Iterations(1);

// The set's first 100 documents (the set taken again from its start when it is shorter) read in a
// row after one initialisation, as an application reads one document after another.  Counters:
// median_ms, p95_ms and max_ms per document after the first, first_ms; rss_first_kb (the resident
// set after the first document) and rss_growth_kb (the largest resident set after a later document
// minus rss_first_kb), rss_late_growth_kb (the same over the second half, from the resident set
// after document 50), rss_last_kb; read (documents answered with their kind).
void BM_DocumentsInARow(benchmark::State& state) {
    const std::string set = Env("CARDIVEX_BENCH_SET", "build/bench-set");
    std::vector<Doc> docs;
    if (!OpenSet(state, set, docs)) return;
    constexpr size_t kDocuments = 100;
    for (auto _ : state) {
        std::vector<double> times;
        long rssFirst = 0, rssMax = 0, rss = 0, rssHalf = 0, rssLateMax = 0;
        int read = 0;
        for (size_t i = 0; i < kDocuments; ++i) {
            const Doc& d = docs[i % docs.size()];
            const auto start = std::chrono::steady_clock::now();
            const int answer = Read(d, set + "/" + d.file);
            for (size_t f = 0; f < d.fields.size(); ++f) FieldText(static_cast<int>(f));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            rss = ResidentKilobytes();
            read += answer == d.mainID;
            if (i == 0) {
                state.counters["first_ms"] = ms;
                rssFirst = rss;
                continue;
            }
            times.push_back(ms);
            rssMax = std::max(rssMax, rss);
            if (i == kDocuments / 2) rssHalf = rss;
            if (i > kDocuments / 2) rssLateMax = std::max(rssLateMax, rss);
        }
        std::sort(times.begin(), times.end());
        state.counters["median_ms"] = Median(times);
        state.counters["p95_ms"] = times.empty() ? 0.0 : times[(times.size() - 1) * 95 / 100];
        state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
        state.counters["rss_first_kb"] = double(rssFirst);
        state.counters["rss_growth_kb"] = double(std::max(0L, rssMax - rssFirst));
        state.counters["rss_late_growth_kb"] = double(std::max(0L, rssLateMax - rssHalf));
        state.counters["rss_last_kb"] = double(rss);
        state.counters["read"] = read;
    }
    FreeRURuzu();
}
BENCHMARK(BM_DocumentsInARow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
int main(int argc, char** argv) {
    // Tesseract reads on one thread, as the library does.
    LimitOpenMpToOneThread(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
