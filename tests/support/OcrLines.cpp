#include "OcrLines.h"

#include <algorithm>

namespace testsupport {

_OCR_RESULT OcrChar(const std::wstring& candidates) {
    _OCR_RESULT r{};
    const size_t count = std::min<size_t>(candidates.size(), 10);
    for (size_t k = 0; k < count; ++k) {
        r.wCandidate[k] = static_cast<uint16_t>(candidates[k]);
        r.wDistance[k] = static_cast<uint16_t>(10 * k);
    }
    return r;
}

std::vector<_OCR_RESULT> OcrLine(const std::wstring& firsts) {
    std::vector<_OCR_RESULT> line;
    line.reserve(firsts.size());
    for (wchar_t c : firsts) line.push_back(OcrChar(std::wstring(1, c)));
    return line;
}

}  // namespace testsupport
