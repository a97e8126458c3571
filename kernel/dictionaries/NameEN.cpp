/*
 * Puts a name of the form "surname, given names" into display case and leaves other text as it is.
 * ProcessNameInfo splits at the first comma followed by a blank and builds the result through
 * ToUpper and ToLower, which share one case locale, so accented letters do not depend on the
 * process's locale.
 */
#include "kernel/dictionaries/NameEN.h"

#include <locale.h>
#include <wctype.h>

namespace libRURuzuKernal {

namespace {

constexpr int kKeepCaseType = 45;

// The case locale, made once; null when the system lacks it.
locale_t CaseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

wchar_t CNameEN::ToUpper(wchar_t c) {
    // Without that locale only a to z change; other characters come back as they are.
    if (const locale_t locale = CaseLocale()) return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale));
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

wchar_t CNameEN::ToLower(wchar_t c) {
    if (const locale_t locale = CaseLocale()) return static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), locale));
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

int CNameEN::ProcessNameInfo(const CStdStr<wchar_t>&, const CStdStr<wchar_t>& text, const CStdStr<wchar_t>&,
                             CStdStr<wchar_t>& out, int type) {
    const std::wstring& source = text;
    const size_t comma = source.find(L", ");
    if (comma == std::wstring::npos) {
        // Text without the separator fills out only when it is empty, while a split name replaces
        // whatever out held.
        if (out.empty()) out = text;
        return 1;
    }
    const bool keepCase = type == kKeepCaseType;
    auto upper = [keepCase](wchar_t c) { return keepCase ? c : ToUpper(c); };
    auto lower = [keepCase](wchar_t c) { return keepCase ? c : ToLower(c); };

    std::wstring result;
    for (size_t i = 0; i < comma; ++i) result += upper(source[i]);
    result += L", ";
    for (size_t i = comma + 2; i < source.size();) {
        // Only a blank starts a new word: "DOE, anna-maria LEE" becomes "DOE, Anna-maria Lee".
        const size_t blank = source.find(L' ', i);
        const size_t end = blank == std::wstring::npos ? source.size() : blank;
        result += upper(source[i]);
        for (size_t k = i + 1; k < end; ++k) result += lower(source[k]);
        if (blank == std::wstring::npos) break;
        result += L' ';
        i = blank + 1;
    }
    out = result.c_str();
    return 1;
}

}  // namespace libRURuzuKernal
