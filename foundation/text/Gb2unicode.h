// CGb2unicode: conversion between Unicode code points and the Chinese double-byte codes
// (GB 2312 in its EUC-CN form, and GBK / code page 936) through two read-only tables built
// into the program.  A code is lead byte x 256 + trail byte.
//
//   Unicode2GBcode   code point -> GB 2312 code (kept ASCII passes through), binary search
//   GBcode2Unicode   GB 2312 code -> code point, linear search
//   gbk2unicode      GBK code -> code point, linear search
//   strUnicode2GB    wide text -> GB bytes ("..", two dots, for what has no code)
//   strGB2Unicode    GB bytes -> wide text (fails on a double-byte code not in GB 2312)
//
// The string conversions write their buffer only when the whole result fits; the needed size
// (terminator included) comes back through the size reference either way.
#pragma once

class CGb2unicode {
public:
    static constexpr int kGb2312Count = 7445;
    static constexpr int kGbkCount = 21791;

    // {code point, GB 2312 code}, sorted by code point.
    static const unsigned short Unicode_GB2312[kGb2312Count][2];
    // {GBK code, code point}, sorted by code.
    static const unsigned short gbk_to_unicode[kGbkCount][2];

    CGb2unicode() = default;
    ~CGb2unicode() = default;

    // The GB code of a character, the character itself for the ASCII it keeps (LF, CR,
    // U+0020..U+005A, U+0061..U+007E), 0x24 for U+0002, 161 for '@', otherwise 0.
    static int Unicode2GBcode(int codePoint);
    // The code point of a GB 2312 code, 0 when it is not in the table.
    static int GBcode2Unicode(int gbCode);
    // The code point of a double-byte GBK code, 0 when it is not in the table.
    static int gbk2unicode(int gbkCode);

    // 1 when the GB bytes and their NUL fitted into size bytes of out and were written, else 0
    // (out untouched).  size receives the bytes needed, NUL included.
    static int strUnicode2GB(const wchar_t* text, char* out, int& size);
    // 1 when the wide text and its terminator fitted into size characters of out and were
    // written, else 0 (out untouched).  size receives the characters needed, terminator
    // included, or 0 when a double-byte code is not in GB 2312; a null text leaves it as it is.
    static int strGB2Unicode(const char* bytes, wchar_t* out, int& size);
};
