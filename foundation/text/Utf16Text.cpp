/*
 * Reads UTF-16 little-endian text into one wide string and cuts such text at its CR LF pairs, with
 * SplitClosedLines building on SplitCrLfLines.
 */
#include "foundation/text/Utf16Text.h"

namespace utf16text {

std::wstring ReadUtf16LeFile(std::FILE* file) {
    std::wstring text;
    if (!file) return text;
    unsigned char unit[2];
    bool first = true;
    while (std::fread(unit, 1, 2, file) == 2) {
        if (first) {
            first = false;
            continue;
        }
        // The low byte comes first: 0x41 0x4E becomes 0x4E41. Surrogate halves stay two separate
        // characters.
        const wchar_t c = static_cast<wchar_t>(unit[0] | unit[1] << 8);
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::vector<std::wstring> SplitCrLfLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::wstring> SplitClosedLines(const std::wstring& text) {
    std::vector<std::wstring> lines = SplitCrLfLines(text);
    const bool closed = text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0;
    // An unclosed text has its remainder as last line, so CR LF between a and b leaves only a.
    if (!closed && !lines.empty()) lines.pop_back();
    return lines;
}

}  // namespace utf16text
