/*
 * Searches wide text by index in a single pass, forwards for a pattern and backwards for one
 * character, with -1 as the answer for no match.
 */
#include "kernel/template/CharFind.h"

#include <algorithm>

namespace libRURuzuKernal {

int CCharFind::FindChars(const wchar_t* text, int length, const wchar_t* pattern, int patternLength, int start) {
    if (!text || !pattern || patternLength <= 0) return -1;
    int matched = 0;  // pattern characters matched by the current candidate
    for (int i = std::max(start, 0); i < length; ++i) {
        if (text[i] == pattern[matched]) {
            // Here i is the last matched character: a two-character pattern completed at i = 4
            // starts at 4 - 2 + 1 = 3.
            if (++matched == patternLength) return i - patternLength + 1;
        } else {
            matched = 0;  // the failing character does not start a new candidate
        }
    }
    return -1;
}

int CCharFind::FindChars(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern, int start) {
    return FindChars(text.c_str(), static_cast<int>(text.size()), pattern.c_str(), static_cast<int>(pattern.size()),
                     start);
}

int CCharFind::ReverseFindChar(const CStdStr<wchar_t>& text, wchar_t ch, int start) {
    if (start < 0 || text.empty()) return -1;
    // With three characters and start 9, the scan begins at index 2.
    for (int i = std::min(start, static_cast<int>(text.size()) - 1); i >= 0; --i) {
        if (text[static_cast<size_t>(i)] == ch) return i;
    }
    return -1;
}

}  // namespace libRURuzuKernal
