// CSIDIssueExpiryDate: the period of validity of an identity card ("YYYYMMDD-YYYYMMDD", 17
// characters, or an issue date with two further characters, 11), checked on the candidates of
// the field's first recognition unit.
//
//   CheckSIDIssueExpiryDate   -1 (nothing changed) without a unit of 17 or 11 characters; else
//                             the digit checks of every group, then the ties between the dates
//   CheckYearEx (a, b)        the first two year digits become "20" from the candidates (a first
//                             digit read as 'O' becomes '2'); the third digit 0 to 4
//   CheckMonthEx, CheckDayEx  a plausible month (01-12, "00" kept) and day (01-31)
//   CheckIssueExpiryYear      the expiry year lies 5, 10 or 20 years after the issue year
//   CheckIssueExpiryMonth/Day the expiry month and day repeat the issue date (not after 29 Feb)
//
// Promoting candidate k exchanges candidate k with candidate 0, code and distance together.  A
// character's margin is (int)((1 - d0 / d1) x 100) of its first two distances, 0 when d1 is 0.
// The class keeps no state; a fresh one serves each call.
#pragma once

#include <vector>

#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

class CSIDIssueExpiryDate {
public:
    int CheckSIDIssueExpiryDate(COutPutResult& field);
    int CheckDateFormat(COutPutResult& field);
    int CheckIssueExpiryDate(COutPutResult& field);

    int CheckYearEx(COutPutResult& field, int first, int second);
    int CheckMonthEx(COutPutResult& field, int first, int second);
    int CheckDayEx(COutPutResult& field, int first, int second);

    int CheckYear(COutPutResult& field);
    int CheckMonth(COutPutResult& field);
    int CheckDay(COutPutResult& field);

    void CheckIssueExpiryYear(COutPutResult& field);
    void CheckIssueExpiryMonth(COutPutResult& field);
    void CheckIssueExpiryDay(COutPutResult& field);

    static constexpr size_t kLongForm = 17;
    static constexpr size_t kShortForm = 11;
};

}  // namespace libRURuzuKernal
