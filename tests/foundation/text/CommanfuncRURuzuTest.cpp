#include "foundation/text/CommanfuncRURuzu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"

using C = CCommanfuncRURuzu;

TEST(TextNumbers, ItoaWritesDecimalWhateverTheRadix) {
    struct Case { int value; int radix; const char* text; };
    const Case cases[] = {{0, 10, "0"}, {-2147483648, 10, "-2147483648"}, {255, 16, "255"},
                          {2147483647, 10, "2147483647"}, {-7, 10, "-7"}};
    for (const Case& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(C::my_itoa(c.value, buffer, c.radix), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
        wchar_t wide[16];
        EXPECT_EQ(C::my_itows(c.value, wide, c.radix), static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(C::ws2s(wide), c.text);
    }
}

TEST(TextNumbers, ParsersFollowTheCLibrary) {
    EXPECT_EQ(C::Wtoi(L"12abc"), 12);
    EXPECT_EQ(C::Wtoi(L"abc"), 0);
    EXPECT_EQ(C::Wtoi(L"  -42"), -42);
    EXPECT_EQ(C::Wtoi(L""), 0);
    EXPECT_DOUBLE_EQ(C::Wtof(L"3.5"), 3.5);
    EXPECT_EQ(C::wcstol(L"ff", nullptr, 16), 255);
    EXPECT_EQ(C::wcstol(L"101", nullptr, 2), 5);
}

TEST(TextUtf8, DecoderTable) {
    struct Case { std::string bytes; std::vector<int> codes; };
    const std::vector<Case> cases = {
        {"A", {'A'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE4\xB8\xAD", {0x4E2D}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {-1}},             // lone lead at the end
        {"\xFF", {-1}},
        {"\xC3" "A", {-1, 'A'}},    // the A is not consumed by the broken sequence
        {"\x80\x80", {0}},          // stray continuation read as a two-byte lead
        {"\xB8", {-1}},
    };
    for (const Case& c : cases) {
        const char* p = c.bytes.data();
        const char* end = p + c.bytes.size();
        std::vector<int> got;
        while (p < end) got.push_back(C::DecodeCharUTF8(p, end));
        EXPECT_EQ(got, c.codes) << "input of " << c.bytes.size() << " bytes";
    }
}

// Wide text is UTF-32: a character above U+FFFF is one element both ways.  A surrogate pair held
// as two elements (text read from UTF-16 files) still becomes its character; an element that is
// no code point becomes "?".
TEST(TextUtf8, WideTextHoldsOneCodePointPerElement) {
    wchar_t wide[8];
    ASSERT_EQ(C::UTF8CharToWChar(wide, "\xF0\x9F\x98\x80" "a", 8), 0);
    EXPECT_EQ(wide[0], 0x1F600);
    EXPECT_EQ(wide[1], L'a');
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(C::s2ws("\xF0\x90\x80\xB6"), std::wstring(1, wchar_t(0x10036)));

    struct Case { std::wstring wide; std::string bytes; };
    const std::vector<Case> cases = {
        {std::wstring{wchar_t(0x1F600)}, "\xF0\x9F\x98\x80"},
        {std::wstring{wchar_t(0x10036), L'6'}, "\xF0\x90\x80\xB6" "6"},
        {std::wstring{wchar_t(0x10FFFF)}, "\xF4\x8F\xBF\xBF"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},  // a pair of two elements
        {std::wstring{wchar_t(0xD83D), L'A'}, "?A"},                               // a lone surrogate
        {std::wstring{L'A', wchar_t(0xDE00)}, "A?"},
        {std::wstring{wchar_t(0x110000), L'b'}, "?b"},                             // beyond Unicode
    };
    for (const Case& c : cases) {
        char bytes[16];
        EXPECT_EQ(C::WCharToUTF8Char(bytes, c.wide.c_str(), 16), static_cast<int>(c.bytes.size())) << c.bytes;
        EXPECT_EQ(std::string(bytes), c.bytes);
        EXPECT_EQ(C::ws2s(c.wide), c.bytes);
    }
    // A four-byte character that does not fit whole is left out; the text still ends inside.
    char small[4] = {'x', 'x', 'x', 'x'};
    const wchar_t smile[] = {0x1F600, 0};
    EXPECT_EQ(C::WCharToUTF8Char(small, smile, 4), 0);
    EXPECT_EQ(small[0], '\0');
}

TEST(TextUtf8, WidePathAboveTheBmpOpensItsOwnFile) {
    const std::string dir = testsupport::TempDir();
    const std::string right = dir + "/\xF0\x9F\x98\x80.txt";  // U+1F600
    const std::string wrong = dir + "/\xEF\x98\x80.txt";      // U+F600, its low 16 bits
    std::ofstream(right) << "right";
    std::ofstream(wrong) << "wrong";
    FILE* file = C::Lfopen(C::s2ws(right).c_str(), L"rb");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 5, file), 5u);
    std::fclose(file);
    EXPECT_STREQ(text, "right");
}

TEST(TextUtf8, MalformedBecomesQuestionMark) {
    EXPECT_EQ(C::s2ws("\xC3"), L"?");
    EXPECT_EQ(C::s2ws("\xFF"), L"?");
    EXPECT_EQ(C::s2ws("\xC3" "A"), L"?A");
    EXPECT_EQ(C::s2ws("caf\xC3\xA9"), L"caf\u00E9");
    EXPECT_EQ(C::ws2s(L"caf\u00E9"), "caf\xC3\xA9");
}

TEST(TextUtf8, TooSmallWideBufferIsLeftUntouched) {
    wchar_t out[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(C::UTF8CharToWChar(out, "ab", 2), 3);
    EXPECT_EQ(out[0], L'x');
    EXPECT_EQ(out[1], L'x');
    EXPECT_EQ(C::UTF8CharToWChar(out, "ab", 3), 0);
    EXPECT_EQ(std::wstring(out), L"ab");
}

TEST(TextUtf16, SurrogateHandling) {
    const unsigned short loneHighThenA[] = {0xD83D, 'A', 0};
    const unsigned short* p = loneHighThenA;
    EXPECT_EQ(C::DecodeCharUTF16(p, nullptr), ((0xD83D & 0x3FF) * 1024 | ('A' & 0x3FF)) + 0x10000);
    const unsigned short loneAtEnd[] = {'A', 0xD83D, 0};
    char out[16];
    EXPECT_EQ(C::UTF16To8(out, loneAtEnd, 16), 2);
    EXPECT_STREQ(out, "A?");
    int count = 0;
    unsigned short units[2];
    C::EncodeCharUTF16(0x1F600, units, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
}

// The conversion never writes past its capacity: a text that does not fit is cut before the first
// character that does not fit whole, and the terminator follows whenever there is room for it.
TEST(TextUtf16, Utf16To8NeverWritesPastCapacity) {
    const unsigned short abcd[] = {'a', 'b', 'c', 'd', 0};
    struct Case { int capacity; int written; bool terminated; };
    const Case cases[] = {{1, 1, false}, {3, 3, false}, {4, 4, false}, {5, 4, true}, {9, 4, true}};
    for (const Case& c : cases) {
        std::vector<char> buffer(16, 'x');
        EXPECT_EQ(C::UTF16To8(buffer.data(), abcd, c.capacity), c.written) << c.capacity;
        EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(c.written)), std::string("abcd", c.written));
        EXPECT_EQ(buffer[static_cast<size_t>(c.written)], c.terminated ? '\0' : 'x') << c.capacity;
        for (int i = c.capacity; i < 16; ++i) EXPECT_EQ(buffer[i], 'x') << "byte " << i << " written";
    }
    EXPECT_EQ(C::UTF16To8(nullptr, abcd, 0), 4);

    // A three-byte character that does not fit whole is left out, and the text is terminated.
    const unsigned short han[] = {'a', 0x4E2D, 0};
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(C::UTF16To8(out, han, 3), 1);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(C::UTF16To8(out, han, 0), 0);

    // The wide-text form always ends inside its buffer.
    char narrow[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(C::WCharToUTF8Char(narrow, L"abcd", 4), 3);
    EXPECT_STREQ(narrow, "abc");
}

TEST(TextUtf8, LengthOnlyModes) {
    EXPECT_EQ(C::UTF8To16(nullptr, "\xF0\x9F\x98\x80" "a", 5), 3);
    unsigned short out[8];
    EXPECT_EQ(C::UTF8To16(out, "ab", 3), 3);
    EXPECT_EQ(out[2], 0);
}

TEST(TextFiles, LfopenOpensByWidePathAndRefusesOverlongPaths) {
    const std::string dir = testsupport::TempDir();
    const std::wstring path = C::s2ws(dir + "/\xE6\x96\x87\xE4\xBB\xB6.txt");
    FILE* f = C::Lfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    f = C::Lfopen(path.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // 600 CJK characters need 1800 bytes: refused, not cut short and opened elsewhere.
    std::wstring longPath = C::s2ws(dir + "/") + std::wstring(600, L'\u6587');
    EXPECT_EQ(C::Lfopen(longPath.c_str(), L"wb"), nullptr);
    EXPECT_EQ(C::Lfopen(nullptr, L"rb"), nullptr);
}
