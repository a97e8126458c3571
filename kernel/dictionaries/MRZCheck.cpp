// CMRZCheck: zone checks over texts and the forwarding of the line corrections; see MRZCheck.h.
#include "kernel/dictionaries/MRZCheck.h"

#include <algorithm>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/dictionaries/MRZCheckDigit.h"

namespace libRURuzuKernal {

namespace {

bool IsExtra(const std::wstring& code) {
    const auto& extra = mrz::ExtraCountryCodes();
    return std::find(extra.begin(), extra.end(), code) != extra.end();
}

// Codes found in both lists are skipped in the first loop, so they appear once, in the closing
// group of extra codes.
CStdStr<wchar_t> BuildCountryText() {
    CStdStr<wchar_t> text;
    auto append = [&text](const std::wstring& code) {
        if (!text.empty()) text += L',';
        text += code;
    };
    for (const std::wstring& code : mrz::CountryCodes()) {
        if (!IsExtra(code)) append(code);
    }
    for (const std::wstring& code : mrz::ExtraCountryCodes()) append(code);
    return text;
}

// One wide character per byte, so an index in the result is also the index in the input; the
// failed positions rely on this.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

const CStdStr<wchar_t> CMRZCheck::strCountryCode = BuildCountryText();

bool CMRZCheck::IsKnownCountry(const std::wstring& code) {
    const auto& codes = mrz::CountryCodes();
    // The length test means that a text of another length is unknown whatever the list holds.
    return code.size() == 3 && std::find(codes.begin(), codes.end(), code) != codes.end();
}

// This overload passes true to FieldAgrees and the wide one passes false, so changing the argument
// type at a call also changes the check.
bool CMRZCheck::CheckSingleField(const std::string& field) {
    return mrz::FieldAgrees(CCommanfuncRURuzu::s2ws(field), true);
}

bool CMRZCheck::CheckSingleField(CStdStr<wchar_t> field) { return mrz::FieldAgrees(field, false); }

// Appends to text without clearing it, so the caller must pass an empty text to get this line
// alone.
void CMRZCheck::OcrResult2Str(const std::vector<_OCR_RESULT>& line, CStdStr<wchar_t>& text) {
    text += mrz::LineText(line);
}

void CMRZCheck::CheckCountryCode(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2) {
    mrz::CheckCountryCode(line1, line2, &CMRZCheck::IsKnownCountry);
}

int CMRZCheck::ModifyPPMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool visa) {
    return mrz::ModifyPPMRZ(line1, line2, visa, &CMRZCheck::IsKnownCountry);
}

int CMRZCheck::ModifyPPMRZ1(std::vector<_OCR_RESULT>& line1, bool visa) { return mrz::ModifyPPMRZ1(line1, visa); }

int CMRZCheck::ModifyPPMRZ2(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode) {
    return mrz::ModifyPPMRZ2(line2, countryCode);
}

int CMRZCheck::CheckPPMRZ2(std::vector<_OCR_RESULT>& line2) { return mrz::CheckPPMRZ2(line2); }

void CMRZCheck::CheckMRZ2CHARNumInfo(std::vector<_OCR_RESULT>& line2, CStdStr<wchar_t> countryCode, int mode) {
    mrz::CheckMRZ2CHARNumInfo(line2, countryCode, mode);
}

void CMRZCheck::GetMRZ2NumCharInfo(std::vector<CCharInfoCheck>& rules, CStdStr<wchar_t> countryCode, int mode) {
    mrz::GetMRZ2NumCharInfo(rules, countryCode, mode);
}

void CMRZCheck::CheckMRZCHAR(std::vector<_OCR_RESULT>& line, const CCharInfoCheck& range, int kind) {
    // Only the bounds of range are used; the kind comes from the argument.
    mrz::CheckMRZCHAR(line, CCharInfo{range.nFirst, range.nLast, kind});
}

int CMRZCheck::ModifyVSMRZ(std::vector<_OCR_RESULT>& line1, std::vector<_OCR_RESULT>& line2, bool) {
    return mrz::ModifyVSMRZ(line1, line2);
}

// zone is the first two 30-character lines joined, so index 30 starts the second line. Returns -1
// for a short zone, 0 when the composite digit agrees and 11 when it does not. A wrong single
// digit shows only in failed, even when the result is 0.
int CMRZCheck::CheckTD1(const std::string& zone, std::vector<int>& failed) {
    if (zone.size() < 60) return -1;
    const std::wstring text = Widen(zone);
    std::vector<int> values = mrz::RunningValues(text);
    struct Field {
        mrz::Span data;
        int check;
    };
    static const Field fields[3] = {{{5, 13}, 14}, {{30, 35}, 36}, {{38, 43}, 44}};
    for (const Field& f : fields) {
        if (!mrz::IsDigitChar(text[f.check], mrz::CheckDigit(values, {f.data}))) {
            failed.push_back(f.check);
            values[f.check] = 0;  // a failed digit is left out of the composite sum
        }
    }
    // These spans take in the check digits at 14, 36 and 44, which is why zeroing a failed one
    // above changes this sum.
    const int composite = mrz::CheckDigit(values, {{5, 29}, {30, 36}, {38, 44}, {48, 58}});
    if (mrz::IsDigitChar(text[59], composite)) return 0;
    failed.push_back(59);
    return 11;
}

// Returns false only for a 44-character line whose final digit agrees; other lengths return true.
// Errors in single fields are seen only in failed, to which positions are added without clearing
// it.
bool CMRZCheck::CheckMRZ2(const std::string& line2, std::vector<int>& failed) {
    const std::wstring text = Widen(line2);
    const std::vector<int> values = mrz::RunningValues(text);
    auto check = [&](std::vector<mrz::Span> data, int pos, bool byValue) {
        // A position beyond the end counts as agreeing, so a short line reports nothing for the
        // fields it does not reach.
        if (pos >= static_cast<int>(text.size())) return true;
        const int digit = mrz::CheckDigit(values, data);
        const bool ok = byValue ? values[pos] == digit : mrz::IsDigitChar(text[pos], digit);
        if (!ok) failed.push_back(pos);
        return ok;
    };
    check({{0, 8}}, 9, false);
    check({{13, 18}}, 19, false);
    check({{21, 26}}, 27, false);
    if (text.size() == 36) check({{28, 34}}, 35, true);
    if (text.size() != 44) return true;
    check({{28, 41}}, 42, true);
    // The spans include the check digits at 9, 19, 27 and 42. Unlike in CheckTD1, a failed one
    // keeps its value in this sum.
    return !check({{0, 9}, {13, 19}, {21, 42}}, 43, false);
}

// Returns 1 on every path, also for an unknown kind, so the outcome has to be read from failed.
int CMRZCheck::HKAndMacao(const std::string& text, int kind, std::vector<int>& failed) {
    struct Field {
        size_t first;
        size_t count;
        int reported;
    };
    // The reported position is the field's last character, for kind 1 moved on by 30: first 0 and
    // count 7 give 6, reported as 36. In kind 2 it is not moved: 2 and 10 give 11.
    static const Field kind1[3] = {{15, 12, 56}, {0, 7, 36}, {8, 7, 44}};
    static const Field kind2[3] = {{2, 10, 11}, {23, 7, 29}, {15, 7, 21}};
    const Field* fields = kind == 1 ? kind1 : kind == 2 ? kind2 : nullptr;
    if (!fields) return 1;
    const std::wstring wide = Widen(text);
    for (int i = 0; i < 3; ++i) {
        // substr throws when it starts beyond the end, so a field that a short text lacks is
        // checked as an empty one.
        const std::wstring field = fields[i].first < wide.size() ? wide.substr(fields[i].first, fields[i].count) : L"";
        if (!mrz::FieldAgrees(field, false)) failed.push_back(fields[i].reported);
    }
    return 1;
}

int CMRZCheck::Taiwan(const std::string& text, std::vector<int>& failed) { return HKAndMacao(text, 2, failed); }

}  // namespace libRURuzuKernal
