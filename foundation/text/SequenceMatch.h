// Order-preserving alignment of two sequences.
//
//   CMatchTable<T>  holds two sequences (m_vecFirst: rows, m_vecSecond: columns) and builds the
//                   table of pair scores, (M + 1) x (N + 1) ints with row M and column N zero.
//                   Scores: wchar_t 100 or 0; char 1 or 0; whole words (CStdStr<wchar_t>) 1 or
//                   0; text-line rectangles their vertical overlap in percent.
//   CCompare        the dynamic programme over such a table: the alignment with the largest
//                   total score, ties falling to the earliest candidates.
//   CTextMatch      the usual combinations: characters, word lists, whole texts.
//
// Callers turn the raw score into a rate themselves from the two lengths.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/text/StdStr.h"

namespace libRURuzuKernal {

// One element of the first sequence: the position in the second sequence it is aligned with
// and that pair's score, or -1 and 0 when it is not aligned.
struct CMatch {
    int nMatchIndex = -1;
    int nMatchScore = 0;
};

}  // namespace libRURuzuKernal

template <class T>
class CMatchTable {
public:
    CMatchTable() = default;
    virtual ~CMatchTable() = default;
    CMatchTable(const CMatchTable&) = delete;
    CMatchTable& operator=(const CMatchTable&) = delete;

    // Replaces any previous table with the table of the current sequences and hands back its
    // row array (still owned here, valid until the next build or the table's end).  Always 1.
    int CreateMatchTable(int**& ppTable);
    // Fills the entries of the table from the current sequences (building it when its shape
    // does not match them).  Always 1.
    int CalcMatchTable();

    // The score of a pair, defined for wchar_t (100 when equal), tagRECT (vertical overlap in
    // percent of the smaller height) and std::string (length of the longest common subsequence).
    static int Match(T a, T b);

    std::vector<T> m_vecFirst;
    std::vector<T> m_vecSecond;
    int** m_ppTable = nullptr;

private:
    void Allocate();

    std::vector<int> m_block;
    std::vector<int*> m_rows;
};

template <> int CMatchTable<wchar_t>::Match(wchar_t a, wchar_t b);
template <> int CMatchTable<tagRECT>::Match(tagRECT a, tagRECT b);
template <> int CMatchTable<std::string>::Match(std::string a, std::string b);

extern template class CMatchTable<wchar_t>;
extern template class CMatchTable<char>;
extern template class CMatchTable<tagRECT>;
extern template class CMatchTable<CStdStr<wchar_t> >;
extern template class CMatchTable<std::string>;

namespace libRURuzuKernal {

class CCompare {
public:
    // Copies the nRows + 1 row pointers of a score table; the scores stay owned by the table,
    // which must outlive this object.
    CCompare(int** const& ppRows, int nRows, int nColumns);
    virtual ~CCompare() = default;

    // The best order-preserving alignment: every element of vecMatch is reset to {-1, 0}, then
    // element i of the first sequence gets the position and score it is aligned with; nScore
    // receives the total.  A list shorter than the first sequence is lengthened to it.  Among
    // alignments with the same total the up step wins ties, then the left step, so the earliest
    // candidates are aligned and only pairs with a positive score are.  Always 1.
    int MaximumMatch(std::vector<CMatch>& vecMatch, int nUnused, int& nScore);

private:
    std::vector<int*> m_ppRows;
    int m_nRowCount = 0;
    int m_nColumnCount = 0;
};

class CTextMatch {
public:
    virtual ~CTextMatch() = default;

    // Aligns first (without its element at position nSkip - 1 when nSkip > 0; positions count
    // from 1, one beyond the length removes nothing) with second; vecMatch is resized to the
    // remaining length and filled as by MaximumMatch.  The total score, 100 per equal pair.
    static int MatchChars(const std::vector<wchar_t>& first, int nSkip, const std::vector<wchar_t>& second,
                          std::vector<CMatch>& vecMatch);
    // The number of equal words aligned in order.
    static int MatchString(const std::vector<CStdStr<wchar_t> >& first,
                           const std::vector<CStdStr<wchar_t> >& second);
    // 100 per character aligned in order; 0 when either text is empty.
    static int MatchTString(const CStdStr<wchar_t>& first, const CStdStr<wchar_t>& second);
};

}  // namespace libRURuzuKernal
