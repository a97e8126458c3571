// The credibility checks' check digits, computed by the zone checks' own arithmetic.
#include "kernel/postprocess/ZoneCheckDigits.h"

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {
namespace zonedigits {

std::vector<int> ScanValues(const std::wstring& text, size_t start) { return mrz::RunningValues(text, start); }

int CheckDigit(const std::vector<int>& values, size_t start, std::initializer_list<Segment> segments) {
    std::vector<mrz::Span> spans;
    for (const Segment& segment : segments) {
        spans.push_back(mrz::Span{static_cast<int>(segment.first), static_cast<int>(segment.second)});
    }
    return mrz::CheckDigit(values, spans, start);
}

}  // namespace zonedigits
}  // namespace libRURuzuKernal
