// Merge rules of identity documents: 23 (sex from the identity number), 27 (exchange a vehicle
// identification number with its neighbour), 30 (address against the number's division code),
// 31 (birth date and identity number made to agree), 35 (identity number rebuilt from digit
// candidates) and 36 (a date put into a longer text), with the check-character test
// CorrentIDNumber.
//
// An 18-character identity number: division code at 0-5, birth date YYYYMMDD at 6-13, sequence at
// 14-16 (position 16 odd for men), check character at 17; the older 15-character form has its sex
// digit at 14.  Rules 31 and 35 find their output fields by index, whatever the reference types.
#include "kernel/dictionaries/IDCheckAddress.h"
#include "kernel/postprocess/IDNumber.h"
#include "kernel/postprocess/CharClass.h"
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::Length;
using mergetext::Value;

namespace {

using Wide = CStdStr<wchar_t>;

constexpr wchar_t kMale[] = L"男";
constexpr wchar_t kFemale[] = L"女";
constexpr int kIDLength = 18;

using charclass::IsDigit;

// The first output field with nIndex index; null when none.
COutPutResult* FieldByIndex(CRURuzuTemplate& tpl, int index) {
    for (COutPutResult& field : tpl.vecOutPutResult) {
        if (field.nIndex == index) return &field;
    }
    return nullptr;
}

// The birth date "YYYY-MM-DD" of an identity number.
Wide BirthDate(const Wide& number) { return number.Mid(6, 4) + L"-" + number.Mid(10, 2) + L"-" + number.Mid(12, 2); }

// The 18 check values of a number of 18 characters (character minus '0').
void CheckValues(const Wide& number, int (&values)[kIDLength]) {
    for (int i = 0; i < kIDLength; ++i) values[i] = static_cast<int>(number[static_cast<size_t>(i)]) - L'0';
}

// The identity number in the text of the template's last output field, when that field's first
// attached unit is the identity unit: non-digits become "X", the last 18 characters are kept and a
// shorter text is filled with "X".  Empty otherwise.
Wide IdentityFromLastField(const CRURuzuTemplate& tpl, int identityIndex) {
    if (tpl.m_vecAllRecogUnit.empty() || tpl.vecOutPutResult.empty()) return Wide();
    const COutPutResult& last = tpl.vecOutPutResult.back();
    if (last.vecFieldUnit.empty() || last.vecFieldUnit.front().nIndex != identityIndex) return Wide();
    Wide number = last.strResult;
    for (wchar_t& c : number) {
        if (!IsDigit(c)) c = L'X';
    }
    if (Length(number) > kIDLength) number = number.Right(kIDLength);
    while (Length(number) < kIDLength) number += L'X';
    return number;
}

}  // namespace

bool COutputOptimizationProcess::OperateSex(const CMergeUnit& rule) {
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;  // the sex is read from the number's length and digits
    Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest) return true;
    if (!dest->empty() && ((*dest)[0] == kMale[0] || (*dest)[0] == kFemale[0])) return true;
    const wchar_t* sex = kMale;
    if (source->size() == 15) {
        const wchar_t c = (*source)[14];
        if (c != L'X' && Value(Wide(1, c)) % 2 == 0) sex = kFemale;
    } else if (source->size() == kIDLength) {
        if (Value(Wide(1, (*source)[16])) % 2 == 0) sex = kFemale;
    }
    *dest = sex;
    return true;
}

bool COutputOptimizationProcess::OperateExchangeResult(const CMergeUnit& rule) {
    Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    const Wide sourceText = source ? *source : Wide(), destText = dest ? *dest : Wide();
    if (IsFind(destText) || sourceText.empty() || destText.empty() || destText.size() > 16) return true;
    if (IsFind(sourceText) || (sourceText.size() >= 11 && sourceText.size() > destText.size())) {
        *source = destText;  // both were found: their texts are not empty
        *dest = sourceText;
    }
    return true;
}

bool COutputOptimizationProcess::IDCheckAddressProcess(const CMergeUnit& rule, CStdStr<wchar_t> dataPath) {
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return false;
    // The check corrects an address text: without one there is nothing to check.
    if (Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType))
        m_IDCheckAddress.IDCheckAddressProcess(source, dest, dataPath);
    return true;
}

bool COutputOptimizationProcess::SRURuzuBirthIDNumber(const CMergeUnit& rule) {
    CRURuzuTemplate& tpl = *m_pCurTemplate;
    const Wide built = IdentityFromLastField(tpl, rule.nSrcUnitIndex);
    COutPutResult* identityField = FieldByIndex(tpl, rule.nSrcUnitIndex);
    COutPutResult* birthField = FieldByIndex(tpl, rule.nDestUnitIndex);
    Wide number = identityField ? built : Wide();
    if (number.empty()) return false;
    Wide birth = birthField ? birthField->strResult : Wide();

    int values[kIDLength];
    CheckValues(number, values);
    if (birth.size() == 10 && !CorrentIDNumber(values)) {
        // The birth field's date may be the one the check character was computed with.
        Wide digits = birth;
        digits.Replace(L"-", L"");
        bool agrees = false;
        if (digits.size() >= 8) {  // a shorter date cannot stand in for the number's eight
            digits = digits.Left(8);
            for (int i = 0; i < 8; ++i) values[6 + i] = static_cast<int>(digits[static_cast<size_t>(i)]) - L'0';
            agrees = CorrentIDNumber(values);
        }
        if (agrees) {
            number = number.Left(6) + digits + number.Right(4);
        } else {
            birth = BirthDate(number);
        }
    } else {
        birth = BirthDate(number);
    }
    if (birthField) birthField->strResult = birth;
    identityField->strResult = number;
    return true;
}

bool COutputOptimizationProcess::CorrentIDNumber(int* values) {
    if (!values) return false;
    for (int i = 0; i < 17; ++i) {
        if (values[i] == L'X' - L'0') return false;
    }
    const wchar_t check = idnumber::CheckCharacter([values](int i) { return values[i]; });
    return check != 0 && static_cast<long long>(check) == static_cast<long long>(values[17]) + L'0';
}

bool COutputOptimizationProcess::SRURuzuReplaceHanzi(const CMergeUnit& rule) {
    CRURuzuTemplate& tpl = *m_pCurTemplate;
    const std::vector<CRecogUnit>& units = tpl.m_vecAllRecogUnit;
    if (!units.empty() && units.front().bRecog) return true;
    Wide number;
    if (!units.empty() && units.front().nIndex == rule.nSrcUnitIndex) {
        // Each character contributes its best candidate that is a digit or "X"; a character
        // without one contributes nothing.
        for (const _OCR_RESULT& character : units.front().recogInfo.vecResult) {
            for (const uint16_t code : character.wCandidate) {
                if (IsDigit(code) || code == L'X') {
                    number += static_cast<wchar_t>(code);
                    break;
                }
            }
        }
    }
    COutPutResult* field = FieldByIndex(tpl, rule.nSrcUnitIndex);
    if (!field || number.empty()) return false;
    field->strResult = number;
    return true;
}

bool COutputOptimizationProcess::SRURuzuRReplaceDate(const CMergeUnit& rule) {
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest) return false;
    const int p = rule.nProcessPos;
    if (p >= 0 && p < Length(*dest)) {
        // The eight characters of D from p are the date; each occurrence takes S's digits.
        Wide digits = *source;
        digits.Replace(L"-", L"");
        const Wide old = dest->Mid(p, 8);
        if (!old.empty()) dest->Replace(old.c_str(), digits.c_str());
    }
    return true;
}

}  // namespace libRURuzuKernal
