// CMRZ: zone checks and the forwarding of the zone corrections; see MRZ.h.
#include "kernel/postprocess/MRZ.h"

#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {

namespace {

// The code list in groups of thirteen, codes separated by commas, groups by a run of tabs.
CStdStr<wchar_t> BuildCountryText() {
    // The separators keep a search for three letters from matching across two neighbouring codes.
    // The first code of each later group, at index 13, 26 and so on, follows a comma and two tabs.
    CStdStr<wchar_t> text;
    const auto& codes = mrz::CountryCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) text += (i % 13 == 0) ? L",\t\t" : L",";
        text += codes[i];
    }
    return text;
}

// A stretch of the line whose last character is its check digit, so count includes that digit.
struct FieldPos {
    size_t first;
    size_t count;
};

bool FieldsAgree(const std::wstring& text, const FieldPos (&fields)[3]) {
    // The furthest field of either layout starts at 23 and takes 7 characters, ending at 29. A
    // line of 30 therefore covers every substr.
    if (text.size() < 30) return false;
    for (const FieldPos& f : fields) {
        if (!mrz::FieldAgrees(text.substr(f.first, f.count), false)) return false;
    }
    return true;
}

// {15, 12} covers positions 15 to 26, with the check digit at 26.
constexpr FieldPos kHKMacaoMode1[3] = {{15, 12}, {0, 7}, {8, 7}};
constexpr FieldPos kPermitFields[3] = {{2, 10}, {23, 7}, {15, 7}};

}  // namespace

// Built during static initialization, so IsKnownCountry must not be called from the static
// initializers of another source file, where the order is not fixed.
const CStdStr<wchar_t> CMRZ::strCountryCode = BuildCountryText();

bool CMRZ::IsKnownCountry(const std::wstring& code) { return strCountryCode.find(code) != std::wstring::npos; }

int CMRZ::CheckPPMRZ2(std::vector<_OCR_RESULT>& line2) { return mrz::CheckPPMRZ2(line2); }

int CMRZ::CheckMRZ2(std::vector<_OCR_RESULT>& line2) {
    if (line2.size() == 44) return mrz::CheckPPMRZ2(line2);
    const std::wstring text = mrz::LineText(line2);
    std::vector<mrz::LineCheck> checks = mrz::DocumentDateChecks();
    // Only the 36-character form has this extra check: positions 28 to 34 against the digit at 35,
    // reported as 4.
    if (text.size() == 36) checks.push_back({{{28, 34}}, 35, true, 4});
    const int result = mrz::ScanLine(text, checks).result;
    return result == 0 ? 7 : result;
}

int CMRZ::CheckMRZ2Visa(std::vector<_OCR_RESULT>& line2) {
    // A short line answers 7 here, whereas CheckTD2 and CheckTD1 answer -1.
    if (line2.size() < 28) return 7;
    return mrz::ScanLine(mrz::LineText(line2), mrz::DocumentDateChecks()).result;
}

int CMRZ::CheckTD2(std::vector<_OCR_RESULT>& line2) {
    if (line2.size() < 36) return -1;
    // Ranges include both ends. The last entry is the composite: it covers the first three fields
    // together with their own check digits, plus positions 28 to 34, and skips 10 to 12 and 20.
    static const std::vector<mrz::LineCheck> checks = {
        {{{0, 8}}, 9, false, 1},
        {{{13, 18}}, 19, false, 1},
        {{{21, 26}}, 27, false, 1},
        {{{0, 9}, {13, 19}, {21, 34}}, 35, false, 1},
    };
    return mrz::ScanLine(mrz::LineText(line2), checks).result;
}

int CMRZ::CheckTD1(std::vector<_OCR_RESULT>& lines12) {
    if (lines12.size() < 60) return -1;
    // Positions run through both joined lines, so the second line starts at 30: its first field is
    // 30 to 35, and the composite digit at 59 is its last character.
    static const std::vector<mrz::LineCheck> checks = {
        {{{5, 13}}, 14, false, 1},
        {{{30, 35}}, 36, false, 1},
        {{{38, 43}}, 44, false, 2},
        {{{5, 29}, {30, 36}, {38, 44}, {48, 58}}, 59, false, 3},
    };
    return mrz::ScanLine(mrz::LineText(lines12), checks, 5).result;
}

bool CMRZ::HKAndMacao(std::vector<_OCR_RESULT>& line, int mode) { return HKAndMacao(mrz::LineText(line), mode); }

// Modes other than 1 and 2 have no layout and answer false. Mode 2 uses the same fields as Taiwan.
bool CMRZ::HKAndMacao(CStdStr<wchar_t> line, int mode) {
    if (mode == 1) return FieldsAgree(line, kHKMacaoMode1);
    if (mode == 2) return FieldsAgree(line, kPermitFields);
    return false;
}

bool CMRZ::Taiwan(std::vector<_OCR_RESULT>& line) { return Taiwan(mrz::LineText(line)); }

bool CMRZ::Taiwan(CStdStr<wchar_t> line) { return FieldsAgree(line, kPermitFields); }

bool CMRZ::CheckSingleField(CStdStr<wchar_t> field) { return mrz::FieldAgrees(field, false); }

// Appends to text, so a caller that wants this line alone must pass an empty text.
void CMRZ::OcrResult2Str(const std::vector<_OCR_RESULT>& line, CStdStr<wchar_t>& text) { text += mrz::LineText(line); }

int CMRZ::ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa) {
    // The lookup is handed over as a function, so the repair code uses the same country list as
    // this class.
    return mrz::ModifyPPMRZ(line1, line2, visa, &CMRZ::IsKnownCountry);
}

void CMRZ::CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    mrz::CheckCountryCode(line1, line2, &CMRZ::IsKnownCountry);
}

int CMRZ::ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa) { return mrz::ModifyPPMRZ1(line1, visa); }

int CMRZ::ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode) {
    return mrz::ModifyPPMRZ2(line2, countryCode);
}

void CMRZ::CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode, int mode) {
    mrz::CheckMRZ2CHARNumInfo(line2, countryCode, mode);
}

int CMRZ::GetMRZ2NumCharInfo(std::vector<CCharInfo>& rules, CStdStr<wchar_t> countryCode, int mode) {
    return mrz::GetMRZ2NumCharInfo(rules, countryCode, mode);
}

void CMRZ::CheckMRZCHAR(std::vector<_OCR_RESULT>& line2, const CCharInfo& rule) { mrz::CheckMRZCHAR(line2, rule); }

int CMRZ::ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool) {
    return mrz::ModifyVSMRZ(line1, line2);
}

}  // namespace libRURuzuKernal
