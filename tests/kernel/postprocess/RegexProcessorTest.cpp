// The line pattern matcher: how patterns parse into positions, how a line scores against one
// pattern (shifts, candidate ranks, both matching types), and the order-preserving assignment of
// patterns to lines.
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OcrLines.h"
#include "kernel/postprocess/RegexProcessor.h"

using libRURuzuKernal::CRegexProcessor;
using testsupport::OcrChar;
using testsupport::OcrLine;

namespace {

// Each call builds its own matcher, so no matching type or prepared line carries over from one
// case to the next. The type has to be set before MatchOcrResult, which computes the score from
// it.
int Score(const std::wstring& pattern, const std::vector<_OCR_RESULT>& line, int type = 1) {
    CRegexProcessor matcher;
    matcher.SetMatchingType(type);
    return matcher.MatchOcrResult(pattern.c_str(), static_cast<int>(pattern.size()), line.data(),
                                  static_cast<int>(line.size()));
}

int Score(const std::wstring& pattern, const std::wstring& firsts, int type = 1) {
    return Score(pattern, OcrLine(firsts), type);
}

// AnalyzePattern takes no pattern argument and parses what PrepareMatch was given, so PrepareMatch
// must run first. The single zeroed character just fills the line argument and has no influence on
// the positions a test looks at.
std::vector<CRegexProcessor::Position> Parse(const std::wstring& pattern) {
    CRegexProcessor matcher;
    const _OCR_RESULT none{};
    matcher.PrepareMatch(pattern.c_str(), static_cast<int>(pattern.size()), &none, 1);
    std::vector<CRegexProcessor::Position> positions;
    EXPECT_TRUE(matcher.AnalyzePattern(positions));
    return positions;
}

// Whether the position takes the character as its first candidate.
bool Takes(const CRegexProcessor::Position& position, wchar_t c) {
    CRegexProcessor matcher;
    // A hit on the first candidate scores 100 and one on the second 80, so comparing with exactly
    // 100 rules out lower-ranked hits.
    return matcher.MatchElem(position, OcrChar(std::wstring(1, c))) == 100;
}

}  // namespace

TEST(RegexProcessor, ScoresOfOnePatternAgainstOneLine) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* line;
        int type;
        int score;
    };
    // The type 0 scores equal the share of pattern positions that hit; the type 1 scores equal the
    // mean of that share and the share of the line covered. ABCDE on CDE has 3 hits: 3/5 gives 600
    // with type 0, and (3/5 + 3/3) / 2 gives 800 with type 1. Fractions are cut off, not rounded:
    // 785.7 becomes 785 and 666.6 becomes 666.
    const Case cases[] = {
        {L"\\D{4}", L"2024", 1, 1000},
        {L"\\D{4}", L"2024", 0, 1000},
        // Four positions fully inside a line of seven: 1000 x (4 + 7) / 14 with type 1.
        {L"\\D{4}", L"AB2024C", 1, 785},
        {L"\\D{4}", L"AB2024C", 0, 1000},
        {L"\\D{4}", L"2024ABC", 1, 785},
        // A longer pattern over a shorter line: the best shift puts its last three positions on it.
        {L"ABCDE", L"CDE", 1, 800},
        {L"ABCDE", L"CDE", 0, 600},
        // The shift range reaches three places beyond either end.
        {L"XYZ<<<ABC", L"ABC", 1, 666},
        {L"A.B", L"A7B", 1, 1000},
        {L"A.B", L"A\u4E2DB", 1, 1000},
        {L"A.B", L"A.B", 1, 666},
        {L"A.{2}B", L"AxyB", 1, 1000},
        {L"[\\DX]", L"X", 1, 1000},
        {L"[\\DX]", L"4", 1, 1000},
        {L"[\\DX]", L"Y", 1, 0},
        {L"A{0}B", L"B", 1, 1000},
        {L"A{0}B", L"A", 1, 1000},
        {L"\\Q", L"Q", 1, 1000},
        {L"\\.", L".", 1, 1000},
        {L"\\.", L"x", 1, 0},
        {L".", L".", 1, 0},
        {L"\\U\\L\\S\\T", L"Aa\u4E2D\u4E2D", 1, 1000},
        {L"\\C", L"C", 1, 1000},  // \C is no escape here
        {L"[\\*\\+\\?\\[\\\\\\]\\{\\}]", L"\\", 1, 1000},
        {L"*+?|()", L"*+?|()", 1, 1000},
        {L"{3}A", L"A", 1, 625},  // three positions that accept nothing, then A
        {L"A{1,3}", L"AAAAAAAAAAAAA", 1, 1000},
        {L"A", L"", 1, 0},
        {L"{0}", L"A", 1, 0},
    };
    for (const Case& c : cases) {
        // The distance of the element from the start of the array is the zero-based case number,
        // which identifies a failing row that has no name.
        EXPECT_EQ(Score(c.pattern, c.line, c.type), c.score) << "case #" << (&c - cases);
    }
}

TEST(RegexProcessor, LowerCandidatesScoreLess) {
    CRegexProcessor matcher;
    const CRegexProcessor::Position a = Parse(L"A").at(0);
    // Every rank below the first costs 20 points, so a match at rank 2 gives 60 and from rank 5 on
    // a candidate is worth nothing.
    const int expected[] = {100, 80, 60, 40, 20, 0};
    for (int rank = 0; rank < 6; ++rank) {
        // Ten candidates are filled with a character the pattern rejects, so the score can come
        // from nowhere but the one rank that gets the 'A'.
        std::wstring candidates(10, L'x');
        candidates[rank] = L'A';
        EXPECT_EQ(matcher.MatchElem(a, OcrChar(candidates)), expected[rank]) << rank;
    }
    // The first accepted rank counts, and a third-candidate character scores 60 in a line.
    EXPECT_EQ(matcher.MatchElem(a, OcrChar(L"xAA")), 80);
    // The first position scores 100 and the second, hit by its third candidate, 60. That is 160 of
    // 200 possible points, and since pattern and line are equally long both shares are 0.8, hence
    // 800.
    EXPECT_EQ(Score(L"AB", std::vector<_OCR_RESULT>{OcrChar(L"A"), OcrChar(L"xyB")}), 800);
}

TEST(RegexProcessor, PatternsParseIntoPositions) {
    EXPECT_EQ(Parse(L"A.B").size(), 3u);
    // A count repeats the element before it: one position for A, two for the dot and one for B.
    EXPECT_EQ(Parse(L"A.{2}B").size(), 4u);
    // The comma does not form a range: the digits on both sides of it run together, so {1,3} means
    // 13 repeats. The scoring case with thirteen letters relies on the same reading.
    EXPECT_EQ(Parse(L"A{1,3}").size(), 13u);
    EXPECT_EQ(Parse(L"\\D{4}<{2}").size(), 6u);

    const auto set = Parse(L"[\\DX]");
    ASSERT_EQ(set.size(), 1u);
    // A parsed position holds seven elements, one for each element type, stored at the index equal
    // to its type. Elements that the pattern did not ask for are present but have m_nElemValid at
    // 0.
    ASSERT_EQ(set[0].size(), 7u);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(set[0][k].m_nElemType, k);
    // The literal X goes into the character list of element 0, while \D switches on element 1.
    // Both are valid at once, which is how a set accepts either an X or a digit.
    EXPECT_EQ(set[0][0].m_vecElemChar, std::vector<wchar_t>{L'X'});
    EXPECT_EQ(set[0][0].m_nElemValid, 1);
    EXPECT_EQ(set[0][1].m_nElemValid, 1);
    EXPECT_EQ(set[0][6].m_nElemValid, 0);

    // A count of zero does not remove the A. The B that follows joins the same position, which
    // then accepts both letters.
    const auto joined = Parse(L"A{0}B");
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(Takes(joined[0], L'A') && Takes(joined[0], L'B'));

    // A count with nothing before it still yields its three positions, and they accept nothing.
    // They add to the pattern length, which is why {3}A on a single A scores (1/4 + 1/1) / 2, or
    // 625.
    const auto counted = Parse(L"{3}A");
    ASSERT_EQ(counted.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Takes(counted[i], L'A') || Takes(counted[i], L'7'));
    EXPECT_TRUE(Takes(counted[3], L'A'));

    // An unclosed set or count ends with the pattern.
    EXPECT_EQ(Parse(L"A[BC").size(), 2u);
    EXPECT_EQ(Parse(L"A{2").size(), 2u);
    // A backslash at the very end has no character to escape and adds no position.
    EXPECT_EQ(Parse(L"A\\").size(), 1u);
}

TEST(RegexProcessor, HugeCountsAndBadArgumentsScoreZero) {
    const std::vector<_OCR_RESULT> line = OcrLine(L"AAAA");
    const auto start = std::chrono::steady_clock::now();
    // Twenty nines exceed even a 64-bit integer, so the count must be bounded while its digits are
    // read. A wrapped value could otherwise pass for a small, valid count.
    EXPECT_EQ(Score(L"A{99999999999999999999}", line), 0);
    EXPECT_EQ(Score(L"A{1024}B", line), 0);
    // A thousand repeats are still accepted, so the limit lies above that; with 1024 repeats and a
    // further B the pattern is refused as a whole and scores 0.
    EXPECT_GT(Score(L"A{1000}", line), 0);
    // The time bound catches a parser that expands a huge count before rejecting it. The steady
    // clock is used because it does not jump when the system time is changed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    CRegexProcessor matcher;
    // Null pointers and zero lengths are tried one at a time with the other arguments valid, so
    // each check has to hold by itself.
    EXPECT_EQ(matcher.MatchOcrResult(nullptr, 1, line.data(), 4), 0);
    EXPECT_EQ(matcher.MatchOcrResult(L"A", 1, nullptr, 4), 0);
    EXPECT_EQ(matcher.MatchOcrResult(L"A", 0, line.data(), 4), 0);
    EXPECT_EQ(matcher.MatchOcrResult(L"A", 1, line.data(), 0), 0);
}

TEST(RegexProcessor, MatchAssignsPatternsToLinesInOrder) {
    std::vector<_OCR_RESULT> year = OcrLine(L"2024"), code = OcrLine(L"ABC"), noise = OcrLine(L"xyz");
    CRegexProcessor matcher;
    // The -7 here and the 42 below are values Match would not produce for these inputs, so finding
    // them afterwards proves that the early return wrote nothing.
    int matched = -7;
    std::vector<CRegexProcessor::MatchResultElem> results(2);
    results[0].m_nLineIndex = 42;

    // No pattern or no line: 0 and nothing touched.
    EXPECT_EQ(matcher.Match({}, {year.data()}, {4}, matched, results), 0.0);
    EXPECT_EQ(matcher.Match({L"\\D{4}"}, {}, {}, matched, results), 0.0);
    EXPECT_EQ(matched, -7);
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].m_nLineIndex, 42);

    // Each pattern finds its line.
    EXPECT_DOUBLE_EQ(matcher.Match({L"\\D{4}", L"\\U{3}"}, {noise.data(), year.data(), code.data()}, {3, 4, 3},
                                   matched, results),
                     1000.0);
    // The lowercase line at index 0 fits neither digits nor capitals and is skipped. The reported
    // indexes 1 and 2 therefore count in the full list of lines, not among the matched ones.
    EXPECT_EQ(matched, 2);
    EXPECT_EQ(results[0].m_nLineIndex, 1);
    EXPECT_DOUBLE_EQ(results[0].m_dLineScore, 1000.0);
    EXPECT_EQ(results[1].m_nLineIndex, 2);

    // Crossing order: only one of the two pairs can be kept; the other pattern keeps -1 and 0.
    const double crossed =
        matcher.Match({L"\\D{4}", L"\\U{3}"}, {code.data(), year.data()}, {3, 4}, matched, results);
    // The total is divided by the number of patterns, not by the number matched: one perfect line
    // of 1000 over two patterns gives 500.
    EXPECT_DOUBLE_EQ(crossed, 500.0);
    EXPECT_EQ(matched, 1);
    // Both pairs score the same, so the test leaves open which one is kept and counts just the
    // patterns left without a line.
    EXPECT_EQ((results[0].m_nLineIndex == -1) + (results[1].m_nLineIndex == -1), 1);
    for (const auto& r : results) {
        if (r.m_nLineIndex == -1) {
            EXPECT_EQ(r.m_dLineScore, 0.0);
        }
    }

    // A pattern with no fitting line at all.
    EXPECT_DOUBLE_EQ(matcher.Match({L"\\S{2}"}, {year.data()}, {4}, matched, results), 0.0);
    EXPECT_EQ(matched, 0);
    // The vector came in with two entries from the previous call and is resized to the single
    // pattern of this one.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].m_nLineIndex, -1);

    // Counts missing for some lines read as empty lines.
    EXPECT_DOUBLE_EQ(matcher.Match({L"\\U{3}"}, {year.data(), code.data()}, {4}, matched, results), 0.0);
}

// Checks properties of the assignment on random input instead of fixed answers. The constant seed
// makes a failing round repeatable, and the three-letter alphabet, free of pattern syntax, makes
// partial matches and equal scores frequent.
TEST(RegexProcessor, AssignmentsNeverCross) {
    std::mt19937 rng(11);
    const std::wstring alphabet = L"A1<";
    auto randomText = [&](size_t maxLen) {
        std::wstring t;
        const size_t len = 1 + rng() % maxLen;
        for (size_t i = 0; i < len; ++i) t += alphabet[rng() % alphabet.size()];
        return t;
    };
    // One matcher serves every round, so state left over from an earlier call would show up as a
    // wrong result.
    CRegexProcessor matcher;
    for (int round = 0; round < 200; ++round) {
        std::vector<CStdStr<wchar_t>> patterns(1 + rng() % 5);
        for (auto& p : patterns) p = randomText(6);
        // The lines passed to Match are raw pointers into these vectors. Each inner vector is
        // filled before its data pointer is taken and is not changed afterwards, which keeps the
        // pointers valid during the call.
        std::vector<std::vector<_OCR_RESULT>> owned(1 + rng() % 5);
        std::vector<_OCR_RESULT*> lines;
        std::vector<int> counts;
        for (auto& line : owned) {
            line = OcrLine(randomText(8));
            lines.push_back(line.data());
            counts.push_back(static_cast<int>(line.size()));
        }
        int matched = 0;
        std::vector<CRegexProcessor::MatchResultElem> results;
        const double score = matcher.Match(patterns, lines, counts, matched, results);
        ASSERT_EQ(results.size(), patterns.size());
        int last = -1, given = 0;
        double sum = 0;
        for (const auto& r : results) {
            if (r.m_nLineIndex < 0) continue;
            EXPECT_GT(r.m_nLineIndex, last) << "round " << round;
            last = r.m_nLineIndex;
            ++given;
            sum += r.m_dLineScore;
        }
        EXPECT_EQ(given, matched);
        // The returned score must equal the sum of the kept line scores over the number of
        // patterns, with unmatched patterns counting as zero; the tolerance absorbs rounding from
        // a different order of summation.
        EXPECT_NEAR(score, sum / static_cast<double>(patterns.size()), 1e-9) << "round " << round;
        EXPECT_LE(score, 1000.0);
    }
}
