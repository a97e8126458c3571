/*
 * Fits a unit's recognised characters to dictionary entries by rescoring and rewriting. Refine
 * repeats a pass: the caller's scoring function names the best entries, and a lone one is written
 * over the characters. With several, alternatives are tried where an entry is unpaired, and an
 * accepted one becomes the character's first code, so the next pass scores the improved text. If
 * none helps, one of the best entries is written.
 */
#include "kernel/dictionaries/CandidateRefine.h"

#include <algorithm>

namespace libRURuzuKernal {
namespace candidaterefine {

namespace {

int Paired(const std::vector<CMatch>& match) {
    int count = 0;
    for (const CMatch& m : match) count += m.nMatchScore == 100 ? 1 : 0;
    return count;
}

// For codes A B X C against the entry A B C, C is paired but sits at 3 instead of 2, so the count
// is 2.
int InPlace(const std::vector<CMatch>& match) {
    int count = 0;
    for (size_t p = 0; p < match.size(); ++p) count += match[p].nMatchIndex == static_cast<int>(p) ? 1 : 0;
    return count;
}

// Several best entries and no better code: the short list keeps every entry that pairs at least
// as many characters as any before it; of those the one with most characters paired at their own
// positions wins, the earliest on ties.
size_t ChooseByShortList(const std::vector<std::vector<CMatch>>& matches) {
    std::vector<size_t> shortList;
    int most = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        const int count = Paired(matches[i]);
        // The bar rises during the scan without removing earlier entries: pair counts 2, 4, 3, 4
        // leave entries 0, 1 and 3.
        if (count >= most) {
            shortList.push_back(i);
            most = count;
        }
    }
    size_t winner = shortList.empty() ? 0 : shortList.front();
    int best = 0;
    for (size_t i : shortList) {
        const int count = InPlace(matches[i]);
        if (count > best) best = count, winner = i;
    }
    return winner;
}

}  // namespace

CWideChars Codes(const Chars& chars) {
    CWideChars codes;
    codes.reserve(chars.size());
    for (const _OCR_RESULT& r : chars) codes.push_back(static_cast<wchar_t>(r.wCandidate[0]));
    return codes;
}

int MatchChars(const CWideChars& codes, const CWideChars& entry) {
    std::vector<CMatch> match;
    return MatchChars(codes, entry, match);
}

void RewriteWithEntry(Chars& chars, const CWideChars& entry) {
    // Taken before the resize and the appends, so it is the rectangle of the last character
    // originally read.
    const tagRECT last = chars.empty() ? tagRECT{} : chars.back().rcChar;
    if (chars.size() > entry.size()) chars.resize(entry.size());
    for (size_t p = 0; p < entry.size(); ++p) {
        if (p == chars.size()) {
            _OCR_RESULT added{};
            added.rcChar = last;
            chars.push_back(added);
        }
        chars[p].wCandidate[0] = static_cast<uint16_t>(entry[p]);
    }
}

void Refine(Chars& chars, const Entries& list, const FindBest& find, const RefinePolicy& policy) {
    int previous = 0;
    // Each further pass follows a code change that raised a score; a character offers at most
    // ten codes, so the passes are bounded by the alternatives there are to try.
    const size_t passes = chars.size() * 10 + 2;
    for (size_t pass = 0; pass < passes; ++pass) {
        Entries candidates;
        const int score = find(chars, list, candidates);
        // On the first pass this means that no entry scored; later it means the accepted code did
        // not move the caller's score, and the codes changed so far are kept.
        if (score == previous) {
            if (previous == 0 && policy.clearWhenNothing) chars.clear();
            return;
        }
        if (candidates.empty()) return;
        if (candidates.size() == 1) {
            RewriteWithEntry(chars, candidates.front());
            return;
        }
        CWideChars codes = Codes(chars);
        std::vector<std::vector<CMatch>> matches(candidates.size());
        for (size_t i = 0; i < candidates.size(); ++i) MatchChars(codes, candidates[i], matches[i]);

        bool improved = false;
        for (size_t j = 0; j < candidates.size() && !improved; ++j) {
            const CWideChars& entry = candidates[j];
            // An alternative is tried only at positions that exist in both the text and the entry.
            const size_t stop = std::min(codes.size(), entry.size());
            size_t paired = 0;
            for (size_t p = 0; p < stop && paired < entry.size() && !improved; ++p) {
                if (matches[j][p].nMatchScore != 0) {
                    ++paired;
                    continue;
                }
                // The trial must beat the score strictly; an equal one would let passes go on
                // without progress.
                const int k = TryCandidates(chars[p], codes, p, policy.firstAlternative, policy.lastAlternative,
                                            [&](const CWideChars& trial) { return MatchChars(trial, entry) > score; });
                if (k >= 0) {
                    // TryCandidates left the accepted code in codes; storing it as the first
                    // candidate makes it count in the next pass.
                    chars[p].wCandidate[0] = static_cast<uint16_t>(codes[p]);
                    previous = score;
                    improved = true;
                }
            }
        }
        // The other matches were computed from the old codes, so the list is scored afresh.
        if (improved) continue;
        const size_t winner = policy.chooseByShortList ? ChooseByShortList(matches) : 0;
        RewriteWithEntry(chars, candidates[winner]);
        return;
    }
}

}  // namespace candidaterefine
}  // namespace libRURuzuKernal
