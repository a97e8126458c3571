/*
 * Makes recognised characters from plain text, with OcrChar filling each record and the two line
 * functions stringing them together, with or without boxes.
 */
#include "OcrLines.h"

#include <algorithm>

namespace testsupport {

_OCR_RESULT OcrChar(const std::wstring& candidates) {
    _OCR_RESULT r{};
    // Further characters are dropped, as only ten slots are filled.
    const size_t count = std::min<size_t>(candidates.size(), 10);
    for (size_t k = 0; k < count; ++k) {
        r.wCandidate[k] = static_cast<uint16_t>(candidates[k]);
        // The best candidate gets distance 0: "O0" puts O at 0 and the zero at 10.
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

std::vector<_OCR_RESULT> OcrLineAt(const std::wstring& firsts, int64_t left, int64_t pitch, int64_t width,
                                   int64_t height) {
    std::vector<_OCR_RESULT> line;
    for (size_t i = 0; i < firsts.size(); ++i) {
        if (firsts[i] == L' ') continue;
        _OCR_RESULT r = OcrChar(std::wstring(1, firsts[i]));
        // The index counts skipped spaces too, so in "A B" with left 0 and pitch 12 the B starts
        // at 24.
        const int64_t x = left + static_cast<int64_t>(i) * pitch;
        r.rcChar = tagRECT{x, 0, x + width, height};
        line.push_back(r);
    }
    return line;
}

}  // namespace testsupport
