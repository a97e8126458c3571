// CNation: the nation (ethnic group) field of a Chinese identity card against the built-in list
// of the 58 names.  The path of "IDCDF/Nation.dat" is kept but never opened.
//
// CheckNation keeps the first unit that matches a name (the others are removed); when none does,
// the last unit gets the default 汉 (汉族 when it had two or more characters).
//
// MatchNation sets 族 aside (a character with 族 among its first three candidates: removed
// inside the text, kept apart at its end), then looks for a single best name: position by
// position, each of the first five candidate codes (合 and 舍 read as 畲) is put in place until
// FindMaxMatchNation names exactly one name.  A name found with at least 50 per character is
// written over the unit (lengthened or shortened to the name, 族 after it when one was set
// aside).
#pragma once

#include <vector>

#include "foundation/text/SequenceMatch.h"
#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/DictionaryFile.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CNation {
public:
    static constexpr int kNameCount = 58;

    // 0 when a unit matched a name; 1 when the default was written or there are no units.
    int CheckNation(CStdStr<wchar_t> path, COutPutResult& field);
    // True when a single best name was found (whether or not the text was rewritten).
    bool MatchNation(std::vector<_OCR_RESULT>& chars);
    // The best raw score; candidates and their match lists receive the names of that score (and
    // of the best score per character among them).
    int FindMaxMatchNation(CWideChars codes, std::vector<CWideChars> names, std::vector<CWideChars>& candidates,
                           std::vector<std::vector<CMatch>>& matches);
    int MatchChars(const CWideChars& first, const CWideChars& second, std::vector<CMatch>& match) const {
        return CTextMatch::MatchChars(first, 0, second, match);
    }
    void InitData();

    bool m_bInitData = false;
    std::vector<CWideChars> m_vecNation;
    CStdStr<wchar_t> m_strNationFile;
};

}  // namespace libRURuzuKernal
