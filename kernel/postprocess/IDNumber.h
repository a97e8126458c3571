// CIDNumber: check and correction of resident identity numbers in the character results of an
// identity-number field (recognition types 7 and 29).
//
// An 18-character number is a six-digit region code, the birth date YYYYMMDD (positions 6-13), a
// three-digit sequence and a check character at position 17: the MOD 11-2 character of the first
// 17 (weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2; the weighted sum modulo 11 indexes "10X98765432").
// Each position adds its weight times (code - '0') whatever the code is; a sum below zero, which
// only a code below '0' can give, never verifies.  The older 15-digit form (birth date YYMMDD at
// 6-11) has no check character and is never confirmed.
//
// Everything works in place on the first candidate code of each character; the other candidates
// and all distances stay as they are.
//
//   VerifyIDNumber      results[start .. end] is 18 characters whose check character agrees
//   ConfirmDateCorrect  century, month and day tens digits and stray 'X' from the candidates
//   ModifyIDNumber      trim to 18 or 15, correct the date, then try single substitutions
//                       (mode 1: the pair table, never at 6, 7, 10, 12; mode 2: '4'->'1', '6'->'5')
//   CheckIDNumber       the field's units in order until one yields a confirmed number
#pragma once

#include <vector>

#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

namespace idnumber {

constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};

// The check character of an 18-character number whose first 17 characters have the values
// valueAt(0) .. valueAt(16) (character code minus '0'): "10X98765432" indexed by the weighted sum
// modulo 11.  0 when the sum is negative (only a character below '0' gives one): no check
// character stands for it.
template <typename ValueAt>
wchar_t CheckCharacter(ValueAt valueAt) {
    long long sum = 0;
    for (int i = 0; i < 17; ++i) sum += kWeights[i] * static_cast<long long>(valueAt(i));
    return sum < 0 ? wchar_t(0) : L"10X98765432"[sum % 11];
}

}  // namespace idnumber

class CIDNumber {
public:
    bool VerifyIDNumber(const std::vector<_OCR_RESULT>& results, int start, int end) const;
    int ConfirmDateCorrect(std::vector<_OCR_RESULT>& results) const;
    bool ModifyIDNumber(std::vector<_OCR_RESULT>& results, int mode) const;
    void CheckIDNumber(COutPutResult& field) const;
};

}  // namespace libRURuzuKernal
