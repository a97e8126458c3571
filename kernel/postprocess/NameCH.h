// CNameCH: the post-processor of Chinese personal-name fields and the converter of names printed
// as character codes.
//
// Name checks work in place on the character results of the field's recognition units (the code
// of a character is its first candidate; a candidate is valid when neither 0 nor 0xFFFF):
//   CheckName             chooses the unit that holds the name (strict: by confidence, never an
//                         ethnicity line), segments it (ModifyName), repairs the surname and a few
//                         known misreadings, picks common name characters among close candidates
//                         (CheckNameByFrequency) and drops characters never kept in a name
//   CheckNameEx           CheckName without the strict choice, for names of at most 4 characters
//   eraseMinorityDot      removes marks above or below the line and small dots
//   ModifyName            drops non-CJK characters and noise before the name, splits a two-part
//                         name with U+00B7; true when the unit is rejected
//   ConfirmConfidence     0-100 confidence of a range of characters from their distances
//
// Code-form names (ProcessNameInfo): "CCCC" selects four letters 'A'..'P' per character, one
// hexadecimal digit each, read as a GBK code (HK_MAC_TWAIN_CODE_TO_GBK); any other input format
// four digits per character, a GB 2312 zone and position (Gb2312ToGbk): "1601" is B0A1, U+554A.
//
// The frequency ranks of name characters come from the character-frequency tables
// (CCharFrequency).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/template/FieldFormatters.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogInfo.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class HK_MAC_TWAIN_CODE_TO_GBK {
public:
    // The GBK code of four letters 'A'..'P' (first letter most significant), -1 otherwise.
    int transToGbk(const CStdStr<wchar_t>& code) const;
    // The hexadecimal digit of a letter 'A'..'P', else ' '.
    char getMap16(wchar_t letter) const;
};

class CNameCH {
public:
    static constexpr wchar_t kMiddleDot = 0x00B7;
    static const wchar_t* const kSurnames;       // searched in order
    static const wchar_t* const kNeverInNames;   // EmbellishName removes these

    // ---- code-form names ---------------------------------------------------------------------
    int ProcessNameInfo(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text,
                        const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) const;
    // 1 converted (also an empty run); 0 an empty text or a run whose length is no multiple of 4.
    int ProcessNameInfoCCCC(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& unused, CStdStr<wchar_t>& out,
                            RECOGTYPE unusedType) const;
    int ProcessNameInfoDDDD(const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& unused, CStdStr<wchar_t>& out,
                            RECOGTYPE unusedType) const;
    // Appends the character of a four-digit zone-position code: 1, or 0 for a null text or a
    // length other than 4.  A code with no character appends nothing.
    int Gb2312ToGbk(const wchar_t* code, CStdStr<wchar_t>& out) const;
    // Lower-case hexadecimal text to its value, read from the last character; any other
    // character repeats the digit read before it.
    int str16ToNum10(const char* text) const;
    // 16 to the power n, 1 for n <= 0.
    int Power16(int n) const;
    // Appends the character of one four-letter code: 1 appended, 0 not a code or no character.
    int CharsToGbk(const CStdStr<wchar_t>& code, CStdStr<wchar_t>& out) const;

    // ---- name checks --------------------------------------------------------------------------
    bool CheckName(COutPutResult& field, bool strict) const;
    bool CheckNameEx(COutPutResult& field) const;
    void eraseMinorityDot(std::vector<_OCR_RESULT>& results) const;
    bool ModifyName(CRecogInfo& info) const;
    int ConfirmConfidence(const std::vector<_OCR_RESULT>& results, int first, int last, int& meanDistance) const;
    void CheckNameByFrequency(std::vector<_OCR_RESULT>& results) const;
    bool IsPass(const _OCR_RESULT& result) const;
    int EmbellishName(CRecogInfo& info) const;
    // The surname repair of a name of at most three characters on its first character.
    void CheckFamilyName(_OCR_RESULT& first) const;
    // Mean of (1 - first / second distance) x 100 over the characters whose second distance is
    // the greater; 0 when none is.
    int cacuRecogConf(const std::vector<_OCR_RESULT>& results) const;
    // Ordering of two texts by their first two characters: negative, 0 or positive.
    int CmpStr(const CStdStr<wchar_t>& a, const CStdStr<wchar_t>& b) const;
    // Names of 1 to 4 characters: each CJK code becomes the valid candidate among the first five
    // with the smallest frequency rank plus distance (surname ranks for the first character).
    void AjustNameFreq(std::vector<_OCR_RESULT>& results) const;
    // Keeps the longest run (the first of equal ones) of characters whose vertical centres stay
    // within a quarter of the larger height of each neighbour pair; the boxes follow when parallel.
    void EraseNoise(CRecogInfo& info) const;

private:
    // The split of a name of at least four characters at its widest gap (ModifyName).
    void SplitName(CRecogInfo& info) const;
};

}  // namespace libRURuzuKernal
