/*
 * Pins down how CStdStr and its helpers ssasn and ssadd treat edge cases: positions outside the
 * text, null pointers, embedded NULs and arguments that point into the string being changed. The
 * tests share no state, but several reuse one string through successive calls, so the order of
 * lines within a test matters.
 */
#include "foundation/text/StdStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using W = CStdStr<wchar_t>;

TEST(StdStr, SubstringsClampToTheText) {
    const W abc(L"abc");
    const W abcdef(L"abcdef");
    struct Case { W got; const wchar_t* want; };
    // A negative start becomes 0 without shortening the count, so Mid(-2, 2) still gives two
    // characters. The count 0x7FFFFFFF has to be cut to the five remaining characters without
    // overflowing in start + count.
    const Case cases[] = {
        {abc.Left(-3), L""},       {abc.Right(0), L""},       {abc.Mid(5, 2), L""},
        {abc.Mid(3, 1), L""},      {abc.Left(10), L"abc"},    {abc.Right(10), L"abc"},
        {abc.Left(2), L"ab"},      {abc.Right(2), L"bc"},     {abcdef.Mid(-2, 2), L"ab"},
        {abcdef.Mid(4, 10), L"ef"}, {abcdef.Mid(1, -1), L""}, {abcdef.Mid(2, 3), L"cde"},
        {abcdef.Mid(1, 0x7FFFFFFF), L"bcdef"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(StdStr, FindAnswersIndexFromTheBeginningOrMinusOne) {
    const W abc(L"abc");
    const W abcabc(L"abcabc");
    EXPECT_EQ(abc.Find(L""), 0);
    EXPECT_EQ(abc.Find(L"", 3), 3);
    EXPECT_EQ(abc.Find(L"", 4), -1);
    // Find refuses a negative start, whereas Mid clamps it to 0.
    EXPECT_EQ(abc.Find(L"a", -1), -1);
    EXPECT_EQ(abcabc.Find(L"c", 1), 2);
    EXPECT_EQ(abcabc.Find(L"a", 1), 3);
    EXPECT_EQ(abcabc.Find(L"x"), -1);
    EXPECT_EQ(abcabc.Find(L"bca"), 1);
}

TEST(StdStr, InsertDeleteClampPositions) {
    // Position -1 appends just like the end position 3; it does not insert at the front.
    for (int at : {-1, 3}) {
        W s(L"abc");
        EXPECT_EQ(s.Insert(at, L"x"), 4);
        EXPECT_EQ(s, L"abcx");
    }
    W s(L"abc");
    EXPECT_EQ(s.Insert(0, L"x"), 4);
    EXPECT_EQ(s, L"xabc");
    EXPECT_EQ(s.Insert(1, nullptr), 4);
    // The source "bc" lies in the buffer that the insertion shifts, so its original content has to
    // survive the move: x + bc + abc.
    EXPECT_EQ(s.Insert(1, s.c_str() + 2), 6);  // text taken from the string itself
    EXPECT_EQ(s, L"xbcabc");

    struct Case { int index, count; const wchar_t* want; };
    // A negative index counts as 0, so {-5, 1} removes the a. A negative count removes everything
    // from the index on, unlike in Mid, where it selects nothing.
    const Case cases[] = {{-5, 1, L"bc"}, {1, -1, L"a"}, {3, 1, L"abc"}, {1, 10, L"a"}, {0, 0, L"abc"}, {1, 1, L"ac"}};
    for (const Case& c : cases) {
        W d(L"abc");
        EXPECT_EQ(d.Delete(c.index, c.count), static_cast<int>(std::wcslen(c.want)));
        EXPECT_EQ(d, c.want) << c.index << "," << c.count;
    }
}

TEST(StdStr, ReplaceNeverRescansItsOwnOutput) {
    struct Case { const wchar_t* text; const wchar_t* old; const wchar_t* rep; int count; const wchar_t* want; };
    // The search resumes behind the inserted text. Otherwise replacing x by "xyx" would never end,
    // and "aaaa" with "aa" to "a" would shrink beyond "aa". A null replacement deletes.
    const Case cases[] = {
        {L"abc", L"", L"x", 0, L"abc"},     {L"abc", nullptr, L"x", 0, L"abc"},
        {L"abcb", L"b", nullptr, 2, L"ac"}, {L"aaa", L"a", L"aa", 3, L"aaaaaa"},
        {L"aaaa", L"aa", L"a", 2, L"aa"},   {L"xyx", L"x", L"xyx", 2, L"xyxyxyx"},
    };
    for (const Case& c : cases) {
        W s(c.text);
        EXPECT_EQ(s.Replace(c.old, c.rep), c.count);
        EXPECT_EQ(s, c.want);
    }
}

TEST(StdStr, TrimAndCaseTouchAsciiOnly) {
    // The last ASCII space goes, then the ideographic space U+3000 stops the trimming and stays.
    W s(L" \t\r\nabc\x3000 ");
    s.TrimLeft().TrimRight();
    EXPECT_EQ(s, L"abc\x3000");
    W spaces(L"   ");
    EXPECT_TRUE(spaces.TrimLeft().empty());
    W spaces2(L" \x0b\x0c ");
    EXPECT_TRUE(spaces2.TrimRight().empty());
    W nbsp(L"\x00A0x\x001C");
    EXPECT_EQ(nbsp.TrimLeft().TrimRight(), L"\x00A0x\x001C");

    W upper(L"a\x00E9z\xFF41");
    EXPECT_EQ(upper.ToUpper(std::locale()), L"A\x00E9Z\xFF41");
    // The literal is split because B is a hex digit and would otherwise become part of the escape.
    W lower(L"\x00C4" L"B");
    EXPECT_EQ(lower.MakeLower(), L"\x00C4" L"b");
}

TEST(StdStr, AssignmentAcceptsNullAndOwnText) {
    W s(L"abcdef");
    // The source is the string's own tail, so it must not be overwritten or released before it has
    // been copied.
    s = s.c_str() + 2;
    EXPECT_EQ(s, L"cdef");
    s = s.c_str() + s.size();  // the terminator
    EXPECT_TRUE(s.empty());
    s = L"x";
    s = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(s.empty());
    W t(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(t.empty());
    W u(nullptr, 0ul);
    EXPECT_TRUE(u.empty());
    const wchar_t withNul[] = {L'a', 0, L'b'};
    // An explicit length keeps the NUL in the middle; reading up to the terminator would give one
    // character.
    W v(withNul, 3ul);
    EXPECT_EQ(v.size(), 3u);
    W& self = v;
    v = self;
    EXPECT_EQ(v.size(), 3u);
}

TEST(StdStr, NarrowAssignAndAppend) {
    W s(L"old");
    ssasn(s, "MRZ<<12");
    EXPECT_EQ(s, L"MRZ<<12");
    ssasn(s, "");
    EXPECT_TRUE(s.empty());
    s = L"x";
    ssasn(s, static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.empty());
    ssasn(s, "ab\xFF" "cd");  // conversion stops at the byte the classic locale cannot convert
    EXPECT_EQ(s, L"ab");

    W a(L"abc");
    ssadd(a, nullptr);
    EXPECT_EQ(a, L"abc");
    // Dropping spare capacity makes it likely that the append reallocates, which would leave a
    // pointer into the old buffer dangling.
    a.shrink_to_fit();
    ssadd(a, a.c_str() + 1);  // appends its own tail, even when the append reallocates
    EXPECT_EQ(a, L"abcbc");
    ssadd(a, L"");
    EXPECT_EQ(a, L"abcbc");
}

TEST(StdStr, ConcatenationForms) {
    const W a(L"ab");
    EXPECT_EQ(a + W(L"cd"), L"abcd");
    EXPECT_EQ(a + L"c", L"abc");
    EXPECT_EQ(a + L'!', L"ab!");
    EXPECT_EQ(L"x" + a, L"xab");
    EXPECT_EQ(static_cast<const wchar_t*>(nullptr) + a, L"ab");
    const wchar_t nul[] = {L'z', 0};
    W b(nul, 2ul);
    W c(a);
    c += b;
    EXPECT_EQ(c.size(), 4u);  // the embedded NUL travels along
    // Equal size means that the class adds no members, so its objects can serve as plain
    // std::wstring, as the reference below does.
    static_assert(sizeof(W) == sizeof(std::wstring), "no data of its own");
    std::vector<W> list{a, W(L"q")};
    const std::wstring& plain = list[1];
    EXPECT_EQ(plain, L"q");
}

// FormatV takes a va_list, which only a variadic function can build, hence this wrapper.
static void FormatThrough(CStdStr<char>& s, const char* format, ...) {
    va_list args;
    va_start(args, format);
    s.FormatV(format, args);
    va_end(args);
}

TEST(StdStr, FormatIsBoundedByTheFormatLength) {
    CStdStr<char> s;
    s.Fmt("%x", 176);
    EXPECT_EQ(s, "b0");
    s.Fmt("%s", std::string(2000, 'y').c_str());
    // The limit is the format's length plus 1022: "%s" has two characters, so 1024 of the 2000
    // remain.
    EXPECT_EQ(s.size(), 2u + 1022u);
    s.Fmt("%d-%s", -5, "ok");
    EXPECT_EQ(s, "-5-ok");
    // The string still holds "-5-ok" here, so a null format has to clear it, not merely leave it
    // alone.
    FormatThrough(s, nullptr);
    EXPECT_TRUE(s.empty());
}
