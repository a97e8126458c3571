// Reading sample lists (see SampleList.h).
#include "classifier/SampleList.h"

#include <algorithm>
#include <fstream>

#include "foundation/text/CommanfuncRURuzu.h"

namespace varisort {

// Turns a list file into paths, labels and distinct classes, and tabulates samples per class.
// ReadSampleList finds the label's offset from the list's own path and passes it to SampleLabel
// for each line; SampleCountReport works on the resulting vectors. Clamping is done in 64 bits
// before narrowing, so a long digit run cannot overflow.
int32_t SampleLabel(const std::string& line, size_t labelAt) {
    int64_t value = 0;
    for (size_t i = labelAt; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (line[i] - '0'), INT32_MAX);
    return static_cast<int32_t>(value);
}

int ReadSampleList(const wchar_t* listPath, SampleList& list) {
    list = SampleList();
    const std::string path = listPath ? CCommanfuncRURuzu::ws2s(listPath) : std::string();
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return -1;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        // For a list at data/train.txt the separator is byte 4, so data/12/a.png is read from byte
        // 5 and gets label 12.
        const int32_t label = SampleLabel(line, separator + 1);
        list.labels.push_back(label);
        if (std::find(list.classes.begin(), list.classes.end(), label) == list.classes.end())
            list.classes.push_back(label);
        list.paths.push_back(CCommanfuncRURuzu::s2ws(line));
    }
    return 0;
}

std::string SampleCountReport(const std::vector<int32_t>& labels, const std::vector<int32_t>& classes) {
    std::string text = "证件类型\t样本个数\n";
    for (int32_t label : classes) {
        const auto count = std::count(labels.begin(), labels.end(), label);
        text += std::to_string(label) + "\t" + std::to_string(count) + "\n";
    }
    return text;
}

}  // namespace varisort
