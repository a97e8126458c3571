// Small text helpers shared by the merge rules.
#pragma once

#include <algorithm>
#include <climits>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {
namespace mergetext {

// A 64-bit count or position narrowed to int without wrapping (the text operations clamp it).
inline int ClampToInt(long long v) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

inline int Length(const CStdStr<wchar_t>& text) {
    return ClampToInt(static_cast<long long>(text.size()));
}

// The value of a text as the rules read numbers: optional leading white space and sign, then
// decimal digits; 0 when no digit follows.
inline int Value(const CStdStr<wchar_t>& text) { return CCommanfuncRURuzu::Wtoi(text.c_str()); }

// Inserts what into text at position p: -1 appends, 0 <= p < length inserts before p, any other p
// changes nothing.
inline void InsertAt(CStdStr<wchar_t>& text, int p, const CStdStr<wchar_t>& what) {
    if (p == -1) {
        text += what;
    } else if (p >= 0 && p < Length(text)) {
        text.Insert(p, what.c_str());
    }
}

}  // namespace mergetext
}  // namespace libRURuzuKernal
