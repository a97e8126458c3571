/*
 * Compares the units of an issuing-authority field with lists of known names and replaces or
 * empties them. Both public checks get a list, then let WalkUnits hand over one unit at a time.
 * MatchIssueAuthority passes a unit to Refine, which calls back FindMaxMatchIssueAuthority for the
 * candidate names. The lists are static and shared by all instances, so they stay loaded until one
 * of the Free functions is called.
 */
#include "kernel/dictionaries/IssueAuthority.h"

#include <algorithm>

#include "kernel/dictionaries/CandidateRefine.h"

namespace libRURuzuKernal {

std::vector<CWideChars> CIssueAuthority::m_vecIssueAuthority;
bool CIssueAuthority::bLoadIssueAuthorityFile = false;
std::map<std::wstring, std::vector<CWideChars>> CIssueAuthority::m_mapCondidates4ITS;

namespace {

using Chars = std::vector<_OCR_RESULT>;

constexpr wchar_t kBureau = 0x5C40;  // 局
const std::wstring kAreaMarks = L"区县市旗";

// The limit is the percentage by which the best distance lies below the second: 60 against 100
// gives 40 and passes a limit of 30, 80 against 100 does not. A zero second distance or a tie is
// no margin.
bool HasMargin(const _OCR_RESULT& r, int limit) {
    const double d0 = r.wDistance[0], d1 = r.wDistance[1];
    if (d1 == 0 || d0 >= d1) return false;
    return static_cast<int>((1.0 - d0 / d1) * 100.0) >= limit;
}

// Whether any neighbouring pair is further apart than the mean character width.
bool WideGap(const Chars& chars) {
    long long sum = 0;
    for (const _OCR_RESULT& r : chars) sum += r.rcChar.right - r.rcChar.left;
    // chars must not be empty, or this divides by zero; the caller has at least four characters
    // left. Widths 20, 22 and 24 give a mean of 22, so a gap of 23 is wide and one of 22 is not.
    const long long mean = sum / static_cast<long long>(chars.size());
    for (size_t i = 0; i + 1 < chars.size(); ++i)
        if (chars[i + 1].rcChar.left - chars[i].rcChar.right > mean) return true;
    return false;
}

}  // namespace

bool CIssueAuthority::EndsLikeAuthority(const CWideChars& codes) {
    const size_t n = codes.size();
    if (n >= 3 && codes[n - 3] == L'公' && codes[n - 2] == L'安' && codes[n - 1] == kBureau) return true;
    return n >= 2 && (codes[n - 2] == L'县' || codes[n - 2] == L'分') && codes[n - 1] == kBureau;
}

int CIssueAuthority::LoadIssueAuthorityFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path) {
    return dictionaryfile::LoadOnce(list, bLoadIssueAuthorityFile, path, dictionaryfile::EntrySyntax::kDropBlanks, 80);
}

// The returned pointer stays valid while other paths are added, because map elements do not move,
// but Free4ITS ends it. A failed read is not stored, so the next call tries the file again.
const std::vector<CWideChars>* CIssueAuthority::LoadCondidateAuthority4ITS(const CStdStr<wchar_t>& path) {
    const std::wstring key(path.c_str());
    const auto found = m_mapCondidates4ITS.find(key);
    if (found != m_mapCondidates4ITS.end()) return &found->second;
    std::vector<CWideChars> list;
    if (!dictionaryfile::ReadEntries(path, dictionaryfile::EntrySyntax::kDropBlanks, list)) return nullptr;
    return &m_mapCondidates4ITS.emplace(key, std::move(list)).first->second;
}

void CIssueAuthority::Free() {
    m_vecIssueAuthority.clear();
    // Cleared together with the list, so that the loaded flag does not stand for an empty list.
    bLoadIssueAuthorityFile = false;
}

void CIssueAuthority::Free4ITS() { m_mapCondidates4ITS.clear(); }

int CIssueAuthority::CheckIssueAuthority(COutPutResult& field, CStdStr<wchar_t> path) {
    if (!LoadIssueAuthorityFile(m_vecIssueAuthority, path)) return 0;
    return candidaterefine::WalkUnits(field, [this](Chars& chars) {
        bool needsMatching = chars.size() < 5;
        if (!needsMatching) {
            // One stray character after the name: the unit ends at 局.
            if (chars[chars.size() - 2].wCandidate[0] == kBureau) chars.pop_back();
            const CWideChars codes = candidaterefine::Codes(chars);
            const bool area = std::any_of(codes.begin(), codes.end(),
                                          [](wchar_t c) { return kAreaMarks.find(c) != std::wstring::npos; });
            const bool sure = std::all_of(chars.begin(), chars.end(), [](const _OCR_RESULT& r) { return HasMargin(r, 30); });
            // One failed condition is enough to send the unit to matching: no area mark, a wrong
            // ending, a wide gap or a single uncertain character.
            needsMatching = !(area && EndsLikeAuthority(codes)) || WideGap(chars) || !sure;
        }
        if (needsMatching) MatchIssueAuthority(chars, m_vecIssueAuthority);
        // Tested after matching as well, so a name taken from the list must also pass. A
        // three-character unit ending in 县局 is emptied for its length.
        if (chars.size() < 4 || !EndsLikeAuthority(candidaterefine::Codes(chars))) chars.clear();
    });
}

int CIssueAuthority::GetMaxMatchAuthority4ITS(COutPutResult& field, CStdStr<wchar_t> path) {
    const std::vector<CWideChars>* list = LoadCondidateAuthority4ITS(path);
    if (!list) return 0;
    // Unlike CheckIssueAuthority, this sets no condition on how a matched name ends.
    return candidaterefine::WalkUnits(field, [this, list](Chars& chars) { MatchIssueAuthority(chars, *list); });
}

int CIssueAuthority::MatchIssueAuthority(Chars& chars) { return MatchIssueAuthority(chars, m_vecIssueAuthority); }

int CIssueAuthority::MatchIssueAuthority(Chars& chars, std::vector<CWideChars> list) {
    const candidaterefine::RefinePolicy policy{true, 1, 5, true};
    candidaterefine::Refine(
        chars, list,
        [this](const Chars& c, const std::vector<CWideChars>& l, std::vector<CWideChars>& out) {
            return FindMaxMatchIssueAuthority(c, l, out);
        },
        policy);
    return 0;
}

int CIssueAuthority::FindMaxMatchIssueAuthority(const Chars& chars, const std::vector<CWideChars>& list,
                                                std::vector<CWideChars>& candidates) const {
    candidates.clear();
    if (chars.empty()) return 0;
    const CWideChars codes = candidaterefine::Codes(chars);
    const int h = static_cast<int>(codes.size());
    std::vector<CWideChars> runnersUp;
    int best = 0, taken = 0;
    for (const CWideChars& entry : list) {
        const int l = static_cast<int>(entry.size());
        std::vector<CMatch> match;
        const int s = MatchChars(codes, 0, entry, match);
        const int longer = std::max(h, l);
        // For h = 7, l = 8 and s = 600 the terms are 80, 100, 87 and 85, which makes u = 352 / 4 =
        // 88.
        const int u = (2 * s / std::max(1, h + l) + (longer ? 100 * l / longer : 0) + (longer ? 100 * h / longer : 0) +
                       s / std::max(1, h)) / 4;
        if (u == 100) {
            candidates.assign(1, entry);
            return s;
        }
        if (u > best && u >= 50) {
            // The swap keeps one earlier level only. Entries scoring 60, 70, 70 and 80 in this
            // order give the candidates 80, 70, 70; the 60 is lost.
            runnersUp.swap(candidates);
            candidates.assign(1, entry);
            best = u;
            taken = s;
        } else if (u == best && u >= 50) {
            candidates.push_back(entry);
            taken = s;
        }
    }
    candidates.insert(candidates.end(), runnersUp.begin(), runnersUp.end());
    // This is the MatchChars score of the last entry that reached the best u, not u itself; 0 when
    // none reached 50.
    return taken;
}

}  // namespace libRURuzuKernal
