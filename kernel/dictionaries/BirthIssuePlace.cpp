/*
 * Corrects a place field against a list of place names read from a file. CheckPlace makes sure the
 * list is loaded, then WalkUnits hands character lists to MatchPlace, which lets Refine correct
 * them using the entries FindMaxMatchPlace picks. The list and its loaded flag are shared by all
 * objects and must change together, which is why Free resets both.
 */
#include "kernel/dictionaries/BirthIssuePlace.h"

#include <algorithm>

#include "kernel/dictionaries/CandidateRefine.h"

namespace libRURuzuKernal {

std::vector<CWideChars> CBirthIssuePlace::m_vecPlace;
bool CBirthIssuePlace::bLoadPlaceFile = false;

int CBirthIssuePlace::LoadPlaceFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path) {
    return dictionaryfile::LoadOnce(list, bLoadPlaceFile, path, dictionaryfile::EntrySyntax::kCutComments, 80);
}

void CBirthIssuePlace::Free() {
    m_vecPlace.clear();
    bLoadPlaceFile = false;
}

int CBirthIssuePlace::CheckPlace(COutPutResult& field, CStdStr<wchar_t> path) {
    if (!LoadPlaceFile(m_vecPlace, path)) return 0;
    return candidaterefine::WalkUnits(field, [this](std::vector<_OCR_RESULT>& chars) { MatchPlace(chars); });
}

int CBirthIssuePlace::MatchPlace(std::vector<_OCR_RESULT>& chars) {
    const candidaterefine::RefinePolicy policy{false, 1, 4, false};
    candidaterefine::Refine(
        chars, m_vecPlace,
        [this](const std::vector<_OCR_RESULT>& c, const std::vector<CWideChars>& l, std::vector<CWideChars>& out) {
            return FindMaxMatchPlace(c, l, out);
        },
        policy);
    return 0;
}

int CBirthIssuePlace::FindMaxMatchPlace(const std::vector<_OCR_RESULT>& chars, const std::vector<CWideChars>& list,
                                        std::vector<CWideChars>& candidates) const {
    candidates.clear();
    if (chars.empty()) return 0;
    const CWideChars codes = candidaterefine::Codes(chars);
    int best = 0, taken = 0;
    for (const CWideChars& entry : list) {
        std::vector<CMatch> match;
        const int s = MatchChars(codes, 0, entry, match);
        // The score per entry character is cut to a whole number: 200 over 3 characters gives 66
        // and can be kept, 200 over 5 gives 40 and is passed over. Equal values collect as rivals,
        // a higher one replaces them, and 100 ends the search at once with that entry alone.
        const int m = s / std::max<int>(1, static_cast<int>(entry.size()));
        if (m == 100) {
            candidates.assign(1, entry);
            return s;
        }
        if (m > best && m >= 50) {
            candidates.assign(1, entry);
            best = m;
            taken = s;
        } else if (m == best && m >= 50) {
            candidates.push_back(entry);
            taken = s;
        }
    }
    return taken;
}

}  // namespace libRURuzuKernal
