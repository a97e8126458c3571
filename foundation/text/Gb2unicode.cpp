#include "foundation/text/Gb2unicode.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// ASCII characters that pass through both directions as their own byte.
bool KeptAscii(int c) {
    return c == 10 || c == 13 || (c >= 0x20 && c <= 0x5A) || (c >= 0x61 && c <= 0x7E);
}

// Linear search of a pair table by its key column; the other column of the first match, or 0.
template <size_t N>
int FindByColumn(const unsigned short (&table)[N][2], int key, int keyColumn) {
    const auto* hit = std::find_if(std::begin(table), std::end(table),
                                   [&](const unsigned short (&pair)[2]) { return pair[keyColumn] == key; });
    return hit == std::end(table) ? 0 : (*hit)[1 - keyColumn];
}

// Reports the size the result needs (terminator included) through size, and copies the result
// with its terminator into out only when size (the capacity) is larger than its length.
template <class C>
int HandBack(const std::basic_string<C>& result, C* out, int& size) {
    const int n = static_cast<int>(result.size());
    const int capacity = size;
    size = n + 1;
    if (!out || capacity <= n) return 0;
    std::copy(result.c_str(), result.c_str() + n + 1, out);
    return 1;
}

}  // namespace

int CGb2unicode::Unicode2GBcode(int codePoint) {
    if (codePoint == 0x02) return 0x24;
    if (codePoint == 10 || codePoint == 13) return codePoint;
    if (codePoint == 0x40) return 161;
    if (KeptAscii(codePoint)) return codePoint;
    // Compare as int: a value beyond 16 bits must not match its low half.
    const auto* hit = std::lower_bound(std::begin(Unicode_GB2312), std::end(Unicode_GB2312), codePoint,
                                       [](const unsigned short (&pair)[2], int key) { return pair[0] < key; });
    if (hit != std::end(Unicode_GB2312) && (*hit)[0] == codePoint) return (*hit)[1];
    return 0;
}

int CGb2unicode::GBcode2Unicode(int gbCode) { return FindByColumn(Unicode_GB2312, gbCode, 1); }

int CGb2unicode::gbk2unicode(int gbkCode) { return FindByColumn(gbk_to_unicode, gbkCode, 0); }

int CGb2unicode::strUnicode2GB(const wchar_t* text, char* out, int& size) {
    std::string bytes;
    if (text) {
        for (const wchar_t* p = text; *p; ++p) {
            const int c = static_cast<int>(*p);
            if (c == 0x02) {
                bytes += '$';
            } else if (c != 0x40 && KeptAscii(c)) {
                bytes += static_cast<char>(c);
            } else {
                // Only a double-byte code is written; '@' (161) and characters without a code
                // take the width of a double-byte character.
                const int code = Unicode2GBcode(c);
                if (code > 0xFF) {
                    bytes += static_cast<char>(code >> 8);
                    bytes += static_cast<char>(code & 0xFF);
                } else {
                    bytes += "..";
                }
            }
        }
    }
    return HandBack(bytes, out, size);
}

int CGb2unicode::strGB2Unicode(const char* bytes, wchar_t* out, int& size) {
    if (!bytes) return 0;
    std::wstring text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    while (*p) {
        if (*p >= 0xA1) {
            const int point = GBcode2Unicode(p[0] * 256 + p[1]);
            if (point == 0) {
                size = 0;
                return 0;
            }
            text += static_cast<wchar_t>(point);
            p += 2;
        } else {
            text += static_cast<wchar_t>(*p);
            ++p;
        }
    }
    return HandBack(text, out, size);
}
