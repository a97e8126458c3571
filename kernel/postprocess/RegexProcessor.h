// CRegexProcessor: scores how well recognised text lines fit a list of line patterns (the text
// classifier's description of a card kind, the zone layouts' line patterns).
//
// A line pattern is a fixed sequence of positions; each position accepts some kinds of
// characters:
//   x          any character not named below: that character
//   .          any supported character: a digit, an ASCII letter or a Chinese character
//              U+4E00..U+9FA5 (not the dot itself)
//   [ ... ]    the union of what the characters and escapes inside accept
//   \D \U \L   a digit, an upper-case letter A-Z, a lower-case letter a-z
//   \S \T      a Chinese character U+4E00..U+9FA5 (simplified and traditional, the same range)
//   \* \+ \. \? \[ \\ \] \{ \}   that character itself
//   \x         any other escape drops the backslash; x is read by itself
//   {digits}   after a piece: the position is repeated that many times; other characters inside
//              are skipped ({1,3} repeats 13 times); {0} or {} leaves the position open, so the
//              next piece joins it (A{0}B is one position taking A or B)
// * + ? | ( ) are ordinary characters.  A count at the very start gives positions that accept
// nothing.
//
// A position scores 100, 80, 60, 40 or 20 when a character's candidate of rank 0..4 is accepted
// (the first such rank counts), else 0.  A pattern of P positions is laid over a line of R
// characters at every shift from -3 to |P-R|+3 and the best total is turned into a score from
// 0 to 1000 (see MatchPattern).  Match pairs patterns with lines in order, without crossings.
//
// Limit: a pattern of more than kMaxPositions positions is rejected and scores 0, so a huge
// written count costs neither memory nor time.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CRegexProcessor {
public:
    static constexpr unsigned kMaxPositions = 1024;

    // One kind of character a position accepts.
    struct RegexElem {
        int m_nElemType = 0;             // 0 listed characters, 1 digits, 2 upper, 3 lower,
                                         // 4 simplified Chinese, 5 traditional Chinese, 6 any supported
        std::vector<wchar_t> m_vecElemChar;  // kind 0: the accepted characters
        int m_nElemValid = 0;            // the kind takes part when above 0
    };
    // The line given to one pattern.
    struct MatchResultElem {
        int m_nLineIndex = -1;     // index of the recognised line, -1 when none
        double m_dLineScore = 0;   // that pair's score, 0 when none
    };
    // A position: exactly seven kinds, 0 to 6 in order.
    using Position = std::vector<RegexElem>;

    unsigned int m_nPatternLen = 0;  // length of the pattern being parsed
    unsigned int m_nPos = 0;         // parse cursor
    int m_nOcrCount = 0;             // characters of the line being matched
    int m_nRepeat = 0;               // repeat count of the position being parsed
    int m_nMatchingType = 1;         // 0 by the pattern's length, else the mean of both coverages
    const wchar_t* m_pPattern = nullptr;        // borrowed for one MatchOcrResult
    const _OCR_RESULT* m_pOcrResult = nullptr;  // borrowed for one MatchOcrResult
    Position m_vecElem;              // the seven kinds of the position being parsed

    CRegexProcessor() = default;
    ~CRegexProcessor() = default;

    void SetMatchingType(int type) { m_nMatchingType = type; }
    // Best order-preserving assignment of the n patterns to the lines (lines[j] holds counts[j]
    // characters); the best total score divided by n.  With no pattern or no line: 0.0, and
    // matchedCount and results are left alone.  Otherwise results gets one entry per pattern and
    // matchedCount the number of patterns that were given a line.
    double Match(const std::vector<CStdStr<wchar_t>>& patterns, const std::vector<_OCR_RESULT*>& lines,
                 const std::vector<int>& counts, int& matchedCount, std::vector<MatchResultElem>& results);
    // Score 0..1000 of one pattern against one line; 0 when a length is below 1, a pointer is null
    // or the pattern is rejected.
    int MatchOcrResult(const wchar_t* pattern, int patternLen, const _OCR_RESULT* chars, int count);
    // Stores the arguments and resets the cursor.
    void PrepareMatch(const wchar_t* pattern, int patternLen, const _OCR_RESULT* chars, int count);

    // Parses the stored pattern into positions; false when it has more than kMaxPositions.
    bool AnalyzePattern(std::vector<Position>& positions);
    // Parses the next position into m_vecElem and m_nRepeat.
    void BuildElem();
    // A "{...}" count at the cursor, if there is one.
    void BuildRepeat();
    // A "[...]" set at the cursor.
    void BuildCharset();
    // An escape at the cursor.
    void BuildBackref();
    // Best shift total of the positions over the stored line, as a score 0..1000.
    int MatchPattern(const std::vector<Position>& positions);
    // 100, 80, 60, 40, 20 for the first of the candidates 0..4 that the position accepts; else 0.
    int MatchElem(const Position& position, const _OCR_RESULT& ch) const;

    static bool IsDigital(unsigned short c);
    static bool IsUpperLetters(unsigned short c);
    static bool IsLowerLetters(unsigned short c);
    static bool IsSimplifiedChinese(unsigned short c);
    static bool IsTraditinalChinese(unsigned short c);
    static bool InSupportCharset(unsigned short c);
    static bool IsSpcifiedCharset(unsigned short c, const std::vector<wchar_t>& chars);

private:
    bool AtEnd() const { return m_nPos >= m_nPatternLen; }
    wchar_t Current() const { return m_pPattern[m_nPos]; }
    // Adds c to kind 0 and closes the piece.
    void AddListed(wchar_t c);
    void Validate(int kind);
};

}  // namespace libRURuzuKernal
