// harvest_zones: the glyphs the zone road cuts out of images whose zone print is known, labelled
// by it, appended to a sample file (ZoneHarvest.h) for learn_zone.
//
//   harvest_zones DATA_DIR OUT.samples --captures FIRST COUNT
//   harvest_zones DATA_DIR OUT.samples --documents DIR
//
// DATA_DIR is a sample data directory (zone templates and dictionaries).  The captures are the
// capture model's of the seeds FIRST .. FIRST + COUNT - 1 of its learning range (offsets into
// capture::kLearnSeeds; never the check set's); DIR is a folder of rendered documents with their
// truth file (make_documents), whose "Machine-readable line N" fields are the print.  Prints
// what was harvested.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cardivex/cardivex.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/capture/CaptureModel.h"
#include "tools/learn/ZoneHarvest.h"
#include "tools/sampledata/Truth.h"

namespace {

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT.samples --captures FIRST COUNT | --documents DIR\n", self);
    return 2;
}

// The zone lines of a document's truth.
std::vector<std::string> ZoneLines(const sampledata::TruthRecord& record) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : record.fields)
        if (name.rfind("Machine-readable line", 0) == 0) lines.push_back(value);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    const bool captures = argc == 6 && std::string(argv[3]) == "--captures";
    if (!captures && (argc != 5 || std::string(argv[3]) != "--documents")) return Usage(argv[0]);
    uint64_t first = 0, total = 0;
    if (captures) {
        char* end = nullptr;
        first = std::strtoull(argv[4], &end, 10);
        if (*end != '\0') return Usage(argv[0]);
        total = std::strtoull(argv[5], &end, 10);
        if (*end != '\0' || total > capture::kLearnSeeds.end - capture::kLearnSeeds.first ||
            first > capture::kLearnSeeds.end - capture::kLearnSeeds.first - total)
            return Usage(argv[0]);
    }
    std::string data = argv[1];
    if (data.back() != '/') data += '/';
    // The front end takes its paths through the locale's multibyte conversion.
    std::setlocale(LC_ALL, "C.UTF-8");
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) {
        std::fprintf(stderr, "harvest_zones: cannot open %s\n", data.c_str());
        return 1;
    }
    const std::string out = argv[2];
    learn::HarvestCount count;
    int images = 0;
    bool written = true;
    const auto harvest = [&](const CRawImage& image, const std::vector<std::string>& lines) {
        ++images;
        std::vector<learn::HarvestedGlyph> glyphs;
        learn::HarvestZone(image, lines, glyphs, count);
        written = written && learn::AppendSamples(out, glyphs);
    };
    if (captures) {
        for (uint64_t i = 0; i < total && written; ++i) {
            const capture::Capture shot = capture::MakeCapture(capture::kLearnSeeds.first + first + i);
            if (!shot.image.IsEmpty()) harvest(shot.image, shot.lines);
        }
    } else {
        const std::string dir = std::string(argv[4]) + "/";
        for (const sampledata::TruthRecord& record : sampledata::ReadTruth(dir + "truth.tsv")) {
            const std::vector<std::string> lines = ZoneLines(record);
            CRawImage image;
            if (!lines.empty() && written && image.Load((dir + record.file).c_str()) == 0) harvest(image, lines);
        }
    }
    FreeRURuzu();
    if (!written) {
        std::fprintf(stderr, "harvest_zones: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%d images, %d zones read, %d of %d lines kept, %d glyphs\n", images, count.zones, count.linesKept,
                count.lines, count.glyphs);
    return 0;
}
