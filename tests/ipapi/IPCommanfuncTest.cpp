#include "ipapi/IPCommanfunc.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"

using C = CIPCommanfunc;

namespace {

// The reference conversion of the C library.
std::string Iconv(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, (iconv_t)-1);
    std::string out(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), size_t(-1));
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return out;
}

std::vector<unsigned short> UnitsOf(const std::string& utf16le) {
    std::vector<unsigned short> units;
    for (size_t i = 0; i + 1 < utf16le.size(); i += 2)
        units.push_back(static_cast<unsigned short>((unsigned char)utf16le[i] | (unsigned char)utf16le[i + 1] << 8));
    return units;
}

}  // namespace

// Valid text of every UTF-8 length converts as the C library converts it, both ways.
TEST(IPText, ConversionsAgreeWithIconvOnValidText) {
    const std::vector<std::string> texts = {"A", "caf\xC3\xA9", "\xE4\xB8\xAD\xE6\x96\x87", "\xF0\x9F\x98\x80",
                                            "mixed \xD0\x96 \xE2\x82\xAC \xF0\x90\x8D\x88 end", ""};
    for (const std::string& text : texts) {
        const std::vector<unsigned short> expected = UnitsOf(Iconv("UTF-16LE", "UTF-8", text));
        std::vector<unsigned short> units(text.size() + 1, 0xFFFF);
        EXPECT_EQ(C::UTF8To16(nullptr, text.c_str(), int(text.size())), int(expected.size()));
        EXPECT_EQ(C::UTF8To16(units.data(), text.c_str(), int(text.size()) + 1), int(text.size()) + 1);
        EXPECT_EQ(std::vector<unsigned short>(units.begin(), units.begin() + expected.size()), expected) << text;

        std::vector<unsigned short> terminated = expected;
        terminated.push_back(0);
        EXPECT_EQ(C::UTF16To8(nullptr, terminated.data(), 0), int(text.size()));
        std::vector<char> back(text.size() + 1, 'x');
        EXPECT_EQ(C::UTF16To8(back.data(), terminated.data(), int(back.size())), int(text.size()));
        EXPECT_STREQ(back.data(), text.c_str());

        const std::wstring wide = C::s2ws(text);
        EXPECT_EQ(C::ws2s(wide), text);
        // Wide text is UTF-32, one element per character.
        const std::string utf32 = Iconv("UTF-32LE", "UTF-8", text);
        std::wstring expectedWide;
        for (size_t i = 0; i + 3 < utf32.size(); i += 4) {
            expectedWide += static_cast<wchar_t>((unsigned char)utf32[i] | (unsigned char)utf32[i + 1] << 8 |
                                                 (unsigned char)utf32[i + 2] << 16 | (unsigned char)utf32[i + 3] << 24);
        }
        EXPECT_EQ(wide, expectedWide) << text;
    }
}

TEST(IPText, ConversionRows) {
    // A surrogate pair becomes four bytes; a lone first unit at the end becomes "?".
    const unsigned short smile[] = {0xD83D, 0xDE00, 0};
    char out[8];
    EXPECT_EQ(C::UTF16To8(out, smile, 8), 4);
    EXPECT_STREQ(out, "\xF0\x9F\x98\x80");
    const unsigned short lone[] = {0xD83D, 0};
    EXPECT_EQ(C::UTF16To8(out, lone, 8), 1);
    EXPECT_STREQ(out, "?");

    // A broken three-byte sequence becomes "?" and the byte that broke it is read again.
    unsigned short units[4] = {9, 9, 9, 9};
    EXPECT_EQ(C::UTF8To16(units, "A\xE4" "A", 3), 3);
    EXPECT_EQ(units[0], 'A');
    EXPECT_EQ(units[1], '?');
    EXPECT_EQ(units[2], 'A');

    // A character above U+FFFF is one wide element (UTF-32) and becomes its four bytes.
    const wchar_t single[] = {0x1F600, 0};
    EXPECT_EQ(C::WCharToUTF8Char(out, single, 8), 4);
    EXPECT_STREQ(out, "\xF0\x9F\x98\x80");
}

// Conversions into a caller's buffer stay inside it and end the text there.
TEST(IPText, SizeLimits) {
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(C::WCharToUTF8Char(out, L"\u00E9", 3), 2);
    EXPECT_STREQ(out, "\xC3\xA9");
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(C::WCharToUTF8Char(out, L"\u00E9", 2), 0);  // the character and a terminator need 3
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[2], 'x');

    wchar_t wide[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(C::UTF8CharToWChar(wide, "abc", 3), 4);
    EXPECT_EQ(wide[0], L'x');
    EXPECT_EQ(C::UTF8CharToWChar(wide, "abc", 4), 0);
    EXPECT_EQ(std::wstring(wide), L"abc");
}

TEST(IPText, Numbers) {
    char narrow[16];
    wchar_t wide[16];
    EXPECT_EQ(C::my_itoa(-2147483647 - 1, narrow), 11);
    EXPECT_STREQ(narrow, "-2147483648");
    EXPECT_EQ(C::my_itoa(-2147483647 - 1, wide), 11);
    EXPECT_EQ(std::wstring(wide), L"-2147483648");
    EXPECT_EQ(C::my_itoa(0, wide), 1);
    EXPECT_EQ(C::wcstol(L"ff", nullptr, 16), 255);
    EXPECT_EQ(C::Wtoi(L" -42x"), -42);
}

TEST(IPText, LfopenRefusesPathsThatDoNotFit) {
    const std::string dir = testsupport::TempDir();
    FILE* f = C::Lfopen(C::s2ws(dir + "/\xE6\x96\x87.txt").c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // A name cut short would open another file.
    const std::wstring longPath = C::s2ws(dir + "/" + std::string(1100, 'a'));
    errno = 0;
    EXPECT_EQ(C::Lfopen(longPath.c_str(), L"wb"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
}
