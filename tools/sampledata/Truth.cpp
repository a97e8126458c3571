/*
 * Writes truth records as tab-separated lines and parses them back; both directions must keep the
 * same column order. Nothing is escaped, so no cell may contain a tab or line break.
 */
#include "tools/sampledata/Truth.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sampledata {

std::string TruthLine(const TruthRecord& record) {
    std::string line = record.file + "\t" + std::to_string(record.mainID) + "\t" + record.kind + "\t" + record.condition;
    for (const auto& [name, value] : record.fields) line += "\t" + name + "=" + value;
    return line;
}

std::vector<TruthRecord> ReadTruth(const std::string& path) {
    std::vector<TruthRecord> records;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::istringstream cells(line);
        TruthRecord r;
        std::string id;
        std::getline(cells, r.file, '\t');
        std::getline(cells, id, '\t');
        std::getline(cells, r.kind, '\t');
        std::getline(cells, r.condition, '\t');
        r.mainID = std::atoi(id.c_str());
        for (std::string cell; std::getline(cells, cell, '\t');) {
            // Only the first equals sign splits: "A=B=C" gives name A and value "B=C". A cell
            // without one becomes a name with an empty value.
            const size_t eq = cell.find('=');
            r.fields.emplace_back(cell.substr(0, eq), eq == std::string::npos ? "" : cell.substr(eq + 1));
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace sampledata
