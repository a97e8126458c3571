// Field formatting: the two text searches, FormatChars with its replacement rules, regular-
// expression rules and acceptance checks, and the reading of a format description.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateXml.h"
#include "kernel/template/CharFind.h"
#include "kernel/template/FormatInfo.h"

using libRURuzuKernal::CCharFind;
using libRURuzuKernal::CFormatInfo;
using libRURuzuKernal::CMarkup;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

CRegex Rule(int operation, const wchar_t* pattern, const wchar_t* format = L"") {
    CRegex rule;
    rule.nOperateType = operation;
    rule.regexStr1 = pattern;
    rule.regexStr2 = format;
    rule.Compile();
    return rule;
}

struct FormatCase {
    const char* what;
    const wchar_t* in;   // strInFormat
    const wchar_t* out;  // strOutFormat
    const wchar_t* def;  // strDefault
    std::vector<std::pair<const wchar_t*, const wchar_t*>> replace;  // oldChar, newChar
    std::vector<CRegex> regex;
    int type;
    const wchar_t* source;
    const wchar_t* expected;
};

std::wstring Format(const FormatCase& c, const wchar_t* previous = L"previous") {
    CFormatInfo info;
    info.strInFormat = c.in;
    info.strOutFormat = c.out;
    info.strDefault = c.def;
    for (const auto& [oldChar, newChar] : c.replace) {
        CReplaceChar rule;
        rule.oldChar = oldChar;
        rule.newChar = newChar;
        info.vecCReplaceChar.push_back(rule);
    }
    info.vecCRegex = c.regex;
    CStdStr<wchar_t> output = previous;
    EXPECT_EQ(info.FormatChars(c.source, output, c.type), 1);
    return output;
}

}  // namespace

TEST(CharFind, FindCharsDoesNotRetryTheFailingCharacter) {
    const struct {
        const wchar_t* text;
        const wchar_t* pattern;
        int start, expected;
    } cases[] = {
        {L"XAB", L"AB", 0, 1},   {L"AAB", L"AB", 0, -1},  {L"AAAB", L"AAB", 0, -1}, {L"ABAB", L"AB", 1, 2},
        {L"AB", L"AB", -3, 0},   {L"AB", L"", 0, -1},     {L"", L"A", 0, -1},       {L"ABC", L"C", 5, -1},
        {L"M F", L"M F", 0, 0},  {L"M F", L"M F X", 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CCharFind::FindChars(c.text, c.pattern, c.start), c.expected) << c.pattern << " in " << c.text;
    }
    EXPECT_EQ(CCharFind::FindChars(nullptr, 0, L"A", 1, 0), -1);
}

TEST(CharFind, ReverseFindCharLooksAtOrBeforeStart) {
    EXPECT_EQ(CCharFind::ReverseFindChar(L"a.b.c", L'.', 4), 3);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"a.b.c", L'.', 2), 1);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"a.b.c", L'.', 99), 3);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"a.b.c", L'.', 0), -1);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"a.b.c", L'.', -1), -1);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"", L'.', 0), -1);
}

TEST(FormatInfo, FormatCharsCases) {
    const std::vector<FormatCase> cases = {
        // Empty source: the default, or the output as it was.
        {"empty source, default", L"", L"", L"D", {}, {}, 7, L"", L"D"},
        {"empty source, no default", L"", L"", L"", {{L"O", L"0"}}, {}, 7, L"", L"previous"},
        // A source the output format holds is accepted before any rule.
        {"accepted M", L"", L"M F", L"U", {{L"M", L"X"}}, {}, 7, L"M", L"M"},
        {"accepted F", L"", L"M F", L"", {}, {}, 7, L"F", L"F"},
        {"not accepted, default", L"", L"M F", L"U", {}, {}, 7, L"X", L"U"},
        {"not accepted, no default", L"", L"M F", L"", {}, {}, 7, L"X", L"X"},
        // Dates of types 3, 4, 5 skip every acceptance check; 21 and 22 skip the final one.
        {"type 3 runs the rules", L"", L"M F", L"U", {{L"M", L"X"}}, {}, 3, L"M", L"X"},
        {"type 21 keeps a result not accepted", L"", L"M F", L"U", {}, {}, 21, L"X", L"X"},
        // Plain-text rules replace every occurrence, one per pass.
        {"O to 0", L"", L"", L"", {{L"O", L"0"}}, {}, 7, L"O1OO2O", L"010020"},
        {"AB to nothing", L"", L"", L"", {{L"AB", L""}}, {}, 7, L"xABABy", L"xy"},
        {"AB not found after A", L"", L"", L"", {{L"AB", L""}}, {}, 7, L"xAABy", L"xAABy"},
                {"rules in order", L"", L"", L"", {{L"A", L"B"}, {L"B", L"C"}}, {}, 7, L"AB", L"CC"},
        {"empty oldChar does nothing", L"", L"", L"", {{L"", L"X"}}, {}, 7, L"abc", L"abc"},
        // Wildcards: prefix A, two wildcard positions, suffix B (t = 4, D = 3).
        {"A..B with B three after A", L"", L"", L"", {{L"A..B", L"#"}}, {}, 7, L"xA12Bz", L"x#z"},
        {"A..B moves on to a later B", L"", L"", L"", {{L"A..B", L"#"}}, {}, 7, L"ABxB", L"#"},
        {"A..B stops at position 3", L"", L"", L"", {{L"A..B", L"#"}}, {}, 7, L"zzAB1B", L"zzAB1B"},
        {"A..B without a B", L"", L"", L"", {{L"A..B", L"#"}}, {}, 7, L"A12C", L"A12C"},
        {"leading wildcard", L"", L"", L"", {{L".1", L"#"}}, {}, 7, L"a1b1", L"##"},
        {"trailing wildcard", L"", L"", L"", {{L"A.", L"#"}}, {}, 7, L"xAyAz", L"x##"},
        // A rule's result that the output format holds ends the formatting (not for 3, 4, 5, 22).
        {"accepted during the rules", L"", L"0102 or X", L"", {{L"O", L"0"}, {L"0", L"Z"}}, {}, 7, L"O1O2",
         L"0102"},
        {"type 22 goes on", L"", L"0102 or X", L"", {{L"O", L"0"}, {L"0", L"Z"}}, {}, 22, L"O1O2", L"Z1Z2"},
        // Regular-expression rules.
        {"search joins the groups", L"", L"", L"", {}, {Rule(2, L"([0-9]+)-([0-9]+)")}, 7, L"12-34", L"1234"},
        {"search without groups", L"", L"", L"", {}, {Rule(2, L"[0-9]+")}, 7, L"12-34", L"12-34"},
        {"replace", L"", L"", L"", {}, {Rule(1, L"(\\d+)/(\\d+)", L"$2.$1")}, 7, L"05/1990", L"1990.05"},
        {"other operation", L"", L"", L"", {}, {Rule(3, L"1")}, 7, L"12", L"12"},
        {"rules after replacements", L"", L"", L"", {{L"O", L"0"}}, {Rule(1, L"0", L"o")}, 7, L"O1", L"o1"},
        // Both formats for a type without a formatter: the default, or the source after the
        // replacement rules (the regular-expression results are dropped), then the final check.
        {"type 7, both formats, default", L"YMD", L"ABC", L"D", {{L"x", L"A"}}, {Rule(1, L"z", L"q")}, 7, L"xyz",
         L"D"},
        {"type 7, both formats, no default", L"YMD", L"ABC", L"", {{L"x", L"A"}}, {Rule(1, L"z", L"q")}, 7, L"xyz",
         L"Ayz"},
        {"type 46, both formats, accepted", L"IN", L"Ayz|Byz", L"D", {{L"x", L"A"}}, {}, 46, L"xyz", L"Ayz"},
    };
    for (const FormatCase& c : cases) EXPECT_EQ(Format(c), c.expected) << c.what;
}

TEST(FormatInfo, ARuleThatRecreatesItsMatchStops) {
    // Every pass turns one A into AA, so the rule never runs out of matches by itself.
    const FormatCase c{"A to AA", L"", L"", L"", {{L"A", L"AA"}}, {}, 7, L"A", L""};
    const std::wstring out = Format(c);
    EXPECT_EQ(out, std::wstring(CFormatInfo::kMaxReplacePasses + 1, L'A'));
}

TEST(FormatInfo, ReadsBothRuleListsInEitherOrder) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("CFormatInfo",
        {{"strInFormat", "YYYYMMDD"}, {"strOutFormat", "YYYY-MM-DD"}, {"strDefault", "none"}}, {
            Vec("vecCRegex", {XmlNode("CRegex", {{"nOperateType", "2"}, {"regexStr1", "(\\d+)"}}),
                              XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", "a"}, {"regexStr2", "b"}})}),
            Vec("vecCReplaceChar", {XmlNode("CReplaceChar", {{"oldChar", "O"}, {"newChar", "0"}}),
                                    XmlNode("CReplaceChar", {{"oldChar", "l"}})}),
        })));
    CFormatInfo info;
    info.vecCReplaceChar.resize(5);
    ASSERT_TRUE(info.Read(xml));
    EXPECT_EQ(info.strInFormat, L"YYYYMMDD");
    EXPECT_EQ(info.strOutFormat, L"YYYY-MM-DD");
    EXPECT_EQ(info.strDefault, L"none");
    ASSERT_EQ(info.vecCReplaceChar.size(), 2u);
    EXPECT_EQ(info.vecCReplaceChar[0].oldChar, L"O");
    EXPECT_EQ(info.vecCReplaceChar[0].newChar, L"0");
    EXPECT_EQ(info.vecCReplaceChar[1].oldChar, L"l");
    EXPECT_EQ(info.vecCReplaceChar[1].newChar, L"");
    ASSERT_EQ(info.vecCRegex.size(), 2u);
    EXPECT_EQ(info.vecCRegex[0].nOperateType, 2);
    EXPECT_EQ(info.vecCRegex[0].regexStr1, L"(\\d+)");
    EXPECT_TRUE(info.vecCRegex[0].HasPattern());
    EXPECT_EQ(info.vecCRegex[1].regexStr2, L"b");
    EXPECT_TRUE(xml.GetResult().empty());

    // No "CFormatInfo": false, and the description stays as it was.
    CMarkup other;
    ASSERT_TRUE(testsupport::SetMarkup(other, XmlNode("Other")));
    EXPECT_FALSE(info.Read(other));
    EXPECT_EQ(info.strDefault, L"none");
    EXPECT_EQ(info.vecCReplaceChar.size(), 2u);
}

TEST(FormatInfo, AnInvalidPatternIsDroppedWhenReadAndNoted) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::SetMarkup(xml, XmlNode("CFormatInfo", {}, {
        Vec("vecCRegex", {XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", "(\\d+"}, {"regexStr2", "x"}}),
                          XmlNode("CRegex", {{"nOperateType", "2"}, {"regexStr1", "[b-a]"}}),
                          XmlNode("CRegex", {{"nOperateType", "1"}, {"regexStr1", "1"}, {"regexStr2", "one"}}),
                          XmlNode("CRegex", {{"nOperateType", "5"}, {"regexStr1", "("}})}),
    })));
    CFormatInfo info;
    ASSERT_TRUE(info.Read(xml));
    ASSERT_EQ(info.vecCRegex.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_FALSE(info.vecCRegex[i].HasPattern()) << i;
        EXPECT_TRUE(info.vecCRegex[i].regexStr1.empty()) << i;
    }
    EXPECT_TRUE(info.vecCRegex[2].HasPattern());
    // A rule of an operation that does nothing keeps its text and is not compiled.
    EXPECT_EQ(info.vecCRegex[3].regexStr1, L"(");
    const std::wstring log = xml.GetResult();
    EXPECT_NE(log.find(L"<invalid_regex msg=\"(\\d+\""), std::wstring::npos) << log;
    EXPECT_NE(log.find(L"<invalid_regex msg=\"[b-a]\""), std::wstring::npos) << log;

    // The dropped rules leave the text alone; the valid one still applies.
    CStdStr<wchar_t> out;
    EXPECT_EQ(info.FormatChars(L"a12", out, 7), 1);
    EXPECT_EQ(out, L"aone2");
}

TEST(FieldRegex, InvalidPatternsNeverThrow) {
    EXPECT_EQ(CRegex::Regex_Replace(L"a(b", L"(", L"x"), L"a(b");
    EXPECT_EQ(CRegex::Regex_Search(L"a(b", L"(?<"), L"a(b");
    EXPECT_FALSE(CRegex::Regex_match(L"(", L"("));
    CRegex rule = Rule(1, L"[");
    EXPECT_FALSE(rule.HasPattern());
    EXPECT_EQ(rule.Apply(L"a[b"), L"a[b");
}

TEST(FieldRegex, MatchesUtf8BytesOfWideText) {
    // A full stop matches one byte: the two-byte letter needs two of them.
    EXPECT_EQ(CRegex::Regex_Replace(L"x\u00e9y", L"x..y", L"ok"), L"ok");
    EXPECT_EQ(CRegex::Regex_Replace(L"x\u00e9y", L"x.y", L"ok"), L"x\u00e9y");
    // A literal non-ASCII character matches its byte sequence.
    EXPECT_EQ(CRegex::Regex_Replace(L"\u5e74\u6708", L"\u5e74", L"-"), L"-\u6708");
    EXPECT_EQ(CRegex::Regex_Search(L"\u7537 M", L"(\u7537)"), L"\u7537");
    EXPECT_TRUE(CRegex::Regex_match(L"\u957f\u671f", L"\u957f\u671f"));
}
