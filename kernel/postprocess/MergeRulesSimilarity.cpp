// Merge rules that correct a text by comparing it with other texts: 6 (best candidate), 15
// (better-aligned text), 28 (marked part by the most similar candidate), 32 (place pair against
// the place dictionary), 40 (closest entry of the vehicle-type dictionary), and their measures.
#include <algorithm>
#include <memory>

#include "foundation/text/SequenceMatch.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/dictionaries/Vehicle.h"
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::ClampToInt;
using mergetext::Length;

namespace {

// Length of the longest common subsequence.
int Lcs(const CStdStr<wchar_t>& a, const CStdStr<wchar_t>& b) {
    // MatchTString's result is taken as the length times 100, so the division gives back whole
    // characters.
    return CTextMatch::MatchTString(a, b) / 100;
}

// ((|a| + |b|) x 100 x LCS) / max(2 |a| |b|, 1): 100 for equal texts, 0 without a common
// character.  Computed in 64 bits so long texts cannot overflow.
int CoverageScore(const CStdStr<wchar_t>& a, const CStdStr<wchar_t>& b) {
    const long long la = static_cast<long long>(a.size()), lb = static_cast<long long>(b.size());
    // This is the mean of the shares of a and b that the common subsequence covers. Lengths 4 and
    // 2 with 2 common characters give 6 x 100 x 2 / 16 = 75, the mean of 50 and 100. The divisor
    // of at least 1 covers an empty text, which scores 0.
    const long long score = ((la + lb) * 100 * Lcs(a, b)) / std::max<long long>(2 * la * lb, 1);
    return ClampToInt(score);
}

// Rule 6's candidates: strDest cut at '$'; none without '$', one empty piece for a leading '$'.
std::vector<CStdStr<wchar_t>> ExactCandidates(const CStdStr<wchar_t>& list) {
    std::vector<CStdStr<wchar_t>> pieces;
    size_t at = list.find(L'$');
    if (at == std::wstring::npos) return pieces;
    // Whatever follows a leading '$' is ignored, so "$A$B" offers only the empty text.
    if (at == 0) return {CStdStr<wchar_t>()};
    size_t start = 0;
    for (;;) {
        // After the last '$', at is npos and substr stops at the end of the list. "A$B$" thus
        // gives "A", "B" and an empty last piece.
        pieces.emplace_back(list.substr(start, at - start));
        if (at == std::wstring::npos) break;
        start = at + 1;
        at = list.find(L'$', start);
    }
    return pieces;
}

// Rule 28's candidates: the trimmed strDest cut at runs of '$', empty pieces left out.
std::vector<CStdStr<wchar_t>> TrimmedCandidates(CStdStr<wchar_t> list) {
    // Only the outer ends of the whole list are trimmed; spaces next to an inner '$' stay in their
    // pieces.
    list.TrimLeft();
    list.TrimRight();
    std::vector<CStdStr<wchar_t>> pieces;
    CStdStr<wchar_t> piece;
    for (wchar_t ch : list) {
        if (ch != L'$') {
            piece += ch;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// Writes the two halves of a dictionary line ("place/second form") into first and second; a
// line without '/' changes nothing.
void WritePlacePair(const CStdStr<wchar_t>& line, CStdStr<wchar_t>& first, CStdStr<wchar_t>& second) {
    // The cut is at the first '/', so "A/B/C" gives "A" and "B/C".
    const int slash = line.Find(L"/");
    if (slash < 0) return;
    const CStdStr<wchar_t> copy = line;  // first or second may not alias line, but stay safe
    first = copy.Left(slash);
    second = copy.Mid(slash + 1, Length(copy));
}

}  // namespace

// One minus the edit distance divided by the longer length: "kitten" and "sitting" differ by 3
// edits over 7 characters, about 0.57. An empty text gives 0, even against another empty one.
double COutputOptimizationProcess::CalSimilarityOnTwoString(CStdStr<wchar_t> first, CStdStr<wchar_t> second) {
    if (first.empty() || second.empty()) return 0.0;
    // Levenshtein distance over two rows of the table.
    std::vector<size_t> previous(second.size() + 1), current(second.size() + 1);
    // Row 0: building the first j characters of second from nothing takes j insertions.
    for (size_t j = 0; j <= second.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= second.size(); ++j) {
            const size_t substitute = previous[j - 1] + (first[i - 1] == second[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitute});
        }
        // After the swap the finished row is in previous, which is why the result is read from
        // there.
        previous.swap(current);
    }
    const double distance = static_cast<double>(previous[second.size()]);
    return 1.0 - distance / static_cast<double>(std::max(first.size(), second.size()));
}

// Slides the shorter text along the longer one and counts equal characters at each offset. The
// answer is the offset with the highest count, the leftmost on a tie, and -1 when nothing agrees.
// It is a position in the longer text, so the caller must know which one that is. With an empty
// text, count is left untouched.
int COutputOptimizationProcess::GetMaxMatchPos(CStdStr<wchar_t>& first, CStdStr<wchar_t>& second, int& count) {
    if (first.empty() || second.empty()) return -1;
    const bool firstLonger = first.size() > second.size();
    const CStdStr<wchar_t>& longer = firstLonger ? first : second;
    const CStdStr<wchar_t>& shorter = firstLonger ? second : first;
    int best = -1;
    size_t bestCount = 0;
    for (size_t offset = 0; offset + shorter.size() <= longer.size(); ++offset) {
        size_t equal = 0;
        for (size_t k = 0; k < shorter.size(); ++k)
            if (shorter[k] == longer[offset + k]) ++equal;
        if (equal > bestCount) bestCount = equal, best = ClampToInt(static_cast<long long>(offset));
    }
    count = ClampToInt(static_cast<long long>(bestCount));
    return best;
}

// Lines already loaded serve as a cache: path is then not looked at. After a failed read, lines is
// still empty and the next call tries again.
bool COutputOptimizationProcess::ReadDictionaryFile(const CStdStr<wchar_t>& path,
                                                    std::vector<CStdStr<wchar_t>>& lines) {
    if (!lines.empty()) return true;
    std::vector<std::wstring> read;
    if (!dictionaryfile::ReadClosedLines(path, read)) return false;
    for (std::wstring& line : read) lines.emplace_back(std::move(line));
    return true;
}

// The dictionary is loaded anew on each call, and a load result of 0 leaves D unchanged.
bool COutputOptimizationProcess::SelectMaxMatchVehicleType(const CMergeUnit& rule, CStdStr<wchar_t>& dataPath) {
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    CVehicle vehicle;
    // The parts are joined without a separator, so dataPath must already end with one.
    if (vehicle.LoadVehicleType(dataPath + L"IDCDF/VehicleType.dat") == 0) return false;
    *dest = vehicle.GetMaxMatchVehicleType(*source, rule.nProcessPos);
    return true;
}

// A non-empty strSrc is a condition on S: when S contains it, D becomes the candidate sharing the
// longest subsequence with D. With an empty strSrc the candidates are scored against S instead,
// and nProcessPos is the threshold.
bool COutputOptimizationProcess::ConditonMatchReplace(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const std::vector<CStdStr<wchar_t>> candidates = ExactCandidates(rule.strDest);
    if (!rule.strSrc.empty()) {
        if (source->Find(rule.strSrc.c_str()) < 0) return true;
        const CStdStr<wchar_t>* chosen = nullptr;
        int best = 0;
        // The first of equally good candidates wins. If none shares a character with D, D is
        // emptied.
        for (const CStdStr<wchar_t>& candidate : candidates) {
            const int value = Lcs(*dest, candidate);
            if (value > best) best = value, chosen = &candidate;
        }
        *dest = chosen ? *chosen : CStdStr<wchar_t>();
        return true;
    }
    // The score must exceed the threshold; otherwise the last candidate is the default, unless
    // bMeet is 1, which keeps D.
    const CStdStr<wchar_t>* chosen = nullptr;
    int best = 0;
    for (const CStdStr<wchar_t>& candidate : candidates) {
        const int score = CoverageScore(*source, candidate);
        if (score > 0 && score > best) best = score, chosen = &candidate;
    }
    // With no candidate chosen (a negative threshold included) the rule falls back like a
    // candidate below the threshold.
    if (chosen && best > rule.nProcessPos) {
        CStdStr<wchar_t> result = *chosen;
        const long long length = static_cast<long long>(source->size());
        // The bounds are 1-based and inclusive, and negative ones count from the end, -1 being the
        // last character. With 10 characters, 3 and -3 become 3 and 8: the first 2 and last 2
        // characters of S stay around the candidate. Without a valid range, the candidate alone is
        // written.
        long long a = rule.nSrcUintStart, b = rule.nSrcUintEnd;
        if (a < 0) a += length + 1;
        if (b < 0) b += length + 1;
        if (a >= 1 && b >= 1 && a < b)
            result = source->Left(ClampToInt(a - 1)) + result + source->Right(ClampToInt(length - b));
        *dest = result;
    } else if (rule.bMeet != 1 && !candidates.empty()) {
        *dest = candidates.back();
    }
    return true;
}

// Lays S over D at the best-matching offset and corrects D from it. S "1234" on D "AB1X34" matches
// 3 of 4 characters at offset 2, a score of 75; with a threshold up to 75 and an empty strSrc, D
// becomes "AB1234".
bool COutputOptimizationProcess::VerifyUnitByStrMatch(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    if (source == dest) return true;
    int count = 0;
    const int h = GetMaxMatchPos(*source, *dest, count);
    // Only when S is not the longer text is h an offset in D.
    if (h < 0 || source->size() > dest->size()) return true;
    const int score = static_cast<int>(static_cast<float>(count) * 100.0f /
                                       static_cast<float>(std::max<size_t>(source->size(), 1)));
    if (score < rule.nProcessPos || dest->size() - static_cast<size_t>(h) < source->size()) return true;
    if (rule.strSrc.empty()) {
        dest->Delete(h, Length(*source));
        dest->Insert(h, source->c_str());
    } else {
        // Here strSrc is a set of characters: S overwrites D only where its own character is in
        // the set.
        for (size_t k = 0; k < source->size(); ++k)
            if (rule.strSrc.find((*source)[k]) != std::wstring::npos) (*dest)[static_cast<size_t>(h) + k] = (*source)[k];
    }
    return true;
}

// strSrc holds two markers around a '$'. The text between them in S is compared with the
// candidates of strDest, and the closest one replaces it in both S and D.
bool COutputOptimizationProcess::ReplacePartialStringByMeetMatchRate(const CMergeUnit& rule) {
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const int dollar = rule.strSrc.Find(L"$");
    if (dollar < 0 || source->empty()) return false;
    const CStdStr<wchar_t> leftMarker = rule.strSrc.Left(dollar);
    const CStdStr<wchar_t> rightMarker = rule.strSrc.Mid(dollar + 1, Length(rule.strSrc));
    const int a = source->Find(leftMarker.c_str());
    const int b = source->Find(rightMarker.c_str());
    if (a < 0 || b < 0) return false;
    // The arithmetic fits a left marker of one character and one separating character before the
    // right marker: in "(abc )" the markers at 0 and 5 give Mid(1, 3), "abc".
    CStdStr<wchar_t> marked = source->Mid(a + 1, ClampToInt(static_cast<long long>(b) - a - 2));
    const double threshold = rule.nProcessPos / 100.0;
    // The tiny starting value keeps a candidate with similarity 0 from being chosen.
    double best = 1e-10;
    CStdStr<wchar_t> chosen;
    for (const CStdStr<wchar_t>& candidate : TrimmedCandidates(rule.strDest)) {
        const double similarity = CalSimilarityOnTwoString(marked, candidate);
        if (similarity > best) best = similarity, chosen = candidate;
    }
    if (threshold >= 0 && best > threshold) {
        // In this rule bSynchronous widens the replaced text by a space and the right marker, and
        // puts the replacement in lower case.
        if (rule.bSynchronous == 1) {
            marked = marked + L" " + rightMarker;
            CStdStr<wchar_t> lowerMarker = rightMarker;
            chosen = chosen.MakeLower() + L" " + lowerMarker.MakeLower();
        }
        // Replace changes each occurrence of the marked text, also outside the markers.
        source->Replace(marked.c_str(), chosen.c_str());
        dest->Replace(marked.c_str(), chosen.c_str());
    }
    return true;
}

// S and D are judged together as one place pair, and a matching dictionary line overwrites both.
// The dictionary stays in m_vecPlaceDictionary for later calls.
bool COutputOptimizationProcess::CheckCHNPassportAddress(const CMergeUnit& rule, const CStdStr<wchar_t>& dataPath) {
    if (!ReadDictionaryFile(dataPath + L"IDCDF/IssueAndBirth.dat", m_vecPlaceDictionary)) return false;
    CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    CStdStr<wchar_t> both = *source + *dest;
    // Only the joined copy is upper-cased; the dictionary lines are compared as stored.
    both.ToUpper(std::locale());
    const CStdStr<wchar_t>* chosen = nullptr;
    int best = 0;
    for (const CStdStr<wchar_t>& line : m_vecPlaceDictionary) {
        const int score = CoverageScore(both, line);
        if (score > best) best = score, chosen = &line;
    }
    // No line chosen (a negative threshold included): nothing changes.
    if (!chosen) return true;
    // Two characters in common between S alone and the chosen line are enough, even when the
    // pair's score is not above the threshold.
    if (best > rule.nProcessPos || Lcs(*source, *chosen) >= 2) WritePlacePair(*chosen, *source, *dest);
    return true;
}

}  // namespace libRURuzuKernal
