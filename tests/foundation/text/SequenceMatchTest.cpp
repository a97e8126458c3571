/*
 * Checks a matcher that aligns two sequences in order, largely by comparing it with slower
 * searches written here. A match table is filled from the two sequences, CCompare turns its rows
 * into a list of pairs and a score, and the CTextMatch calls do the whole job in one step. Random
 * texts are held against a longest-common-subsequence count and an exhaustive search for the tie
 * order. Fixed cases cover skip positions, word lists, rectangle overlaps and the layout of the
 * table, whose rows can be read only after CreateMatchTable has set them.
 */
#include "foundation/text/SequenceMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using libRURuzuKernal::CCompare;
using libRURuzuKernal::CMatch;
using libRURuzuKernal::CTextMatch;

std::vector<wchar_t> Chars(const std::wstring& text) { return std::vector<wchar_t>(text.begin(), text.end()); }

// Length of the longest common subsequence, by the textbook recurrence over suffixes.
template <class T>
int Lcs(const std::vector<T>& a, const std::vector<T>& b) {
    // The extra row and column stand for empty suffixes and stay 0, so the reads at i + 1 and j +
    // 1 are in range and an empty input answers 0.
    std::vector<std::vector<int>> best(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // Both loops run backwards because a cell needs its neighbours at i + 1 and j + 1 first;
    // testing before the decrement ends the loop at 0 although the index is unsigned.
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;) {
            best[i][j] = a[i] == b[j] ? best[i + 1][j + 1] + 1 : std::max(best[i + 1][j], best[i][j + 1]);
        }
    }
    return best[0][0];
}

// Runs the matcher on two character sequences; the list starts with listSize elements.
int MaxMatch(const std::wstring& first, const std::wstring& second, std::vector<CMatch>& list) {
    // rows points at the table's own m_ppTable, so the table stays in scope until MaximumMatch has
    // read the cells.
    CMatchTable<wchar_t> table;
    table.m_vecFirst = Chars(first);
    table.m_vecSecond = Chars(second);
    int** rows = nullptr;
    EXPECT_EQ(table.CreateMatchTable(rows), 1);
    CCompare compare(rows, static_cast<int>(first.size()), static_cast<int>(second.size()));
    // No valid score is negative, so -1 reaches the caller's comparison if the call leaves the
    // score unset.
    int score = -1;
    EXPECT_EQ(compare.MaximumMatch(list, 7, score), 1);
    return score;
}

// The list is an order-preserving alignment of equal characters scoring 100 each, and it has
// as many pairs as the longest common subsequence.
void ExpectValidAlignment(const std::vector<wchar_t>& a, const std::vector<wchar_t>& b,
                          const std::vector<CMatch>& list, int score) {
    // A fatal assertion returns from this helper only: that keeps a[i] in range below, while the
    // calling test goes on with its round.
    ASSERT_EQ(list.size(), a.size());
    // Starting at -1 lets index 0 pass the strictly-greater test, which rejects both crossed pairs
    // and a second use of the same element.
    int last = -1;
    int pairs = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].nMatchIndex < 0) {
            EXPECT_EQ(list[i].nMatchIndex, -1);
            EXPECT_EQ(list[i].nMatchScore, 0);
            continue;
        }
        ASSERT_LT(list[i].nMatchIndex, static_cast<int>(b.size()));
        EXPECT_GT(list[i].nMatchIndex, last);
        EXPECT_EQ(a[i], b[list[i].nMatchIndex]);
        EXPECT_EQ(list[i].nMatchScore, 100);
        last = list[i].nMatchIndex;
        ++pairs;
    }
    // Order and equality alone would accept a list without pairs; the count makes the alignment a
    // longest one. For "ab" against "ba" that is one pair and a score of 100.
    EXPECT_EQ(pairs, Lcs(a, b));
    EXPECT_EQ(score, 100 * pairs);
}

// Both length limits are inclusive, so empty texts occur, and a small alphabet repeats letters
// often enough to give equally long alignments.
std::wstring RandomText(std::mt19937& rng, int maxLength, int alphabet) {
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> letter(0, alphabet - 1);
    std::wstring text(length(rng), L'a');
    for (wchar_t& c : text) c = static_cast<wchar_t>(L'a' + letter(rng));
    return text;
}

// The alignment the tie order picks, by exhaustive search: among all alignments of maximum
// size, the one whose last pair (first index, then second index) is smallest, then the pair
// before it, and so on.
std::vector<CMatch> PreferredAlignment(const std::wstring& a, const std::wstring& b) {
    // The cost grows exponentially with the text length, so this suits very short texts only. For
    // "aa" against "a" the pairs (0,0) and (1,0) tie in size, and (0,0) wins as the smaller.
    std::vector<std::pair<int, int>> best;
    std::vector<std::pair<int, int>> current;
    // Reverse iterators make the last pair the first one compared, and std::pair orders by first
    // index, then by second.
    auto reversedLess = [](const std::vector<std::pair<int, int>>& x, const std::vector<std::pair<int, int>>& y) {
        return std::lexicographical_compare(x.rbegin(), x.rend(), y.rbegin(), y.rend());
    };
    bool found = false;
    std::function<void(int, int)> extend = [&](int from, int fromSecond) {
        // A partial path is itself a valid alignment, so it is judged on entry, before it is
        // extended; the outermost call records the empty one.
        if (!found || current.size() > best.size() || (current.size() == best.size() && reversedLess(current, best))) {
            best = current;
            found = true;
        }
        for (int i = from; i < static_cast<int>(a.size()); ++i) {
            for (int j = fromSecond; j < static_cast<int>(b.size()); ++j) {
                if (a[i] != b[j]) continue;
                current.emplace_back(i, j);
                // Continuing past both indices keeps the pairs strictly rising in both texts; the
                // pop that follows restores the path for the next candidate.
                extend(i + 1, j + 1);
                current.pop_back();
            }
        }
    };
    extend(0, 0);
    // Elements without a pair keep the default CMatch, which has to read {-1,0} to equal the
    // matcher's unmatched entries.
    std::vector<CMatch> list(a.size());
    for (const auto& pair : best) list[pair.first] = CMatch{pair.second, 100};
    return list;
}

// Lists are compared as text, so a failure prints both alignments in full, as in "{0,100}{-1,0}".
std::string Show(const std::vector<CMatch>& list) {
    std::string text;
    for (const CMatch& m : list) text += "{" + std::to_string(m.nMatchIndex) + "," + std::to_string(m.nMatchScore) + "}";
    return text;
}

}  // namespace

TEST(SequenceMatch, MaximumMatchAgreesWithLongestCommonSubsequence) {
    std::mt19937 rng(20240305);
    for (int round = 0; round < 400; ++round) {
        const int alphabet = 2 + round % 4;
        const std::wstring a = RandomText(rng, 24, alphabet);
        const std::wstring b = RandomText(rng, 24, alphabet);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // A leftover {5,5} would fail the alignment check, so the matcher has to overwrite the
        // whole list.
        std::vector<CMatch> list(a.size(), CMatch{5, 5});
        const int score = MaxMatch(a, b, list);
        ExpectValidAlignment(Chars(a), Chars(b), list, score);

        EXPECT_EQ(CTextMatch::MatchTString(a.c_str(), b.c_str()), a.empty() || b.empty() ? 0 : score);

        // Skip positions count from 1 and 0 removes nothing: for three characters the draw gives 0
        // to 3, and 3 drops the last one.
        const int skip = a.empty() ? 0 : static_cast<int>(rng() % (a.size() + 1));
        std::wstring shortened = a;
        if (skip > 0) shortened.erase(skip - 1, 1);
        // Three elements are rarely the right length, so MatchChars has to fit the list to the
        // shortened text itself.
        std::vector<CMatch> skipped(3);
        const int skippedScore = CTextMatch::MatchChars(Chars(a), skip, Chars(b), skipped);
        ExpectValidAlignment(Chars(shortened), Chars(b), skipped, skippedScore);

        // The letters run from 'a' to 'e' at most, so narrowing loses nothing. The string form
        // counts matches, hence the division by 100.
        const std::string narrowA(a.begin(), a.end());
        const std::string narrowB(b.begin(), b.end());
        EXPECT_EQ(CMatchTable<std::string>::Match(narrowA, narrowB), score / 100);
    }
}

TEST(SequenceMatch, TiesAlignTheEarliestCandidates) {
    std::mt19937 rng(7);
    // At most six letters keep the exhaustive search quick, and two or three distinct ones make
    // ties common.
    for (int round = 0; round < 300; ++round) {
        const std::wstring a = RandomText(rng, 6, 2 + round % 2);
        const std::wstring b = RandomText(rng, 6, 2 + round % 2);
        std::vector<CMatch> list(a.size());
        MaxMatch(a, b, list);
        const std::vector<CMatch> expected = PreferredAlignment(a, b);
        EXPECT_EQ(Show(list), Show(expected)) << "round " << round;
    }
}

TEST(SequenceMatch, DocumentedCases) {
    struct Case {
        std::wstring first;
        std::wstring second;
        size_t listSize;
        int score;
        std::vector<CMatch> list;
    };
    // In "ab" against "ba" either letter can match but not both; pairing the a at (0,1) beats the
    // b at (1,0) because its first index is smaller.
    const Case cases[] = {
        {L"aa", L"a", 2, 100, {{0, 100}, {-1, 0}}},
        {L"a", L"aa", 1, 100, {{0, 100}}},
        {L"ab", L"ba", 2, 100, {{1, 100}, {-1, 0}}},
        {L"ab", L"ab", 4, 200, {{0, 100}, {1, 100}, {-1, 0}, {-1, 0}}},  // extra elements stay at -1
        {L"abc", L"", 3, 0, {{-1, 0}, {-1, 0}, {-1, 0}}},
        {L"", L"abc", 1, 0, {{-1, 0}}},
        {L"abc", L"xyz", 0, 0, {{-1, 0}, {-1, 0}, {-1, 0}}},  // a short list is lengthened
    };
    for (const Case& c : cases) {
        std::vector<CMatch> list(c.listSize, CMatch{9, 9});
        EXPECT_EQ(MaxMatch(c.first, c.second, list), c.score);
        EXPECT_EQ(Show(list), Show(c.list));
    }

    std::vector<CMatch> list;
    // Skip position 2 drops the b, so "ac" meets "ac" and the list has two elements, not three.
    EXPECT_EQ(CTextMatch::MatchChars(Chars(L"abc"), 2, Chars(L"ac"), list), 200);
    EXPECT_EQ(Show(list), Show({{0, 100}, {1, 100}}));
    // A skip position beyond the sequence removes nothing.
    EXPECT_EQ(CTextMatch::MatchChars(Chars(L"abc"), 4, Chars(L"abc"), list), 300);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(CTextMatch::MatchChars(Chars(L"abc"), -1, Chars(L"abc"), list), 300);

    EXPECT_EQ(CTextMatch::MatchTString(L"", L"abc"), 0);
    EXPECT_EQ(CTextMatch::MatchTString(L"abc", L""), 0);
    EXPECT_EQ(CTextMatch::MatchTString(L"abc", L"abc"), 300);
    EXPECT_EQ(CTextMatch::MatchTString(L"abc", L"cba"), 100);
    EXPECT_EQ(CTextMatch::MatchTString(L"abc", L"axc"), 200);
}

TEST(SequenceMatch, WordListsCountEqualWordsInOrder) {
    std::mt19937 rng(99);
    // Near misses such as "road", "roads" and "Road" must count as different words, while an empty
    // word equals another empty word.
    const std::vector<CStdStr<wchar_t>> vocabulary = {L"road", L"roads", L"Road", L"no.", L"12", L""};
    for (int round = 0; round < 100; ++round) {
        std::vector<CStdStr<wchar_t>> a(rng() % 8), b(rng() % 8);
        for (auto& w : a) w = vocabulary[rng() % vocabulary.size()];
        for (auto& w : b) w = vocabulary[rng() % vocabulary.size()];
        const std::vector<std::wstring> plainA(a.begin(), a.end()), plainB(b.begin(), b.end());
        EXPECT_EQ(CTextMatch::MatchString(a, b), Lcs(plainA, plainB)) << "round " << round;
    }
}

TEST(SequenceMatch, RectanglesScoreTheirVerticalOverlap) {
    auto rect = [](int64_t top, int64_t bottom) {
        tagRECT r;
        r.left = 500;  // left and right play no part
        r.right = 0;
        r.top = top;
        r.bottom = bottom;
        return r;
    };
    struct Case { tagRECT a, b; int score; };
    const Case cases[] = {
        {rect(10, 30), rect(20, 60), 50},  // overlap 10 of the smaller height 20
        {rect(10, 30), rect(30, 60), 0},   // touching
        {rect(10, 30), rect(40, 60), 0},   // apart
        {rect(0, 3), rect(1, 100), 66},    // 2 / 3, truncated
        {rect(10, 30), rect(10, 30), 100},
        {rect(10, 10), rect(0, 50), 0},    // empty height
        {rect(30, 10), rect(0, 50), 0},    // upside down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMatchTable<tagRECT>::Match(c.a, c.b), c.score);
        // The overlap and the smaller height do not depend on which rectangle comes first, so
        // swapping them must not change the score.
        EXPECT_EQ(CMatchTable<tagRECT>::Match(c.b, c.a), c.score);
    }

    // Text lines found against lines expected: each found line goes to the best overlap in order.
    CMatchTable<tagRECT> table;
    // The first found line ends at 20, above both expected lines, so it stays unmatched. The other
    // cells are graded, and the score is the sum of the chosen ones, 95 + 100.
    table.m_vecFirst = {rect(0, 20), rect(25, 45), rect(50, 70)};
    table.m_vecSecond = {rect(22, 44), rect(48, 72)};
    int** rows = nullptr;
    table.CreateMatchTable(rows);
    CCompare compare(rows, 3, 2);
    std::vector<CMatch> list;
    int score = 0;
    compare.MaximumMatch(list, 0, score);
    EXPECT_EQ(score, 195);  // 19 of 20, then 20 of 20
    EXPECT_EQ(Show(list), Show({{-1, 0}, {0, 95}, {1, 100}}));
}

TEST(SequenceMatch, TableLayoutAndRebuild) {
    CMatchTable<char> table;
    table.m_vecFirst = {'a', 'b'};
    table.m_vecSecond = {'b', 'a', 'b'};
    int** rows = nullptr;
    ASSERT_EQ(table.CreateMatchTable(rows), 1);
    ASSERT_EQ(rows, table.m_ppTable);
    // Two elements against three need 3 x 4 cells, the last row and column being zero. An equal
    // char pair holds 1, whereas matched wide characters score 100.
    const int expected[3][4] = {{0, 1, 0, 0}, {1, 0, 1, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i], rows[0] + i * 4);  // one block, row i at block + i x (N + 1)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(rows[i][j], expected[i][j]) << i << "," << j;
    }

    // One element against none leaves two rows of one cell. The old rows[1][0] was 1, so a table
    // that was not refilled would show here.
    table.m_vecFirst = {'b'};
    table.m_vecSecond = {};
    table.CreateMatchTable(rows);
    EXPECT_EQ(rows[0][0], 0);
    EXPECT_EQ(rows[1][0], 0);

    CMatchTable<CStdStr<wchar_t>> words;
    words.m_vecFirst = {L"ab", L"a"};
    // Only whole words count as equal: "ab" matches neither its prefix "a" nor the longer "abc".
    words.m_vecSecond = {L"a", L"ab", L"abc"};
    words.CreateMatchTable(rows);
    EXPECT_EQ(rows[0][1], 1);
    EXPECT_EQ(rows[0][2], 0);
    EXPECT_EQ(rows[1][0], 1);
    // rows is read again without being fetched again, so CalcMatchTable has to refill the existing
    // cells in place.
    EXPECT_EQ(words.CalcMatchTable(), 1);
    EXPECT_EQ(rows[0][1], 1);
}
