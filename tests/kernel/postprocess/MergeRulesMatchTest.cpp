// Merge rules that replace or delete text at the place strSrc stands in S (5, 7, 10, 11, 45, 46).
#include "MergeRuleFixture.h"

using namespace mergerule_test;

TEST_F(MergeRuleTest, MatchConditionedRulesTable) {
    const RuleCase cases[] = {
        // 5: D (and S when synchronous) becomes strDest when the condition holds
        {5, 0, L"b", L"N", L"abc", L"d", true, L"abc", L"N"},
        {5, 0, L"z", L"N", L"abc", L"d", true, L"abc", L"d"},
        {5, 0, L"z", L"N", L"abc", L"d", true, L"N", L"N", 0, 1},
        {5, 0, L"b", L"N", L"abc", L"d", true, L"abc", L"d", 2},  // bMeet 2 never acts
        {5, 0, L"", L"N", L"abc", L"d", true, L"abc", L"N"},      // an empty strSrc is found
        // 7: replace at the places found in S
        {7, -1, L"a", L"X", L"a-a-", L"0123", true, L"a-a-", L"X1X3"},
        {7, -1, L"a", L"X", L"a-a-", L"0123", true, L"X-X-", L"X1X3", 1, 1},
        {7, 5, L"a", L"XY", L"--a", L"0123", true, L"--a", L"01XY3"},
        {7, 2, L"a", L"XY", L"--a", L"0123", true, L"--a", L"0123"},
        {7, 5, L"a", L"XY", L"-----a", L"0123", true, L"-----a", L"0123"},
        {7, 9, L"a", L"XY", L"-----a", L"0123", true, L"-----a", L"0123XY"},  // past D's end: appended
        {7, -1, L"z", L"X", L"abc", L"0123", false, L"abc", L"0123"},
        {7, -1, L"a", L"ba", L"aa", nullptr, true, L"bbbaa", nullptr},  // new occurrences: bounded
        // 10: delete around the match
        {10, 0, L"bc", L"", L"abcdbc", nullptr, true, L"adbc", nullptr},
        {10, 1, L"bc", L"", L"abcdef", nullptr, true, L"abcd", nullptr},
        {10, 10, L"bc", L"", L"abcdef", nullptr, true, L"a", nullptr},
        {10, -1, L"cd", L"", L"abcdef", nullptr, true, L"cdef", nullptr},
        {10, -1, L"cd", L"", L"abcdef", L"0123456", true, L"cdef", L"23456", 1, 1},
        {10, 10, L"cd", L"", L"abcdef", L"0123456", true, L"abcdef", L"01", 1, 1},
        {10, 3, L"z", L"", L"abcdef", L"0123", true, L"abc", L"0123"},  // absent: the last n go
        {10, 9, L"z", L"", L"abcdef", L"0123", true, L"", L"0123"},
        {10, -4, L"z", L"", L"abcdef", L"0123", true, L"abcdef", L"0123"},
        {10, 0, L"z", L"", L"abcdef", L"0123", false, L"abcdef", L"0123"},
        {10, 0, L"e", L"", L"abcdef", L"0123", true, L"abcdef", L"0123"},  // match past D
        // 11: remove strDest's first character on one side of the match
        {11, -1, L":", L" ", L"a b c:d e", nullptr, true, L"abc:d e", nullptr},
        {11, 1, L":", L" ", L"a b c:d e", nullptr, true, L"a b c:de", nullptr},
        {11, 0, L":", L" ", L"a b c:d e", nullptr, true, L"a b cd e", nullptr},
        {11, -1, L":", L"", L"a b c:d e", nullptr, true, L"a b c:d e", nullptr},  // empty strDest
        {11, -1, L"z", L" ", L"a b", nullptr, false, L"a b", nullptr},
        {11, -1, L"c", L" ", L"a bc", L"0 1 2 3", true, L"abc", L"01 2 3", 1, 1},
        // 45, 46: cut D at the match, put strDest in front
        {45, 0, L"cd", L"<", L"abcdef", nullptr, true, L"<cdef", nullptr},
        {45, 0, L"", L"<", L"abcdef", nullptr, true, L"<abcdef", nullptr},
        {45, 0, L"cd", L"<", L"abcdef", nullptr, true, L"abcdef", nullptr, 0},
        {46, 0, L"e", L"<", L"0123e56789", nullptr, true, L"<0123e", nullptr},
        {46, 0, L"cd", L"<", L"abcdef", L"01", true, L"abcdef", L"01"},
        {46, 0, L"z", L"<", L"abcdef", nullptr, true, L"abcdef", nullptr},
    };
    for (const RuleCase& c : cases) Check(c);
}

TEST_F(MergeRuleTest, MatchRulesNeedTheirTexts) {
    F(1) = L"abc";
    for (int op : {5, 7, 10, 11, 45, 46}) {
        EXPECT_FALSE(Run(Rule(op, 1, kField, 9, kField, L"b", L"x", 0))) << op;  // D missing
        EXPECT_FALSE(Run(Rule(op, 9, kField, 1, kField, L"b", L"x", 0))) << op;  // S missing
    }
    EXPECT_EQ(F(1), L"abc");
    m_engine.delete_content_before_detiction_like(Rule(45, 7, kUnit, 1, kField, L"b", L"<", 0, 1));
    EXPECT_EQ(F(1), L"abc");  // an empty S holds no match
    U(0) = L"ab中c";
    EXPECT_TRUE(m_engine.delete_content_before_detiction_like(Rule(45, 7, kUnit, 1, kField, L"b", L"<", 0, 1)));
    EXPECT_EQ(F(1), L"<c");  // cut at the last wide character (2), not at the match (1)
}
