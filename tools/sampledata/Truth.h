// The truth file of a specimen set, "truth.tsv": one line per image, tab-separated: file name,
// main identifier, kind, condition, then "field name=value" for every output field in template
// order.  The specimen renderer writes it; the end-to-end test and the benchmark read it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sampledata {

struct TruthRecord {
    std::string file;
    int mainID = 0;
    std::string kind, condition;
    std::vector<std::pair<std::string, std::string>> fields;  // name, value in template order
};

std::string TruthLine(const TruthRecord& record);
// The records of a truth file (none when it cannot be read).
std::vector<TruthRecord> ReadTruth(const std::string& path);

}  // namespace sampledata
