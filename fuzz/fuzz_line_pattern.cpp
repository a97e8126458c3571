// Feeds arbitrary text to the line pattern matcher: the bytes are read as UTF-8; the first line
// holds up to four patterns and the rest up to four recognised lines (at most 128 characters
// each), each list separated by tabs.  Character i of a line has the next five characters of the
// line as its candidates.  Every pattern is scored against every line with both matching types,
// then the lists are matched as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/postprocess/RegexProcessor.h"

namespace {

std::vector<std::wstring> Split(const std::wstring& text, size_t most) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (parts.size() < most) {
        const size_t tab = text.find(L'\t', start);
        parts.push_back(text.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos) break;
        start = tab + 1;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring input = CCommanfuncRURuzu::s2ws(bytes);
    const size_t cut = input.find(L'\n');
    std::vector<CStdStr<wchar_t>> patterns;
    for (const std::wstring& p : Split(input.substr(0, cut), 4)) patterns.emplace_back(p);
    const std::vector<std::wstring> texts =
        cut == std::wstring::npos ? std::vector<std::wstring>() : Split(input.substr(cut + 1), 4);

    std::vector<std::vector<_OCR_RESULT>> owned;
    std::vector<_OCR_RESULT*> lines;
    std::vector<int> counts;
    for (const std::wstring& whole : texts) {
        const std::wstring text = whole.substr(0, 128);  // recognised lines are short
        std::vector<_OCR_RESULT> line(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            for (size_t k = 0; k < 5 && i + k < text.size(); ++k) line[i].wCandidate[k] = static_cast<uint16_t>(text[i + k]);
        }
        owned.push_back(std::move(line));
    }
    for (auto& line : owned) {
        lines.push_back(line.data());
        counts.push_back(static_cast<int>(line.size()));
    }

    libRURuzuKernal::CRegexProcessor matcher;
    for (int type = 0; type < 2; ++type) {
        matcher.SetMatchingType(type);
        for (const CStdStr<wchar_t>& p : patterns) {
            for (size_t j = 0; j < lines.size(); ++j) {
                const int score = matcher.MatchOcrResult(p.c_str(), static_cast<int>(p.size()), lines[j], counts[j]);
                if (score < 0 || score > 1000) __builtin_trap();
            }
        }
    }
    int matched = 0;
    std::vector<libRURuzuKernal::CRegexProcessor::MatchResultElem> results;
    const double total = matcher.Match(patterns, lines, counts, matched, results);
    if (total < 0.0 || total > 1000.0) __builtin_trap();
    return 0;
}
