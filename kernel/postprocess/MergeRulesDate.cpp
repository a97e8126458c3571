// Merge rules that reformat, derive and check dates: 17 (reformat by input and output formats),
// 18 (year, month and day pieces to "YYYY-MM-DD"), 19 (a birth year in the future goes back a
// century), 20 (a passport's issue date from its expiry date), 41 (century from a letter of
// another text) and 43 (keep only real calendar dates), with the shape test isDateYYYYMMDD.
//
// Date texts are "YYYY-MM-DD": year at 0-3, month at 5-6, day at 8-9.  Pieces are cut with the
// clamping Left / Mid / Right and read with Value (leading digits, 0 when none).  "Now" is CClock's.
// Rules 17 to 20 need their source text: without it they change nothing.
#include <cstdlib>
#include <string>

#include "foundation/time/Clock.h"
#include "kernel/postprocess/DateProcess.h"
#include "kernel/postprocess/CharClass.h"
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::Length;
using mergetext::Value;

namespace {

CStdStr<wchar_t> Decimal(int value) { return std::to_wstring(value); }

// The decimal text of a month or day, a "0" in front when the value is 9 or less.
CStdStr<wchar_t> TwoDigits(int value) { return (value <= 9 ? L"0" : L"") + Decimal(value); }

using charclass::IsDigit;

}  // namespace

bool COutputOptimizationProcess::ProcessDate(const CMergeUnit& rule) {
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    // The conversion reads and writes one text: what it leaves there goes to D.
    const CStdStr<wchar_t> input = *source;
    CStdStr<wchar_t> result = input;
    CDateProcess().ProcessDateInfo(rule.strSrc, input, rule.strDest, result, 4);
    if (CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = result;
    return true;
}

bool COutputOptimizationProcess::ProcessChnDate(const CMergeUnit& rule) {
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    const CStdStr<wchar_t> date = source->Left(4) + L"-" + source->Mid(5, 2) + L"-" + source->Mid(8, 2);
    if (CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = date;
    return true;
}

bool COutputOptimizationProcess::ProcessBirth(const CMergeUnit& rule) {
    const int latest = Value(rule.strSrc);
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    const int year = Value(source->Left(4));
    if (year <= latest) return true;
    const CStdStr<wchar_t> date = Decimal(year - 100) + source->Right(Length(*source) - 4);
    if (CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = date;
    return true;
}

// The issue date is the day after the expiry day, 10 years earlier (5 for a holder aged 15 or
// less now); a year the destination already holds is kept.  The day rolls over by the calendar of
// the issue year, and from December 31 into January 1 of the next year when the year is derived.
bool COutputOptimizationProcess::ProcessNewPPIssueDate(const CMergeUnit& rule) {
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    // The birth year is read from the sixth output field: without one there is nothing to derive.
    if (!source || m_pCurTemplate->vecOutPutResult.size() < 6) return true;
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    const int heldYear = dest ? Value(*dest) : 0;
    int day = Value(source->Right(2)) + 1;
    int month = Value(source->Mid(5, 2));
    const int expiryYear = Value(source->Left(4));
    const int birthYear = Value(m_pCurTemplate->vecOutPutResult[5].strResult.Left(4));

    int year = heldYear;
    const bool derived = Decimal(heldYear).size() < 4;
    if (derived) {
        const long long age = std::llabs(static_cast<long long>(CClock::LocalYear()) - birthYear);
        year = age > 15 ? expiryYear - 10 : expiryYear - 5;
    }
    if (month >= 1 && month <= 12) {
        if (day > CDateProcess::DaysInMonth(year, month)) {
            day = 1;
            if (month == 12 && derived) ++year;
            month = month == 12 ? 1 : month + 1;
        }
    } else if (day == 32) {  // a month outside the calendar takes 31 days
        day = 1;
        ++month;
    }

    CStdStr<wchar_t> date = Decimal(year) + L"-" + TwoDigits(month) + L"-" + TwoDigits(day);
    if (birthYear < 1) date.clear();  // the birth field holds no year
    if (dest) *dest = date;
    return true;
}

bool COutputOptimizationProcess::CheckDateCentury(const CMergeUnit& rule) {
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!source || !dest || source->size() < 30 || dest->size() != 10) return false;
    const wchar_t letter = (*source)[18];
    const wchar_t* century = letter == L'C' ? L"20" : letter == L'B' ? L"19" : letter == L'A' ? L"18" : nullptr;
    if (century) dest->replace(0, 2, century);
    return true;
}

bool COutputOptimizationProcess::CheckDate(const CMergeUnit& rule) {
    if (rule.nSrcUnitType != CMergeUnit::kOutputField) return false;
    const CStdStr<wchar_t>* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return false;
    bool valid = false;
    if (source->size() == 10) {
        const int year = Value(source->Left(4)), month = Value(source->Mid(5, 2)), day = Value(source->Mid(8, 2));
        valid = CDateProcess::IsCalendarDate(year, month, day, 1900);
        if (valid && rule.bMeet == 0) {
            // Not after today.
            const std::tm today = dateclock::Today();
            const int nowYear = today.tm_year + 1900, nowMonth = today.tm_mon + 1;
            valid = year < nowYear ||
                    (year == nowYear && (month < nowMonth || (month == nowMonth && day <= today.tm_mday)));
        }
    }
    if (rule.nDestUnitType != CMergeUnit::kOutputField) return false;
    CStdStr<wchar_t>* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    if (!dest) return false;
    if (!valid) {
        dest->clear();
    } else if (dest != source) {
        *dest = *source;
    }
    return true;
}

bool COutputOptimizationProcess::isDateYYYYMMDD(CStdStr<wchar_t>& text) {
    if (text.size() != 10) return false;
    const CStdStr<wchar_t>& t = text;
    if ((t[0] != L'1' && t[0] != L'2') || (t[1] != L'9' && t[1] != L'0') || !IsDigit(t[2]) || !IsDigit(t[3]) ||
        t[4] != L'-')
        return false;
    const bool month = (t[5] == L'0' && t[6] != L'0') || (t[5] == L'1' && t[6] >= L'0' && t[6] <= L'2');
    if (!month || t[7] != L'-') return false;
    switch (t[8]) {
        case L'0': return t[9] != L'0';
        case L'1':
        case L'2': return IsDigit(t[9]);
        case L'3': return t[9] == L'0' || t[9] == L'1';
        default: return false;
    }
}

}  // namespace libRURuzuKernal
