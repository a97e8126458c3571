/*
 * Scores the pairs of elements of two sequences and finds the order-preserving alignment with the
 * largest sum. Align is the path the entry points share: CMatchTable fills the scores, CCompare
 * borrows its row pointers, and MaximumMatch turns them into a total and a list of matches.
 * Scoring two std::string elements runs Align again on their characters, so a table of strings
 * does a small alignment for each entry.
 */
#include "foundation/text/SequenceMatch.h"

#include <algorithm>
#include <cmath>

using libRURuzuKernal::CCompare;
using libRURuzuKernal::CMatch;

namespace {

// The score of one table entry for each element type.
int PairScore(wchar_t a, wchar_t b) { return CMatchTable<wchar_t>::Match(a, b); }
int PairScore(char a, char b) { return a == b ? 1 : 0; }
int PairScore(const tagRECT& a, const tagRECT& b) { return CMatchTable<tagRECT>::Match(a, b); }
// Whole words: equal length and equal characters.
int PairScore(const CStdStr<wchar_t>& a, const CStdStr<wchar_t>& b) {
    return static_cast<const std::wstring&>(a) == static_cast<const std::wstring&>(b) ? 1 : 0;
}
int PairScore(const std::string& a, const std::string& b) { return CMatchTable<std::string>::Match(a, b); }

// Builds the table of the two sequences, aligns them into vecMatch and returns the total.
template <class T>
int Align(const std::vector<T>& first, const std::vector<T>& second, std::vector<CMatch>& vecMatch) {
    // The table must live until MaximumMatch returns, because compare holds pointers into its
    // block and not the scores.
    CMatchTable<T> table;
    table.m_vecFirst = first;
    table.m_vecSecond = second;
    int** rows = nullptr;
    table.CreateMatchTable(rows);
    CCompare compare(rows, static_cast<int>(first.size()), static_cast<int>(second.size()));
    int score = 0;
    compare.MaximumMatch(vecMatch, 0, score);
    return score;
}

}  // namespace

// All rows lie back to back in one zeroed block, with m_rows marking where each begins: 2 by 3
// elements give 12 ints and rows at offsets 0, 4 and 8. Refilling the block can move it, so the
// pointers are set again each time.
template <class T>
void CMatchTable<T>::Allocate() {
    const size_t rows = m_vecFirst.size() + 1;
    const size_t columns = m_vecSecond.size() + 1;
    m_block.assign(rows * columns, 0);
    m_rows.resize(rows);
    for (size_t i = 0; i < rows; ++i) m_rows[i] = m_block.data() + i * columns;
    m_ppTable = m_rows.data();
}

template <class T>
int CMatchTable<T>::CreateMatchTable(int**& ppTable) {
    Allocate();
    CalcMatchTable();
    ppTable = m_ppTable;
    return 1;
}

template <class T>
int CMatchTable<T>::CalcMatchTable() {
    const size_t m = m_vecFirst.size();
    const size_t n = m_vecSecond.size();
    // The sequences are public and may have changed length since the last build; writing through
    // the old rows could then run out of bounds.
    if (!m_ppTable || m_rows.size() != m + 1 || m_block.size() != (m + 1) * (n + 1)) Allocate();
    for (size_t i = 0; i < m; ++i) {
        int* row = m_ppTable[i];
        for (size_t j = 0; j < n; ++j) row[j] = PairScore(m_vecFirst[i], m_vecSecond[j]);
    }
    return 1;
}

template <>
int CMatchTable<wchar_t>::Match(wchar_t a, wchar_t b) {
    return a == b ? 100 : 0;
}

// Vertical overlap in percent of the smaller height; left and right are not looked at.
template <>
int CMatchTable<tagRECT>::Match(tagRECT a, tagRECT b) {
    const int64_t overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int64_t height = std::min(a.bottom - a.top, b.bottom - b.top);
    // This also keeps a zero height out of the division. Lines at 10 to 30 and 20 to 60 overlap by
    // 10, the smaller height is 20, and the score is 50.
    if (overlap < 1 || height < 1) return 0;
    return static_cast<int>(std::trunc(static_cast<double>(overlap) / static_cast<double>(height) * 100.0));
}

// The length of the longest common subsequence of the two strings.
template <>
int CMatchTable<std::string>::Match(std::string a, std::string b) {
    // Each equal character adds 1, so the total is a length: abcd against acxd gives 3.
    std::vector<CMatch> scratch(a.size());
    return Align(std::vector<char>(a.begin(), a.end()), std::vector<char>(b.begin(), b.end()), scratch);
}

// The member templates are defined only here, so another element type needs a PairScore overload
// and a line in this list.
template class CMatchTable<wchar_t>;
template class CMatchTable<char>;
template class CMatchTable<tagRECT>;
template class CMatchTable<CStdStr<wchar_t> >;
template class CMatchTable<std::string>;

namespace libRURuzuKernal {

CCompare::CCompare(int** const& ppRows, int nRows, int nColumns) {
    if (!ppRows) return;
    m_nRowCount = std::max(nRows, 0);
    m_nColumnCount = std::max(nColumns, 0);
    m_ppRows.assign(ppRows, ppRows + m_nRowCount + 1);
}

int CCompare::MaximumMatch(std::vector<CMatch>& vecMatch, int /*nUnused*/, int& nScore) {
    const size_t m = static_cast<size_t>(m_nRowCount);
    const size_t n = static_cast<size_t>(m_nColumnCount);
    if (vecMatch.size() < m) vecMatch.resize(m);
    std::fill(vecMatch.begin(), vecMatch.end(), CMatch{});
    nScore = 0;

    // value[i][j]: best total of the first i against the first j elements; step: how it was
    // reached.  Row 0 and column 0 stay 0 and lead straight back to the origin.
    enum Step : unsigned char { kNone, kUp, kLeft, kDiagonal };
    const size_t width = n + 1;
    std::vector<int> value((m + 1) * width, 0);
    std::vector<unsigned char> step((m + 1) * width, kNone);
    for (size_t i = 1; i <= m; ++i) {
        const int* scores = m_ppRows[i - 1];
        const int* above = &value[(i - 1) * width];
        int* here = &value[i * width];
        unsigned char* how = &step[i * width];
        for (size_t j = 1; j <= n; ++j) {
            const int up = above[j];
            const int left = here[j - 1];
            const int diagonal = above[j - 1] + scores[j - 1];
            // The diagonal has to beat both neighbours, so a pair scoring 0 is not aligned. For a
            // against aa, column 2 has left 100 and diagonal 100; left wins, and the walk back
            // aligns a with position 0.
            if (up >= diagonal && up >= left) {
                here[j] = up;
                how[j] = kUp;
            } else if (left >= diagonal) {
                here[j] = left;
                how[j] = kLeft;
            } else {
                here[j] = diagonal;
                how[j] = kDiagonal;
            }
        }
    }
    nScore = value[m * width + n];

    // Walk back from the far corner; i and j count elements, so the pair behind step (i, j) is (i
    // - 1, j - 1).
    size_t i = m;
    size_t j = n;
    while (i > 0 && j > 0) {
        switch (step[i * width + j]) {
            case kUp:
                --i;
                break;
            case kLeft:
                --j;
                break;
            default:
                vecMatch[i - 1] = CMatch{static_cast<int>(j - 1), m_ppRows[i - 1][j - 1]};
                --i;
                --j;
                break;
        }
    }
    return 1;
}

int CTextMatch::MatchChars(const std::vector<wchar_t>& first, int nSkip, const std::vector<wchar_t>& second,
                           std::vector<CMatch>& vecMatch) {
    std::vector<wchar_t> copy = first;
    // After a removal vecMatch follows the shortened copy: with nSkip 2, vecMatch[1] describes
    // first[2].
    if (nSkip > 0 && static_cast<size_t>(nSkip) <= copy.size()) copy.erase(copy.begin() + (nSkip - 1));
    vecMatch.resize(copy.size());
    return Align(copy, second, vecMatch);
}

int CTextMatch::MatchString(const std::vector<CStdStr<wchar_t> >& first,
                            const std::vector<CStdStr<wchar_t> >& second) {
    std::vector<CMatch> scratch(first.size());
    return Align(first, second, scratch);
}

int CTextMatch::MatchTString(const CStdStr<wchar_t>& first, const CStdStr<wchar_t>& second) {
    if (first.empty() || second.empty()) return 0;
    std::vector<CMatch> scratch;
    // MatchChars sizes scratch itself. abc against axc aligns a and c and returns 200.
    return MatchChars(std::vector<wchar_t>(first.begin(), first.end()), 0,
                      std::vector<wchar_t>(second.begin(), second.end()), scratch);
}

}  // namespace libRURuzuKernal
