// CIssueAuthority: the issuing-authority field against the lists of known authority names.
//
//   CheckIssueAuthority       identity cards (type 16, "IDCDF/SidIssueAuthority.dat"): a unit
//                             that already reads like a complete, well-spaced, confident
//                             authority name is kept; the others are matched; afterwards a unit
//                             that does not end in 公安局, 县局 or 分局 (or is shorter than four
//                             characters) is emptied
//   GetMaxMatchAuthority4ITS  other cards (types 30 and 39, "IDCDF/ITSIssueAuthority.dat" and
//                             "IDCDF/ITSIssueAuthoritySmall.dat"): every unit is matched
//
// The lists are process-wide, loaded on first use and kept until Free / Free4ITS.  Each file
// given to GetMaxMatchAuthority4ITS keeps its own list, so the two card types never read each
// other's names.  Entries are CR LF lines with blanks dropped (DictionaryFile.h).
//
// Matching is the candidate refinement of CandidateRefine.h; an entry is scored by
//   u = (2S / max(1, h + l) + 100 l / max(h, l) + 100 h / max(h, l) + S / max(1, h)) / 4
// (S the MatchChars score, h the unit's and l the entry's length, integer quotients, a quotient
// by max(h, l) = 0 counting 0).  u = 100 takes the entry at once; otherwise every entry of the
// best u (at least 50) is a candidate, followed by the entries of the best u found before it.
// When no entry reaches 50 the unit's characters are removed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "foundation/text/SequenceMatch.h"
#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CIssueAuthority {
public:
    static std::vector<CWideChars> m_vecIssueAuthority;
    static bool bLoadIssueAuthorityFile;
    // The lists of the other cards' files, one per path.
    static std::map<std::wstring, std::vector<CWideChars>> m_mapCondidates4ITS;

    // 0 when the list cannot be loaded, when the first unit has no characters or when the walk
    // stopped at a unit without characters; 1 when the field has no units or all were handled.
    int CheckIssueAuthority(COutPutResult& field, CStdStr<wchar_t> path);
    int GetMaxMatchAuthority4ITS(COutPutResult& field, CStdStr<wchar_t> path);

    // 1 when the list is loaded (now or before), 0 when the file cannot be opened.
    int LoadIssueAuthorityFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path);
    // The list of path, loaded on first use; null when the file cannot be opened.
    const std::vector<CWideChars>* LoadCondidateAuthority4ITS(const CStdStr<wchar_t>& path);

    int MatchIssueAuthority(std::vector<_OCR_RESULT>& chars, std::vector<CWideChars> list);
    int MatchIssueAuthority(std::vector<_OCR_RESULT>& chars);
    int FindMaxMatchIssueAuthority(const std::vector<_OCR_RESULT>& chars, const std::vector<CWideChars>& list,
                                   std::vector<CWideChars>& candidates) const;
    int MatchChars(const CWideChars& first, int index, const CWideChars& second, std::vector<CMatch>& match) const {
        return CTextMatch::MatchChars(first, index, second, match);
    }

    static void Free();
    static void Free4ITS();

    // Whether a unit's codes end like an authority name: 公安局, or 县局 / 分局.
    static bool EndsLikeAuthority(const CWideChars& codes);
};

}  // namespace libRURuzuKernal
