// The format description of an output field ("CFormatInfo", a child of "COutPutResult") and its
// wildcard replacement rules ("CReplaceChar" in "vecCReplaceChar").  The regular-expression rules
// ("vecCRegex") are CRegex, in FieldRegex.h.
//
// FormatChars turns a field's text into the text handed to the caller:
//   1. an empty source gives the default text (when there is one);
//   2. a source that already occurs in the output format is accepted as it is (not for dates of
//      types 3, 4, 5);
//   3. the replacement rules run in order, each pass after pass while it changes the text; a
//      result that occurs in the output format ends the formatting at once;
//   4. the regular-expression rules run in order;
//   5. with both formats set, the date and name formatters (FieldFormatters.h) rewrite the text
//      from the source as the rules left it; other types take the default text or that source;
//   6. a result that does not occur in the output format becomes the default text.
// "Occurs in" is CCharFind::FindChars, whose scan does not retry a failing character.
//
// A replacement rule's oldChar is a prefix, a run of wildcard positions written as full stops
// (every character between the first and the last full stop counts as one) and a suffix.  A
// rule replaces the prefix, the wildcards and the suffix by newChar; a rule without a full stop
// replaces every occurrence of its text, one per pass.  A rule whose newChar recreates its own
// match stops after a bounded number of passes; a rule with an empty oldChar does nothing.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "foundation/xml/Markup.h"
#include "kernel/template/FieldFormatters.h"
#include "kernel/template/FieldRegex.h"

class CReplaceChar {
public:
    static inline const wchar_t* const mark_vecCReplaceChar = L"vecCReplaceChar";
    static inline const wchar_t* const mark_CReplaceChar = L"CReplaceChar";
    static inline const wchar_t* const attrN_oldChar = L"oldChar";
    static inline const wchar_t* const attrN_newChar = L"newChar";

    CStdStr<wchar_t> oldChar;  // prefix, wildcard full stops, suffix
    CStdStr<wchar_t> newChar;  // replaces what oldChar matched

    // Reads the next "CReplaceChar" sibling.
    bool Read(libRURuzuKernal::CMarkup& xml);
    // Empties list and reads every "CReplaceChar" of the next "vecCReplaceChar"; always 1.
    static int ReadAllInfo(libRURuzuKernal::CMarkup& xml, std::vector<CReplaceChar>& list);
    bool Save(libRURuzuKernal::CMarkup&) { return true; }
    static bool SaveAllInfo(libRURuzuKernal::CMarkup&, std::vector<CReplaceChar>&) { return true; }
};

namespace libRURuzuKernal {

class CFormatInfo {
public:
    static inline const wchar_t* const mark_CFormatInfo = L"CFormatInfo";
    static inline const wchar_t* const attrN_strInFormat = L"strInFormat";
    static inline const wchar_t* const attrN_strOutFormat = L"strOutFormat";
    static inline const wchar_t* const attrN_strDefault = L"strDefault";

    CStdStr<wchar_t> strInFormat;   // input format of dates and names (Y, M, D for dates)
    CStdStr<wchar_t> strOutFormat;  // output format; also the text the result must occur in
    CStdStr<wchar_t> strDefault;    // used for an empty source or a result not accepted
    std::vector<CReplaceChar> vecCReplaceChar;  // wildcard replacement rules, in order
    std::vector<CRegex> vecCRegex;              // regular-expression rules, in order

    // Reads the next "CFormatInfo" sibling: its three attributes and its two rule lists, which
    // may stand in either order.  False, and nothing changed, when there is none.
    bool Read(CMarkup& xml);
    bool Save(CMarkup&) { return true; }

    // Writes the formatted form of source into output; always 1.  An empty source without a
    // default text leaves output as it was.
    int FormatChars(CStdStr<wchar_t> source, CStdStr<wchar_t>& output, RECOGTYPE type) const;

    // Upper bound of the passes of one replacement rule.
    static constexpr int kMaxReplacePasses = 1024;

private:
    // Runs one replacement rule over source, pass after pass, leaving its result in source and
    // output; true when a result was accepted by the output format (formatting ends there).
    bool ReplaceRule(const CReplaceChar& rule, CStdStr<wchar_t>& source, CStdStr<wchar_t>& output,
                     RECOGTYPE type) const;
    // True when text occurs in the output format.
    bool InOutFormat(const CStdStr<wchar_t>& text) const;
};

}  // namespace libRURuzuKernal
