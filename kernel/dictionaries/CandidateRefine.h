// Candidate refinement: the matching of a unit's recognised characters against a dictionary
// list that the nation, place and issuing-authority checks share.
//
// A character's code is its first candidate code; the code sequence of a unit lists them in
// reading order.  Scores are those of CTextMatch::MatchChars (100 per character paired in
// order).  Where no entry fits the first candidates well enough, a character's other candidates
// are put in its place one at a time and the list is scored again:
//
//   TryCandidates  the candidate codes first..last of one character tried at its position
//   Refine         the pass loop of the place and authority checks: score the list (by the
//                  check's own FindBest), rewrite with a single best entry, else try the other
//                  candidates at the positions the best entries leave unpaired, and when none
//                  raises a score pick one of the best entries
//   RewriteWithEntry  the first candidate codes become the entry's characters; characters are
//                  removed or appended to give the entry's length
#pragma once

#include <functional>
#include <vector>

#include "foundation/text/SequenceMatch.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {
namespace candidaterefine {

using Chars = std::vector<_OCR_RESULT>;
using Entries = std::vector<CWideChars>;

CWideChars Codes(const Chars& chars);

// CTextMatch::MatchChars with no element left out.
inline int MatchChars(const CWideChars& codes, const CWideChars& entry, std::vector<CMatch>& match) {
    return CTextMatch::MatchChars(codes, 0, entry, match);
}
int MatchChars(const CWideChars& codes, const CWideChars& entry);

// The first candidate code of every character below the entry's length becomes the entry's
// character there; characters beyond the entry's length are removed; missing ones are appended
// with the entry's character as their only candidate (other codes and distances 0) and the
// rectangle of the last character the unit had (empty when it had none).
void RewriteWithEntry(Chars& chars, const CWideChars& entry);

// Puts candidate codes first..last of ch (mapped by map when given) at codes[position], one at a
// time, until accept(codes) answers true; answers that candidate's index with the tried code
// left in place.  Otherwise codes[position] gets ch's first candidate code back and the answer
// is -1.
template <class Accept>
int TryCandidates(const _OCR_RESULT& ch, CWideChars& codes, size_t position, int first, int last, Accept&& accept,
                  wchar_t (*map)(wchar_t) = nullptr) {
    for (int k = first; k <= last && k < 10; ++k) {
        const wchar_t code = static_cast<wchar_t>(ch.wCandidate[k]);
        codes[position] = map ? map(code) : code;
        if (accept(codes)) return k;
    }
    codes[position] = static_cast<wchar_t>(ch.wCandidate[0]);
    return -1;
}

// Fills candidates with the best entries of list for chars and answers the check's raw score.
using FindBest = std::function<int(const Chars& chars, const Entries& list, Entries& candidates)>;

struct RefinePolicy {
    bool clearWhenNothing;   // no entry matched in the first pass: every character is removed
    int firstAlternative;    // candidate codes tried at an unpaired position
    int lastAlternative;
    bool chooseByShortList;  // several best entries and no better code: the entry pairing most
                             // characters at their own positions (else the first best entry)
};

// The refinement passes; rewrites chars in place.
void Refine(Chars& chars, const Entries& list, const FindBest& find, const RefinePolicy& policy);

// The unit walk of the dictionary checks: handle(characters) for each unit in order, stopping
// at the first unit without characters.  1 when the field has no units or every unit was
// handled, 0 when the walk stopped.
template <class Handle>
int WalkUnits(COutPutResult& field, Handle&& handle) {
    for (CRecogUnit& unit : field.vecFieldUnit) {
        if (unit.recogInfo.vecResult.empty()) return 0;
        handle(unit.recogInfo.vecResult);
    }
    return 1;
}

}  // namespace candidaterefine
}  // namespace libRURuzuKernal
