// Derive units: the flag searches, the cut of GetContent and the reading of the records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateListXml.h"
#include "kernel/template/DeriveUnit.h"

using libRURuzuKernal::CDeriveUnit;
using libRURuzuKernal::CFlagFind;
using libRURuzuKernal::CMarkup;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

// Sets all seven fields, so no case depends on the constructor's values. With the defaults the
// flag looks for a start position and nothing is added to the place found.
CFlagFind Flag(int findType, const wchar_t* flag, bool forwards, int startIndex, int num, int plus = 0,
               int posType = CFlagFind::kStartPos) {
    CFlagFind f;
    f.nFindType = findType;
    f.strFlag = flag;
    f.bStart = forwards;
    f.nStartIndex = startIndex;
    f.nNum = num;
    f.nIndexPlus = plus;
    f.nPosType = posType;
    return f;
}

// Works on a copy and returns it, so it can wrap a Flag call directly inside a table row.
CFlagFind EndFlag(CFlagFind f) {
    f.nPosType = CFlagFind::kEndPos;
    return f;
}

CFlagFind ZoneEnd() { return Flag(CFlagFind::kZoneFiller, L"<", true, 0, 1, 0, CFlagFind::kEndPos); }

}  // namespace

// nIndexPlus is added only after a hit: 2 + 2 gives 4, a miss stays -1, and a hit at 0 with -3
// gives -3. Backwards, nStartIndex counts from the end: skipping 2 characters of "a-b-c-d" leaves
// "a-b-c", whose last dash is at 3. The class \D means a digit here, the opposite of its meaning
// in a regular expression. With nNum 0 a backwards class search in "a1b2c" meets 3, then 1, never
// reaches its count and answers the last one met, 1.
TEST(DeriveUnit, FindIndexCases) {
    const int text = CFlagFind::kText, cls = CFlagFind::kCharClass, zone = CFlagFind::kZoneFiller;
    const struct {
        const wchar_t* what;
        const wchar_t* text;
        CFlagFind flag;
        int expected;
    } cases[] = {
        // Text flags searched forwards: the nNum-th occurrence at or after nStartIndex.
        {L"first", L"xxABxxAB", Flag(text, L"AB", true, 0, 1), 2},
        {L"second, not the first twice", L"xxABxxAB", Flag(text, L"AB", true, 0, 2), 6},
        {L"from the start index", L"xxABxxAB", Flag(text, L"AB", true, 3, 1), 6},
        {L"too few", L"xxABxxAB", Flag(text, L"AB", true, 0, 3), -1},
        {L"nNum 0", L"xxABxxAB", Flag(text, L"AB", true, 0, 0), -1},
        {L"negative start", L"xxABxxAB", Flag(text, L"AB", true, -1, 1), -1},
        {L"start at the end", L"xxABxxAB", Flag(text, L"AB", true, 8, 1), -1},
        {L"start beyond the end", L"xxABxxAB", Flag(text, L"AB", true, 9, 1), -1},
        {L"plus", L"xxABxxAB", Flag(text, L"AB", true, 0, 1, 2), 4},
        {L"a failed search stays -1 whatever is added", L"xxABxxAB", Flag(text, L"Q", true, 0, 1, 2), -1},
        {L"added below 0", L"ABx", Flag(text, L"AB", true, 0, 1, -3), -3},
        // Text flags searched backwards: on the first character of the flag only.
        {L"last", L"a-b-c-d", Flag(text, L"-", false, 0, 1), 5},
        {L"second from the end", L"a-b-c-d", Flag(text, L"-", false, 0, 2), 3},
        {L"skipping the end", L"a-b-c-d", Flag(text, L"-", false, 2, 1), 3},
        {L"negative skip: whole text", L"a-b-c-d", Flag(text, L"-", false, -3, 1), 5},
        {L"nothing left", L"a-b-c-d", Flag(text, L"-", false, 7, 1), -1},
        {L"first character only", L"a-b-c-d", Flag(text, L"-zz", false, 0, 1), 5},
        {L"too few backwards", L"a-b", Flag(text, L"-", false, 0, 2), -1},
        {L"nNum 0 backwards", L"a-b", Flag(text, L"-", false, 0, 0), -1},
        // Classes: the nNum-th met, or the last met when there are fewer.
        {L"\\D first", L"a1b2c", Flag(cls, L"\\D", true, 0, 1), 1},
        {L"\\D third of two", L"a1b2c", Flag(cls, L"\\D", true, 0, 3), 3},
        {L"\\D backwards", L"a1b2c", Flag(cls, L"\\D", false, 0, 1), 3},
        {L"\\D backwards second", L"a1b2c", Flag(cls, L"\\D", false, 0, 2), 1},
        {L"\\D nNum 0", L"a1b2c", Flag(cls, L"\\D", false, 0, 0), 1},
        {L"\\C capitals", L"ab1CdE", Flag(cls, L"\\C", true, 0, 2), 5},
        {L"\\C before \\D", L"A1", Flag(cls, L"\\D\\C", true, 0, 1), 0},
        {L"no capitals", L"ab12", Flag(cls, L"\\C", true, 0, 1), -1},
        {L"unknown class", L"ab12", Flag(cls, L"x", true, 0, 1), -1},
        // Zone filler: 13 when position 14 holds a digit, else the first '<' from 15 on, minus 2.
        {L"digit at 14", L"ABCDEFGHIJKLMN5", Flag(zone, L"<", false, 0, 0), 13},
        {L"filler", L"ABCDEFGHIJKLMNOP<<", Flag(zone, L"<", false, 0, 0), 14},
        {L"filler before 15 only", L"AB<<", Flag(zone, L"<", false, 0, 0), -1},
        {L"filler plus", L"ABCDEFGHIJKLMN5", Flag(zone, L"<", false, 0, 0, 1), 14},
        // Nothing to search.
        {L"other find type", L"abc", Flag(2, L"a", true, 0, 1), -1},
        {L"empty flag", L"abc", Flag(text, L"", true, 0, 1), -1},
        {L"empty text", L"", Flag(text, L"a", true, 0, 1, 5), -1},
    };
    // One unit can serve all rows because text and flag are both passed in. GetContentCases needs
    // fresh positions for each row, since GetContent changes them.
    CDeriveUnit unit;
    for (const auto& c : cases) EXPECT_EQ(unit.FindIndex(c.text, c.flag), c.expected) << c.what;
}

// A position of -1 is looked up through the flags. In "Name:ZHANG;" the colon at 4 plus 1 gives
// start 5, the semicolon at 10 minus 1 gives end 9, and 5 to 9 is "ZHANG".
TEST(DeriveUnit, GetContentCases) {
    const std::wstring digits18 = L"110101199003051234";
    // The same number as above without the "19" at position 6 and with a shorter tail. For type 2
    // the cut puts "19" in front and takes two characters fewer: 6 to 13 becomes "19" plus
    // "900305". A cut of one character leaves no source text, only the "19".
    const std::wstring digits15 = L"110101900305123";
    const struct {
        const char* what;
        // The end position is inclusive, so 6 to 13 is eight characters.
        int start, end, type;
        // Start and end flags share one list and are told apart by nPosType. End flags are tried
        // from the back: in "abcd" the flag for "b" stands last, wins over "c" and gives end 1.
        std::vector<CFlagFind> flags;
        std::wstring source;
        // 0 when the unit has its content, 1 when no valid range came out.
        int answer;
        std::wstring content;
        // The positions the unit holds after the call. They change on failure too: with start 9
        // and end 20 on six characters the end is still clipped to 5.
        int startAfter, endAfter;
    } cases[] = {
        {"fixed positions", 6, 13, 0, {}, digits18, 0, L"19900305", 6, 13},
        {"15 characters, type 2", 6, 13, 2, {}, digits15, 0, L"19900305", 6, 13},
        {"15 characters, type 0", 6, 13, 0, {}, digits15, 0, L"90030512", 6, 13},
        {"18 characters, type 2", 6, 13, 2, {}, digits18, 0, L"19900305", 6, 13},
        {"end clipped", 3, 99, 0, {}, L"abcdef", 0, L"def", 3, 5},
        {"end before start", 4, 2, 0, {}, L"abcdef", 1, L"", 4, 2},
        {"start beyond the text", 9, 20, 0, {}, L"abcdef", 1, L"", 9, 5},
        {"type 2 on one character", 3, 3, 2, {}, digits15, 0, L"19", 3, 3},
        // Flag walks: start flags from the first, end flags from the last.
        {"start and end flags", -1, -1, 0,
         {Flag(0, L":", true, 0, 1, 1), EndFlag(Flag(0, L";", true, 0, 1, -1))}, L"Name:ZHANG;", 0, L"ZHANG", 5, 9},
        {"a failed start flag is passed over", -1, 2, 0,
         {Flag(0, L"Q", true, 0, 1, 2), Flag(0, L"B", true, 0, 1)}, L"xxBxx", 0, L"B", 2, 2},
        {"end flags from the last", -1, -1, 0,
         {Flag(0, L"a", true, 0, 1), EndFlag(Flag(0, L"c", true, 0, 1)), EndFlag(Flag(0, L"b", true, 0, 1))},
         L"abcd", 0, L"ab", 0, 1},
        {"no start found", -1, 3, 0, {Flag(0, L"Q", true, 0, 1)}, L"abcd", 1, L"", -1, 3},
        // Zone-end flags: the start walk stops at them, and they serve only a start beyond 0.
        {"zone end after a start at 0 is not used", -1, -1, 0, {Flag(0, L"P", true, 0, 1), ZoneEnd()},
         L"PABCDEFGHIJKLMNOP<<", 1, L"", 0, -1},
        {"zone end after a later start", -1, -1, 0, {Flag(0, L"A", true, 0, 1), ZoneEnd()}, L"PABCDEFGHIJKLMNOP<<",
         0, L"ABCDEFGHIJKLMNO", 1, 15},
        {"a zone-end flag first stops the start walk", -1, 5, 0, {ZoneEnd(), Flag(0, L"A", true, 0, 1)},
         L"PABCDEF", 1, L"", -1, 5},
    };
    for (const auto& c : cases) {
        CDeriveUnit unit;
        unit.nStartCharIndex = c.start;
        unit.nEndCharIndex = c.end;
        unit.nType = c.type;
        unit.vecFlagFind = c.flags;
        // Text left from an earlier call. Rows that answer 1 expect an empty string, so a failed
        // cut has to clear it.
        unit.strContent = L"old";
        EXPECT_EQ(unit.GetContent(c.source), c.answer) << c.what;
        EXPECT_EQ(unit.strContent, c.content) << c.what;
        EXPECT_EQ(unit.nStartCharIndex, c.startAfter) << c.what;
        EXPECT_EQ(unit.nEndCharIndex, c.endAfter) << c.what;
    }
}

// The first call finds the colon at 2 plus 1 and the semicolon at 5 minus 1, so the unit now holds
// 3 and 4 in place of the two -1 values.
TEST(DeriveUnit, FoundPositionsAreKeptAndAnEmptySourceChangesNothing) {
    CDeriveUnit unit;
    unit.nStartCharIndex = -1;
    unit.nEndCharIndex = -1;
    unit.vecFlagFind = {Flag(0, L":", true, 0, 1, 1), EndFlag(Flag(0, L";", true, 0, 1, -1))};
    ASSERT_EQ(unit.GetContent(L"ab:cd;"), 0);
    EXPECT_EQ(unit.strContent, L"cd");
    // An empty source also answers 0, so the answer alone does not tell a new cut from content
    // kept from the text before.
    EXPECT_EQ(unit.GetContent(L""), 0);
    EXPECT_EQ(unit.strContent, L"cd");
    // The next text is cut at the positions found before.
    EXPECT_EQ(unit.GetContent(L"0123456"), 0);
    EXPECT_EQ(unit.strContent, L"34");
}

TEST(DeriveUnit, ReadsUnitsWithTheirFlags) {
    CMarkup xml;
    ASSERT_TRUE(testsupport::EnterDocument(xml, {Vec("vecDeriveUnit", {
        XmlNode("CDeriveUnit", {{"nIndex", "7"}, {"nType", "2"}, {"nSrcRecogUnitIndex", "3"}, {"nStartCharIndex", "-1"},
                                {"nEndCharIndex", "12"}}, {
            Vec("vecFlagFind", {
                XmlNode("CFlagFind", {{"nFindType", "1"}, {"strFlag", "\\D"}, {"bStart", "2"}, {"nStartIndex", "4"},
                                      {"nNum", "3"}, {"nPosType", "1"}, {"nIndexPlus", "-2"}}),
                XmlNode("CFlagFind", {{"strFlag", "x"}}),
            }),
        }),
        XmlNode("CDeriveUnit", {{"nIndex", "8"}}),
    })}));
    // Four units before the call and two after it: reading replaces the list, while the card and
    // region readers append to theirs.
    std::vector<CDeriveUnit> list(4);
    ASSERT_TRUE(CDeriveUnit::ReadAllInfo(xml, list));
    ASSERT_EQ(list.size(), 2u);
    const CDeriveUnit& a = list[0];
    EXPECT_EQ(a.nIndex, 7);
    EXPECT_EQ(a.nType, 2);
    EXPECT_EQ(a.nSrcRecogUnitIndex, 3);
    EXPECT_EQ(a.nStartCharIndex, -1);
    EXPECT_EQ(a.nEndCharIndex, 12);
    ASSERT_EQ(a.vecFlagFind.size(), 2u);
    const CFlagFind& f = a.vecFlagFind[0];
    EXPECT_EQ(f.nFindType, 1);
    EXPECT_EQ(f.strFlag, L"\\D");
    // The attribute is "2", so this flag is not limited to the text "1" as autoClass is in the
    // card records.
    EXPECT_TRUE(f.bStart);
    EXPECT_EQ(f.nStartIndex, 4);
    EXPECT_EQ(f.nNum, 3);
    EXPECT_EQ(f.nPosType, 1);
    EXPECT_EQ(f.nIndexPlus, -2);
    // Every attribute is read again: nothing carries over to the next flag or unit.
    const CFlagFind& g = a.vecFlagFind[1];
    EXPECT_EQ(g.nFindType, 0);
    EXPECT_FALSE(g.bStart);
    EXPECT_EQ(g.nNum, 0);
    EXPECT_EQ(g.nIndexPlus, 0);
    const CDeriveUnit& b = list[1];
    EXPECT_EQ(b.nIndex, 8);
    EXPECT_EQ(b.nType, 0);
    // A missing position reads as 0, not as the -1 that the flag rows above start from, so a
    // record that wants a search has to write -1 itself.
    EXPECT_EQ(b.nStartCharIndex, 0);
    // The two flags of the first unit are not handed on. The model lists of the text-line
    // detectors behave differently and do carry over.
    EXPECT_TRUE(b.vecFlagFind.empty());
}
