// Credibility checks: whether the main fields of a recognised card can be trusted, and the text
// tests they use (identity number, three-line zone, second line of a two-line zone).
//
// A zone whose lines the checks judge (a passport's, a zone-alone template's) is not credible
// where its issuing state and its nationality differ and neither is an issuing code
// (mrz::IsIssuingCode: the country codes, D and the organisations'): of the real zones
// transcribed none prints so, while a garbage reading of a page the system does not hold can agree
// in its check digits and read two codes that are none.  Two codes alike stay credible (a state
// or order outside the list issuing to its own).
//
// A second zone line of 36 characters carries the composite check digit at position 35 (over
// positions 0-9, 13-19 and 21-34); such a line is judged by its document-number, birth-date,
// expiry-date and composite digits and answers 0 when all agree.  An identity number of 15
// characters has no check character and is judged by its other tests only.
#include <cstring>

#include "foundation/log/StaticTime.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/dictionaries/MRZLineRepair.h"
#include "kernel/postprocess/PostProcess.h"
#include "kernel/postprocess/ZoneCheckDigits.h"

namespace libRURuzuKernal {

namespace {

using zonedigits::CheckDigit;
using zonedigits::ScanValues;

bool StartsWithAny(const CStdStr<wchar_t>& text, std::initializer_list<const wchar_t*> prefixes) {
    for (const wchar_t* prefix : prefixes)
        if (text.compare(0, std::wcslen(prefix), prefix) == 0) return true;
    return false;
}

// The document letters of a main id; null for an id without its own letters.
const wchar_t* DocumentLetters(int mainId, bool full) {
    switch (mainId) {
        case 9: return L"AW";
        case 10: return L"T";
        case 11: return L"D";
        case 12: return L"VRT";
        case 13: return L"P";
        case 2006: return full ? L"IDCA" : nullptr;
        default: return nullptr;
    }
}

// Whether a zone line 1 passes the document-letter test.
bool DocumentLetterPasses(const CStdStr<wchar_t>& firstText, const CStdStr<wchar_t>& result, int mainId, bool full) {
    if (firstText.empty() || result.empty()) return false;
    const wchar_t a = firstText[0];
    const wchar_t* letters = DocumentLetters(mainId, full);
    const bool listed = letters ? std::wcschr(letters, a) != nullptr : true;
    return listed && result[0] == a;
}

// Main and first-list texts of a field, as its units' texts rebuilt from their characters would
// read (the units themselves are left as they are).
void FieldTexts(const COutPutResult& field, CStdStr<wchar_t>& mainText, CStdStr<wchar_t>& firstText) {
    for (const CRecogUnit& unit : field.vecFieldUnit) {
        mainText += CRecogUnit::FirstCandidates(unit.recogInfo.vecResult);
        firstText += CRecogUnit::FirstCandidates(unit.recogInfo.vecRawResult);
    }
}

bool IsDigitChar(const std::wstring& s, size_t at, int digit) { return s[at] == static_cast<wchar_t>(L'0' + digit); }

// The line of a zone whose check a field of this recognition type carries (1 or 2); 0 for
// another field.
int JudgedZoneLine(int recogType) {
    switch (recogType) {
        case 8: case 10: case 25: case 32: return 1;
        case 9: case 26: case 33: return 2;
        default: return 0;
    }
}

}  // namespace

int CPostProcess::CheckRecogResult(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId) {
    return CheckFields(tpl, std::move(dataPath), mainId, true);
}

int CPostProcess::CheckRecogResultHigherConfidence(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId) {
    return CheckFields(tpl, std::move(dataPath), mainId, false);
}

int CPostProcess::CheckFields(CRURuzuTemplate& tpl, CStdStr<wchar_t> dataPath, int mainId, bool full) {
    m_strDataPath = dataPath;
    CStaticTime timer(std::string("CPostProcess::CheckRecogResult"));
    CStdStr<wchar_t> zone;  // first lines of a three-line zone, accumulated
    std::wstring line1, line2;  // the zone's lines the checks judge, as read
    int count = 0;
    for (const COutPutResult& field : tpl.vecOutPutResult) {
        if (!field.bMainField) continue;
        if (field.strResult.empty()) {
            ++count;
            continue;
        }
        if (field.nConfidence < field.nRejectThresh) ++count;
        CStdStr<wchar_t> mainText, firstText;
        FieldTexts(field, mainText, firstText);
        const CStdStr<wchar_t>& text = field.strResult;
        std::wstring& line = JudgedZoneLine(field.cellRecogType) == 1 ? line1 : line2;
        if (JudgedZoneLine(field.cellRecogType) != 0 && line.empty()) line = text.c_str();
        switch (field.cellRecogType) {
            case 7:
                if (CheckSecondIDNumber(text) != 0 || (full && StartsWithAny(text, {L"81", L"82", L"83"}))) return -2;
                break;
            case 29:
                if (full && (CheckSecondIDNumber(text) != 0 || !StartsWithAny(text, {L"81", L"82", L"83"}))) return -2;
                break;
            case 8:
            case 10:
                if (!DocumentLetterPasses(firstText, text, mainId, full)) return -3;
                break;
            case 25:
                if (full && !DocumentLetterPasses(firstText, text, mainId, full)) return -3;
                break;
            case 9:
            case 26:
                if (full && CheckMRZ2(mainText.c_str()) != 0) return -4;
                break;
            case 32:
                if (full) zone += firstText;
                break;
            case 33:
                if (full) {
                    zone += firstText;
                    if (CheckTD1(zone.c_str()) != 0) return -4;
                }
                break;
            case 35:
            case 36:
                if (full && !m_mrz.HKAndMacao(mainText, field.cellRecogType == 35 ? 1 : 2)) return -4;
                break;
            case 37:
                if (full && !m_mrz.Taiwan(mainText)) return -4;
                break;
            default:
                break;
        }
    }
    if (full && mrz::CodesAreNone(line1, line2)) return -4;
    return count > 0 ? -1 : 0;
}

int CPostProcess::CheckSecondIDNumber(CStdStr<wchar_t> text) {
    static const wchar_t* const kRegions[] = {L"11", L"12", L"13", L"14", L"15", L"21", L"22", L"23", L"31",
                                              L"32", L"33", L"34", L"35", L"36", L"37", L"41", L"42", L"43",
                                              L"44", L"45", L"46", L"50", L"51", L"52", L"53", L"54", L"61",
                                              L"62", L"63", L"64", L"65", L"81", L"82", L"83"};
    const size_t n = text.size();
    if (n != 15 && n != 18) return -1;
    if (text.compare(0, 2, text, 2, 2) == 0 && text.compare(0, 2, text, 4, 2) == 0) return -3;
    const bool full = n == 18;
    int errors = 0;
    bool listed = false;
    for (const wchar_t* region : kRegions) listed = listed || text.compare(0, 2, region) == 0;
    if (!listed) ++errors;
    if (full && !StartsWithAny(text.Mid(6, 2), {L"19", L"20"})) ++errors;
    const int month = CCommanfuncRURuzu::Wtoi(text.Mid(full ? 10 : 8, 2).c_str());
    if (month < 1 || month > 12) ++errors;
    const int day = CCommanfuncRURuzu::Wtoi(text.Mid(full ? 12 : 10, 2).c_str());
    if (day < 1 || day > 31) ++errors;
    if (text.Left(full ? 17 : 15).find(L'X') != CStdStr<wchar_t>::npos) ++errors;
    if (!full) return errors == 0 ? 0 : -2;  // the 15-character form has no check character

    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    long long sum = 0;
    for (int i = 0; i < 17; ++i) sum += kWeights[i] * (static_cast<long long>(text[i]) - L'0');
    const int remainder = static_cast<int>(((sum % 11) + 11) % 11);
    const bool checkMatches = L"10X98765432"[remainder] == text[17];
    return errors == 0 && checkMatches ? 0 : -2;
}

int CPostProcess::CheckTD1(const wchar_t* text) {
    const std::wstring s = text ? text : L"";
    if (s.size() != 60) return -1;
    const size_t start = 5;
    const std::vector<int> v = ScanValues(s, start);
    if (!IsDigitChar(s, 14, CheckDigit(v, start, {{5, 13}}))) return 1;
    if (!IsDigitChar(s, 36, CheckDigit(v, start, {{30, 35}}))) return 1;
    if (!IsDigitChar(s, 44, CheckDigit(v, start, {{38, 43}}))) return 2;
    if (!IsDigitChar(s, 59, CheckDigit(v, start, {{5, 29}, {30, 36}, {38, 44}, {48, 58}}))) return 3;
    return 0;
}

int CPostProcess::CheckMRZ2(const wchar_t* text) {
    const std::wstring s = text ? text : L"";
    if (s.size() != 44 && s.size() != 36) return -1;
    const std::vector<int> v = ScanValues(s, 0);
    if (!IsDigitChar(s, 9, CheckDigit(v, 0, {{0, 8}}))) return 1;
    if (!IsDigitChar(s, 19, CheckDigit(v, 0, {{13, 18}}))) return 2;
    if (!IsDigitChar(s, 27, CheckDigit(v, 0, {{21, 26}}))) return 3;
    if (s.size() == 36) return IsDigitChar(s, 35, CheckDigit(v, 0, {{0, 9}, {13, 19}, {21, 34}})) ? 0 : 5;
    if (v[42] != CheckDigit(v, 0, {{28, 41}})) return 4;
    if (!IsDigitChar(s, 43, CheckDigit(v, 0, {{0, 9}, {13, 19}, {21, 42}}))) return 5;
    return 0;
}

}  // namespace libRURuzuKernal
