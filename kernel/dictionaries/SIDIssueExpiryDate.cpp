/*
 * Repairs the validity period on the recognition candidates, first each date by itself and then
 * the two dates against each other. CheckSIDIssueExpiryDate runs CheckDateFormat before
 * CheckIssueExpiryDate, because the comparison reads the top candidates that the digit checks may
 * have promoted. In the long form the issue date occupies positions 0 to 7 and the expiry date 9
 * to 16; the short form gets only the checks of the issue date. The characters are changed in
 * place in the field's first unit, and their number stays the same.
 */
#include "kernel/dictionaries/SIDIssueExpiryDate.h"

#include <utility>

#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/dictionaries/CharacterRecords.h"

namespace libRURuzuKernal {

namespace {

using Chars = std::vector<_OCR_RESULT>;

// The characters of the field's first unit when it holds one of the two forms, else null.
Chars* DateChars(COutPutResult& field) {
    if (field.vecFieldUnit.empty()) return nullptr;
    Chars& chars = field.vecFieldUnit[0].recogInfo.vecResult;
    const size_t n = chars.size();
    return n == CSIDIssueExpiryDate::kLongForm || n == CSIDIssueExpiryDate::kShortForm ? &chars : nullptr;
}

bool LongForm(const COutPutResult& field) {
    return !field.vecFieldUnit.empty() &&
           field.vecFieldUnit[0].recogInfo.vecResult.size() == CSIDIssueExpiryDate::kLongForm;
}

bool InRange(uint16_t code, char low, char high) { return code >= uint16_t(low) && code <= uint16_t(high); }
bool IsDigit(uint16_t code) { return InRange(code, '0', '9'); }

// Promotes the first candidate 1 to 9 within low..high; false when there is none.
bool PromoteFirst(_OCR_RESULT& r, char low, char high) {
    // Starts at 1 because the callers have already refused candidate 0; the lowest fitting k wins.
    for (int k = 1; k < 10; ++k) {
        if (InRange(r.wCandidate[k], low, high)) {
            PromoteCandidate(r, k);
            return true;
        }
    }
    return false;
}

int Margin(const _OCR_RESULT& r) {
    // A zero second distance would divide by zero. Distances 30 and 40 give a margin of 25; equal
    // distances give 0, the least certain reading.
    if (r.wDistance[1] == 0) return 0;
    return static_cast<int>((1.0 - double(r.wDistance[0]) / double(r.wDistance[1])) * 100.0);
}

// The two-digit value of two codes, -1 when either is not a digit.
int TwoDigits(uint16_t tens, uint16_t units) {
    if (!IsDigit(tens) || !IsDigit(units)) return -1;
    return (tens - '0') * 10 + (units - '0');
}

bool IsValidGap(int gap) { return gap == 5 || gap == 10 || gap == 20; }

// The integer of count characters of the unit's text from first (rebuilt from the candidates).
int ReadNumber(COutPutResult& field, int first, int count) {
    CRecogUnit& unit = field.vecFieldUnit[0];
    // The text is rebuilt on each call, so promotions made since the last one are seen. The first
    // unit must exist, which both callers check beforehand.
    unit.GetRecogString();
    return CCommanfuncRURuzu::Wtoi(unit.strResult.Mid(first, count).c_str());
}

// Makes two tops agree: when both lie in low..high the one with the smaller margin takes the
// other's code (a on equal margins); otherwise a top outside the range takes the other's.
void Agree(_OCR_RESULT& a, _OCR_RESULT& b, char low, char high) {
    // With both digits in range, margins 10 for a and 25 for b make a take b's code. When neither
    // is in range a still takes b's, so the two agree in every case. Only the code is copied;
    // distances stay with their character.
    if (a.wCandidate[0] == b.wCandidate[0]) return;
    const bool aIn = InRange(a.wCandidate[0], low, high), bIn = InRange(b.wCandidate[0], low, high);
    if (aIn && bIn) {
        if (Margin(a) <= Margin(b)) {
            a.wCandidate[0] = b.wCandidate[0];
        } else {
            b.wCandidate[0] = a.wCandidate[0];
        }
    } else if (!aIn) {
        a.wCandidate[0] = b.wCandidate[0];
    } else {
        b.wCandidate[0] = a.wCandidate[0];
    }
}

}  // namespace

int CSIDIssueExpiryDate::CheckSIDIssueExpiryDate(COutPutResult& field) {
    if (!DateChars(field)) return -1;
    CheckDateFormat(field);
    CheckIssueExpiryDate(field);
    return 0;
}

int CSIDIssueExpiryDate::CheckDateFormat(COutPutResult& field) {
    if (!DateChars(field)) return 0;
    const bool full = LongForm(field);
    // The results of the group checks are not used, so a group that cannot be repaired does not
    // stop the others.
    CheckYearEx(field, 0, 1);
    if (full) CheckYearEx(field, 9, 10);
    CheckMonthEx(field, 4, 5);
    if (full) CheckMonthEx(field, 13, 14);
    CheckDayEx(field, 6, 7);
    if (full) CheckDayEx(field, 15, 16);
    return 0;
}

int CSIDIssueExpiryDate::CheckYearEx(COutPutResult& field, int a, int b) {
    Chars* chars = DateChars(field);
    // The third year digit is read at b + 1, so the bound is tested for that position and not for
    // b.
    if (!chars || a < 0 || b < 0 || size_t(b) + 1 >= chars->size() || size_t(a) >= chars->size()) return -1;
    _OCR_RESULT& first = (*chars)[a];
    _OCR_RESULT& second = (*chars)[b];
    _OCR_RESULT& third = (*chars)[b + 1];
    bool failed = false;
    if (first.wCandidate[0] == '2' && second.wCandidate[0] == '0') {
        // a year of this century
    } else if (first.wCandidate[0] == '2') {
        failed = !PromoteFirst(second, '0', '0');
    } else if (second.wCandidate[0] != '0') {
        failed = true;
    } else {
        // The search starts at 0 because the top itself may be 'O'. For candidates 7, Z, 2 it
        // stops at k = 2 and leaves 2, Z, 7 with distances 0 and 2 exchanged. When slot k held
        // 'O', that code is replaced by the old top.
        int k = 0;
        while (k < 10 && first.wCandidate[k] != '2' && first.wCandidate[k] != 'O') ++k;
        if (k < 10) {
            const uint16_t oldTop = first.wCandidate[0];
            first.wCandidate[0] = '2';
            if (k != 0) first.wCandidate[k] = oldTop;
            std::swap(first.wDistance[0], first.wDistance[k]);
        } else {
            failed = true;
        }
    }
    // The third digit is repaired even when the first two have failed, so a result of -1 can still
    // come with changed characters.
    if (!InRange(third.wCandidate[0], '0', '4') && !PromoteFirst(third, '0', '4')) return -1;
    return failed ? -1 : 0;
}

int CSIDIssueExpiryDate::CheckMonthEx(COutPutResult& field, int a, int b) {
    Chars* chars = DateChars(field);
    if (!chars || a < 0 || b < 0 || size_t(a) >= chars->size() || size_t(b) >= chars->size()) return -1;
    _OCR_RESULT& tens = (*chars)[a];
    _OCR_RESULT& units = (*chars)[b];
    // The tens digit is settled first because it decides the range of the units: after '1' only 0
    // to 2 fit, after '0' any digit is accepted as read.
    if (!InRange(tens.wCandidate[0], '0', '1')) PromoteFirst(tens, '0', '1');
    if (tens.wCandidate[0] == '1') {
        if (!InRange(units.wCandidate[0], '0', '2') && !PromoteFirst(units, '0', '2')) return -1;
    } else if (tens.wCandidate[0] == '0') {
        if (!IsDigit(units.wCandidate[0])) PromoteFirst(units, '1', '9');
    } else {
        return -1;
    }
    return 0;
}

int CSIDIssueExpiryDate::CheckDayEx(COutPutResult& field, int a, int b) {
    Chars* chars = DateChars(field);
    if (!chars || a < 0 || b < 0 || size_t(a) >= chars->size() || size_t(b) >= chars->size()) return 0;
    _OCR_RESULT& tens = (*chars)[a];
    _OCR_RESULT& units = (*chars)[b];
    // The tens digit again comes first: '3' allows 0 and 1, '0' allows 1 to 9, '1' and '2' allow
    // any digit. The month is not consulted. A tens digit that stays outside 0 to 3 leaves the
    // units untouched.
    if (!InRange(tens.wCandidate[0], '0', '3')) PromoteFirst(tens, '0', '3');
    const uint16_t t = tens.wCandidate[0];
    if (t == '1' || t == '2') {
        if (!IsDigit(units.wCandidate[0])) PromoteFirst(units, '0', '9');
    } else if (t == '3') {
        if (!InRange(units.wCandidate[0], '0', '1')) PromoteFirst(units, '0', '1');
    } else if (t == '0') {
        if (!InRange(units.wCandidate[0], '1', '9')) PromoteFirst(units, '1', '9');
    }
    return 0;
}

int CSIDIssueExpiryDate::CheckYear(COutPutResult& field) {
    if (!LongForm(field)) return -1;
    // Both dates are checked before the results are combined; calling them inside the && would
    // leave the expiry year unrepaired whenever the issue year fails.
    const int issue = CheckYearEx(field, 0, 1);
    const int expiry = CheckYearEx(field, 9, 10);
    return issue == 0 && expiry == 0 ? 0 : -1;
}

int CSIDIssueExpiryDate::CheckMonth(COutPutResult& field) {
    if (!LongForm(field)) return -1;
    const int issue = CheckMonthEx(field, 4, 5);
    const int expiry = CheckMonthEx(field, 13, 14);
    return issue == 0 && expiry == 0 ? 0 : -1;
}

int CSIDIssueExpiryDate::CheckDay(COutPutResult& field) {
    if (!LongForm(field)) return -1;
    CheckDayEx(field, 6, 7);
    CheckDayEx(field, 15, 16);
    return 0;
}

int CSIDIssueExpiryDate::CheckIssueExpiryDate(COutPutResult& field) {
    if (!DateChars(field)) return 0;
    CheckIssueExpiryYear(field);
    // Month and day are read as one number, so "0229" gives 229. The year check has run by then,
    // and only the month and day ties are skipped: a card issued on 20200229 for 5 years ends in
    // 2025, which has no such day.
    if (ReadNumber(field, 4, 4) == 229) return 0;  // 29 February: the expiry date may differ
    CheckIssueExpiryMonth(field);
    CheckIssueExpiryDay(field);
    return 0;
}

void CSIDIssueExpiryDate::CheckIssueExpiryYear(COutPutResult& field) {
    if (!LongForm(field)) return;
    const int issue = ReadNumber(field, 2, 2), expiry = ReadNumber(field, 11, 2);
    if (IsValidGap(expiry - issue)) return;
    Chars& c = field.vecFieldUnit[0].recogInfo.vecResult;
    _OCR_RESULT &issueTens = c[2], &issueUnits = c[3], &expiryTens = c[11], &expiryUnits = c[12];
    // Equal units mean the gap is a multiple of 10, so a tens digit is in doubt. Issue 14 and
    // expiry 84 with expiry tens candidates 8 and 3 gives 14 and 34, a gap of 20. The issue
    // digit's better candidates are tried first; without a fitting pair nothing changes.
    if (issueUnits.wCandidate[0] == expiryUnits.wCandidate[0]) {
        for (int i = 0; i < 10; ++i) {
            const int from = TwoDigits(issueTens.wCandidate[i], issueUnits.wCandidate[0]);
            if (from < 0) continue;
            for (int j = 0; j < 10; ++j) {
                const int to = TwoDigits(expiryTens.wCandidate[j], expiryUnits.wCandidate[0]);
                if (to >= 0 && IsValidGap(to - from)) {
                    PromoteCandidate(issueTens, i);
                    PromoteCandidate(expiryTens, j);
                    return;
                }
            }
        }
        return;
    }
    const uint16_t tens = issueTens.wCandidate[0];
    if (expiryTens.wCandidate[0] == tens || expiryTens.wCandidate[0] == tens + 1) {
        // The units differ here, so pairs among their first three candidates are tried. Issue 13
        // and expiry 19 with 8 as second candidate of the 9 becomes 13 and 18, a gap of 5.
        for (int h = 0; h < 3; ++h) {
            for (int g = 0; g < 3; ++g) {
                const uint16_t unitsCode = issueUnits.wCandidate[h];
                if (expiryUnits.wCandidate[g] == unitsCode || expiryUnits.wCandidate[g] == unitsCode + 5) {
                    PromoteCandidate(issueUnits, h);
                    PromoteCandidate(expiryUnits, g);
                    return;
                }
            }
        }
    }
    // Last resort: the less certain units digit takes the other's code. Issue 14 and expiry 35
    // with margins 10 and 40 becomes 15 and 35, a gap of 20. On equal margins the issue digit
    // gives way.
    if (Margin(expiryUnits) < Margin(issueUnits)) {
        expiryUnits.wCandidate[0] = issueUnits.wCandidate[0];
    } else {
        issueUnits.wCandidate[0] = expiryUnits.wCandidate[0];
    }
}

void CSIDIssueExpiryDate::CheckIssueExpiryMonth(COutPutResult& field) {
    if (!LongForm(field)) return;
    Chars& c = field.vecFieldUnit[0].recogInfo.vecResult;
    // Tens are compared with tens and units with units, each pair settled on its own margins.
    Agree(c[4], c[13], '0', '1');
    Agree(c[5], c[14], '0', '9');
}

void CSIDIssueExpiryDate::CheckIssueExpiryDay(COutPutResult& field) {
    if (!LongForm(field)) return;
    Chars& c = field.vecFieldUnit[0].recogInfo.vecResult;
    // The same pairing for the day, with 0 to 3 as the range of the tens.
    Agree(c[6], c[15], '0', '3');
    Agree(c[7], c[16], '0', '9');
}

}  // namespace libRURuzuKernal
