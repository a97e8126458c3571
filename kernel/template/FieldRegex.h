// CRegex: one regular-expression rule of an output field's format description ("CRegex" in a
// "vecCRegex" list), and the three regular-expression operations on wide text.
//
// Patterns use the ECMAScript grammar, case-sensitive, over the UTF-8 bytes of the text (so "."
// and bracket expressions match one byte; literal non-ASCII characters match their bytes).  The
// operations behave as ECMAScript's String.prototype.replace with a global expression,
// RegExp.prototype.exec and a whole-text match:
//
//  * Regex_Replace replaces every match, left to right; after an empty match the search goes on
//    one byte further.  The format knows $$, $&, $`, $', $1..$99 (a two-digit reference beyond
//    the group count falls back to one digit and a literal digit; a reference to no group stays
//    as written; a group that took no part gives nothing).
//  * Regex_Search gives the concatenation of the capture groups of the first match, or the text
//    unchanged when nothing matches or the pattern has no groups.
//  * Regex_match tells whether the whole text matches.
//
// Matching is PCRE2 with the options that give ECMAScript's reading of a pattern.  It departs
// from ECMAScript in a few corners: a capture inside a repeated group keeps the last text it
// took instead of being reset at each repetition; Perl forms that ECMAScript rejects
// (possessive quantifiers such as "a*+", atomic groups, "\A", "\z") compile; lookbehind must
// have a bounded length.
//
// Template data never cost unbounded time or memory: a pattern of more than 4096 bytes or
// nesting parentheses more than 64 deep does not compile, and a match is abandoned (counted as
// no match, so the text comes back unchanged) after a million steps, 20000 nested backtracking
// points or 32 MiB of backtracking memory.
//
// A pattern that does not compile never raises an error here: the operations then leave the text
// unchanged (Regex_match answers false).  A rule read from a template is compiled once when it is
// read; a pattern that does not compile is dropped (the rule keeps no pattern and does nothing),
// the rule keeps it and the reason in Problem(), and the reader notes it in the document's result log as
// an "invalid_regex" entry.  The template keeps a list of these problems (CRURuzuTemplate::
// m_vecPatternProblem) for the front end to report.
#pragma once

#include <memory>
#include <vector>

#include "foundation/text/StdStr.h"
#include "foundation/xml/Markup.h"

class CRegex {
public:
    static inline const wchar_t* const mark_vecCRegex = L"vecCRegex";
    static inline const wchar_t* const mark_CRegex = L"CRegex";
    static inline const wchar_t* const attrN_nOperateType = L"nOperateType";
    static inline const wchar_t* const attrN_regexStr1 = L"regexStr1";
    static inline const wchar_t* const attrN_regexStr2 = L"regexStr2";

    // Values of nOperateType; every other value does nothing.
    enum : int { kReplace = 1, kSearch = 2 };

    int nOperateType = 0;          // 1 replace, 2 search, other values nothing
    CStdStr<wchar_t> regexStr1;    // the pattern (empty when the template's pattern is invalid)
    CStdStr<wchar_t> regexStr2;    // the replacement format of a replace rule

    // Reads the next "CRegex" sibling and compiles the pattern of a replace or search rule.
    bool Read(libRURuzuKernal::CMarkup& xml);
    // Empties list and reads every "CRegex" of the next "vecCRegex"; always 1.
    static int ReadAllInfo(libRURuzuKernal::CMarkup& xml, std::vector<CRegex>& list);
    bool Save(libRURuzuKernal::CMarkup&) { return true; }
    static bool SaveAllInfo(libRURuzuKernal::CMarkup&, std::vector<CRegex>&) { return true; }

    // Compiles regexStr1 for use by Apply; false (and no pattern kept) when it does not compile.
    // Read calls it; a rule built in code calls it once its members are set.
    bool Compile();
    // True when a compiled pattern is held.
    bool HasPattern() const { return static_cast<bool>(m_pattern); }
    // A pattern that Compile refused and why (the engine's message and the byte offset, or the
    // limit exceeded); both empty when the pattern compiled or was never compiled.
    struct PatternProblem {
        CStdStr<wchar_t> pattern;
        CStdStr<wchar_t> message;
    };
    const PatternProblem& Problem() const { return m_problem; }
    // The rule applied to text: replace or search with the compiled pattern.  Without a pattern,
    // or for an operation type that does nothing, the text comes back unchanged.
    CStdStr<wchar_t> Apply(const CStdStr<wchar_t>& text) const;

    static CStdStr<wchar_t> Regex_Replace(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern,
                                          const CStdStr<wchar_t>& format);
    static CStdStr<wchar_t> Regex_Search(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern);
    static bool Regex_match(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern);

private:
    struct Compiled;  // the compiled expression (FieldRegex.cpp)
    // The pattern compiled over its UTF-8 bytes; null when it does not compile, the reason then
    // going to problem when one is given.
    static std::shared_ptr<const Compiled> CompilePattern(const CStdStr<wchar_t>& pattern, CStdStr<wchar_t>* problem);

    // Shared between copies: a compiled expression is never changed once built.
    std::shared_ptr<const Compiled> m_pattern;
    PatternProblem m_problem;  // the pattern that did not compile, and why
};
