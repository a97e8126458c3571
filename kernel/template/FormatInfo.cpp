/*
 * Loads a field's format description and applies it to recognised text. FormatChars drives the
 * work: it hands source and output to ReplaceRule for one rule after another, then runs the
 * regular expressions, the formatter chosen by type, and the final check against the output
 * format. InOutFormat is the acceptance test shared by these stages. The sets of date types exempt
 * from that test differ from stage to stage, so a change to one list does not carry over to the
 * others.
 */
#include "kernel/template/FormatInfo.h"

#include <algorithm>
#include <initializer_list>

#include "kernel/template/CharFind.h"
#include "kernel/template/TemplateReader.h"

namespace xmlread = libRURuzuKernal::xmlread;
using libRURuzuKernal::CCharFind;

// ---- CReplaceChar ----------------------------------------------------------------------------

bool CReplaceChar::Read(libRURuzuKernal::CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CReplaceChar)) return false;
    oldChar = xmlread::Text(xml, attrN_oldChar);
    newChar = xmlread::Text(xml, attrN_newChar);
    return true;
}

// The working entry is local, so nothing carries over from an earlier list.
int CReplaceChar::ReadAllInfo(libRURuzuKernal::CMarkup& xml, std::vector<CReplaceChar>& list) {
    CReplaceChar working;
    xmlread::List(xml, mark_vecCReplaceChar, list, working);
    return 1;
}

// ---- CFormatInfo -----------------------------------------------------------------------------

namespace libRURuzuKernal {

namespace {

bool OneOf(RECOGTYPE type, std::initializer_list<RECOGTYPE> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Types whose text is a date: the date formatter writes them.
bool IsDateType(RECOGTYPE type) { return OneOf(type, {3, 4, 5, 21, 22, 38, 40, 41}); }
bool IsEnglishNameType(RECOGTYPE type) { return type == 11 || type == 45; }
constexpr RECOGTYPE kChineseName = 0;

// The parts of a replacement rule's oldChar: prefix (u characters), wildcards (d), suffix (b).
struct WildcardPattern {
    int length = 0;    // t: the whole pattern
    int prefix = 0;    // u
    int wildcards = 0; // d
    int suffix = 0;    // b
    int firstEnd = 0;  // the end mark's starting value
    CStdStr<wchar_t> prefixText, suffixText;

    // Splits at the first and last full stop: "A..B" gives length 4, prefix 1, wildcards 2, suffix
    // 1 and firstEnd 3. Without a full stop the whole pattern is prefix and firstEnd stays 0.
    explicit WildcardPattern(const CStdStr<wchar_t>& pattern) {
        length = static_cast<int>(pattern.size());
        const int first = pattern.Find(L".");
        if (first < 0) {
            prefix = length;
        } else {
            const int last = CCharFind::ReverseFindChar(pattern, L'.', length - 1);
            prefix = first;
            wildcards = last - first + 1;
            suffix = length - 1 - last;
            firstEnd = last + 1;
        }
        prefixText = pattern.Left(prefix);
        suffixText = pattern.Right(suffix);
    }
};

}  // namespace

bool CFormatInfo::Read(CMarkup& xml) {
    if (!xmlread::Find(xml, mark_CFormatInfo)) return false;
    strInFormat = xmlread::Text(xml, attrN_strInFormat);
    strOutFormat = xmlread::Text(xml, attrN_strOutFormat);
    strDefault = xmlread::Text(xml, attrN_strDefault);
    // Each list is looked for from the first child, so the two may stand in either order.
    vecCReplaceChar.clear();
    // Both lists are cleared up front so that a reused object keeps no old rules when the element
    // has no rule lists.
    vecCRegex.clear();
    xmlread::Inside(xml, [&] {
        CReplaceChar::ReadAllInfo(xml, vecCReplaceChar);
        xmlread::ReenterAtFirstChild(xml);
        CRegex::ReadAllInfo(xml, vecCRegex);
    });
    return true;
}

// The text is looked for inside the format, not the reverse.
bool CFormatInfo::InOutFormat(const CStdStr<wchar_t>& text) const {
    return CCharFind::FindChars(strOutFormat, text, 0) >= 0;
}

// With oldChar "A..B", newChar "-" and source "xA12By", start is 1, end is 4 and span is 3, so the
// output is "x-y". Whenever this returns false, source and output hold the same text, which the
// next rule relies on.
bool CFormatInfo::ReplaceRule(const CReplaceChar& rule, CStdStr<wchar_t>& source, CStdStr<wchar_t>& output,
                              RECOGTYPE type) const {
    if (rule.oldChar.empty()) return false;  // matches nothing
    const WildcardPattern p(rule.oldChar);
    const int span = p.prefix + p.wildcards;  // D: prefix and wildcards
    const bool checkAccepted = !strOutFormat.empty() && !OneOf(type, {3, 4, 5, 22});
    // The start and end marks carry over from one pass to the next.
    int start = 0;
    int end = p.firstEnd;
    for (int pass = 0; pass < kMaxReplacePasses; ++pass) {
        const int length = static_cast<int>(source.size());
        if (p.prefix > 0) {
            start = CCharFind::FindChars(source, p.prefixText, 0);
            if (start == -1) return false;
        }
        if (p.suffix == 0) {
            // Without a suffix the end follows from the start; capping it at length keeps the
            // count passed to Right below from going negative.
            end = std::min(length, std::max(end, start + span));
        } else {
            end = CCharFind::FindChars(source, p.suffixText, std::max(start, 0));
            if (end == -1) return false;
        }
        // Without a prefix the start is counted back from the end mark by the number of wildcards.
        if (p.prefix == 0) start = std::max(start, end - p.wildcards);
        const int from = std::max(start, 0);
        // Look for a later suffix while the one found does not stand exactly after the wildcards.
        while (end - from != span) {
            // For "A..B" on "ABxB" the first suffix at 1 is too near, and the next at 3 fits the
            // span of 3. The search gives up once the mark has reached the pattern's length less
            // one.
            if (end >= p.length - 1) break;
            end = CCharFind::FindChars(source, p.suffixText, end + 1);
            if (end == -1) break;
        }
        bool changed = false;
        if (end - from == span) {
            output = source.Left(from) + rule.newChar + source.Right(length - (end + p.suffix));
            changed = output != source;
        }
        if (checkAccepted && InOutFormat(output)) return true;
        if (!changed) return false;
        source = output;
    }
    return false;
}

int CFormatInfo::FormatChars(CStdStr<wchar_t> source, CStdStr<wchar_t>& output, RECOGTYPE type) const {
    if (source.empty()) {
        if (!strDefault.empty()) output = strDefault;
        return 1;
    }
    // Set before any rule runs, so output equals source when ReplaceRule is first called.
    output = source;
    // A text the output format already holds is accepted as it is.
    if (!OneOf(type, {3, 4, 5}) && !strOutFormat.empty() && InOutFormat(source)) return 1;

    for (const CReplaceChar& rule : vecCReplaceChar) {
        if (ReplaceRule(rule, source, output, type)) return 1;
    }
    // These rules change output only; source stays as the replacement rules left it, and that is
    // what the formatters below receive.
    for (const CRegex& rule : vecCRegex) output = rule.Apply(output);

    if (!strOutFormat.empty() && !strInFormat.empty()) {
        if (IsDateType(type)) {
            fieldformat::FormatDate(strInFormat, source, strOutFormat, output, type);
        } else if (IsEnglishNameType(type)) {
            fieldformat::FormatEnglishName(strInFormat, source, strOutFormat, output, type);
        } else if (type == kChineseName) {
            fieldformat::FormatChineseName(strInFormat, source, strOutFormat, output, type);
        } else {
            output = strDefault.empty() ? source : strDefault;
        }
    }

    // Date types 38, 40 and 41 do take this check, unlike the five listed. With no default text, a
    // result that was not accepted is kept.
    if (!strOutFormat.empty() && !OneOf(type, {3, 4, 5, 21, 22}) && !InOutFormat(output) && !strDefault.empty()) {
        output = strDefault;
    }
    return 1;
}

}  // namespace libRURuzuKernal
