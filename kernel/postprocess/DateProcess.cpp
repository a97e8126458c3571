/*
 * Converts a recognised date text into an output format in three stages. GetYMDInfo cuts the text
 * into year, month and day, either at fixed positions of its normalised digits or by scanning the
 * raw text between separators. FormatYear, FormatMonth and FormatDay then complete, repair and pad
 * the parts to the letter counts of the output format. ProcessDateInfo last writes the parts over
 * the letter runs of that format, consuming it from left to right. The methods keep no state in
 * the object; the one outside influence is the clock, which decides the century for recognition
 * types 3 and 4.
 */
#include "kernel/postprocess/DateProcess.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/text/SequenceMatch.h"
#include "foundation/time/Clock.h"
#include "kernel/postprocess/CharClass.h"
#include "kernel/template/CharFind.h"

namespace libRURuzuKernal {

namespace dateclock {

void SetClock(Clock clock) {
    if (clock) {
        CClock::Set(clock);
    } else {
        CClock::Reset();
    }
}
void ResetClock() { CClock::Reset(); }

// localtime_r fills the caller's own struct instead of a shared static one. The fields keep their
// C meaning: tm_year counts from 1900 and tm_yday from 0, which FormatYear corrects for.
std::tm Today() {
    const std::time_t now = CClock::Now();
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}
}  // namespace dateclock

bool CDateProcess::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CDateProcess::DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The zero makes IsCalendarDate reject a bad month without a test of its own, as no day from 1
    // up can be at most 0.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool CDateProcess::IsCalendarDate(int year, int month, int day, int minYear) {
    return year >= minYear && day >= 1 && day <= DaysInMonth(year, month);
}

const CStdStr<wchar_t> CDateProcess::Month[12] = {L"JAN", L"FEB", L"MAR", L"APR", L"MAY", L"JUN",
                                                  L"JUL", L"AUG", L"SEP", L"OCT", L"NOV", L"DEC"};

namespace {

using charclass::IsDigit;

bool IsLetter(wchar_t c) { return charclass::IsUpper(static_cast<unsigned long>(c)) || charclass::IsLower(static_cast<unsigned long>(c)); }

int CountOf(const CStdStr<wchar_t>& text, wchar_t letter) {
    return static_cast<int>(std::count(text.begin(), text.end(), letter));
}

int Number(const std::wstring& text) { return CCommanfuncRURuzu::Wtoi(text.c_str()); }

// Reads a run from text at pos: characters that fail accept are skipped before the run, the first
// one after a taken character ends it, and at most limit characters are taken.
CStdStr<wchar_t> ReadRun(const CStdStr<wchar_t>& text, size_t& pos, size_t limit, bool (*accept)(wchar_t)) {
    CStdStr<wchar_t> run;
    while (pos < text.size() && !accept(text[pos])) ++pos;
    while (pos < text.size() && run.size() < limit && accept(text[pos])) run += text[pos++];
    return run;
}
bool AcceptDigit(wchar_t c) { return IsDigit(static_cast<unsigned long>(c)); }
bool AcceptAlnum(wchar_t c) { return AcceptDigit(c) || IsLetter(c); }

// A year of yearLetters digits read at pos; with exactly three letters four digits are read and,
// when the first is neither '1' nor '2', only the first two are kept (the rest is read again).
CStdStr<wchar_t> ReadYear(const CStdStr<wchar_t>& text, size_t& pos, int yearLetters) {
    if (yearLetters != 3) return ReadRun(text, pos, static_cast<size_t>(std::max(yearLetters, 0)), AcceptDigit);
    CStdStr<wchar_t> year = ReadRun(text, pos, 4, AcceptDigit);
    if (year.size() > 2 && year[0] != L'1' && year[0] != L'2') {
        // Hands the surplus digits back to the next part: "850314" is first read as "8503", then
        // pos steps back by 2, the year becomes "85" and the month starts at "03". Stepping back
        // by a count works because the characters of a run are adjacent in the text.
        pos -= year.size() - 2;
        year = year.Left(2);
    }
    return year;
}

// The characters of text at the positions where format holds letter, read as a number.
int NumberAt(const CStdStr<wchar_t>& format, const CStdStr<wchar_t>& text, wchar_t letter) {
    std::wstring digits;
    for (size_t i = 0; i < format.size() && i < text.size(); ++i) {
        if (format[i] == letter) digits += text[i];
    }
    return Number(digits);
}

}  // namespace

int CDateProcess::MatchMonth(const CStdStr<wchar_t>& text) const {
    CStdStr<wchar_t> upper = text;
    for (wchar_t& c : upper) {
        if (charclass::IsLower(static_cast<unsigned long>(c))) c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    int best = -1, bestScore = 0;
    for (int m = 0; m < 12; ++m) {
        const int score = CTextMatch::MatchTString(Month[m], upper);
        // The strict comparison keeps the earlier month on a tie: "JU" scores 2 for both JUN and
        // JUL and gives JUN. A score of 0 never wins, which leaves -1.
        if (score > bestScore) {
            best = m;
            bestScore = score;
        }
    }
    return best;
}

// yearLetters is the count of 'Y' in the output format, whereas inFormat and text are needed only
// to estimate the day when a two-digit year equals the current one. Combinations not handled below
// leave the year unchanged and still return 0.
int CDateProcess::FormatYear(int yearLetters, CStdStr<wchar_t>& year, RECOGTYPE type,
                             const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text) const {
    const int length = static_cast<int>(year.size());
    if (length < 2) return 1;
    const bool today = type == 3 || type == 4;
    if (yearLetters == 2) {
        if (length > 2) year = year.Right(2);
    } else if (yearLetters == 4 && length == 2) {
        const int value = Number(year);
        if (type == 5) {
            // The pivot puts "49" in 2049 and "50" in 1950.
            year = (value < 50 ? L"20" : L"19") + year;
        } else if (today) {
            const std::tm now = dateclock::Today();
            const int current = (now.tm_year + 1900) % 100;
            // A value below the current two-digit year belongs to the 2000s and one above it to
            // the 1900s; only an equal value needs the day of the year.
            bool newer = value < current;
            if (value == current) {
                // The date's day of the year, estimated from its month and day.
                const int month = NumberAt(inFormat, text, L'M');
                const int day = NumberAt(inFormat, text, L'D');
                // Takes months as 365/12 days each, and the max keeps a missing month from
                // counting negative. On 15 June of a common year, day 166, a date of 1 March is
                // estimated as 61 + 1 = 62; the difference of 104 exceeds 30 and gives "20". For
                // 10 June the estimate is 162, the difference 4, and the result "19".
                const long estimate = std::lround(std::max(month - 1, 0) * 365.0 / 12.0) + day;
                newer = now.tm_yday + 1 - estimate > 30;
            }
            year = (newer ? L"20" : L"19") + year;
        }
    } else if (yearLetters == 4 && (length == 3 || length == 4)) {
        const CStdStr<wchar_t> lastTwo = year.Right(2);
        if (type == 5) {
            year = L"20" + lastTwo;
        } else if (today && length == 3) {
            // One digit of the century was lost, so the last two decide by a fixed pivot, not by
            // the clock: "985" gives 1985 and "015" gives 2015.
            year = (Number(lastTwo) > 22 ? L"19" : L"20") + lastTwo;
        } else if (today) {
            const CStdStr<wchar_t> firstTwo = year.Left(2);
            if (firstTwo != L"19" && firstTwo != L"20") {
                // Repairs a century from the one digit that still fits. The 19 test comes first,
                // so "1085" and "2985" both become 1985, while "8003" becomes 2003; a century such
                // as "34" fits neither and stays.
                if (year[0] == L'1' || year[1] == L'9') {
                    year = L"19" + lastTwo;
                } else if (year[0] == L'2' || year[1] == L'0') {
                    year = L"20" + lastTwo;
                }
            }
        }
    }
    return 0;
}

int CDateProcess::FormatMonth(int monthLetters, CStdStr<wchar_t>& month) const {
    if (month.empty()) return 1;
    if (month.size() == 3) {
        // Names are turned into numbers only for an output with one or two month letters.
        // Otherwise, or when no name matches, the three characters pass through as a success.
        const int index = (monthLetters == 1 || monthLetters == 2) ? MatchMonth(month) : -1;
        if (index < 0) return 0;
        month = std::to_wstring(index + 1);
    } else if (month.size() == 2) {
        // "XX" is an unreadable month, made from "<<" by GetYMDInfo, and has to be let through
        // before the digit test would fail it.
        if (month == L"XX") return 0;
        if (!IsDigit(static_cast<unsigned long>(month[0])) || !IsDigit(static_cast<unsigned long>(month[1]))) return 2;
        // No month from 13 up exists, so a last digit of 3 or more means the tens digit was
        // misread: "15" becomes "05", while "12" stays.
        if (month[1] >= L'3') month[0] = L'0';
    }
    if (monthLetters == 2 && month.size() == 1) {
        month = L"0" + month;
    } else if (monthLetters == 1 && month.size() == 2 && month[0] == L'0') {
        month = month.Right(1);
    }
    return 0;
}

int CDateProcess::FormatDay(int dayLetters, CStdStr<wchar_t>& day) const {
    if (day.empty()) return 1;
    if (dayLetters == 2) {
        // No day starts with 4 or more, so such a tens digit is taken as a misread zero: "71"
        // becomes "01".
        if (day.size() == 2 && day[0] >= L'4') {
            day[0] = L'0';
        } else if (day.size() == 1) {
            day = L"0" + day;
        }
    } else if (dayLetters == 1 && day.size() == 2 && day[0] == L'0') {
        day = day.Right(1);
    }
    return 0;
}

int CDateProcess::GetYMDInfo(CStdStr<wchar_t> inFormat, const CStdStr<wchar_t>& text,
                             const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& year, CStdStr<wchar_t>& month,
                             CStdStr<wchar_t>& day, RECOGTYPE type) const {
    // Normalised digits: '<' stands for an unreadable 'X', a CJK character (or any code from 1211)
    // for a zero.
    std::wstring n;
    // Other characters, separators among them, are dropped here, so n can be shorter than the
    // text; the scanning branches below therefore read text and not n.
    for (const wchar_t c : text) {
        if (n.size() >= 20) break;
        if (IsDigit(static_cast<unsigned long>(c))) {
            n += c;
        } else if (c == L'<') {
            n += L'X';
        } else if (static_cast<unsigned long>(c) >= 1211) {
            n += L'0';
        }
    }
    if (type == 22) {
        // A century at positions 4 and 5 means the year comes last: "15031998" has "19" there and
        // is read as DDMMYYYY, "19980315" has "03" and is read as YYYYMMDD.
        const std::wstring century = n.size() >= 6 ? n.substr(4, 2) : std::wstring();
        inFormat = (century == L"19" || century == L"20") ? L"DDMMYYYY" : L"YYYYMMDD";
    }
    if (n.size() < 4) return 1;

    const int y = CountOf(inFormat, L'Y'), m = CountOf(inFormat, L'M'), d = CountOf(inFormat, L'D');
    const size_t first = inFormat.find_first_of(L"YMD");
    const wchar_t order = first == std::wstring::npos ? L'\0' : inFormat[first];
    auto part = [&](size_t at, size_t count) { return CStdStr<wchar_t>(n.substr(at, count)); };

    if (n.size() == 8 && y == 4 && m == 2 && d == 2) {
        if (order == L'Y') {
            year = part(0, 4), month = part(4, 2), day = part(6, 2);
        } else if (order == L'D') {
            day = part(0, 2), month = part(2, 2), year = part(4, 4);
        } else {
            month = part(0, 2), day = part(2, 2), year = part(4, 4);
        }
    } else if (n.size() == 6 && y == 2 && m == 2 && d == 2) {
        if (order == L'Y') {
            year = part(0, 2), month = part(2, 2), day = part(4, 2);
        } else {
            day = part(0, 2), month = part(2, 2), year = part(4, 2);
        }
    } else if (order == L'Y') {
        size_t pos = 0;
        // From here the lengths do not fit a fixed layout, so the parts are read in turn from the
        // raw text, each run starting where the last one stopped.
        year = ReadYear(text, pos, y);
        if (m > 0) {
            if (m == 1) {
                month = ReadRun(text, pos, 2, AcceptDigit);
                // A single month letter allows one or two digits, but a two-digit month starts
                // with 0 or 1. In "198535" the run "35" is cut to "3" and the 5 is given back for
                // the day.
                if (month.size() == 2 && month[0] != L'0' && month[0] != L'1') {
                    month = month.Left(1);
                    --pos;
                }
            } else {
                month = ReadRun(text, pos, m == 2 ? 2 : text.size(), AcceptDigit);
            }
        }
        if (d > 0) day = ReadRun(text, pos, 2, AcceptDigit);
    } else if (order == L'D') {
        size_t pos = 0;
        day = ReadRun(text, pos, 2, AcceptDigit);
        // Letters are accepted and at least three characters allowed so that a name fits: "03 MAR
        // 1985" yields "MAR", while in "03/04/1985" the slash ends the month after "04".
        if (m > 0) month = ReadRun(text, pos, static_cast<size_t>(std::max(m, 3)), AcceptAlnum);
        if (y > 0) year = ReadYear(text, pos, y);
    }

    const int outY = CountOf(outFormat, L'Y'), outM = CountOf(outFormat, L'M'), outD = CountOf(outFormat, L'D');
    // Year and month are required, and a part that was never read is empty and fails here. The day
    // is optional, since FormatDay's result is not used. On an early return the parts keep what
    // was read so far, which type 38 goes on to use.
    if (FormatYear(outY, year, type, inFormat, text) != 0) return 1;
    const int monthResult = FormatMonth(outM, month);
    if (monthResult != 0) return monthResult;
    FormatDay(outD, day);
    return 0;
}

bool CDateProcess::ProcessDateInfo(const CStdStr<wchar_t>& inFormat, const CStdStr<wchar_t>& text,
                                   const CStdStr<wchar_t>& outFormat, CStdStr<wchar_t>& out, RECOGTYPE type) const {
    if (text.empty()) return false;
    if (text == L"长期") {
        out = text;
        return true;
    }
    CStdStr<wchar_t> w = outFormat;
    CStdStr<wchar_t> year, month, day;
    if (GetYMDInfo(inFormat, text, outFormat, year, month, day, type) != 0) {
        // Types 40 and 41 must leave before out is cleared, so the caller's text survives a failed
        // reading. Type 38 carries on, because its digits may still be regrouped below.
        if (type == 40 || type == 41) return false;
        if (type != 38) {
            out.clear();
            return false;
        }
    }
    out.clear();

    if (type == 38 && text.size() != 10) {
        std::wstring digits;
        for (const wchar_t c : text) {
            if (IsDigit(static_cast<unsigned long>(c)) && digits.size() < 20) digits += c;
        }
        // The regrouped parts replace those of GetYMDInfo and skip its padding; "00" marks a part
        // the text does not give. Six digits are month and year, and seven have their third digit
        // skipped: "0341985" gives month 03 and year 1985. Other counts keep the parts already
        // read.
        if (digits.size() == 4) {
            year = digits, month = L"00", day = L"00";
        } else if (digits.size() == 6) {
            month = digits.substr(0, 2), year = digits.substr(2, 4), day = L"00";
        } else if (digits.size() == 7) {
            month = digits.substr(0, 2), year = digits.substr(3, 4), day = L"00";
        }
    }

    // Each part replaces the run of its letter; the literal text before it is kept.
    auto place = [&](wchar_t letter, const CStdStr<wchar_t>& value, int lowestLast) {
        const int length = static_cast<int>(w.size());
        const wchar_t pattern[1] = {letter};
        const int firstAt = CCharFind::FindChars(w.c_str(), length, pattern, 1, 0);
        const int lastAt = CCharFind::ReverseFindChar(w, letter, length - 1);
        if (firstAt < 0 || lastAt < lowestLast) return false;
        out += w.Left(firstAt) + value;
        w = w.Mid(lastAt + 1, length);
        return true;
    };
    // The format must hold its runs in the order year, month, day, because each call searches only
    // what the one before left over. The first failure stops the chain, with out holding the parts
    // placed until then.
    if (!place(L'Y', year, 0) || !place(L'M', month, 1) || !place(L'D', day, 0)) return false;
    out += w;
    return true;
}

}  // namespace libRURuzuKernal
