#include "foundation/text/StdStr.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

template <>
void CStdStr<char>::FormatV(const char* format, va_list args) {
    if (!format) {
        clear();
        return;
    }
    // One bounded pass with room for the format's length + 1022 characters; longer output is
    // cut there, as the callers expect of this formatter.
    const size_t n = std::strlen(format);
    std::vector<char> scratch(n + 1024, '\0');
    std::vsnprintf(scratch.data(), n + 1023, format, args);
    assign(scratch.data());
}

template <>
void CStdStr<char>::Fmt(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void ssasn(CStdStr<wchar_t>& target, const char* text) {
    if (!text || !*text) {
        target.clear();
        return;
    }
    const size_t length = std::strlen(text);
    std::wstring wide(length + 1, L'\0');
    const std::locale locale;
    const auto& facet = std::use_facet<std::codecvt<wchar_t, char, std::mbstate_t>>(locale);
    std::mbstate_t state{};
    const char* nextIn = text;
    wchar_t* nextOut = &wide[0];
    facet.in(state, text, text + length, nextIn, &wide[0], &wide[0] + length, nextOut);
    *nextOut = L'\0';
    wide.resize(std::wcslen(wide.c_str()));
    target.assign(wide);
}

void ssasn(CStdStr<wchar_t>& target, const wchar_t* text) { target = text; }

void ssadd(CStdStr<wchar_t>& target, const wchar_t* text) {
    if (!text) return;
    // Text inside the target would move if the append reallocates: append a copy then.
    const std::less_equal<const wchar_t*> le;
    const bool inside = le(target.data(), text) && le(text, target.data() + target.size());
    const size_t length = std::wcslen(text);
    if (inside && target.size() + length > target.capacity()) {
        const std::wstring copy(text, length);
        target.append(copy);
    } else {
        target.append(text, length);
    }
}
