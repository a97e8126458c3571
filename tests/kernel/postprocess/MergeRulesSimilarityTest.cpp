// Merge rules that compare texts (6, 15, 28, 32) and their measures.
#include <algorithm>
#include <random>
#include <vector>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MergeRuleFixture.h"
#include "TestSupport.h"
#include "foundation/text/SequenceMatch.h"

using namespace mergerule_test;

namespace {

size_t TextbookLevenshtein(const std::wstring& a, const std::wstring& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
    return d[a.size()][b.size()];
}

size_t TextbookLcs(const std::wstring& a, const std::wstring& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = a[i - 1] == b[j - 1] ? d[i - 1][j - 1] + 1 : std::max(d[i - 1][j], d[i][j - 1]);
    return d[a.size()][b.size()];
}

}  // namespace

TEST(MergeMeasures, AgreeWithTextbookComputationsOnRandomTexts) {
    COutputOptimizationProcess engine;
    std::mt19937 random(30);
    std::uniform_int_distribution<int> length(0, 12), letter(0, 3);
    for (int round = 0; round < 500; ++round) {
        std::wstring a, b;
        for (int i = length(random); i > 0; --i) a += wchar_t(L'a' + letter(random));
        for (int i = length(random); i > 0; --i) b += wchar_t(L'a' + letter(random));
        const double want =
            a.empty() || b.empty() ? 0.0 : 1.0 - double(TextbookLevenshtein(a, b)) / double(std::max(a.size(), b.size()));
        EXPECT_DOUBLE_EQ(engine.CalSimilarityOnTwoString(a, b), want);
        EXPECT_EQ(CTextMatch::MatchTString(a, b), int(100 * TextbookLcs(a, b)));
    }
    EXPECT_DOUBLE_EQ(engine.CalSimilarityOnTwoString(L"abc", L"abc"), 1.0);
    EXPECT_DOUBLE_EQ(engine.CalSimilarityOnTwoString(L"abc", L"xyz"), 0.0);
    EXPECT_DOUBLE_EQ(engine.CalSimilarityOnTwoString(L"abc", L"bca"), 1.0 / 3);

    CStdStr<wchar_t> one = L"b", two = L"abab", none = L"xy", empty;
    int count = 7;
    EXPECT_EQ(engine.GetMaxMatchPos(one, two, count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(engine.GetMaxMatchPos(two, one, count), 1);  // the longer may come first
    EXPECT_EQ(engine.GetMaxMatchPos(none, two, count), -1);
    EXPECT_EQ(count, 0);
    count = 7;
    EXPECT_EQ(engine.GetMaxMatchPos(empty, two, count), -1);
    EXPECT_EQ(count, 7);
}

TEST_F(MergeRuleTest, SimilarityRulesTable) {
    const RuleCase cases[] = {
        // 6 similarity mode: the candidate most like S
        {6, 99, L"", L"abx$abc$zzz", L"abc", L"d", true, L"abc", L"abc"},
        {6, 100, L"", L"abx$abc$zzz", L"abc", L"d", true, L"abc", L"d"},         // bMeet 1 keeps D
        {6, 100, L"", L"abx$abc$zzz", L"abc", L"d", true, L"abc", L"zzz", 0},    // else the last
        {6, 100, L"", L"abx$abc$", L"abc", L"d", true, L"abc", L"", 0},          // an empty last piece
        {6, 0, L"", L"abc", L"abc", L"d", true, L"abc", L"d", 0},                // no '$': no list
        {6, 0, L"", L"$abc", L"abc", L"d", true, L"abc", L"", 0},                // one empty piece
        // 6 pattern mode: the candidate sharing most with D, or nothing
        {6, 0, L"b", L"xy$dex$de", L"abc", L"dex", true, L"abc", L"dex"},
        {6, 0, L"b", L"ab$zz", L"abc", L"dex", true, L"abc", L""},
        {6, 0, L"q", L"xy$zz", L"abc", L"dex", true, L"abc", L"dex"},
        // 15: rewrite D's best-aligned window from S
        {15, 75, L"", L"", L"abcd", L"xxabcZxxxx", true, L"abcd", L"xxabcdxxxx"},
        {15, 76, L"", L"", L"abcd", L"xxabcZxxxx", true, L"abcd", L"xxabcZxxxx"},
        {15, 0, L"", L"", L"abcdefghijk", L"abcd", true, L"abcdefghijk", L"abcd"},  // S longer
        {15, 0, L"d", L"", L"abcd", L"xxabcZxxxx", true, L"abcd", L"xxabcdxxxx"},
        {15, 0, L"a", L"", L"abcd", L"xxabcZxxxx", true, L"abcd", L"xxabcZxxxx"},
        // 28: the part between markers by the most similar candidate
        // M starts one after the left marker and ends two before the right one
        {28, 50, L"<$>", L" abc$$xyz ", L"<abx?>", L"-abx-", true, L"<abc?>", L"-abc-"},
        {28, 0, L"<$>", L"xyz", L"<abc?>", L"-abc-", true, L"<?>", L"--"},  // best 1e-10 > 0: M deleted
        {28, -1, L"<$>", L"abcd", L"<abcd>", L"x", true, L"<abcd>", L"x"},
        {28, 0, L"<>", L"abcd", L"<abcd>", L"x", false, L"<abcd>", L"x"},
        {28, 0, L"<$]", L"abcd", L"<abcd>", L"x", false, L"<abcd>", L"x"},
        {28, 40, L"<$>", L"abXz", L"<abxy >", L"x", true, L"<abxz >", L"x", 1, 1},
    };
    for (const RuleCase& c : cases) Check(c);
    // Rule 6 with a range of S: the candidate replaces characters 2 to the end.
    F(1) = L"Kabc", F(2) = L"";
    CMergeUnit rule = Rule(6, 1, kField, 2, kField, L"", L"qq$abc", 0);
    rule.nSrcUintStart = 2, rule.nSrcUintEnd = -1;
    EXPECT_TRUE(Run(rule));
    EXPECT_EQ(F(2), L"Kabc");
}

TEST_F(MergeRuleTest, PassportPlacesAreCorrectedFromTheDictionary) {
    testsupport::DataDirectory data(testsupport::TempDir());
    const CStdStr<wchar_t> dir = testsupport::WideFromUtf8(data.Path());
    const CMergeUnit rule = Rule(32, 1, kField, 2, kField, L"", L"", 50);
    F(1) = L"北京", F(2) = L"BEIJNG";
    EXPECT_FALSE(m_engine.MergeUnitProcess(rule, dir));  // no dictionary file
    data.WriteRaw("IDCDF/IssueAndBirth.dat",
                  testsupport::Utf16LeLines({L"上海/SHANGHAI", L"北京/BEIJING", L"unclosed/X"}, false));
    EXPECT_TRUE(m_engine.MergeUnitProcess(rule, dir));
    EXPECT_EQ(F(1), L"北京");
    EXPECT_EQ(F(2), L"BEIJING");
    ASSERT_EQ(m_engine.m_vecPlaceDictionary.size(), 2u);  // the unclosed last line is dropped

    // Below the threshold the pair is written when S shares two characters with the line.
    F(1) = L"北京", F(2) = L"x";
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(32, 1, kField, 2, kField, L"", L"", 99), dir));
    EXPECT_EQ(F(2), L"BEIJING");
    F(1) = L"北", F(2) = L"x";
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(32, 1, kField, 2, kField, L"", L"", 99), dir));
    EXPECT_EQ(F(2), L"x");
}
