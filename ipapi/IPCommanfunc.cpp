/*
 * Forwards each text and number helper of CIPCommanfunc to the matching static function of
 * CCommanfuncRURuzu, under the short alias Text. No state is kept and no argument is checked here,
 * so buffer sizes, null handling and return values are those of the foundation class.
 */
#include "ipapi/IPCommanfunc.h"

#include "foundation/text/CommanfuncRURuzu.h"

using Text = CCommanfuncRURuzu;

// The interface has no radix, so 10 is fixed here: -42 gives "-42" and a return value of 3.
int CIPCommanfunc::my_itoa(int n, char* out) { return Text::my_itoa(n, out, 10); }

// The wide overload goes to a differently named function, my_itows.
int CIPCommanfunc::my_itoa(int n, wchar_t* out) { return Text::my_itows(n, out, 10); }

int CIPCommanfunc::Wtoi(const wchar_t* text) { return Text::Wtoi(text); }

int CIPCommanfunc::wcstol(const wchar_t* text, wchar_t** end, int radix) { return Text::wcstol(text, end, radix); }

int CIPCommanfunc::WCharToUTF8Char(char* out, const wchar_t* text, int size) {
    return Text::WCharToUTF8Char(out, text, size);
}

int CIPCommanfunc::UTF16To8(char* out, const unsigned short* text, int size) { return Text::UTF16To8(out, text, size); }

int CIPCommanfunc::DecodeCharUTF16(const unsigned short*& position, const unsigned short* end) {
    return Text::DecodeCharUTF16(position, end);
}

void CIPCommanfunc::EncodeCharUTF8(int code, char* out, int& length) { Text::EncodeCharUTF8(code, out, length); }

int CIPCommanfunc::UTF8To16(unsigned short* out, const char* text, int count) { return Text::UTF8To16(out, text, count); }

int CIPCommanfunc::DecodeCharUTF8(const char*& position, const char* end) { return Text::DecodeCharUTF8(position, end); }

void CIPCommanfunc::EncodeCharUTF16(int code, unsigned short* out, int& length) {
    Text::EncodeCharUTF16(code, out, length);
}

int CIPCommanfunc::UTF8CharToWChar(wchar_t* out, const char* text, int size) {
    return Text::UTF8CharToWChar(out, text, size);
}

std::wstring CIPCommanfunc::s2ws(const std::string& text) { return Text::s2ws(text); }

std::string CIPCommanfunc::ws2s(const std::wstring& text) { return Text::ws2s(text); }

// The caller owns the opened stream and must close it with fclose.
FILE* CIPCommanfunc::Lfopen(const wchar_t* path, const wchar_t* mode) { return Text::Lfopen(path, mode); }
