// Writes the built-in grey recognisers' dictionary files (".lib"; the layout is described in
// kernel/engines/GrayDictionary.h).  The writer lays the sections out in header order:
// projection (version 1100, so a 64-byte gap before the templates), clusters, code table,
// distance-table block, class block, a four-byte unread section, then the info block; class
// masks are 16 bits wide and there is no second template set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace libmaker {

struct GrayLibModel {
    int mode = 513;                  // feature mode
    int t = 392;                     // raw features
    int u = 0;                       // projected features
    int extraShift = 0;              // projection shift = 8 + extraShift
    std::vector<int16_t> weights;    // u x t
    std::vector<int8_t> templates;   // classes x u
    std::vector<uint16_t> codes;     // per class
    std::vector<int16_t> biases;     // per class
    std::vector<uint16_t> masks;     // per class
    std::vector<int8_t> centres;     // clusters x u
    std::vector<std::vector<uint16_t>> clusterMembers;  // per cluster, class numbers
    std::vector<uint16_t> distance;  // entries for differences -126..383

    int Classes() const { return int(codes.size()); }
    int Clusters() const { return int(clusterMembers.size()); }
};

// The file bytes; empty when the model does not fit the format (more than 65535 classes or
// 32767 clusters, inconsistent sizes, or more than 131071 cluster members).
std::vector<unsigned char> WriteGrayLib(const GrayLibModel& model);

// Writes the bytes to a file; false when the model does not fit or the file cannot be written.
bool SaveGrayLib(const GrayLibModel& model, const std::string& path);

}  // namespace libmaker
