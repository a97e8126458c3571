// CMRZCheck: the ICAO Doc 9303 check digits of machine-readable zones, with whole-text checkers
// and the line corrections of passport and visa zones.
//
//   CheckSingleField      a field whose last character is its check digit (the narrow form
//                         counts a last '<' as '0', the wide form compares it unchanged; an empty
//                         field answers false)
//   CheckTD1, CheckMRZ2, HKAndMacao, Taiwan
//                         whole-text checkers that append the position of every failing check
//                         digit to failed
//   CheckCountryCode, ModifyPPMRZ, ModifyPPMRZ1, ModifyPPMRZ2, CheckPPMRZ2,
//   CheckMRZ2CHARNumInfo, GetMRZ2NumCharInfo, CheckMRZCHAR, ModifyVSMRZ
//                         the line corrections (MRZLineRepair.h); a country code is known when it
//                         is one of the entries of strCountryCode
//
// Character values and weights: MRZCheckDigit.h.  The class keeps no state.
#pragma once

#include <string>
#include <vector>

#include "foundation/text/StdStr.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

using CCharInfoCheck = CCharInfo;

class CMRZCheck {
public:
    // The ISO 3166-1 alpha-3 codes followed by the further travel-document codes, separated by ','.
    static const CStdStr<wchar_t> strCountryCode;

    bool CheckSingleField(const std::string& field);
    bool CheckSingleField(CStdStr<wchar_t> field);
    void OcrResult2Str(const std::vector<_OCR_RESULT>& line, CStdStr<wchar_t>& text);

    void CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2);
    int ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa);
    int ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa);
    int ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode);
    int CheckPPMRZ2(std::vector<_OCR_RESULT>& line2);
    void CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode, int mode);
    void GetMRZ2NumCharInfo(std::vector<CCharInfoCheck>& rules, CStdStr<wchar_t> countryCode, int mode);
    // Applies kind (0 digit, 1 letter, 2 filler) over the positions of range.
    void CheckMRZCHAR(std::vector<_OCR_RESULT>& line, const CCharInfoCheck& range, int kind);
    int ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool unused);

    // 0 when the composite digit agrees, 11 otherwise, -1 for fewer than 60 characters.
    int CheckTD1(const std::string& zone, std::vector<int>& failed);
    // False when the composite digit of a 44-character line agrees, true otherwise.
    bool CheckMRZ2(const std::string& line2, std::vector<int>& failed);
    // Both answer 1; the failures are in failed.
    int HKAndMacao(const std::string& text, int kind, std::vector<int>& failed);
    int Taiwan(const std::string& text, std::vector<int>& failed);

    static bool IsKnownCountry(const std::wstring& code);
};

}  // namespace libRURuzuKernal
