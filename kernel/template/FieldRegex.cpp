#include "kernel/template/FieldRegex.h"

#include <memory>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/template/TemplateReader.h"

namespace xmlread = libRURuzuKernal::xmlread;

namespace {

// Result-log flag that writes the entry's text as a "msg" attribute.
constexpr int kResultMessage = 0x40;

// Compile options giving ECMAScript's reading of a pattern: \u and \x escapes as in
// JavaScript, a backreference to a group that took no part matches nothing, $ only at the very
// end, [] and [^] as the empty and the full class, and no pattern-start switch to UTF or
// Unicode properties.  Carriage return and line feed are both line ends, so "." matches
// neither.
constexpr uint32_t kCompileOptions = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP |
                                     PCRE2_NEVER_BACKSLASH_C;
// Limits that keep template data from costing unbounded time or memory.  A pattern longer than
// kMaxPatternBytes or nesting parentheses deeper than kMaxNesting does not compile; a match
// that needs more than kMatchLimit steps, kDepthLimit nested backtracking points or
// kHeapLimitKiB of backtracking memory is abandoned and counts as no match.
constexpr size_t kMaxPatternBytes = 4096;
constexpr uint32_t kMaxNesting = 64;
constexpr uint32_t kMatchLimit = 1000000;
constexpr uint32_t kDepthLimit = 20000;
constexpr uint32_t kHeapLimitKiB = 32 * 1024;

std::string Utf8(const CStdStr<wchar_t>& text) { return CCommanfuncRURuzu::ws2s(text); }
CStdStr<wchar_t> Wide(const std::string& text) { return CCommanfuncRURuzu::s2ws(text); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

// One match: the offsets of the whole match and of each group (PCRE2_UNSET for a group that
// took no part) in the searched text.
class Match {
public:
    explicit Match(const pcre2_code* code)
        : m_data(pcre2_match_data_create_from_pattern(code, nullptr)), m_context(pcre2_match_context_create(nullptr)) {
        if (m_context) {
            pcre2_set_match_limit(m_context.get(), kMatchLimit);
            pcre2_set_depth_limit(m_context.get(), kDepthLimit);
            pcre2_set_heap_limit(m_context.get(), kHeapLimitKiB);
        }
    }
    // Searches text from byte position from (the text before it is seen by lookbehind, ^ and
    // \b); false when nothing matches, or when the match was abandoned at a limit.
    bool Search(const pcre2_code* code, const std::string& text, size_t from, uint32_t options = 0) {
        m_abandoned = !m_data || !m_context;
        if (m_abandoned) return false;
        const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, options,
                                   m_data.get(), m_context.get());
        if (rc <= 0) {
            m_abandoned = rc != PCRE2_ERROR_NOMATCH;
            return false;
        }
        m_ovector = pcre2_get_ovector_pointer(m_data.get());
        return true;
    }
    // True when the last search stopped at a limit (or on an engine error) rather than finding
    // no match.
    bool Abandoned() const { return m_abandoned; }
    // Number of capture groups of the pattern.
    size_t Groups() const { return pcre2_get_ovector_count(m_data.get()) - 1; }
    bool Matched(size_t group) const { return m_ovector[2 * group] != PCRE2_UNSET; }
    size_t Start(size_t group) const { return m_ovector[2 * group]; }
    size_t End(size_t group) const { return m_ovector[2 * group + 1]; }
    void Append(const std::string& text, size_t group, std::string& out) const {
        if (Matched(group)) out.append(text, Start(group), End(group) - Start(group));
    }

private:
    std::unique_ptr<pcre2_match_data, MatchDataFree> m_data;
    std::unique_ptr<pcre2_match_context, MatchContextFree> m_context;
    const PCRE2_SIZE* m_ovector = nullptr;
    bool m_abandoned = false;
};

// Appends the replacement for one match: format with its $ references resolved the way
// ECMAScript's GetSubstitution does.
void Substitute(const Match& m, const std::string& text, const std::string& format, std::string& out) {
    const size_t groups = m.Groups();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '$' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char next = format[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (next == '&') {
            m.Append(text, 0, out);
            ++i;
        } else if (next == '`') {
            out.append(text, 0, m.Start(0));
            ++i;
        } else if (next == '\'') {
            out.append(text, m.End(0), std::string::npos);
            ++i;
        } else if (IsDigit(next)) {
            size_t digits = (i + 2 < format.size() && IsDigit(format[i + 2])) ? 2 : 1;
            size_t index = static_cast<size_t>(next - '0');
            if (digits == 2) {
                const size_t two = index * 10 + static_cast<size_t>(format[i + 2] - '0');
                if (two <= groups) {
                    index = two;
                } else {
                    digits = 1;  // $nn beyond the groups: $n followed by a literal digit
                }
            }
            if (index >= 1 && index <= groups) {
                m.Append(text, index, out);
            } else {
                out.append(format, i, digits + 1);  // no such group: the reference stays as written
            }
            i += digits;
        } else {
            out += c;  // a lone '$'
        }
    }
}

std::string ReplaceAll(const std::string& text, const pcre2_code* code, const std::string& format) {
    std::string out;
    size_t copied = 0;  // text before this position is in out
    size_t from = 0;
    Match m(code);
    while (from <= text.size() && m.Search(code, text, from)) {
        const size_t start = m.Start(0);
        const size_t end = m.End(0);
        // \K in a lookahead can put the end before the start: such a match replaces nothing.
        if (end < start || start < copied) break;
        out.append(text, copied, start - copied);
        Substitute(m, text, format, out);
        copied = end;
        from = end == start ? end + 1 : end;  // an empty match moves the search on by one byte
    }
    if (m.Abandoned()) return text;  // a search stopped at a limit: the text stays as it was
    out.append(text, copied, std::string::npos);
    return out;
}

std::string SearchGroups(const std::string& text, const pcre2_code* code) {
    Match m(code);
    if (!m.Search(code, text, 0) || m.Groups() < 1) return text;
    std::string out;
    for (size_t i = 1; i <= m.Groups(); ++i) m.Append(text, i, out);
    return out;
}

}  // namespace

struct CRegex::Compiled {
    std::unique_ptr<pcre2_code, CodeFree> code;
};

std::shared_ptr<const CRegex::Compiled> CRegex::CompilePattern(const CStdStr<wchar_t>& pattern,
                                                              CStdStr<wchar_t>* problem) {
    const std::string bytes = Utf8(pattern);
    std::string why;
    if (bytes.size() > kMaxPatternBytes) {
        why = "pattern longer than " + std::to_string(kMaxPatternBytes) + " bytes";
    } else {
        std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
        if (context) {
            pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
            pcre2_set_parens_nest_limit(context.get(), kMaxNesting);
            int error = 0;
            PCRE2_SIZE offset = 0;
            std::unique_ptr<pcre2_code, CodeFree> code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bytes.data()),
                                                                     bytes.size(), kCompileOptions, &error, &offset,
                                                                     context.get()));
            if (code) return std::make_shared<const Compiled>(Compiled{std::move(code)});
            PCRE2_UCHAR message[256];
            if (pcre2_get_error_message(error, message, sizeof(message)) < 0) message[0] = 0;
            why = reinterpret_cast<const char*>(message) + (" at byte " + std::to_string(offset));
        } else {
            why = "out of memory";
        }
    }
    if (problem) *problem = Wide(why);
    return nullptr;
}

bool CRegex::Read(libRURuzuKernal::CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CRegex)) return false;
    nOperateType = xmlread::Int(xml, attrN_nOperateType);
    regexStr1 = xmlread::Text(xml, attrN_regexStr1);
    regexStr2 = xmlread::Text(xml, attrN_regexStr2);
    m_pattern.reset();
    if ((nOperateType == kReplace || nOperateType == kSearch) && !Compile()) {
        libRURuzuKernal::CMarkup::x_AddResult(xml.m_strResult, L"invalid_regex", regexStr1.c_str(), kResultMessage,
                                               xml.ELEM(xml.m_iPos).nStart);
        regexStr1.clear();
    }
    return true;
}

int CRegex::ReadAllInfo(libRURuzuKernal::CMarkup& xml, std::vector<CRegex>& list) {
    CRegex working;
    xmlread::List(xml, mark_vecCRegex, list, working);
    return 1;
}

bool CRegex::Compile() {
    m_problem = PatternProblem();
    m_pattern = CompilePattern(regexStr1, &m_problem.message);
    if (!m_pattern) m_problem.pattern = regexStr1;
    return HasPattern();
}

CStdStr<wchar_t> CRegex::Apply(const CStdStr<wchar_t>& text) const {
    if (!m_pattern) return text;
    switch (nOperateType) {
        case kReplace: return Wide(ReplaceAll(Utf8(text), m_pattern->code.get(), Utf8(regexStr2)));
        case kSearch: return Wide(SearchGroups(Utf8(text), m_pattern->code.get()));
        default: return text;
    }
}

CStdStr<wchar_t> CRegex::Regex_Replace(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern,
                                       const CStdStr<wchar_t>& format) {
    CRegex rule;
    rule.nOperateType = kReplace;
    rule.regexStr1 = pattern;
    rule.regexStr2 = format;
    rule.Compile();
    return rule.Apply(text);
}

CStdStr<wchar_t> CRegex::Regex_Search(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern) {
    CRegex rule;
    rule.nOperateType = kSearch;
    rule.regexStr1 = pattern;
    rule.Compile();
    return rule.Apply(text);
}

bool CRegex::Regex_match(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& pattern) {
    const std::shared_ptr<const Compiled> compiled = CompilePattern(pattern, nullptr);
    if (!compiled) return false;
    // A whole-text match: anchored at the start and the match must reach the end.
    const std::string bytes = Utf8(text);
    Match m(compiled->code.get());
    return m.Search(compiled->code.get(), bytes, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED);
}
