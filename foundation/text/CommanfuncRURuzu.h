// Text helpers used wherever wide text (4-byte wchar_t) meets bytes: numbers to and from text,
// UTF-8 <-> wide text, standard-string conversions and fopen by wide path.  Wide text is UTF-32:
// one code point per element, so a character outside the BMP is one element.  On the way to
// UTF-8 a surrogate pair held as two elements (text read from UTF-16 files) still becomes its one
// character; an element that is no code point (a lone surrogate, a value beyond U+10FFFF)
// becomes "?", as malformed UTF-8 does on the way in.
//
// Decoders return a code point, 0 at the end of text and -1 for a malformed sequence; the
// transcoders write "?" in place of every -1.  Encoders add the units they write (or would
// write, given no output) to a running count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CCommanfuncRURuzu {
public:
    CCommanfuncRURuzu() = default;
    ~CCommanfuncRURuzu() = default;

    // Decimal text of value (the radix is accepted for compatibility and ignored).
    static int my_itoa(int value, char* out, int radix);
    // Wide decimal text of value; out holds at least 12 characters and the terminator.
    static int my_itows(int value, wchar_t* out, int radix);

    static double Wtof(const wchar_t* text);
    static int Wtoi(const wchar_t* text);
    static int wcstol(const wchar_t* text, wchar_t** end, int radix);

    static int DecodeCharUTF8(const char*& p, const char* end);
    static void EncodeCharUTF8(int code, char* out, int& count);
    static int DecodeCharUTF16(const unsigned short*& p, const unsigned short* end);
    static void EncodeCharUTF16(int code, unsigned short* out, int& count);

    // With out: converts and returns the input bytes consumed (terminator included); without:
    // returns the UTF-16 units needed.
    static int UTF8To16(unsigned short* out, const char* in, int length);
    // Bytes written (or needed, without out), terminator not counted.  Never writes past
    // capacity: a text that does not fit is cut at the last whole character; the terminator
    // follows whenever there is room for it.
    static int UTF16To8(char* out, const unsigned short* in, int capacity);

    // 0 when converted (one element per character); otherwise the capacity needed (the input's
    // bytes and the terminator), and out is untouched.
    static int UTF8CharToWChar(wchar_t* out, const char* in, int capacity);
    // Bytes written, terminator not counted; the output is always terminated inside capacity.
    static int WCharToUTF8Char(char* out, const wchar_t* in, int capacity);

    static std::wstring s2ws(const std::string& text);
    static std::string ws2s(const std::wstring& text);

    // fopen by wide path and mode; NULL (errno ENAMETOOLONG) when either does not fit 1023 bytes.
    static FILE* Lfopen(const wchar_t* path, const wchar_t* mode);
};
