// Merge rules that re-case, trim or filter a text (8, 12, 13, 14, 16, 39).
#include "MergeRuleFixture.h"

using namespace mergerule_test;

TEST_F(MergeRuleTest, CaseTrimAndCharsetRulesTable) {
    const RuleCase cases[] = {
        // 8: ASCII letters only; S too when synchronous
        {8, 0, L"", L"", L"ab", L"aé中1z", true, L"ab", L"Aé中1Z"},
        {8, 0, L"", L"", L"ab", L"x", true, L"AB", L"X", 1, 1},
        // 12: four of a five-character shorter text matched in order: score 80
        {12, 79, L"", L"", L"abcde", L"axbycdz", true, L"abcde", L"AXBYCDZ"},
        {12, 80, L"", L"", L"abcxe", L"abcde", true, L"abcxe", L"abcde"},
        {12, 80, L"", L"", L"abcxe", L"abcde", true, L"ABCXE", L"abcde", 1, 1},
        {12, 0, L"", L"", L"", L"abc", true, L"", L"abc"},
        {12, -1, L"", L"", L"", L"abc", true, L"", L"ABC"},
        // 13, 14
        {13, 0, L"", L"", L" s ", L"  d  ", true, L" s ", L"d  "},
        {14, 0, L"", L"", L" s ", L"  d  ", true, L" s", L"  d", 1, 1},
        {13, 0, L"", L"", L"", L" \t ", true, L"", L""},
        // 16: share of D's characters in strSrc above nProcessPos
        {16, 50, L"ab", L"", L"s", L"abxy", true, L"s", L"abxy"},
        {16, 49, L"ab", L"", L"s", L"abxy", true, L"S", L"ABXY", 1, 1},
        {16, 0, L"ab", L"", L"s", L"", true, L"s", L""},
        {16, -1, L"ab", L"", L"s", L"", true, L"S", L"", 1, 1},
        {16, -1, L"", L"", L"s", L"ab", false, L"s", L"ab"},
        // 39: only the characters of strDest stay, in order
        {39, 0, L"", L"0123456789", L"s", L"a1b2c3", true, L"s", L"123"},
        {39, 0, L"", L"", L"s", L"a1b2c3", false, L"s", L"a1b2c3"},
    };
    for (const RuleCase& c : cases) Check(c);

    F(1) = L"ABC";
    EXPECT_TRUE(m_engine.LowerUniTString(Rule(8, 9, kField, 1, kField)));
    EXPECT_EQ(F(1), L"abc");
    for (int op : {12, 13, 14, 16, 39}) EXPECT_FALSE(Run(Rule(op, 1, kField, 9, kField, L"a", L"a"))) << op;
    EXPECT_TRUE(Run(Rule(8, 1, kField, 9, kField, L"", L"", 0, 1, 1)));  // the engine answers 1 for rule 8
    EXPECT_EQ(F(1), L"ABC");
}
