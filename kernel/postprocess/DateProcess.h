// CDateProcess: reads year, month and day out of a recognised date text guided by an input format
// (letters 'Y', 'M', 'D') and writes them into an output format.
//
//   ProcessDateInfo  the whole conversion; "长期" (no expiry) passes through unchanged
//   GetYMDInfo       the three parts from the text, completed and padded for the output format
//   FormatYear       two-digit years to four by recognition type: 5 pivots at 50, 3 and 4 compare
//                    with today's date (the clock below)
//   FormatMonth      English month abbreviations to numbers, padding and trimming
//   FormatDay        the day padding rules on their own
//   MatchMonth       the month name with the longest common subsequence
//
// Assembly always runs year, then month, then day through the output format: each part replaces
// the run from the first to the last of its letter, and the literal characters before it are
// kept.  An output format without one of the letters gives false and what was built so far.
//
// Recognition types with their own handling: 3 and 4 (century from today), 5 (century by the
// pivot), 22 (input format from the digits), 38 (regrouping by digit count), 40 and 41 (a failure
// leaves the output alone).
#pragma once

#include <ctime>

#include "foundation/text/StdStr.h"
#include "kernel/template/FieldFormatters.h"

namespace libRURuzuKernal {

// "Today" for the date rules, read from CClock (foundation/time/Clock.h).  SetClock and ResetClock
// install and remove a fixed time on that one clock.
namespace dateclock {
using Clock = std::time_t (*)();
void SetClock(Clock clock);
void ResetClock();
// Today's local calendar date.
std::tm Today();
}  // namespace dateclock

class CDateProcess {
public:
    static const CStdStr<wchar_t> Month[12];  // "JAN" .. "DEC"

    bool ProcessDateInfo(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text,
                         const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) const;
    // 0 read; 1 too few digits or no usable year; otherwise FormatMonth's failure code.
    int GetYMDInfo(CStdStr<wchar_t> inFormat, const CStdStr<wchar_t>& text, const CStdStr<wchar_t>& outFormat,
                   CStdStr<wchar_t>& year, CStdStr<wchar_t>& month, CStdStr<wchar_t>& day, RECOGTYPE type) const;
    // 1 when the year has fewer than two characters, else 0.
    int FormatYear(int yearLetters, CStdStr<wchar_t>& year, RECOGTYPE type, const CStdStr<wchar_t>& inFormat,
                   const CStdStr<wchar_t>& text) const;
    // 0; 1 an empty month; 2 a two-character month that is not two digits (or "XX").
    int FormatMonth(int monthLetters, CStdStr<wchar_t>& month) const;
    // 1 an empty day, else 0.
    int FormatDay(int dayLetters, CStdStr<wchar_t>& day) const;
    // 0 .. 11, or -1 when no month shares a letter with the text.
    int MatchMonth(const CStdStr<wchar_t>& text) const;

    // The Gregorian calendar: a leap year is divisible by 4 and not by 100, or by 400.
    static bool IsLeapYear(int year);
    // Days in month (1 to 12) of year; 0 for any other month value.
    static int DaysInMonth(int year, int month);
    // year >= minYear and month and day name a day of the Gregorian calendar.
    static bool IsCalendarDate(int year, int month, int day, int minYear = 1);
};

}  // namespace libRURuzuKernal
