/*
 * Scores recognised lines against line patterns in two layers. Match fills a table from one
 * MatchOcrResult score per pattern and line, then reads the best ordered pairing out of it.
 * MatchOcrResult stores its arguments with PrepareMatch, lets AnalyzePattern expand the pattern
 * into positions and lets MatchPattern slide these along the line, with MatchElem judging each
 * overlapping pair. The Build methods share the cursor, the position under construction and its
 * repeat count, so PrepareMatch has to run first and one object can work on only one match at a
 * time.
 */
#include "kernel/postprocess/RegexProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/postprocess/CharClass.h"

namespace libRURuzuKernal {

namespace {

// The kind is also the index into m_vecElem, so a further kind needs this count raised and its own
// case in KindAccepts.
constexpr int kKinds = 7;
constexpr int kRanks = 5;  // candidates that can score

bool KindAccepts(const CRegexProcessor::RegexElem& elem, unsigned short c) {
    switch (elem.m_nElemType) {
        case 0: return CRegexProcessor::IsSpcifiedCharset(c, elem.m_vecElemChar);
        case 1: return CRegexProcessor::IsDigital(c);
        case 2: return CRegexProcessor::IsUpperLetters(c);
        case 3: return CRegexProcessor::IsLowerLetters(c);
        case 4: return CRegexProcessor::IsSimplifiedChinese(c);
        case 5: return CRegexProcessor::IsTraditinalChinese(c);
        case 6: return CRegexProcessor::InSupportCharset(c);
        default: return false;
    }
}

}  // namespace

bool CRegexProcessor::IsDigital(unsigned short c) { return charclass::IsDigit(c); }
bool CRegexProcessor::IsUpperLetters(unsigned short c) { return charclass::IsUpper(c); }
bool CRegexProcessor::IsLowerLetters(unsigned short c) { return charclass::IsLower(c); }
bool CRegexProcessor::IsSimplifiedChinese(unsigned short c) { return charclass::IsChinese(c); }
bool CRegexProcessor::IsTraditinalChinese(unsigned short c) { return charclass::IsChinese(c); }
bool CRegexProcessor::InSupportCharset(unsigned short c) {
    return IsDigital(c) || IsUpperLetters(c) || IsLowerLetters(c) || IsSimplifiedChinese(c);
}
bool CRegexProcessor::IsSpcifiedCharset(unsigned short c, const std::vector<wchar_t>& chars) {
    return std::find(chars.begin(), chars.end(), static_cast<wchar_t>(c)) != chars.end();
}

void CRegexProcessor::PrepareMatch(const wchar_t* pattern, int patternLen, const _OCR_RESULT* chars, int count) {
    m_pPattern = pattern;
    m_nPatternLen = patternLen > 0 ? static_cast<unsigned>(patternLen) : 0;
    m_pOcrResult = chars;
    m_nOcrCount = count;
    m_nPos = 0;
}

// The count of 1 is what lets BuildElem close the position; a {0} read right after it puts the
// count back to 0.
void CRegexProcessor::Validate(int kind) {
    m_vecElem[kind].m_nElemValid = 1;
    m_nRepeat = 1;
}

void CRegexProcessor::AddListed(wchar_t c) {
    m_vecElem[0].m_vecElemChar.push_back(c);
    Validate(0);
}

// For an unknown escape the cursor stays on the character after the backslash and no kind is
// switched on, so the calling loop reads that character as an ordinary one. A backslash that ends
// the pattern adds nothing.
void CRegexProcessor::BuildBackref() {
    ++m_nPos;  // the backslash
    if (AtEnd()) return;
    const wchar_t c = Current();
    switch (c) {
        case L'D': Validate(1); break;
        case L'U': Validate(2); break;
        case L'L': Validate(3); break;
        case L'S': Validate(4); break;
        case L'T': Validate(5); break;
        case L'*': case L'+': case L'.': case L'?': case L'[': case L'\\': case L']': case L'{': case L'}':
            AddListed(c);
            break;
        default: return;  // read by itself as the next piece
    }
    ++m_nPos;
}

// Members go into the position being built, so [A\D] switches on kinds 0 and 1 together. A dot or
// a brace in here is a listed character, and a set without its ']' runs to the end of the pattern.
void CRegexProcessor::BuildCharset() {
    ++m_nPos;  // the '['
    while (!AtEnd() && Current() != L']') {
        if (Current() == L'\\') {
            BuildBackref();
        } else {
            AddListed(Current());
            ++m_nPos;
        }
    }
    if (!AtEnd()) ++m_nPos;  // the ']'
}

void CRegexProcessor::BuildRepeat() {
    if (AtEnd() || Current() != L'{') return;
    ++m_nPos;
    int value = 0;
    while (!AtEnd() && Current() != L'}') {
        if (IsDigital(static_cast<unsigned short>(Current()))) {
            // Saturates just above the limit: any larger count is rejected the same way.
            value = std::min<int>(value * 10 + (Current() - L'0'), static_cast<int>(kMaxPositions) + 1);
        }
        ++m_nPos;
    }
    if (!AtEnd()) ++m_nPos;  // the '}'
    // Replaces the 1 set by Validate. When no '{' follows the piece, the early return above keeps
    // that 1.
    m_nRepeat = value;
}

void CRegexProcessor::BuildElem() {
    m_vecElem.assign(kKinds, RegexElem{});
    for (int k = 0; k < kKinds; ++k) m_vecElem[k].m_nElemType = k;
    m_nRepeat = 0;
    while (!AtEnd()) {
        const wchar_t c = Current();
        if (c == L'[') {
            BuildCharset();
        } else if (c == L'\\') {
            BuildBackref();
        } else if (c == L'.') {
            Validate(6);
            ++m_nPos;
        } else if (c != L'{') {  // a '{' is only the count read next
            AddListed(c);
            ++m_nPos;
        }
        BuildRepeat();
        // In A{0}B the count is 0 after A, so the loop goes on and B joins the same entry before
        // its count of 1 ends the position.
        if (m_nRepeat != 0) break;
    }
}

bool CRegexProcessor::AnalyzePattern(std::vector<Position>& positions) {
    positions.clear();
    m_nPos = 0;
    while (!AtEnd()) {
        BuildElem();
        // Checked before the insert, so a count saturated at 1025 is refused without making any
        // copies.
        if (positions.size() + static_cast<size_t>(m_nRepeat) > kMaxPositions) return false;
        positions.insert(positions.end(), static_cast<size_t>(m_nRepeat), m_vecElem);
    }
    return true;
}

int CRegexProcessor::MatchElem(const Position& position, const _OCR_RESULT& ch) const {
    // Ranks form the outer loop, so a better candidate wins whichever kind accepts it.
    for (int rank = 0; rank < kRanks; ++rank) {
        const unsigned short code = ch.wCandidate[rank];
        for (const RegexElem& elem : position) {
            if (elem.m_nElemValid > 0 && KindAccepts(elem, code)) return 100 - 20 * rank;
        }
    }
    return 0;
}

// The shorter sequence slides along the longer one. With P = 4 and R = 6 the shift runs from -3,
// where only the last position meets character 0, to 5, where only position 0 meets the last
// character. The search stops early once every term scores 100.
int CRegexProcessor::MatchPattern(const std::vector<Position>& positions) {
    const long long P = static_cast<long long>(positions.size());
    const long long R = std::max(m_nOcrCount, 0);
    const long long terms = std::min(P, R);
    const long long full = 100 * terms;
    long long best = 0;
    for (long long s = -3; terms > 0 && s <= std::llabs(P - R) + 3 && best < full; ++s) {
        long long total = 0;
        for (long long j = 0; j < terms; ++j) {
            const long long pos = P < R ? j : s + j;
            const long long chr = P < R ? s + j : j;
            if (pos < 0 || pos >= P || chr < 0 || chr >= R) continue;
            total += MatchElem(positions[pos], m_pOcrResult[chr]);
        }
        best = std::max(best, total);
    }
    const float fBest = static_cast<float>(best), fP = 100.0f * P, fR = 100.0f * R;
    if (m_nMatchingType == 0) return P == 0 ? 0 : static_cast<int>(fBest * 1000.0f / fP);
    // This is the mean of best/fP and best/fR. Four positions fully matched in a line of five
    // characters give best = 400 and (1 + 0.8) / 2, a score of 900; type 0 gives 1000. A pattern
    // such as A{0} has no positions, so the denominator is 0.
    const float denominator = 2.0f * fP * fR;
    if (denominator <= 1e-6f) return 0;
    return static_cast<int>(fBest * 1000.0f * (fP + fR) / denominator);
}

int CRegexProcessor::MatchOcrResult(const wchar_t* pattern, int patternLen, const _OCR_RESULT* chars, int count) {
    if (!pattern || !chars || patternLen < 1 || count < 1) return 0;
    PrepareMatch(pattern, patternLen, chars, count);
    std::vector<Position> positions;
    return AnalyzePattern(positions) ? MatchPattern(positions) : 0;
}

double CRegexProcessor::Match(const std::vector<CStdStr<wchar_t>>& patterns, const std::vector<_OCR_RESULT*>& lines,
                              const std::vector<int>& counts, int& matchedCount,
                              std::vector<MatchResultElem>& results) {
    const size_t n = patterns.size(), m = lines.size();
    if (n == 0 || m == 0) return 0.0;
    results.assign(n, MatchResultElem{});
    // Score and step tables of (n+1) x (m+1) cells; row n and column m stay zero.
    const size_t width = m + 1;
    std::vector<double> S((n + 1) * width, 0.0);
    std::vector<int> C((n + 1) * width, 0);
    auto at = [width](size_t i, size_t j) { return i * width + j; };
    size_t startI = 0, startJ = 0;
    double best = 0.0;
    int bestSteps = static_cast<int>(std::max(n, m));
    // Cell (i, j) holds the best total for patterns i and later on lines j and later, so the
    // tables are filled from the end.
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            const int count = j < counts.size() ? counts[j] : 0;
            const int l = MatchOcrResult(patterns[i].c_str(), static_cast<int>(patterns[i].size()), lines[j], count);
            const double t = S[at(i + 1, j + 1)] + l;
            const double right = S[at(i, j + 1)], below = S[at(i + 1, j)];
            // The strict tests keep a pair that scores 0 from being taken, since skipping a line
            // or a pattern then does as well.
            if (t > right && t > below) {
                S[at(i, j)] = t;
                C[at(i, j)] = C[at(i + 1, j + 1)] + 1;
            } else if (right >= below) {
                S[at(i, j)] = right;
                C[at(i, j)] = C[at(i, j + 1)];
            } else {
                S[at(i, j)] = below;
                // Skipping a pattern counts as a step, skipping a line does not.
                C[at(i, j)] = C[at(i + 1, j)] + 1;
            }
            const double score = S[at(i, j)];
            // Among equal totals the start with fewer steps wins, which passes over leading
            // patterns that add nothing.
            if (score > best || (std::fabs(score - best) < 1e-6 && C[at(i, j)] < bestSteps)) {
                best = score;
                bestSteps = C[at(i, j)];
                startI = i;
                startJ = j;
            }
        }
    }
    // Walk from the start cell, giving each diagonal step's pattern its line.
    matchedCount = 0;
    size_t c = startI, d = startJ;
    // A step count of 0 goes with a total of 0, so the walk ends once nothing is left to gain.
    while (C[at(c, d)] != 0) {  // row n and column m hold 0, so c < n and d < m here
        const double here = S[at(c, d)], right = S[at(c, d + 1)], below = S[at(c + 1, d)];
        if (here > right && here > below) {
            results[c].m_nLineIndex = static_cast<int>(d);
            results[c].m_dLineScore = here - S[at(c + 1, d + 1)];
            ++matchedCount;
            ++c;
            ++d;
        } else if (right > below) {
            ++d;
        } else {
            ++c;
        }
    }
    // Unmatched patterns lower the mean. If pattern 0 scores 600 and 900 on two lines and pattern
    // 1 scores 900 and 500, the two 900s would cross, so 600 + 500 wins and the answer is 550.
    return S[at(startI, startJ)] / static_cast<double>(n);
}

}  // namespace libRURuzuKernal
