// Date parsing and formatting (CDateProcess), its clock, and the field formatters that reach it.
#include "kernel/postprocess/DateProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "MrzZones.h"
#include "XmlSupport.h"
#include "kernel/dictionaries/Analyse_MRZ.h"
#include "kernel/template/CharFind.h"
#include "kernel/template/FormatInfo.h"

using libRURuzuKernal::CAnalyse_MRZ;
using libRURuzuKernal::CCharFind;
using libRURuzuKernal::CDateProcess;
using libRURuzuKernal::CFormatInfo;
namespace dateclock = libRURuzuKernal::dateclock;

namespace {

// Local noon of a calendar date.
std::time_t At(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = 12, t.tm_isdst = -1;
    return std::mktime(&t);
}

std::time_t g_now = 0;
std::time_t FixedNow() { return g_now; }

class DateProcessTest : public ::testing::Test {
protected:
    void SetUp() override { SetToday(2026, 6, 10); }
    void TearDown() override { dateclock::ResetClock(); }
    static void SetToday(int year, int month, int day) {
        g_now = At(year, month, day);
        dateclock::SetClock(&FixedNow);
    }
    static std::pair<bool, std::wstring> Run(const wchar_t* in, const wchar_t* text, const wchar_t* out, int type,
                                             const wchar_t* before = L"") {
        CStdStr<wchar_t> result = before;
        const bool ok = CDateProcess().ProcessDateInfo(in, text, out, result, type);
        return {ok, result};
    }
};

std::wstring Text(const char* format, int a, int b, int c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return testsupport::WideFromUtf8(buffer);
}

}  // namespace

TEST_F(DateProcessTest, ExamplesOfTheFormats) {
    struct Case {
        const wchar_t *in, *text, *out;
        int type;
        bool ok;
        const wchar_t* want;
    } cases[] = {
        {L"DDMMYYYY", L"05031990", L"YYYY-MM-DD", 20, true, L"1990-03-05"},
        // Type 22 chooses the input format from the fifth and sixth digits.
        {L"YYYYMMDD", L"05031990", L"YYYY-MM-DD", 22, true, L"1990-03-05"},
        {L"YYYYMMDD", L"05032001", L"YYYY-MM-DD", 22, true, L"2001-03-05"},
        {L"DDMMYYYY", L"19900305", L"YYYY-MM-DD", 22, true, L"1990-03-05"},
        // Type 5 pivots at 50 (an output of the year alone lacks the month: false, the year
        // written).
        {L"YYMMDD", L"490305", L"YYYY", 5, false, L"2049"},
        {L"YYMMDD", L"500305", L"YYYY", 5, false, L"1950"},
        {L"YYYYMMDD", L"39900305", L"YYYY-MM-DD", 5, true, L"2090-03-05"},
        // Types 3 and 4 against today (2026-06-10): a smaller year is this century, a larger
        // one the last; this year's date ten days ahead is the last century's.
        {L"YYMMDD", L"250305", L"YYYY-MM-DD", 3, true, L"2025-03-05"},
        {L"YYMMDD", L"270305", L"YYYY-MM-DD", 4, true, L"1927-03-05"},
        {L"YYMMDD", L"260620", L"YYYY-MM-DD", 3, true, L"1926-06-20"},
        {L"YYMMDD", L"260501", L"YYYY-MM-DD", 3, true, L"2026-05-01"},
        {L"YYYYMMDD", L"89850305", L"YYYY-MM-DD", 3, true, L"1985-03-05"},  // second digit 9
        {L"YYYY.MM.DD", L"985.03.05", L"YYYY-MM-DD", 4, true, L"1985-03-05"},  // three digits, 85 > 22
        {L"YYYMMDD", L"9850305", L"YYYY-MM-DD", 4, true, L"1998-50-30"},  // 98 kept, month from the 5
        {L"YYYYMMDD", L"2x05", L"YYYY", 3, false, L""},      // a year of one digit
        // Months: two digits from 13 lose the tens digit, one X fails, two X stay.
        {L"YYYYMMDD", L"19901505", L"YYYY-MM-DD", 20, true, L"1990-05-05"},
        {L"YYYYMMDD", L"19901<05", L"YYYY-MM-DD", 20, false, L""},
        {L"YYYYMMDD", L"1990<<05", L"YYYY-MM-DD", 20, true, L"1990-XX-05"},
        {L"DDMMMYYYY", L"05Feb1990", L"YYYY-MM-DD", 20, true, L"1990-02-05"},
        {L"DDMMMYYYY", L"05 FEB 1990", L"YYYY-M-D", 20, true, L"1990-2-5"},
        {L"YYYYMMDD", L"19900345", L"YYYY-MM-DD", 20, true, L"1990-03-05"},  // day tens 4 and above
        // The no-expiry text, an empty text, a format without a day.
        {L"YYYYMMDD", L"长期", L"YYYY-MM-DD", 20, true, L"长期"},
        {L"YYYYMMDD", L"19900305", L"YYYY年MM月", 20, false, L"1990年03"},
        // Type 38 regroups texts of 4, 6 and 7 digits.
        {L"YYYYMMDD", L"1990", L"YYYY-MM-DD", 38, true, L"1990-00-00"},
        {L"YYYYMMDD", L"03.1990", L"YYYY-MM-DD", 38, true, L"1990-03-00"},
        {L"YYYYMMDD", L"03.-1990", L"YYYY-MM-DD", 38, true, L"1990-03-00"},
    };
    for (const Case& c : cases) {
        const auto [ok, out] = Run(c.in, c.text, c.out, c.type, L"before");
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(out, c.want) << c.text;
    }
    // An empty text and the failures of types 40 and 41 leave the output alone.
    EXPECT_EQ(Run(L"YYYYMMDD", L"", L"YYYY-MM-DD", 20, L"keep"), std::make_pair(false, std::wstring(L"keep")));
    EXPECT_EQ(Run(L"YYYYMMDD", L"19", L"YYYY-MM-DD", 40, L"keep"), std::make_pair(false, std::wstring(L"keep")));
    EXPECT_EQ(Run(L"YYYYMMDD", L"19", L"YYYY-MM-DD", 20, L"keep"), std::make_pair(false, std::wstring()));
}

TEST_F(DateProcessTest, MonthNamesAndCharacterSearch) {
    CDateProcess dates;
    CStdStr<wchar_t> month = L"Feb";
    EXPECT_EQ(dates.FormatMonth(1, month), 0);
    EXPECT_EQ(month, L"2");
    month = L"feb";
    EXPECT_EQ(dates.FormatMonth(2, month), 0);
    EXPECT_EQ(month, L"02");
    month = L"FEB";
    EXPECT_EQ(dates.FormatMonth(3, month), 0);  // three letters in the output keep the name
    EXPECT_EQ(month, L"FEB");
    EXPECT_EQ(dates.MatchMonth(L"DEC"), 11);
    EXPECT_EQ(dates.MatchMonth(L"JU"), 5);  // June and July tie: the earlier month
    EXPECT_EQ(dates.MatchMonth(L"123"), -1);

    EXPECT_EQ(CCharFind::FindChars(L"AAAB", L"AAB", 0), -1);
    EXPECT_EQ(CCharFind::FindChars(L"XAB", L"AB", 0), 1);
    EXPECT_EQ(CCharFind::ReverseFindChar(L"YYYY", L'Y', -1), -1);
}

TEST_F(DateProcessTest, EveryDayOf1950To2060RoundTrips) {
    // Written in each layout, read back into ISO form; and from ISO form into each layout the
    // assembly can write (year, month, day in that order).
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    struct Layout {
        const wchar_t* format;
        const char* printf;  // arguments year, month, day in the order of the format
        int order;           // 0 Y M D, 1 D M Y, 2 M D Y
    } read[] = {
        {L"YYYYMMDD", "%04d%02d%02d", 0},        {L"YYYY-MM-DD", "%04d-%02d-%02d", 0},
        {L"YYYY年MM月DD日", "%04d年%02d月%02d日", 0}, {L"DDMMYYYY", "%02d%02d%04d", 1},
        {L"DD.MM.YYYY", "%02d.%02d.%04d", 1},    {L"MM/DD/YYYY", "%02d/%02d/%04d", 2},
    };
    const wchar_t* written[] = {L"YYYYMMDD", L"YYYY/MM/DD", L"YYYY年MM月DD日", L"YYYY.M.D"};
    CDateProcess dates;
    int days = 0;
    for (std::time_t t = At(1950, 1, 1); t <= At(2060, 12, 31); t += 86400) {
        std::tm d{};
        localtime_r(&t, &d);
        const int y = d.tm_year + 1900, m = d.tm_mon + 1, day = d.tm_mday;
        const std::wstring iso = Text("%04d-%02d-%02d", y, m, day);
        CStdStr<wchar_t> out;
        for (const Layout& l : read) {
            const std::wstring text = l.order == 0   ? Text(l.printf, y, m, day)
                                      : l.order == 1 ? Text(l.printf, day, m, y)
                                                     : Text(l.printf, m, day, y);
            ASSERT_TRUE(dates.ProcessDateInfo(l.format, text, L"YYYY-MM-DD", out, 20)) << text.c_str();
            ASSERT_EQ(out, iso) << l.printf;
        }
        char named[32];
        std::snprintf(named, sizeof named, "%02d %s %04d", day, kMonths[m - 1], y);
        ASSERT_TRUE(dates.ProcessDateInfo(L"DD MMM YYYY", std::wstring(named, named + std::strlen(named)),
                                          L"YYYY-MM-DD", out, 20));
        ASSERT_EQ(out, iso) << named;
        if (y < 2050) {  // the two-digit pivot of type 5
            ASSERT_TRUE(dates.ProcessDateInfo(L"YYMMDD", Text("%02d%02d%02d", y % 100, m, day), L"YYYY-MM-DD", out, 5));
            ASSERT_EQ(out, iso);
        }
        for (const wchar_t* format : written) {
            ASSERT_TRUE(dates.ProcessDateInfo(L"YYYY-MM-DD", iso, format, out, 20));
            CStdStr<wchar_t> back;
            ASSERT_TRUE(dates.ProcessDateInfo(format, out, L"YYYY-MM-DD", back, 20)) << out.c_str();
            ASSERT_EQ(back, iso) << out.c_str();
        }
        ++days;
    }
    EXPECT_EQ(days, 40543);
}

TEST_F(DateProcessTest, FieldFormattersAnswerThroughTheRealFormatters) {
    // The zone analysis hands its dates and Chinese names to the field formatters, which now
    // reach the post-processing's formatters.
    CAnalyse_MRZ analyser;
    const std::wstring zone = std::wstring(testsupport::kPassportLine1) + testsupport::kPassportLine2;
    ASSERT_EQ(analyser.Analyse_MRZ(zone.c_str(), 13, 10201), 0);
    auto value = [&](int i) {
        wchar_t buffer[64];
        int length = 64;
        EXPECT_EQ(analyser.GetAnalyseMRZResult(i, buffer, length), 0);
        return std::wstring(buffer);
    };
    EXPECT_EQ(value(3), L"1974-08-12");  // birth 740812, century by today
    EXPECT_EQ(value(4), L"2012-04-15");  // expiry 120415, century by the pivot

    CFormatInfo format;
    format.strInFormat = L"YYYYMMDD";
    format.strOutFormat = L"YYYY-MM-DD";
    CStdStr<wchar_t> out;
    format.FormatChars(L"19900305", out, 21);
    EXPECT_EQ(out, L"1990-03-05");
    format.strInFormat = L"DDDD";
    format.strOutFormat = L"S";
    format.FormatChars(L"16011602", out, 0);
    EXPECT_EQ(out, L"啊阿");
}

TEST_F(DateProcessTest, LongAndOddTextsStayBounded) {
    // A long run of digits read as a month of many letters, and texts of odd characters only.
    CStdStr<wchar_t> out;
    const std::wstring digits(100000, L'7');
    CDateProcess dates;
    dates.ProcessDateInfo(L"YYYYMMMMMDD", digits, L"YYYY-MM-DD", out, 20);
    EXPECT_LE(out.size(), digits.size() + 10);
    for (const wchar_t* text : {L"<<<<<<<<", L"\uFFFF\uFFFF\uFFFF\uFFFF", L"----", L"长期长期"}) {
        for (const int type : {3, 5, 22, 38, 40}) dates.ProcessDateInfo(L"DDMMMYYYY", text, L"YYYY-MM-DD", out, type);
    }
    SUCCEED();
}
