// Validity-period repair of the card kind with main id 3: output positions 2 (period P, two
// eight-digit dates joined by '-'), 3 (start date S) and 4 (end date E, or a two-character word
// for an open-ended validity) are made to agree.  S and E are "YYYY?MM?DD": year at 0-3, month
// at 5-6, day at 8-9; in P the start date's year, month, day are at 0-3, 4-5, 6-7, the separator
// at 8 and the end date's at 9-12, 13-14, 15-16.  Fields that cannot be reconciled are emptied
// together.  An output list of fewer than five fields is left alone.  "Now" is CClock's.
#include <string>

#include "foundation/text/CommanfuncRURuzu.h"
#include "foundation/time/Clock.h"
#include "kernel/postprocess/DateProcess.h"
#include "kernel/postprocess/PostProcess.h"

namespace libRURuzuKernal {

namespace {

using Text = CStdStr<wchar_t>;

int Number(const Text& text, int first, int count) { return CCommanfuncRURuzu::Wtoi(text.Mid(first, count).c_str()); }

bool IsLeap(int year) { return CDateProcess::IsLeapYear(year); }

// The year's last two digits, a "0" in front when below 10.
Text TwoDigitYear(int year) {
    const int value = year % 100;
    Text text = value < 10 ? L"0" : L"";
    text += std::to_wstring(value);
    return text;
}

// text with its two characters at first replaced by those of source at the same place.
Text WithPart(const Text& text, const Text& source, int first) {
    return text.Left(first) + source.Mid(first, 2) + text.Mid(first + 2, static_cast<int>(text.size()));
}

// A day of month month (any other month value takes 1 to 30).
bool DayPlausible(int day, int month) {
    if (day < 1 || day > 31) return false;
    if (month == 1 || month == 3 || month == 5 || month == 7 || month == 8 || month == 10 || month == 12) return true;
    return day != 31;
}

bool StartDateValid(const Text& s, bool leap) {
    const int year = Number(s, 0, 4), month = Number(s, 5, 2), day = Number(s, 8, 2);
    if (year < 2004 || month == 0 || month > 12 || day == 0 || day > 31) return false;
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return false;
    if (month == 2 && (leap ? day >= 30 : day > 28)) return false;
    return true;
}

}  // namespace

int CPostProcess::SpecifiedDocProcess(CRURuzuTemplate& tpl) {
    if (tpl.nMainDocumentID != 3 || tpl.vecOutPutResult.size() < 5) return 1;
    Text& p = tpl.vecOutPutResult[2].strResult;
    Text& s = tpl.vecOutPutResult[3].strResult;
    Text& e = tpl.vecOutPutResult[4].strResult;
    auto emptyAll = [&] {
        p.clear();
        s.clear();
        e.clear();
        return 1;
    };

    if (s.size() != 10 || p.size() < 10) return s.size() < 10 || p.size() < 10 ? emptyAll() : 1;
    s = Text(L"20") + s.Right(8);
    bool leap = IsLeap(Number(s, 0, 4));
    bool bad = false;
    if (p[8] != L'-') p[8] = L'-';

    int n = static_cast<int>(e.size());
    if (n == 2) bad = e[0] < L':' || e[1] <= L'9';
    if (n == 1 || n == 3)
        bad = true;
    else if (p.size() <= 10)
        bad = true;
    if (n >= 4 && n <= 9) {
        e += s.Right(10 - n);
        n = 10;
    }
    if (n != 10) {
        if (bad) return emptyAll();
    } else {
        const int now = CClock::LocalYear();
        const int startOfP = Number(p, 0, 4), endOfP = Number(p, 9, 4);
        const bool okA = 2003 < startOfP && startOfP <= now;
        const bool okB = 2008 < endOfP && endOfP <= now + 20;
        const int yearS = Number(s, 0, 4), yearE = Number(e, 0, 4);
        const int d = yearE - yearS;
        if (d != 5 && d != 10 && d != 20) {
            const int term = d == -5 ? 5 : (d > 12 || d < -12 ? 20 : 10);
            if (okA && (yearS > 2003 || !okB)) {
                e = s.Left(2) + TwoDigitYear(yearS + term) + e.Right(6);
            } else if (okA) {
                s = s.Left(2) + TwoDigitYear(yearE - term) + s.Right(6);
            } else if (!okB) {
                bad = true;
            } else {
                s = s.Left(2) + TwoDigitYear(yearE - term) + s.Right(6);
                if (Number(s, 0, 4) >= yearE) bad = true;
            }
        }
        if (IsLeap(Number(s, 0, 4))) leap = true;
        if (bad) return emptyAll();

        const int mA = Number(p, 4, 2), dA = Number(p, 6, 2), mB = Number(p, 13, 2), dB = Number(p, 15, 2);
        const bool feb29 = leap && p.Mid(4, 4) == L"0229";
        if (!feb29) {
            if (mA >= 1 && mA <= 12)
                e = WithPart(e, s, 5);
            else if (mB >= 1 && mB <= 12)
                s = WithPart(s, e, 5);
            else
                return emptyAll();
        }
        const bool okDA = DayPlausible(dA, mA), okDB = DayPlausible(dB, mA);
        if (!feb29) {
            if (okDA)
                e = WithPart(e, s, 8);
            else if (okDB)
                s = WithPart(s, e, 8);
            else
                e = WithPart(e, s, 8);
        } else if (!okDA && !okDB) {
            e = WithPart(e, s, 8);
        }
    }
    if (!StartDateValid(s, leap)) emptyAll();
    return 1;
}

}  // namespace libRURuzuKernal
