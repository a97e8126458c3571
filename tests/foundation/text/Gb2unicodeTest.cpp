#include "foundation/text/Gb2unicode.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using G = CGb2unicode;

// One conversion through the C library's iconv; the output bytes, or empty when it fails.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (Ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(const std::string& in) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string source = in;
        char out[16];
        char* inPtr = source.data();
        size_t inLeft = source.size();
        char* outPtr = out;
        size_t outLeft = sizeof out;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return {};
        return std::string(out, outPtr);
    }

private:
    iconv_t m_cd;
};

std::string Utf32(unsigned point) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((point >> (8 * i)) & 0xFF);
    return bytes;
}

std::string TwoBytes(unsigned code) {
    return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Every pair of a table decodes and encodes through iconv to its partner, and the keys are
// strictly ascending.
void CheckTable(const unsigned short (*table)[2], int count, int codeColumn, const char* encoding) {
    Iconv decode("UTF-32LE", encoding);
    Iconv encode(encoding, "UTF-32LE");
    ASSERT_TRUE(decode.Ok() && encode.Ok()) << encoding;
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned code = table[i][codeColumn];
        const unsigned point = table[i][1 - codeColumn];
        if (i > 0) {
            ASSERT_LT(table[i - 1][0], table[i][0]) << encoding << " entry " << i;
        }
        if (decode.Convert(TwoBytes(code)) != Utf32(point) || encode.Convert(Utf32(point)) != TwoBytes(code)) {
            if (++mismatches <= 5) ADD_FAILURE() << encoding << " pair " << std::hex << code << " " << point;
        }
    }
    EXPECT_EQ(mismatches, 0) << encoding;
}

}  // namespace

TEST(Gb2unicodeTables, CountsAndRoundTripThroughIconv) {
    EXPECT_EQ(sizeof(G::Unicode_GB2312) / sizeof(G::Unicode_GB2312[0]), 7445u);
    EXPECT_EQ(sizeof(G::gbk_to_unicode) / sizeof(G::gbk_to_unicode[0]), 21791u);
    CheckTable(G::Unicode_GB2312, G::kGb2312Count, 1, "EUC-CN");
    CheckTable(G::gbk_to_unicode, G::kGbkCount, 0, "GBK");
    // The GB 2312 table sorted by code point ends with the full-width yen sign.
    EXPECT_EQ(G::Unicode_GB2312[G::kGb2312Count - 1][0], 0xFFE5);
    EXPECT_EQ(G::Unicode_GB2312[G::kGb2312Count - 1][1], 0xA3A4);
}

TEST(Gb2unicodeCodes, SingleCodes) {
    struct Case { int codePoint; int gb; };
    const Case toGb[] = {
        {0x4E2D, 0xD6D0}, {0x3000, 0xA1A1}, {0x40, 161}, {0x5F, 0}, {0x41, 65}, {0x02, 0x24},
        {10, 10}, {13, 13}, {0x20, 0x20}, {0x7E, 0x7E}, {0x5B, 0}, {0x60, 0}, {0x09, 0}, {0x00, 0},
        {0xFFE5, 0xA3A4}, {0x00B0, 0xA1E3}, {0x554A, 0xB0A1},
        {0x14E2D, 0}, {-1, 0}, {0x4E02, 0},  // beyond 16 bits, negative, GBK-only character
    };
    for (const Case& c : toGb) EXPECT_EQ(G::Unicode2GBcode(c.codePoint), c.gb) << std::hex << c.codePoint;

    EXPECT_EQ(G::GBcode2Unicode(0xD6D0), 0x4E2D);
    EXPECT_EQ(G::GBcode2Unicode(0xA3A4), 0xFFE5);
    EXPECT_EQ(G::GBcode2Unicode(0x8140), 0);
    EXPECT_EQ(G::GBcode2Unicode(65), 0);

    // Zone 16, position 01 plus 160 each: bytes B0 A1.
    EXPECT_EQ(G::gbk2unicode((16 + 160) * 256 + (1 + 160)), 0x554A);
    EXPECT_EQ(G::gbk2unicode(0x8140), 0x4E02);
    EXPECT_EQ(G::gbk2unicode(65), 0);
    EXPECT_EQ(G::gbk2unicode(0xFFFF), 0);
}

TEST(Gb2unicodeStrings, UnicodeToGbWritesOnlyWhenItFits) {
    const wchar_t text[] = {0x4E2D, 0x40, 0x41, 0};
    const char expected[] = "\xD6\xD0..A";
    char out[8];
    for (int capacity : {0, 5}) {
        std::memset(out, 'x', sizeof out);
        int size = capacity;
        EXPECT_EQ(G::strUnicode2GB(text, out, size), 0);
        EXPECT_EQ(size, 6);
        EXPECT_EQ(out[0], 'x');
    }
    int size = 6;
    EXPECT_EQ(G::strUnicode2GB(text, out, size), 1);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);

    // Pass-through, the dollar stand-in, and characters without a code.
    const wchar_t mixed[] = {0x02, L'\n', L'z', L'_', 0x4E02, 0x3000, 0};
    char wide[32];
    size = sizeof wide;
    EXPECT_EQ(G::strUnicode2GB(mixed, wide, size), 1);
    EXPECT_EQ(size, 10);
    EXPECT_STREQ(wide, "$\nz....\xA1\xA1");

    // A null buffer only reports the size.
    size = 100;
    EXPECT_EQ(G::strUnicode2GB(text, nullptr, size), 0);
    EXPECT_EQ(size, 6);
}

TEST(Gb2unicodeStrings, GbToUnicode) {
    wchar_t out[8];
    int size = 8;
    EXPECT_EQ(G::strGB2Unicode("\xB0\xA1" "A", out, size), 1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::wstring(out), std::wstring({0x554A, L'A'}));

    size = 8;
    EXPECT_EQ(G::strGB2Unicode("\xA3\xA4\x80\xA0", out, size), 1);  // 0x80..0xA0 pass through
    EXPECT_EQ(std::wstring(out), std::wstring({0xFFE5, 0x80, 0xA0}));

    // A lone lead byte at the end, and a code outside GB 2312, fail with size 0.
    for (const char* bad : {"A\xB0", "\xA2\xA1"}) {
        out[0] = L'x';
        size = 8;
        EXPECT_EQ(G::strGB2Unicode(bad, out, size), 0);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(out[0], L'x');
    }

    // Too small: nothing written, the needed size reported.
    out[0] = L'x';
    size = 2;
    EXPECT_EQ(G::strGB2Unicode("ab", out, size), 0);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(out[0], L'x');

    // A null text changes nothing.
    size = 5;
    EXPECT_EQ(G::strGB2Unicode(nullptr, out, size), 0);
    EXPECT_EQ(size, 5);
}
