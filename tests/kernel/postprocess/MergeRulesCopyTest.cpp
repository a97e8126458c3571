// Merge rules that copy, insert and edit text at fixed positions (1, 2, 4, 21, 22, 29, 42, 44, 47).
#include "MergeRuleFixture.h"
#include "kernel/postprocess/DateProcess.h"

using namespace mergerule_test;

TEST_F(MergeRuleTest, CopyAndPositionRulesTable) {
    const RuleCase cases[] = {
        // 2: insert S into D
        {2, -1, L"", L"", L"xy", L"abc", true, L"xy", L"abcxy"},
        {2, 1, L"", L"", L"xy", L"abc", true, L"xy", L"axybc"},
        {2, 3, L"", L"", L"xy", L"abc", true, L"xy", L"abc"},  // the length of D: nothing
        {2, -2, L"", L"", L"xy", L"abc", true, L"xy", L"abc"},
        // 4: insert strSrc, synchronous into S with S's own length
        {4, 0, L"-", L"", L"xy", L"abc", true, L"xy", L"-abc"},
        {4, 2, L"-", L"", L"xyz", L"abc", true, L"xy-z", L"ab-c", 1, 1},
        {4, 2, L"-", L"", L"xy", L"abc", true, L"xy", L"ab-c", 1, 1},  // 2 lies outside S
        // 21 / 22: strSrc n after the start / before the end
        {21, 0, L"-", L"", L"", L"abc", true, L"", L"-abc"},
        {22, 0, L"-", L"", L"", L"abc", true, L"", L"abc-"},
        {21, 2, L"-", L"", L"", L"abc", true, L"", L"ab-c"},
        {22, 2, L"-", L"", L"", L"abc", true, L"", L"a-bc"},
        {21, 9, L"-", L"", L"", L"abc", true, L"", L"abc-"},
        {22, 9, L"-", L"", L"", L"abc", true, L"", L"-abc"},
        {21, -5, L"-", L"", L"", L"abc", true, L"", L"-abc"},
        {22, -5, L"-", L"", L"", L"abc", true, L"", L"abc-"},
        {21, -1, L"-", L"", L"", L"abc", true, L"", L""},
        {22, -1, L"-", L"", L"", L"abc", true, L"", L""},
        // 29: the first bMeet and last bSynchronous characters of the trimmed source
        {29, 0, L"", L"", L" abcdefg ", L"x", true, L"abcfg", L"abcfg", 3, 2},
        {29, 0, L"", L"", L"abcdefg", L"x", true, L"", L"", 0, 0},
        {29, 0, L"", L"", L"abc", L"x", true, L"abcbc", L"abcbc", 3, 2},  // overlapping ends
        {29, 0, L"", L"", L"", L"x", false, L"", L"x", 3, 2},
        {29, 0, L"", L"", L"abc", L"x", false, L"abc", L"x", -1, 2},
        // 42: one character at p, or the ends while strSrc stands there
        {42, 1, L"", L"XY", L"s", L"abc", true, L"s", L"aXYc"},
        {42, 2, L"", L"XY", L"s", L"abc", true, L"s", L"abXY"},
        {42, 3, L"", L"XY", L"s", L"abc", true, L"s", L"abc"},
        {42, -2, L"", L"XY", L"s", L"abc", true, L"s", L"abc"},
        {42, 0, L"a", L"b", L"s", L"aac", true, L"s", L"bac"},  // stops once strDest leads
        {42, 0, L"a", L"", L"s", L"aac", true, L"s", L"c"},
        {42, 0, L"a", L"", L"s", L"aaa", true, L"s", L""},
        {42, -1, L"c", L"XY", L"s", L"abc", true, L"s", L"abYX"},  // strDest arrives reversed
        {42, -1, L"ba", L"", L"s", L"cab", true, L"s", L"ca"},       // D ends with the reverse of strSrc
        {42, 0, L"a", L"ab", L"s", L"abc", true, L"s", L"abbbbbc"},  // strDest leads with strSrc: bounded
        {42, 0, L"", L"z", L"s", L"ab", true, L"s", L"zb"},  // empty strSrc: bounded
        // 44: a non-empty S replaces D
        {44, 0, L"", L"", L"new", L"old", true, L"new", L"new"},
        {44, 0, L"", L"", L"", L"old", true, L"", L"old"},
        // 47: one character n places before the end
        {47, 0, L"", L"", L"", L"abcd", true, L"", L"abc"},
        {47, 1, L"", L"", L"", L"abcd", true, L"", L"abd"},
        {47, 3, L"", L"", L"", L"abcd", true, L"", L"bcd"},
        {47, 4, L"", L"", L"", L"abcd", true, L"", L""},
        {47, -1, L"", L"", L"", L"abcd", true, L"", L""},
        {47, -3, L"", L"", L"", L"abcd", true, L"", L"abcd"},
    };
    for (const RuleCase& c : cases) Check(c);
}

TEST_F(MergeRuleTest, CopyRulesFollowFieldReferences) {
    // Rule 1 from a field to a unit: text and rectangle; only the first unit of index 7 changes.
    F(1) = L"field";
    m_tpl.vecOutPutResult[0].rcField = {1, 2, 3, 4};
    EXPECT_TRUE(Run(Rule(1, 1, kField, 7, kUnit)));
    EXPECT_EQ(U(0), L"field");
    EXPECT_EQ(m_tpl.m_vecAllRecogUnit[0].rcUnit.right, 3);
    EXPECT_EQ(U(1), L"");
    // Type 5 reads the raw text of the field's first unit; a field without units is not found.
    EXPECT_FALSE(Run(Rule(1, 2, 5, 1, kField)));
    m_tpl.vecOutPutResult[1].vecFieldUnit.resize(1);
    m_tpl.vecOutPutResult[1].vecFieldUnit[0].strRawResult = L"raw";
    m_tpl.vecOutPutResult[1].rcField = {5, 6, 7, 8};
    EXPECT_TRUE(Run(Rule(1, 2, 5, 1, kField)));
    EXPECT_EQ(F(1), L"raw");
    EXPECT_EQ(m_tpl.vecOutPutResult[0].rcField.bottom, 8);
    EXPECT_FALSE(Run(Rule(1, 1, kField, 2, 5)));  // not as a destination
    EXPECT_FALSE(Run(Rule(1, 9, kField, 2, kField)));
    EXPECT_FALSE(Run(Rule(2, 1, 5, 2, kField)));  // other rules know types 2 and 4 only

    // A type-2 destination changes the unit copy, not the field built from that unit.
    m_tpl.vecOutPutResult[1].vecFieldUnit[0].strResult = L"kept";
    F(2) = L"kept";
    EXPECT_TRUE(Run(Rule(44, 1, kField, 8, kUnit)));
    EXPECT_EQ(U(2), L"raw");
    EXPECT_EQ(F(2), L"kept");

    // Rule 4 with D missing inserts into S when synchronous.
    EXPECT_TRUE(Run(Rule(4, 8, kUnit, 99, kField, L"<", L"", 0, 1, 1)));
    EXPECT_EQ(U(2), L"<raw");
    EXPECT_FALSE(m_engine.InsertString(Rule(4, 8, kUnit, 99, kField, L"<", L"", 0, 1, 1)));
}

TEST_F(MergeRuleTest, RulesRunInTemplateOrderAndSeeEarlierChanges) {
    F(1) = L"a", F(2) = L"";
    m_tpl.vecMergeUnit = {Rule(4, 1, kField, 1, kField, L"b", L"", -1), Rule(44, 1, kField, 2, kField),
                          Rule(47, 0, 0, 1, kField, L"", L"", 0)};
    EXPECT_EQ(m_engine.MergeProcess(m_tpl, L"/x/"), 1);
    EXPECT_EQ(F(1), L"a");
    EXPECT_EQ(F(2), L"ab");
}

TEST_F(MergeRuleTest, BothEndsReformatDatesOfTheSameField) {
    m_tpl.vecOutPutResult[0].cellRecogType = 4;
    F(1) = L"  20200115xx ";
    CMergeUnit rule = Rule(29, 1, kField, 1, kField, L"YYYYMMDD", L"YYYY-MM-DD", 1, 8, 0);
    EXPECT_TRUE(Run(rule));
    libRURuzuKernal::CDateProcess dates;
    CStdStr<wchar_t> want;
    dates.ProcessDateInfo(L"YYYYMMDD", L"20200115", L"YYYY-MM-DD", want, 4);
    EXPECT_EQ(F(1), want);
    EXPECT_NE(want, L"20200115");
}
