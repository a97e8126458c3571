#include "kernel/postprocess/ZoneCheckDigits.h"

namespace libRURuzuKernal {
namespace zonedigits {

namespace {

// Value of c, or -1 for a character without its own value.
int OwnValue(wchar_t c) {
    if (c == L'<') return 0;
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
    return -1;
}

}  // namespace

std::vector<int> ScanValues(const std::wstring& text, size_t start) {
    std::vector<int> values;
    int previous = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const int own = OwnValue(text[i]);
        previous = own >= 0 ? own : previous;
        values.push_back(previous);
    }
    return values;
}

int CheckDigit(const std::vector<int>& values, size_t start, std::initializer_list<Segment> segments) {
    static const int kWeights[3] = {7, 3, 1};
    int sum = 0;
    size_t k = 0;
    for (const Segment& segment : segments)
        for (size_t i = segment.first; i <= segment.second; ++i, ++k) sum += values[i - start] * kWeights[k % 3];
    return sum % 10;
}

}  // namespace zonedigits
}  // namespace libRURuzuKernal
