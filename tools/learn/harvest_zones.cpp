// harvest_zones: the glyphs the zone road cuts out of images whose zone print is known, labelled
// by it, appended to a sample file (ZoneHarvest.h) for learn_zone.
//
//   harvest_zones DATA_DIR OUT.samples --documents DIR
//
// DATA_DIR is a sample data directory (zone templates and dictionaries); DIR a folder of
// rendered documents with their truth file (make_documents), whose "Machine-readable line N"
// fields are the print.  Prints what was harvested.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cardivex/cardivex.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/learn/ZoneHarvest.h"
#include "tools/sampledata/Truth.h"

namespace {

int Usage(const char* self) {
    std::fprintf(stderr, "usage: %s DATA_DIR OUT.samples --documents DIR\n", self);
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
    if (argc != 5 || std::string(argv[3]) != "--documents") return Usage(argv[0]);
    std::string data = argv[1];
    if (data.back() != '/') data += '/';
    // The front end takes its paths through the locale's multibyte conversion.
    std::setlocale(LC_ALL, "C.UTF-8");
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    if (InitRURuzuANSI("", 1, data.c_str()) != 0) {
        std::fprintf(stderr, "harvest_zones: cannot open %s\n", data.c_str());
        return 1;
    }
    const std::string out = argv[2], dir = std::string(argv[4]) + "/";
    learn::HarvestCount count;
    int images = 0;
    for (const sampledata::TruthRecord& record : sampledata::ReadTruth(dir + "truth.tsv")) {
        const std::vector<std::string> lines = ZoneLines(record);
        CRawImage image;
        if (lines.empty() || image.Load((dir + record.file).c_str()) != 0) continue;
        ++images;
        std::vector<learn::HarvestedGlyph> glyphs;
        learn::HarvestZone(image, lines, glyphs, count);
        if (!learn::AppendSamples(out, glyphs)) {
            std::fprintf(stderr, "harvest_zones: cannot write %s\n", out.c_str());
            FreeRURuzu();
            return 1;
        }
    }
    FreeRURuzu();
    std::printf("%d images, %d zones read, %d of %d lines kept, %d glyphs\n", images, count.zones, count.linesKept,
                count.lines, count.glyphs);
    return 0;
}
