// The check set of whole page photographs (tools/capture/PagePhoto.h): pages of every zone layout,
// some under dense print, stored turned, photographed in whole frames at any angle, and the added
// conditions (zone-like pairs near the zone above, below or beside it; two cards' zones side by
// side; two zone-like lines past a passport's zone; a stray OCR-B line 1.8 places over or under a
// zone at its own spacing or a visa's at a visa's; blur of 2 to 3 pixels in 12-megapixel frames;
// glare with turns of 25 to 35 degrees and keystone 0.2 to 0.25), read through the main command's
// road (examples/read_road.c) as read_card reads them.  Nothing learns from these seeds, and
// nothing is tuned on them.
//
//   CARDIVEX_DATA=DATA [CARDIVEX_PAGE_PHOTOS=DIR] [CARDIVEX_CHECK_COUNT=600] [CARDIVEX_CHECK_JOBS=2]
//       [CARDIVEX_CHECK_READINGS=FILE] [CARDIVEX_CHECK_AGAINST=EARLIER] build/<dir>/bench/bench_page_photos
//
// DIR is a folder that make_page_photos wrote (its truth.tsv and images/): its first
// CARDIVEX_CHECK_COUNT photographs are read (all of them without a count).  Without DIR the
// photographs of the first CARDIVEX_CHECK_COUNT seeds are made here, each written to a temporary
// file (CARDIVEX_TMP or /tmp) and read from it (making a 12-megapixel photograph takes about as
// long as reading it: write the set once for repeated runs).  The photographs are read in
// CARDIVEX_CHECK_JOBS processes, each with its own library state.
//
// Each photograph is also searched by the locator alone (LocateZones, the road's Locate stage) to
// tell where a zone not read is lost: "no candidate" when no candidate lies on the zone (its
// centre within the zone's ink box as the truth's note gives it, grown by 1.4 pitches);
// "located" when one does, counted besides by whether it has the layout's lines and length
// (FitsLayout) and whether so many candidates of a layout come before it in the road's order
// (ReadingOrder) that the road's bound of work ends before it: kZoneRoad.zoneReadings / 2, a
// candidate of other print taking two readings.
// Printed for all photographs and by condition (the zone's direction in the frame by its nearest
// quarter turn and how far from it, the page's stored turn, pitch, the pitch in the locator's
// working copy, keystone, frame, glare, blur against the pitch, dense print, layout, the added
// condition and, where it has one, its side), with the two halves of the set (first and second
// half of the seeds; not found, no candidate, misread and abw of each): exact zones, not found (no
// candidate / located), misread (a zone read, not exact; "elsewhere" when most of its characters
// differ: other print read, not the zone), and the readings agreeing but wrong ("abw"); of two
// cards side by side the truth is the photograph's own card, and a reading of the other card's
// whole zone (the note's "other") is counted apart ("other card's zone"), neither misread nor abw;
// then the median and slowest reading (processor time, the making of a photograph not included)
// and the locator's median and slowest.  With CARDIVEX_CHECK_READINGS=FILE every photograph's row
// is written to FILE (file, layout, what the locator found, the zone read, the truth, the note);
// with CARDIVEX_CHECK_AGAINST=FILE, a list an earlier run so wrote (another build, the same set or
// one made again), every zone lost and gained against it is printed with their counts, beside the
// time (a photograph is compared where its file name, truth and added condition are the same).
// Counters: photos, exact, not_found, no_candidate, misread, misread_elsewhere, agreeing_but_wrong,
// other_card, median_cpu_ms, slowest_cpu_ms.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "cardivex/cardivex.h"
#include "frontend/zone/ZoneParameters.h"
#include "frontend/zone/ZoneCandidateOrder.h"
#include "frontend/zone/ZoneRoad.h"
#include "read_road.h"
#include "tools/capture/PagePhoto.h"
#include "tools/capture/ZoneContent.h"
#include "BenchSupport.h"

namespace {

// A photograph of the set: its file (empty: made from its seed) and truth.
struct Item {
    std::string file, kind, note;
    std::vector<std::string> lines;
};

std::vector<Item> ReadSet(const std::string& dir, size_t most) {
    std::vector<Item> items;
    std::ifstream in(dir + "/truth.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && items.size() < most) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        if (cells.size() < 7) continue;
        Item item{dir + "/" + cells[0], cells[1], cells[6], {}};
        for (size_t k = 2; k < 5; ++k)
            if (!cells[k].empty()) item.lines.push_back(cells[k]);
        items.push_back(item);
    }
    return items;
}

// The value after `key` in a note ("key value ..."), or empty.
std::string NoteValue(const std::string& note, const std::string& key) {
    std::stringstream words(note);
    for (std::string word; words >> word;)
        if (word == key && words >> word) return word;
    return {};
}
double NoteNumber(const std::string& note, const std::string& key) { return std::atof(NoteValue(note, key).c_str()); }

// The zone's ink corners of a note ("zone x,y x,y x,y x,y").
bool NoteZone(const std::string& note, double zone[4][2]) {
    const size_t at = note.find(" zone ");
    if (at == std::string::npos) return false;
    std::stringstream words(note.substr(at + 6));
    for (int i = 0; i < 4; ++i) {
        std::string word;
        if (!(words >> word) || std::sscanf(word.c_str(), "%lf,%lf", &zone[i][0], &zone[i][1]) != 2) return false;
    }
    return true;
}

bool Inside(const double quad[4][2], double x, double y) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const double* a = quad[i];
        const double* b = quad[(i + 1) % 4];
        const double cross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s != 0 && sign != 0 && s != sign) return false;
        if (s != 0) sign = s;
    }
    return true;
}

frontend::ZoneLayout RoadLayout(const std::string& kind) {
    if (kind == "TD1") return frontend::kThreeLinesOf30;
    if (kind == "TD2" || kind == "MRV-B") return frontend::kTwoLinesOf36;
    return frontend::kTwoLinesOf44;
}

// What the locator alone finds of the zone: the candidates, the rank of the first on the zone
// (-1: none) in the road's order of the candidates that fit a layout (ReadingOrder; one that fits
// none after them all), and whether it fits the zone's layout.
struct Located {
    int candidates = 0, rank = -1;
    bool fits = false;
};

Located Locate(const std::string& path, const Item& item) {
    Located located;
    CRawImage image;
    double zone[4][2];
    if (image.Load(path.c_str()) != 0 || !NoteZone(item.note, zone)) return located;
    // The ink box grown by a line's height each way.
    const double cx = (zone[0][0] + zone[1][0] + zone[2][0] + zone[3][0]) / 4, cy = (zone[0][1] + zone[1][1] + zone[2][1] + zone[3][1]) / 4;
    const double grow = NoteNumber(item.note, "pitch");
    double quad[4][2];
    for (int i = 0; i < 4; ++i) {
        const double dx = zone[i][0] - cx, dy = zone[i][1] - cy, d = std::max(1.0, std::hypot(dx, dy));
        quad[i][0] = zone[i][0] + dx / d * grow * 1.4;
        quad[i][1] = zone[i][1] + dy / d * grow * 1.4;
    }
    const std::vector<frontend::ZoneCandidate> candidates = frontend::LocateZones(image);
    located.candidates = static_cast<int>(candidates.size());
    const std::vector<frontend::ZoneLayout> layouts(std::begin(frontend::kZoneLayouts), std::end(frontend::kZoneLayouts));
    const std::vector<size_t> order = frontend::ReadingOrder(candidates, layouts);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const frontend::ZoneCandidate& c = candidates[i];
        const double x = (c.corners[0][0] + c.corners[1][0] + c.corners[2][0] + c.corners[3][0]) / 4;
        const double y = (c.corners[0][1] + c.corners[1][1] + c.corners[2][1] + c.corners[3][1]) / 4;
        if (!Inside(quad, x, y)) continue;
        located.rank = static_cast<int>(std::find(order.begin(), order.end(), i) - order.begin());
        located.fits = frontend::FitsLayout(c, RoadLayout(item.kind));
        break;
    }
    return located;
}

// One worker process: the photographs i = worker, worker + workers, ... read through the road and
// searched by the locator, each written as "index<TAB>read ms<TAB>locate ms<TAB>candidates<TAB>
// rank<TAB>fits<TAB>file<TAB>layout<TAB>lines<TAB>note<TAB>zone read" (lines joined by '|') to its
// results file.  Answers the exit status.
int Work(int worker, int workers, const std::vector<Item>& items, size_t count, const std::string& data, const std::string& tmp) {
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) return 3;
    const std::string made = tmp + "/page-photo-" + std::to_string(getpid()) + ".jpg";
    std::ofstream out(tmp + "/page-photos-" + std::to_string(getppid()) + "-" + std::to_string(worker) + ".tsv");
    for (size_t i = static_cast<size_t>(worker); i < count; i += static_cast<size_t>(workers)) {
        Item item;
        std::string path;
        if (items.empty()) {
            const capture::PagePhoto shot = capture::MakePagePhoto(capture::kPagePhotoSeeds.first + i);
            if (shot.jpeg.empty()) return 4;
            std::ofstream file(made, std::ios::binary);
            file.write(reinterpret_cast<const char*>(shot.jpeg.data()), static_cast<std::streamsize>(shot.jpeg.size()));
            if (!file.flush()) return 5;
            path = made;
            item = Item{"seed " + std::to_string(i), shot.kind, shot.Note(), shot.lines};
        } else {
            item = items[i];
            path = item.file;
        }
        const std::wstring wide(path.begin(), path.end());
        wchar_t zone[512];
        std::clock_t start = std::clock();
        ReadZoneOf(wide.c_str(), zone, 512);
        const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        start = std::clock();
        const Located located = Locate(path, item);
        const double locateMs = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::string lines;
        for (const std::string& line : item.lines) lines += (lines.empty() ? "" : "|") + line;
        out << i << "\t" << ms << "\t" << locateMs << "\t" << located.candidates << "\t" << located.rank << "\t" << located.fits << "\t"
            << item.file << "\t" << item.kind << "\t" << lines << "\t" << item.note << "\t" << std::string(zone, zone + std::wcslen(zone)) << "\n";
    }
    std::remove(made.c_str());
    FreeRURuzu();
    return out.good() ? 0 : 5;
}

// A reading's outcome.
struct Row {
    Item item;
    std::string zone;
    double ms = 0, locateMs = 0;
    int candidates = 0, rank = -1;
    bool fits = false;
};

// The other card's zone a photograph of two cards side by side shows ("other" in its note, its
// lines joined by '|'), joined; empty for the rest.
std::string OtherZone(const std::string& note) {
    std::string other = NoteValue(note, "other");
    other.erase(std::remove(other.begin(), other.end(), '|'), other.end());
    return other;
}

struct Tally {
    size_t photos = 0, exact = 0, notFound = 0, noCandidate = 0, locatedFits = 0, locatedBeyond = 0, misread = 0, elsewhere = 0,
           agreeingWrong = 0, otherCard = 0;
    void Add(const Row& r, size_t readCandidates) {
        ++photos;
        std::string truth;
        for (const std::string& line : r.item.lines) truth += line;
        const std::string other = OtherZone(r.item.note);
        if (r.zone == truth) {
            ++exact;
        } else if (!other.empty() && r.zone == other) {
            // The other card's zone read whole: a zone as printed, only not the truth's card's.
            ++otherCard;
        } else if (r.zone.empty()) {
            ++notFound;
            if (r.rank < 0) {
                ++noCandidate;
            } else {
                locatedFits += r.fits;
                locatedBeyond += r.fits && static_cast<size_t>(r.rank) >= readCandidates;
            }
        } else {
            ++misread;
            // Most of it wrong: other print read (a zone-like pair above it), not the zone misread.
            elsewhere += 2 * EditDistance(r.zone, truth) > truth.size();
            const capture::Layout* layout = capture::FindLayout(r.item.kind);
            agreeingWrong += layout != nullptr && capture::AgreeingButWrong(*layout, r.zone, r.item.lines);
        }
    }
    std::string Text() const {
        char text[260];
        std::snprintf(text, sizeof text,
                      "%4zu  exact %4zu  not found %4zu (no cand. %4zu, located %4zu: fits %3zu, ranked out %3zu)  misread %3zu (elsewhere %zu, abw %zu)",
                      photos, exact, notFound, noCandidate, notFound - noCandidate, locatedFits, locatedBeyond, misread, elsewhere, agreeingWrong);
        std::string out = text;
        if (otherCard > 0) out += "  other card's zone " + std::to_string(otherCard);
        return out;
    }
    std::string Short() const {
        char text[96];
        std::snprintf(text, sizeof text, "%3zu: nf %3zu (nc %3zu) mr %3zu abw %zu", photos, notFound, noCandidate, misread, agreeingWrong);
        return text;
    }
};

// The conditions a row is counted under: (group, value) pairs.
std::vector<std::pair<std::string, std::string>> Conditions(const Row& r) {
    const std::string& note = r.item.note;
    std::vector<std::pair<std::string, std::string>> out;
    const double text = NoteNumber(note, "text");
    const double turns = std::round(text / 90);
    const double off = std::fabs(text - 90 * turns);
    const int quarter = ((static_cast<int>(turns) % 4) + 4) % 4;
    const char* which = quarter == 0 ? "upright" : (quarter == 2 ? "half" : "quarter");
    out.push_back({"direction", std::string(which) + (off < 10 ? " 0-10" : (off < 25 ? " 10-25" : " 25-45"))});
    out.push_back({"stored", NoteValue(note, "stored")});
    const double pitch = NoteNumber(note, "pitch");
    out.push_back({"pitch", pitch < 10 ? "under 10" : (pitch < 15 ? "10-15" : (pitch < 20 ? "15-20" : (pitch < 30 ? "20-30" : "30-40")))});
    const double key = NoteNumber(note, "key");
    // The pitch in the locator's working copy: the frame reduced by the smallest whole factor that
    // brings it within the working pixels.
    const std::string frame = NoteValue(note, "frame");
    const double pixels = std::atof(frame.c_str()) * std::atof(frame.substr(frame.find('x') + 1).c_str());
    int factor = 1;
    while (pixels / (factor * factor) > frontend::kZoneRoad.workingPixels) ++factor;
    const double working = pitch / factor;
    out.push_back({"working pitch", working < 4 ? "under 4" : (working < 5 ? "4-5" : (working < 6 ? "5-6" : (working < 8 ? "6-8" : "8 and over")))});
    out.push_back({"keystone", key < 0.08 ? "0-0.08" : (key < 0.16 ? "0.08-0.16" : "0.16-0.25")});
    out.push_back({"frame", NoteValue(note, "frame")});
    out.push_back({"glare", NoteNumber(note, "glare") > 0 ? "yes" : "no"});
    const double blur = NoteNumber(note, "blur") / std::max(1.0, pitch);
    out.push_back({"blur/pitch", blur < 0.03 ? "0-0.03" : (blur < 0.06 ? "0.03-0.06" : "0.06-0.09")});
    out.push_back({"dense", NoteValue(note, "dense")});
    out.push_back({"layout", r.item.kind});
    // The added conditions (PagePhoto.h), and by side where they have one.
    const std::string added = NoteValue(note, "added");
    out.push_back({"added", added.empty() ? "none" : added});
    if (const std::string side = NoteValue(note, "side"); !added.empty() && !side.empty()) out.push_back({"added by side", added + " " + side});
    if (const std::string look = NoteValue(note, "look"); !added.empty() && !look.empty()) out.push_back({"added by look", added + " " + look});
    return out;
}

// A row's key against an earlier build's readings: the photograph's file name (its folder left
// out), its truth and its added condition, so that a seed whose photograph changed with the set
// is not compared.
std::string AgainstKey(const std::string& file, const std::string& truth, const std::string& note) {
    const std::string name = file.substr(file.find_last_of('/') + 1);
    const std::string added = NoteValue(note, "added");
    return name + "\t" + truth + "\t" + (added.empty() ? "none" : added);
}

// The zones lost and gained against an earlier build's readings (CARDIVEX_CHECK_READINGS of that
// run): each photograph of both lists whose zone one of them read exactly and the other not, then
// the counts and how many readings changed otherwise.
void PrintAgainst(const std::string& file, const std::vector<Row>& rows) {
    std::ifstream in(file);
    std::map<std::string, std::string> before;  // key -> zone read
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');) cells.push_back(cell);
        if (cells.size() < 8) continue;
        before[AgainstKey(cells[0], cells[6], cells[7])] = cells[5];
    }
    if (before.empty()) {
        std::printf("against %s: no readings\n", file.c_str());
        return;
    }
    size_t compared = 0, lost = 0, gained = 0, changed = 0;
    for (const Row& r : rows) {
        std::string truth;
        for (const std::string& l : r.item.lines) truth += l;
        const auto it = before.find(AgainstKey(r.item.file, truth, r.item.note));
        if (it == before.end()) continue;
        ++compared;
        const bool was = it->second == truth, is = r.zone == truth;
        if (was == is) {
            changed += it->second != r.zone;
            continue;
        }
        (was ? lost : gained) += 1;
        const std::string added = NoteValue(r.item.note, "added");
        std::printf("%s %s (%s): read %s, before %s\n", was ? "lost  " : "gained", r.item.file.c_str(), added.empty() ? "none" : added.c_str(),
                    r.zone.empty() ? "nothing" : r.zone.c_str(), it->second.empty() ? "nothing" : it->second.c_str());
    }
    std::printf("against %s: %zu photographs in both, zones lost %zu, gained %zu, other readings changed %zu\n", file.c_str(), compared, lost,
                gained, changed);
}

void BM_PagePhotos(benchmark::State& state) {
    const std::string data = Env("CARDIVEX_DATA", "data"), tmp = Env("CARDIVEX_TMP", "/tmp"), dir = Env("CARDIVEX_PAGE_PHOTOS", "");
    const std::string counted = Env("CARDIVEX_CHECK_COUNT", "");
    const int workers = std::max(1, std::atoi(Env("CARDIVEX_CHECK_JOBS", "2").c_str()));
    static std::string reason;
    if (!std::filesystem::is_regular_file(data + "/IDCDF/RURUZUS.xml")) {
        reason = "no data directory at " + data + " (set CARDIVEX_DATA; scripts/make-data.sh writes one)";
        return state.SkipWithError(reason.c_str());
    }
    const size_t asked = counted.empty() ? (dir.empty() ? 600 : SIZE_MAX) : static_cast<size_t>(std::max(1L, std::atol(counted.c_str())));
    const std::vector<Item> items = dir.empty() ? std::vector<Item>() : ReadSet(dir, asked);
    if (!dir.empty() && items.empty()) {
        reason = "no photographs in " + dir + "/truth.tsv (make_page_photos writes them)";
        return state.SkipWithError(reason.c_str());
    }
    const size_t count = dir.empty() ? asked : items.size();
    std::vector<Row> rows(count);
    size_t filled = 0;
    for (auto _ : state) {
        const bool failed = !RunInProcesses(workers, [&](int w) { return Work(w, workers, items, count, data, tmp); });
        for (int w = 0; w < workers; ++w) {
            const std::string path = tmp + "/page-photos-" + std::to_string(getpid()) + "-" + std::to_string(w) + ".tsv";
            std::ifstream in(path);
            for (std::string line; std::getline(in, line);) {
                std::stringstream split(line);
                std::string index, ms, locateMs, candidates, rank, fits, lines;
                Row row;
                std::getline(split, index, '\t');
                std::getline(split, ms, '\t');
                std::getline(split, locateMs, '\t');
                std::getline(split, candidates, '\t');
                std::getline(split, rank, '\t');
                std::getline(split, fits, '\t');
                std::getline(split, row.item.file, '\t');
                std::getline(split, row.item.kind, '\t');
                std::getline(split, lines, '\t');
                std::getline(split, row.item.note, '\t');
                std::getline(split, row.zone);
                std::stringstream joined(lines);
                for (std::string part; std::getline(joined, part, '|');) row.item.lines.push_back(part);
                const size_t i = std::stoul(index);
                if (i >= count) continue;
                row.ms = std::stod(ms);
                row.locateMs = std::stod(locateMs);
                row.candidates = std::stoi(candidates);
                row.rank = std::stoi(rank);
                row.fits = fits == "1";
                rows[i] = row;
                ++filled;
            }
            std::remove(path.c_str());
        }
        if (failed || filled != count) return state.SkipWithError("a worker failed (the data directory, the fonts or a file)");
    }
    // The candidates the road's bound of work reaches: two readings each of other print.
    const size_t readCandidates = static_cast<size_t>(frontend::kZoneRoad.zoneReadings / 2);
    Tally all, halves[2];
    std::map<std::pair<std::string, std::string>, Tally> byCondition, byConditionHalf[2];
    std::vector<double> ms, locateMs;
    for (size_t i = 0; i < count; ++i) {
        const Row& r = rows[i];
        const int half = i < count / 2 ? 0 : 1;
        all.Add(r, readCandidates);
        halves[half].Add(r, readCandidates);
        for (const auto& condition : Conditions(r)) {
            byCondition[condition].Add(r, readCandidates);
            byConditionHalf[half][condition].Add(r, readCandidates);
        }
        ms.push_back(r.ms);
        locateMs.push_back(r.locateMs);
    }
    std::printf("page photographs: %zu (%s), data %s; located: a candidate of LocateZones on the zone (fits: of its layout; "
                "ranked out: after the %zu the road reads)\n",
                count, dir.empty() ? "made from the first seeds" : dir.c_str(), data.c_str(), readCandidates);
    std::printf("%-32s %s\n", "all", all.Text().c_str());
    std::printf("%-32s %s\n", "first half", halves[0].Text().c_str());
    std::printf("%-32s %s\n", "second half", halves[1].Text().c_str());
    std::string group;
    for (const auto& [condition, t] : byCondition) {
        if (condition.first != group) std::printf("-- %s\n", (group = condition.first).c_str());
        const std::string name = condition.first + " " + condition.second;
        std::printf("%-32s %s | %s | %s\n", name.c_str(), t.Text().c_str(), byConditionHalf[0][condition].Short().c_str(),
                    byConditionHalf[1][condition].Short().c_str());
    }
    for (const Row& r : rows) {
        const capture::Layout* layout = capture::FindLayout(r.item.kind);
        if (layout == nullptr || !capture::AgreeingButWrong(*layout, r.zone, r.item.lines)) continue;
        if (const std::string other = OtherZone(r.item.note); !other.empty() && r.zone == other) continue;
        std::string truth;
        for (const std::string& line : r.item.lines) truth += line;
        std::printf("agreeing but wrong: %s read %s\n%*s truth %s\n", r.item.file.c_str(), r.zone.c_str(),
                    static_cast<int>(20 + r.item.file.size()), "", truth.c_str());
    }
    if (const std::string file = Env("CARDIVEX_CHECK_READINGS", ""); !file.empty()) {
        std::ofstream out(file);
        out << "file\tkind\tcandidates\trank\tfits\tread\ttruth\tnote\n";
        for (const Row& r : rows) {
            std::string truth;
            for (const std::string& line : r.item.lines) truth += line;
            out << r.item.file << "\t" << r.item.kind << "\t" << r.candidates << "\t" << r.rank << "\t" << r.fits << "\t" << r.zone << "\t"
                << truth << "\t" << r.item.note << "\n";
        }
    }
    std::sort(ms.begin(), ms.end());
    std::sort(locateMs.begin(), locateMs.end());
    if (const std::string against = Env("CARDIVEX_CHECK_AGAINST", ""); !against.empty()) PrintAgainst(against, rows);
    std::printf("reading: median %.0f ms, slowest %.0f ms (processor time); the locator alone: median %.0f ms, slowest %.0f ms\n",
                ms[ms.size() / 2], ms.back(), locateMs[locateMs.size() / 2], locateMs.back());
    state.counters["photos"] = static_cast<double>(count);
    state.counters["exact"] = static_cast<double>(all.exact);
    state.counters["not_found"] = static_cast<double>(all.notFound);
    state.counters["no_candidate"] = static_cast<double>(all.noCandidate);
    state.counters["misread"] = static_cast<double>(all.misread);
    state.counters["misread_elsewhere"] = static_cast<double>(all.elsewhere);
    state.counters["agreeing_but_wrong"] = static_cast<double>(all.agreeingWrong);
    state.counters["other_card"] = static_cast<double>(all.otherCard);
    state.counters["median_cpu_ms"] = ms[ms.size() / 2];
    state.counters["slowest_cpu_ms"] = ms.back();
}

}  // namespace

BENCHMARK(BM_PagePhotos)->Unit(benchmark::kSecond)->Iterations(1);

BENCHMARK_MAIN();
