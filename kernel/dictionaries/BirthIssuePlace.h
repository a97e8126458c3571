// CBirthIssuePlace: place-of-birth and place-of-issue fields (types 12 and 13) against the place
// list "IDCDF/IssueAndBirth.dat".
//
// The list is process-wide, loaded on first use and kept until Free.  Entries are CR LF lines
// whose blanks are kept and from which a '/' comment is cut (DictionaryFile.h).
//
// Every unit is matched with the candidate refinement of CandidateRefine.h.  An entry scores
// m = S / max(1, L), the percentage of its L characters found in order in the unit; m = 100 is
// taken at once, otherwise every entry of the best m (at least 50) is a candidate.  A unit no
// entry reaches 50 with stays as recognised; an unpaired character offers its second to fifth
// candidates; with several best entries and no better code the first is written.
#pragma once

#include <vector>

#include "foundation/text/SequenceMatch.h"
#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CBirthIssuePlace {
public:
    static std::vector<CWideChars> m_vecPlace;
    static bool bLoadPlaceFile;

    // 0 when the list cannot be loaded, when the first unit has no characters or when the walk
    // stopped at a unit without characters; 1 when the field has no units or all were handled.
    int CheckPlace(COutPutResult& field, CStdStr<wchar_t> path);
    // 1 when the list is loaded (now or before), 0 when the file cannot be opened.
    int LoadPlaceFile(std::vector<CWideChars>& list, const CStdStr<wchar_t>& path);
    int MatchPlace(std::vector<_OCR_RESULT>& chars);
    int FindMaxMatchPlace(const std::vector<_OCR_RESULT>& chars, const std::vector<CWideChars>& list,
                          std::vector<CWideChars>& candidates) const;
    int MatchChars(const CWideChars& first, int index, const CWideChars& second, std::vector<CMatch>& match) const {
        return CTextMatch::MatchChars(first, index, second, match);
    }
    static void Free();
};

}  // namespace libRURuzuKernal
