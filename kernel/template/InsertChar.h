// CInsertChar: a character-insertion rule of a recognition unit ("vecCInsertChar").  A rule adds
// characters that the document shows but the engines do not deliver: strInsert at a fixed
// character position (nInsertType 2, nCharPos), or at a gap between characters whose width lies
// in [nMinSpace, nMaxSpce] (1 the first such gap, 3 the first when nCharPos is below the
// character count, other types every such gap).  Gap widths are kept in 1/10000 of the image
// width until converted.
//
// Applying a rule: every inserted record is a copy of an existing character result whose first
// candidate is replaced by the next character of strInsert.  A type-2 position below -(n + 1)
// (before the first character) inserts nothing; gap rules look only at the gaps between the
// characters that were there before, so a rule that was never converted (nMinSpace below 1)
// still inserts at most once per gap.
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"
#include "kernel/template/TemplateReader.h"

namespace libRURuzuKernal {

class CInsertChar {
public:
    static inline const wchar_t* const mark_vecCInsertChar = L"vecCInsertChar";
    static inline const wchar_t* const mark_CInsertChar = L"CInsertChar";
    static inline const wchar_t* const attrN_nInsertType = L"nInsertType";
    static inline const wchar_t* const attrN_nMinSpace = L"nMinSpace";
    static inline const wchar_t* const attrN_nMaxSpce = L"nMaxSpce";
    static inline const wchar_t* const attrN_nCharPos = L"nCharPos";
    static inline const wchar_t* const attrN_strInsert = L"strInsert";

    int nInsertType = 0;  // 2 fixed position; 1, 3 and others: gaps of the given width
    int nMinSpace = 0;    // smallest gap
    int nMaxSpce = 0;     // largest gap
    int nCharPos = 0;     // the position of a type-2 rule (-1 after the last character)
    CStdStr<wchar_t> strInsert;  // the characters to insert, in order

    // Reads the five attributes of the next "CInsertChar" sibling (all assigned on every read);
    // the element is not entered.
    bool Read(CMarkup& xml);
    // Empties list and reads every "CInsertChar" of the next "vecCInsertChar"; true also when the
    // container is missing.
    static bool ReadAllInfo(CMarkup& xml, std::vector<CInsertChar>& list);
    bool Save(CMarkup&) { return true; }
    static bool SaveAllInfo(CMarkup&, std::vector<CInsertChar>&) { return true; }

    // nMinSpace and nMaxSpce to pixels of an image of that width (nMinSpace at least 1 when the
    // product is below 10000); 1.
    int Convert(int width, int height);
    // Applies the rule to the results; answers whether the list was non-empty.
    bool InSertChar(std::vector<_OCR_RESULT>& results) const;
    // Applies a type-2 rule only; answers whether the list was non-empty.
    bool InSertCharForTESSERACT(std::vector<_OCR_RESULT>& results) const;
    // Nothing without kernel choices; the line-reader engine (main type 4 of the first choice)
    // takes type-2 rules only, other engines every rule.
    bool InSertCharEx(CRecogInfo& info) const;

private:
    void InsertAtPosition(std::vector<_OCR_RESULT>& results) const;
    void InsertAtGaps(std::vector<_OCR_RESULT>& results) const;
    // m copies of model at position, carrying the characters of strInsert.
    void InsertCopies(std::vector<_OCR_RESULT>& results, size_t position, const _OCR_RESULT& model) const;
};

}  // namespace libRURuzuKernal
