// Sample lists of the classifier's training and testing runs.
//
// A list is read as bytes, one UTF-8 path a line; lines end at "\n" (a last line without one
// counts, nothing is trimmed, an empty line is a sample too).  Let k be the byte position of the
// last folder separator ("/" or "\") of the list's own path: a sample's label is the run of
// ASCII digits that begins at byte k + 1 of its line (0 when none stands there; a run too long
// for an int32 reads as its largest value), so samples lie in label-named subfolders of the
// list's folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace varisort {

struct SampleList {
    std::vector<std::wstring> paths;  // in list order
    std::vector<int32_t> labels;      // one per path
    std::vector<int32_t> classes;     // the distinct labels in order of first appearance
};

// Reads the list at listPath: 0, with no samples when the file does not open; -1 when the
// path has no folder separator (nothing read).
int ReadSampleList(const wchar_t* listPath, SampleList& list);

// The label of a line whose label starts at byte labelAt.
int32_t SampleLabel(const std::string& line, size_t labelAt);

// The sample-count report: heading "证件类型<TAB>样本个数", then one row per class in order:
// label, tab, number of samples with that label; "\n" line ends.
std::string SampleCountReport(const std::vector<int32_t>& labels, const std::vector<int32_t>& classes);

}  // namespace varisort
