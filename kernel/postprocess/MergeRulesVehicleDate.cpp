// Merge rules that turn the dates read on vehicle and driving licences into "YYYY-MM-DD": 24 and
// 26 (vehicle licence dates with or without separators, two- or four-digit years), 25 (six-digit
// driving-licence dates) and 33 (a driving licence's validity period: a number of years, a
// long-term mark or a range of dates, split into the period S and the end date D).
//
// Rules 24 to 26 look for a date at the end of ever shorter prefixes of the source: the first
// prefix whose last four characters read as a plausible month and day (1 to 12, 1 to 31) gives
// it.  Rules 24 and 26 then keep only a result that passes the date check (digits everywhere
// but at 4 and 7, month and day values at most 12 and 31); an empty result empties D.  Rule 24
// keeps a four-digit year (19.. or 20..) before the month and day as read; a shorter year takes
// its century from the character before its last digit (9: 199x, 1: 201x, otherwise 200x).
// All four rules need their source text: without it they change nothing.
#include <algorithm>
#include <vector>

#include "kernel/postprocess/CharClass.h"
#include "kernel/postprocess/MergeRuleSupport.h"
#include "kernel/postprocess/OutputOptimizationProcess.h"

namespace libRURuzuKernal {

using mergetext::Length;
using mergetext::Value;

namespace {

using Wide = CStdStr<wchar_t>;

using charclass::IsDigit;

// The last four characters of prefix read as month and day of the calendar's ranges.
bool PlausibleTail(const Wide& prefix) {
    const int day = Value(prefix.Right(2)), month = Value(prefix.Mid(Length(prefix) - 4, 2));
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// The longest prefix of text, at least minLength long, with a plausible tail; empty when none.
Wide DatedPrefix(const Wide& text, int minLength) {
    for (int k = Length(text); k >= minLength; --k) {
        const Wide prefix = text.Left(k);
        if (PlausibleTail(prefix)) return prefix;
    }
    return Wide();
}

bool PassesDateCheck(const Wide& date) {
    for (size_t i = 0; i < date.size(); ++i) {
        if (i != 4 && i != 7 && !IsDigit(date[i])) return false;
    }
    return Value(date.Mid(5, 2)) <= 12 && Value(date.Mid(8, 2)) <= 31;
}

const wchar_t kYear[] = L"年";
const wchar_t kSixYears[] = L"6年";
const wchar_t kTenYears[] = L"10年";
const wchar_t kLongTerm[] = L"长期";
constexpr wchar_t kLong = L'长', kTerm = L'期';

// Digit-date search of rule 33: the longest tail of digits (at least 8 long) that starts with a
// century "20" or "19" is read as YYYYMMDD into dest; a month or day out of range has a tens digit
// 4 taken for a 1.  No such tail: dest unchanged.
void DigitDateSearch(const Wide& digits, Wide& dest) {
    for (int k = Length(digits); k >= 8; --k) {
        Wide p = digits.Right(k);
        const Wide century = p.Left(2);
        if (century != L"20" && century != L"19") continue;
        const int month = Value(p.Mid(4, 2)), day = Value(p.Mid(6, 2));
        if (month < 1 || month > 12 || day < 1 || day > 31) {
            if (Value(p.Mid(4, 1)) == 4) p[4] = L'1';
            if (Value(p.Mid(6, 1)) == 4) p[6] = L'1';
        }
        dest = p.Left(4) + L"-" + p.Mid(4, 2) + L"-" + p.Mid(6, 2);
        return;
    }
}

// The characters of text that keep is true for, in order.
template <typename Keep>
Wide Kept(const Wide& text, Keep keep) {
    Wide kept;
    for (const wchar_t c : text) {
        if (keep(c)) kept += c;
    }
    return kept;
}

// The closing step of rule 33: an end date or a long-term mark in D empties the period; anything
// else gives the six-year period and no end date.
void CloseValidity(Wide& period, Wide& end) {
    if (end.size() == 10 || end == kLongTerm) {
        period.clear();
    } else {
        period = kSixYears;
        end.clear();
    }
}

// The character records of the first unit attached to a type-4 reference (empty otherwise).
std::vector<_OCR_RESULT> FirstUnitRecords(CRURuzuTemplate& tpl, int index, int type) {
    if (type != CMergeUnit::kOutputField) return {};
    for (const COutPutResult& field : tpl.vecOutPutResult) {
        if (field.nIndex != index) continue;
        if (field.vecFieldUnit.empty()) return {};
        return field.vecFieldUnit.front().recogInfo.vecResult;
    }
    return {};
}

// The period's digit read from the end-date field's boxes when S reads "n年" with an unreadable
// n: the nearest box of D to the left of S's "年" on the same row, unless it lies more than one
// "年" width away.  Answers kSixYears, kTenYears or null (S stays).
const wchar_t* PeriodFromBoxes(const std::vector<_OCR_RESULT>& periodBoxes, const std::vector<_OCR_RESULT>& endBoxes) {
    const _OCR_RESULT* year = nullptr;
    for (const _OCR_RESULT& r : periodBoxes) {
        if (r.wCandidate[0] == kYear[0]) {
            year = &r;
            break;
        }
    }
    if (!year) return nullptr;
    const tagRECT& r = year->rcChar;
    for (auto e = endBoxes.rbegin(); e != endBoxes.rend(); ++e) {
        const tagRECT& box = e->rcChar;
        if (!(box.left < r.left && r.bottom > box.top && box.bottom > r.top)) continue;
        if (static_cast<long long>(box.right) + r.right - 2LL * r.left < 1) return nullptr;
        if (e->wCandidate[0] == L'6') return kSixYears;
        if (e->wCandidate[0] == L'0') return kTenYears;
        return nullptr;
    }
    return nullptr;
}

}  // namespace

bool COutputOptimizationProcess::OperateVehicleDate(const CMergeUnit& rule) {
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    Wide date;
    if (source->size() == 10) {
        date = *source;
    } else if (source->size() > 4) {
        const Wide prefix = DatedPrefix(*source, 5);
        if (!prefix.empty()) {
            const Wide tail = prefix.Right(5);  // last digit of the year, month, day
            const Wide eight = prefix.Right(8);
            Wide year;
            if (eight.size() == 8 && (eight.Left(2) == L"19" || eight.Left(2) == L"20")) {
                year = eight.Left(4);  // a four-digit year is kept as read
            } else {
                const Wide c = prefix.size() >= 6 ? prefix.Right(6).Left(1) : Wide();
                year = (c == L"9" ? L"199" : c == L"1" ? L"201" : L"200") + tail.Left(1);
            }
            date = year + L"-" + tail.Mid(1, 2) + L"-" + tail.Right(2);
        }
    }
    if (!PassesDateCheck(date)) date.clear();
    if (Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = date;
    return true;
}

bool COutputOptimizationProcess::OperateDrivingDate(const CMergeUnit& rule) {
    const int pivot = Value(rule.strSrc);
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    Wide date;
    if (source->size() == 10) {
        date = *source;
    } else if (source->size() > 5) {
        const Wide prefix = DatedPrefix(*source, 6);
        if (!prefix.empty()) {
            const Wide t = prefix.Right(6);
            const Wide year = t.Left(2);
            date = (Value(year) < pivot ? L"20" : L"19") + year + L"-" + t.Mid(2, 2) + L"-" + t.Right(2);
        }
    }
    if (Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = date;
    return true;
}

bool COutputOptimizationProcess::OperateVehicle2Date(const CMergeUnit& rule) {
    const int latest = Value(rule.strSrc);
    const Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    Wide date;
    if (source->size() == 10) {
        date = *source;
    } else if (!source->empty()) {
        // Six digits YYMMDD in the 2000s, not after the latest year; else the last eight characters.
        for (int k = Length(*source); k >= 5 && date.empty(); --k) {
            const Wide prefix = source->Left(k);
            if (!PlausibleTail(prefix)) continue;
            const Wide t = prefix.Right(6);
            const Wide year = L"20" + t.Left(2);
            if (Value(year) <= latest) date = year + L"-" + t.Mid(2, 2) + L"-" + t.Right(2);
        }
        if (date.empty()) {
            const Wide v = source->Right(8);
            date = v.Left(4) + L"-" + v.Mid(4, 2) + L"-" + v.Right(2);
        }
    }
    if (!PassesDateCheck(date)) date.clear();
    if (Wide* dest = Text(rule.nDestUnitIndex, rule.nDestUnitType)) *dest = date;
    return true;
}

bool COutputOptimizationProcess::OperateDrivingDate2(const CMergeUnit& rule) {
    Wide* source = Text(rule.nSrcUnitIndex, rule.nSrcUnitType);
    if (!source) return true;
    Wide* found = Text(rule.nDestUnitIndex, rule.nDestUnitType);
    Wide unfound;  // writes to a destination that is not found go nowhere
    Wide& s = *source;
    Wide& d = found ? *found : unfound;

    // 1. A period in years: "6年", "10年", or a digit read from the boxes.
    const int yearAt = s.Find(kYear);
    if (yearAt >= 1) {
        const wchar_t c = s[static_cast<size_t>(yearAt - 1)];
        if (c == L'6') {
            s = kSixYears;
        } else if (c == L'0') {
            s = kTenYears;
        } else {
            const std::vector<_OCR_RESULT> periodBoxes =
                FirstUnitRecords(*m_pCurTemplate, rule.nSrcUnitIndex, rule.nSrcUnitType);
            s = kSixYears;
            if (found && !periodBoxes.empty()) {
                const std::vector<_OCR_RESULT> endBoxes =
                    FirstUnitRecords(*m_pCurTemplate, rule.nDestUnitIndex, rule.nDestUnitType);
                if (const wchar_t* period = PeriodFromBoxes(periodBoxes, endBoxes)) s = period;
            }
        }
        d.clear();
        return true;
    }
    if (s.empty()) {
        CloseValidity(s, d);
        return true;
    }
    // 2. The validity label: the period is the "10" or "6" after it.
    const int k = std::max({s.Find(L"有"), s.Find(L"效"), s.Find(L"限")});  // the label's last character
    if (k >= 0) {
        d.clear();
        const wchar_t* period = kSixYears;
        for (int i = Length(s) - 1; i > k; --i) {
            const wchar_t c = s[static_cast<size_t>(i)];
            if (c == L'0' && i - 1 > k && s[static_cast<size_t>(i - 1)] == L'1') {
                period = kTenYears;
                break;
            }
            if (c == L'6') break;
        }
        s = period;
        return true;
    }
    // 3. A range of dates: the end date follows "至".
    const int until = s.Find(L"至");
    if (until >= 0) {
        if (isDateYYYYMMDD(d)) {
            s.clear();
            return true;
        }
        const Wide after = s.Mid(until + 1, Length(s));
        DigitDateSearch(Kept(after, [](wchar_t c) { return IsDigit(c) || c == kLong || c == kTerm; }), d);
        d = Kept(d, [](wchar_t c) { return c == L'-' || IsDigit(c) || c == kLong || c == kTerm; });
        CloseValidity(s, d);
        return true;
    }
    // 4. Plain digits, a long-term mark or nothing readable.
    const Wide digits = Kept(s, IsDigit);
    if (digits.size() > 5) {
        if (isDateYYYYMMDD(d)) {
            s.clear();
            return true;
        }
        DigitDateSearch(digits, d);
        for (wchar_t& c : d) {
            if (c != L'-' && !IsDigit(c)) c = L'0';
        }
    }
    if (!isDateYYYYMMDD(d)) {
        if (!digits.empty()) {
            d.clear();
        } else if (s.Find(L"长") >= 0 || d.Find(L"长") >= 0) {
            s = kLongTerm;
            d = kLongTerm;
        } else {
            s = kSixYears;
            d.clear();
        }
    }
    CloseValidity(s, d);
    return true;
}

}  // namespace libRURuzuKernal
