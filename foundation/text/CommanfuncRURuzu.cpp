/*
 * Converts text between UTF-8, UTF-16 and wide characters through two decoder and encoder pairs
 * that handle one code point at a time. The decoders advance the caller's pointer, and the
 * encoders advance a count that is also the write position, so the same loop can either measure or
 * write. Wide text on its way to UTF-8 passes through UTF-16 first, which is where surrogate pairs
 * are joined. The number parsers and the file opener build on that path, working on temporary
 * UTF-8 copies.
 */
#include "foundation/text/CommanfuncRURuzu.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A wide character holds one code point (UTF-32): a surrogate or a value beyond U+10FFFF is none.
bool IsScalarValue(long code) { return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// UTF-16 units of wide text, terminated.  Each element is one code point; a surrogate pair held
// as two elements is kept as the pair it is, and any other element that is no code point
// becomes "?".
std::vector<unsigned short> ToUnits16(const wchar_t* in) {
    std::vector<unsigned short> units;
    int count = 0;
    for (const wchar_t* p = in; p && *p; ++p) {
        const long code = static_cast<long>(*p);
        const long next = static_cast<long>(p[1]);
        // The encoder does no bounds check, so room for two units, the most one character takes,
        // is made before each step. The surplus is trimmed after the loop.
        units.resize(static_cast<size_t>(count) + 2);
        if (code >= 0xD800 && code <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            units[count++] = static_cast<unsigned short>(code);
            units[count++] = static_cast<unsigned short>(next);
            ++p;
            continue;
        }
        CCommanfuncRURuzu::EncodeCharUTF16(IsScalarValue(code) ? static_cast<int>(code) : '?', units.data(), count);
    }
    units.resize(static_cast<size_t>(count));
    units.push_back(0);
    return units;
}

// UTF-8 form of wide text, for the C parsers.
std::string Utf8Of(const wchar_t* text) {
    if (!text) return std::string();
    const size_t length = wcslen(text);
    // A code point takes at most four bytes in UTF-8, so this size plus the terminator never cuts
    // the text.
    std::vector<char> buffer(4 * length + 1, 0);
    CCommanfuncRURuzu::WCharToUTF8Char(buffer.data(), text, static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

}  // namespace

int CCommanfuncRURuzu::my_itoa(int value, char* out, int /*radix*/) {
    int n = 0;
    // The sign is removed in unsigned arithmetic because negating INT_MIN as an int would
    // overflow. The longest result, "-2147483648", needs 12 bytes with its terminator.
    unsigned int magnitude = static_cast<unsigned int>(value);
    if (value < 0) {
        out[n++] = '-';
        magnitude = 0u - magnitude;
    }
    const int first = n;
    do {
        out[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    // Digits come out lowest first, so only the part after the sign is reversed: -120 is built as
    // "-021" and becomes "-120".
    std::reverse(out + first, out + n);
    out[n] = '\0';
    return n;
}

int CCommanfuncRURuzu::my_itows(int value, wchar_t* out, int /*radix*/) {
    char buffer[128] = {};
    const int n = my_itoa(value, buffer, 10);
    for (int i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(buffer[i]);
    out[n] = L'\0';
    return n;
}

// Null text becomes an empty string, so it parses as 0, as does text that does not start with a
// number.
double CCommanfuncRURuzu::Wtof(const wchar_t* text) { return atof(Utf8Of(text).c_str()); }

int CCommanfuncRURuzu::Wtoi(const wchar_t* text) { return atoi(Utf8Of(text).c_str()); }

int CCommanfuncRURuzu::wcstol(const wchar_t* text, wchar_t** /*end*/, int radix) {
    return static_cast<int>(strtol(Utf8Of(text).c_str(), nullptr, radix));
}

// Takes the sequence length from the lead byte and shifts in six bits per following byte. E4 B8 AD
// starts at 4, becomes 4 * 64 + 0x38 = 312, then 312 * 64 + 0x2D = 0x4E2D. A null end is allowed
// for terminated text, since the NUL stops a sequence cut short.
int CCommanfuncRURuzu::DecodeCharUTF8(const char*& p, const char* end) {
    const unsigned char lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80) return lead;
    int value;
    int continuations;
    if (!(lead & 0x20)) {
        continuations = 1;
        value = lead & 0x1F;
    } else if (!(lead & 0x10)) {
        continuations = 2;
        value = lead & 0x0F;
    } else if (!(lead & 0x08)) {
        continuations = 3;
        value = lead & 0x07;
    } else {
        return -1;
    }
    while (continuations-- > 0) {
        if (end && p >= end) return -1;
        const unsigned char c = static_cast<unsigned char>(*p);
        // The offending byte is not consumed, so the next call decodes it by itself: C3 41 gives
        // -1 and then "A".
        if (c < 0x80) return -1;
        value = value * 64 + (c & 0x3F);
        ++p;
    }
    return value;
}

// With a null out only the length is added to count. U+20AC falls in the three-byte range and is
// written as E2 82 AC.
void CCommanfuncRURuzu::EncodeCharUTF8(int code, char* out, int& count) {
    const unsigned int c = static_cast<unsigned int>(code);
    int length;
    if (c < 0x80) length = 1;
    else if (c < 0x800) length = 2;
    else if (c < 0x10000) length = 3;
    else length = 4;
    if (out) {
        unsigned char* o = reinterpret_cast<unsigned char*>(out) + count;
        switch (length) {
        case 1:
            o[0] = static_cast<unsigned char>(c);
            break;
        case 2:
            o[0] = static_cast<unsigned char>(0xC0 | ((c >> 6) & 0x1F));
            o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        case 3:
            o[0] = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
            o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        default:
            o[0] = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
            o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            break;
        }
    }
    count += length;
}

int CCommanfuncRURuzu::DecodeCharUTF16(const unsigned short*& p, const unsigned short* end) {
    const unsigned int first = *p++;
    if (first < 0xD800 || first > 0xDFFF) return static_cast<int>(first);
    // The terminator is left unread when a surrogate ends the text, so the caller's loop still
    // sees it and stops.
    if ((end && p >= end) || *p == 0) return -1;
    const unsigned int second = *p++;
    // Each half carries ten bits: D83D DE00 gives 0x3D * 1024 + 0x200 + 0x10000 = 0x1F600.
    return static_cast<int>((((first & 0x3FF) * 1024) | (second & 0x3FF)) + 0x10000);
}

void CCommanfuncRURuzu::EncodeCharUTF16(int code, unsigned short* out, int& count) {
    const unsigned int c = static_cast<unsigned int>(code);
    if (c & 0xFFFF0000u) {
        if (out) {
            // Subtracting 64 after the division by 1024 removes the 0x10000 offset. For 0x1F600,
            // 125 - 64 = 0x3D gives D83D, and the low ten bits give DE00.
            out[count] = static_cast<unsigned short>(0xD800 | (((c / 1024) - 64) & 0x3FF));
            out[count + 1] = static_cast<unsigned short>(0xDC00 | (c & 0x3FF));
        }
        count += 2;
    } else {
        if (out) out[count] = static_cast<unsigned short>(c);
        count += 1;
    }
}

int CCommanfuncRURuzu::UTF8To16(unsigned short* out, const char* in, int length) {
    if (!in || length <= 0) {
        if (out) out[0] = 0;
        return 0;
    }
    const char* p = in;
    const char* end = in + length;
    int units = 0;
    while (p < end) {
        int code = DecodeCharUTF8(p, end);
        if (code == 0) {
            // The terminator is written only when a NUL is decoded within length, so a caller that
            // wants terminated output must count the NUL in length.
            if (out) out[units] = 0;
            break;
        }
        if (code == -1) code = '?';
        EncodeCharUTF16(code, out, units);
    }
    return out ? static_cast<int>(p - in) : units;
}

int CCommanfuncRURuzu::UTF16To8(char* out, const unsigned short* in, int capacity) {
    int count = 0;
    if (out && capacity <= 0) return 0;
    const unsigned short* p = in;
    while (p && *p) {
        int code = DecodeCharUTF16(p, nullptr);
        if (code == -1) code = '?';
        if (out) {
            // A character that does not fit whole ends the text.
            int length = 0;
            // Measures the character first, without writing. With capacity 4, a two-byte character
            // followed by a three-byte one stops at 2 bytes, since 2 + 3 exceeds 4.
            EncodeCharUTF8(code, nullptr, length);
            if (count + length > capacity) break;
        }
        EncodeCharUTF8(code, out, count);
    }
    // Output that fills capacity exactly gets no terminator, so a caller that needs one must hold
    // back a byte.
    if (out && count < capacity) out[count] = '\0';
    return count;
}

int CCommanfuncRURuzu::UTF8CharToWChar(wchar_t* out, const char* in, int capacity) {
    if (!in) in = "";
    const int length = static_cast<int>(strlen(in));
    // The terminator is counted: a text of length L needs L + 1 wide characters at most.
    const int needed = length + 1;
    // The check counts input bytes, not characters: a single three-byte character still asks for 4
    // elements. Each character uses at least one byte, so the loop below cannot overrun out.
    if (!out || capacity < needed) return needed;
    std::fill(out, out + capacity, L'\0');
    const char* p = in;
    const char* end = in + length;
    int n = 0;
    while (p < end) {
        const int code = DecodeCharUTF8(p, end);
        if (code == 0) break;
        // Covers both the decoder's -1 and well-formed sequences that decode to a surrogate or to
        // a value beyond U+10FFFF.
        out[n++] = static_cast<wchar_t>(IsScalarValue(code) ? code : '?');
    }
    return 0;
}

int CCommanfuncRURuzu::WCharToUTF8Char(char* out, const wchar_t* in, int capacity) {
    const std::vector<unsigned short> units = ToUnits16(in);
    // One byte stays for the terminator, so the output always ends inside capacity.
    if (!out || capacity <= 0) return UTF16To8(out, units.data(), 0);
    const int count = UTF16To8(out, units.data(), capacity - 1);
    out[count] = '\0';
    return count;
}

std::wstring CCommanfuncRURuzu::s2ws(const std::string& text) {
    // This is exactly the capacity the converter demands, so it never refuses and its result need
    // not be checked. The text ends at its first NUL.
    std::vector<wchar_t> buffer(text.size() + 1, L'\0');
    UTF8CharToWChar(buffer.data(), text.c_str(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data());
}

std::string CCommanfuncRURuzu::ws2s(const std::wstring& text) {
    std::vector<char> buffer(4 * text.size() + 1, '\0');
    WCharToUTF8Char(buffer.data(), text.c_str(), static_cast<int>(buffer.size()));
    return std::string(buffer.data());
}

FILE* CCommanfuncRURuzu::Lfopen(const wchar_t* path, const wchar_t* mode) {
    if (!path || !mode) return nullptr;
    // A name cut to fit would open another file: refuse what does not fit instead.
    const std::string path8 = ws2s(path);
    const std::string mode8 = ws2s(mode);
    if (path8.size() > 1023 || mode8.size() > 1023) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return fopen(path8.c_str(), mode8.c_str());
}
