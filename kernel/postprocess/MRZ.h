// CMRZ: check digits and line corrections of the machine-readable zones of travel documents.
//
// Checks (every answer: 0 or true means the zone agrees):
//   CheckMRZ2        second line of 44 or 36 characters; 1 document number, 2 birth date,
//                    3 expiry date, 4 personal number, 5 composite, 7 the line is empty, ends
//                    before a check settles it, or has another length after its dates agree
//   CheckPPMRZ2      second line of a passport, judged by its first 44 characters
//   CheckMRZ2Visa    second line of a visa: the document number and the two dates only
//   CheckTD2         second line of 36: 1 when any of its four checks fails, -1 when too short
//   CheckTD1         first and second line of a card zone of 30 joined: 1 document number or
//                    birth date, 2 expiry date, 3 composite, -1 shorter than 60
//   HKAndMacao, Taiwan   the single machine-readable line of the travel permits
//   CheckSingleField     a field whose last character is its check digit
// A lone wrong composite digit of a 44-character line that was misread (read about as well as the
// right digit, or read as no digit) is rewritten in the caller's list (except for the
// nationalities IRN and ISR); nothing else of the caller's list changes.
//
// Corrections (change the lists in place): ModifyPPMRZ and its steps for a zone of two lines of
// 44, ModifyVSMRZ for a zone of two lines of 36.  A country code counts as known when its three
// characters occur in strCountryCode.
//
// Character values and weights: MRZCheckDigit.h (a character without a value of its own takes
// the value before it in the scanned line or field).
#pragma once

#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CMRZ {
public:
    // The known three-letter country codes, separated by commas and, between groups, by tabs.
    static const CStdStr<wchar_t> strCountryCode;

    int CheckMRZ2(std::vector<_OCR_RESULT>& line2);
    int CheckPPMRZ2(std::vector<_OCR_RESULT>& line2);
    int CheckMRZ2Visa(std::vector<_OCR_RESULT>& line2);
    int CheckTD2(std::vector<_OCR_RESULT>& line2);
    int CheckTD1(std::vector<_OCR_RESULT>& lines12);
    bool HKAndMacao(std::vector<_OCR_RESULT>& line, int mode);
    bool HKAndMacao(CStdStr<wchar_t> line, int mode);
    bool Taiwan(std::vector<_OCR_RESULT>& line);
    bool Taiwan(CStdStr<wchar_t> line);
    // An empty field has no check digit and answers false.
    bool CheckSingleField(CStdStr<wchar_t> field);
    void OcrResult2Str(const std::vector<_OCR_RESULT>& line, CStdStr<wchar_t>& text);

    int ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa);
    void CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);
    int ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa);
    int ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode);
    void CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode, int mode);
    int GetMRZ2NumCharInfo(std::vector<CCharInfo>& rules, CStdStr<wchar_t> countryCode, int mode);
    void CheckMRZCHAR(std::vector<_OCR_RESULT>& line2, const CCharInfo& rule);
    int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool unused);

    // A code is known when its three characters occur in strCountryCode.
    static bool IsKnownCountry(const std::wstring& code);
};

}  // namespace libRURuzuKernal
