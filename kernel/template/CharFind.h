// CCharFind: the two small wide-character searches of field formatting.
//
//  * FindChars scans a text left to right for a pattern.  It keeps one candidate at a time: after
//    a partial match fails, scanning goes on with the next character and the failing character is
//    not tried as a new start, so the pattern "AB" is not found in "AAB".  An empty pattern is
//    never found; positions below 0 never match.
//  * ReverseFindChar finds the last occurrence of one character at or before a position.
//
// Both are used by the output-field formatter (CFormatInfo) and by the date and name formatting
// of the post-processing; the quirk of FindChars is part of what templates rely on.
#pragma once

#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

class CCharFind {
public:
    // The start of the first complete match of pattern[0, patternLength) in text[start, length),
    // or -1 (also for an empty pattern or a null text or pattern).
    static int FindChars(const wchar_t* text, int length, const wchar_t* pattern, int patternLength, int start);
    static int FindChars(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern, int start);

    // The greatest position at or before start holding ch (start beyond the text counts from its
    // last character), or -1 when there is none or start is negative.
    static int ReverseFindChar(const CStdStr<wchar_t>& text, wchar_t ch, int start);
};

}  // namespace libRURuzuKernal
