// CIPCommanfunc: the image-processing side's text and number helpers.  Wide text (4-byte
// wchar_t) meets bytes here: numbers to and from text, UTF-8 <-> UTF-16 units widened into
// wchar_t, standard-string conversions and fopen by wide path.
//
// Every operation is the foundation's (CCommanfuncRURuzu) with the same contract, so the two
// sides can never drift apart; this class adds only its own number writers (a wide my_itoa and a
// narrow one without the radix).  Reminders of the contracts:
//   - wide text is UTF-32, one code point per element (a surrogate pair held as two elements is
//     still read as its one character on the way to UTF-8);
//   - invalid UTF-8 and lone surrogates never stop a conversion: they become "?";
//   - a conversion into a caller's buffer never writes past the given size, stops before the
//     first character that does not fit whole, and always ends the text inside the buffer;
//   - UTF8CharToWChar answers a buffer that is too small with the size it needs, untouched;
//   - Lfopen refuses (NULL, errno ENAMETOOLONG) a path or mode whose UTF-8 form does not fit
//     1023 bytes, rather than opening a file of a shortened name.
#pragma once

#include <cstdio>
#include <string>

class CIPCommanfunc {
public:
    CIPCommanfunc() = default;
    ~CIPCommanfunc() = default;

    // Decimal text of n with a leading "-" when negative, terminated; the number of characters
    // written (sign and digits).  The buffer holds at least 12 characters.
    static int my_itoa(int n, wchar_t* out);
    static int my_itoa(int n, char* out);

    static int Wtoi(const wchar_t* text);
    // strtol of the text's UTF-8 form in the radix, cut to int; end is not written.
    static int wcstol(const wchar_t* text, wchar_t** end, int radix);

    // Bytes written without the terminator.
    static int WCharToUTF8Char(char* out, const wchar_t* text, int size);
    static int UTF16To8(char* out, const unsigned short* text, int size);
    static int DecodeCharUTF16(const unsigned short*& position, const unsigned short* end);
    static void EncodeCharUTF8(int code, char* out, int& length);
    static int UTF8To16(unsigned short* out, const char* text, int count);
    static int DecodeCharUTF8(const char*& position, const char* end);
    static void EncodeCharUTF16(int code, unsigned short* out, int& length);
    // 0 when converted; otherwise the size needed (byte length + 1) and out is untouched.
    static int UTF8CharToWChar(wchar_t* out, const char* text, int size);

    static std::wstring s2ws(const std::string& text);
    static std::string ws2s(const std::wstring& text);

    static FILE* Lfopen(const wchar_t* path, const wchar_t* mode);
};
