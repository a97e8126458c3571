// Feeds arbitrary bytes to the template file readers as a template file, a template list and
// the card and region information files, then makes the reads the front end makes on what was
// loaded: look-ups of fields and units and the formatting of a field's text through its rules
// (regular expressions included).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/template/RURuzuTemplate.h"

namespace {

using libRURuzuKernal::CProcessImage;
using libRURuzuKernal::CRURuzuTemplate;

// The file every input is written to, one per fuzzing process.
const std::string& FilePath() {
    static const std::string path = "/tmp/cardivex-fuzz-template-" + std::to_string(getpid()) + ".xml";
    return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

void UseTemplate(const CRURuzuTemplate& t) {
    volatile size_t sink = t.m_vecPatternProblem.size();
    int region = 0, line = 0, unit = 0;
    for (int index = -1; index < 4; ++index) sink = sink + t.GetLayerIndex(index, region, line, unit);
    for (const libRURuzuKernal::COutPutResult& field : t.vecOutPutResult) {
        sink = sink + static_cast<size_t>(t.GetOutputResultIndex(field.cellName) + 1);
        CStdStr<wchar_t> out;
        field.formatInfo.FormatChars(L"P<UTO12-34 2020-01-05 abc", out, field.cellRecogType);
        sink = sink + out.size();
    }
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(data, size)) return 0;
    const std::wstring path(FilePath().begin(), FilePath().end());
    std::vector<CRURuzuTemplate::Group> groups;
    std::vector<CProcessImage> steps;
    CRURuzuTemplate reader;
    reader.ReadRURuzuTemplate(path.c_str(), groups, steps);
    for (const CRURuzuTemplate::Group& group : groups) {
        for (const CRURuzuTemplate& t : group) UseTemplate(t);
    }
    CRURuzuTemplate single;
    if (single.LoadSingleTemplate(path.c_str()) == 0) UseTemplate(single);

    // As a list and as information files, with a data directory that holds no listed file.
    reader.SetCurrentPath(L"/nonexistent-cardivex-data/");
    std::vector<CStdStr<wchar_t>> paths;
    reader.ReadTemplateList(path.c_str(), steps, paths);
    std::vector<CCardDescripInfo> cards;
    reader.ReadCardInfo(path.c_str(), cards);
    std::vector<CCountryRegionInfo> regions;
    reader.ReadRegionInfo(path.c_str(), regions);
    return 0;
}
