#include "kernel/template/FieldRegex.h"

#include <string>

// The standard library's regular-expression templates trip a false "may be used uninitialized"
// warning of this compiler inside std::function.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/template/TemplateReader.h"

namespace xmlread = libRURuzuKernal::xmlread;

namespace {

// Result-log flag that writes the entry's text as a "msg" attribute.
constexpr int kResultMessage = 0x40;

std::string Utf8(const CStdStr<wchar_t>& text) { return CCommanfuncRURuzu::ws2s(text); }
CStdStr<wchar_t> Wide(const std::string& text) { return CCommanfuncRURuzu::s2ws(text); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the replacement for one match: format with its $ references resolved the way
// ECMAScript's GetSubstitution does.
void Substitute(const std::smatch& m, const std::string& text, const std::string& format, std::string& out) {
    const size_t groups = m.size() - 1;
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
            out.append(m[0].first, m[0].second);
            ++i;
        } else if (next == '`') {
            out.append(text.cbegin(), m[0].first);
            ++i;
        } else if (next == '\'') {
            out.append(m[0].second, text.cend());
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
                if (m[index].matched) out.append(m[index].first, m[index].second);
            } else {
                out.append(format, i, digits + 1);  // no such group: the reference stays as written
            }
            i += digits;
        } else {
            out += c;  // a lone '$'
        }
    }
}

// Searches text from byte position from, seeing the byte before it for ^, $ and \b.
bool SearchFrom(const std::string& text, size_t from, const std::regex& re, std::smatch& m) {
    const auto flags = from > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
    return std::regex_search(text.cbegin() + static_cast<std::ptrdiff_t>(from), text.cend(), m, re, flags);
}

std::string ReplaceAll(const std::string& text, const std::regex& re, const std::string& format) {
    std::string out;
    size_t copied = 0;  // text before this position is in out
    size_t from = 0;
    std::smatch m;
    while (from <= text.size() && SearchFrom(text, from, re, m)) {
        const size_t start = static_cast<size_t>(m[0].first - text.cbegin());
        const size_t end = static_cast<size_t>(m[0].second - text.cbegin());
        out.append(text, copied, start - copied);
        Substitute(m, text, format, out);
        copied = end;
        from = end == start ? end + 1 : end;  // an empty match moves the search on by one byte
    }
    out.append(text, copied, std::string::npos);
    return out;
}

std::string SearchGroups(const std::string& text, const std::regex& re) {
    std::smatch m;
    if (!std::regex_search(text, m, re) || m.size() < 2) return text;
    std::string out;
    for (size_t i = 1; i < m.size(); ++i) {
        if (m[i].matched) out.append(m[i].first, m[i].second);
    }
    return out;
}

}  // namespace

struct CRegex::Compiled {
    std::regex re;
};

std::shared_ptr<const CRegex::Compiled> CRegex::CompilePattern(const CStdStr<wchar_t>& pattern) {
    try {
        return std::make_shared<const Compiled>(Compiled{std::regex(Utf8(pattern), std::regex::ECMAScript)});
    } catch (const std::regex_error&) {
        return nullptr;
    }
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
    m_pattern = CompilePattern(regexStr1);
    return HasPattern();
}

CStdStr<wchar_t> CRegex::Apply(const CStdStr<wchar_t>& text) const {
    if (!m_pattern) return text;
    try {
        switch (nOperateType) {
            case kReplace: return Wide(ReplaceAll(Utf8(text), m_pattern->re, Utf8(regexStr2)));
            case kSearch: return Wide(SearchGroups(Utf8(text), m_pattern->re));
            default: return text;
        }
    } catch (const std::regex_error&) {  // the matcher ran out of room for this text
        return text;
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
    const std::shared_ptr<const Compiled> compiled = CompilePattern(pattern);
    if (!compiled) return false;
    try {
        return std::regex_match(Utf8(text), compiled->re);
    } catch (const std::regex_error&) {
        return false;
    }
}
