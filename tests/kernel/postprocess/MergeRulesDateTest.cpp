// Date merge rules (17 to 20, 41, 43) and the date-shape test, with "now" from a fixed clock;
// the calendar checks are compared with the C library's calendar on every day of 1900 to 2100.
#include <cstdio>
#include <ctime>
#include <string>

#include "MergeRuleFixture.h"
#include "foundation/time/Clock.h"

using namespace mergerule_test;

namespace {

// Local noon of a calendar date.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = 12, t.tm_isdst = -1;
    return std::mktime(&t);
}

// The C library's calendar: year, month, day normalised through timegm (so 2019-02-29 reads as
// 2019-03-01).
std::tm Normalised(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = 12;
    const std::time_t at = timegm(&t);
    std::tm out{};
    gmtime_r(&at, &out);
    return out;
}

bool CalendarDate(int year, int month, int day) {
    const std::tm t = Normalised(year, month, day);
    return t.tm_year + 1900 == year && t.tm_mon + 1 == month && t.tm_mday == day;
}

std::wstring DateText(int year, int month, int day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return testsupport::WideFromUtf8(buffer);
}

// The merge-rule template with six output fields (indices 1 to 6) and today fixed at 2025-06-15.
class MergeDateRuleTest : public MergeRuleTest {
protected:
    void SetUp() override {
        MergeRuleTest::SetUp();
        for (int index = 3; index <= 6; ++index) {
            m_tpl.vecOutPutResult.emplace_back();
            m_tpl.vecOutPutResult.back().nIndex = index;
        }
        SetToday(2025, 6, 15);
    }
    void TearDown() override { CClock::Reset(); }
    static void SetToday(int year, int month, int day) {
        const std::time_t now = LocalNoon(year, month, day);
        CClock::Set([now] { return now; });
    }

    // Rule 20 from expiry date S (field 1) into D (field 2, holding held), the birth date in the
    // sixth output field.
    std::wstring IssueDate(const std::wstring& expiry, const std::wstring& held, const std::wstring& birth) {
        F(6) = birth;
        EXPECT_TRUE(Run2(Rule(20, 0, 0, 0, 0), expiry, held));
        return F(2);
    }
    // Rule 43 on field 1 into field 2.
    std::wstring Checked(const std::wstring& date, int meet) {
        EXPECT_TRUE(Run2(Rule(43, 0, 0, 0, 0, L"", L"", 0, meet), date, L"old"));
        return F(2);
    }
};

}  // namespace

TEST_F(MergeDateRuleTest, ReformatPiecesBirthAndCenturyTable) {
    const std::wstring thirty = L"IDCHN<<<<<<<<<<<<<B<<<<<<<<<<<";  // 30 characters, "B" at 18
    const RuleCase cases[] = {
        // 17: input and output formats; an unreadable text empties D, "长期" passes
        {17, 0, L"YYYYMMDD", L"YYYY-MM-DD", L"20150304", L"old", true, L"20150304", L"2015-03-04"},
        {17, 0, L"DDMMYYYY", L"YYYY.MM.DD", L"04032015", L"old", true, L"04032015", L"2015.03.04"},
        {17, 0, L"YYYYMMDD", L"YYYY-MM-DD", L"ab", L"old", true, L"ab", L""},
        {17, 0, L"YYYYMMDD", L"YYYY-MM-DD", L"长期", L"old", true, L"长期", L"长期"},
        {17, 0, L"YYYYMMDD", L"YYYY-MM-DD", L"", L"old", true, L"", L""},
        // 18: the pieces around the separators
        {18, 0, L"", L"", L"2015年03月04日", L"old", true, L"2015年03月04日", L"2015-03-04"},
        {18, 0, L"", L"", L"2015", L"old", true, L"2015", L"2015--"},
        {18, 0, L"", L"", L"", L"old", true, L"", L"--"},
        // 19: a year after strSrc goes back a century; equal is not later
        {19, 0, L"2024", L"", L"2085-06-01", L"old", true, L"2085-06-01", L"1985-06-01"},
        {19, 0, L"2024", L"", L"2024-06-01", L"old", true, L"2024-06-01", L"old"},
        {19, 0, L"2024", L"", L"2085", L"old", true, L"2085", L"1985"},
        {19, 0, L"", L"", L"x", L"old", true, L"x", L"old"},
        // 41: the century letter at 18 of a text of 30 or more; D exactly 10 characters
        {41, 0, L"", L"", thirty.c_str(), L"2099-01-01", true, thirty.c_str(), L"1999-01-01"},
        {41, 0, L"", L"", L"IDCHN<<<<<<<<<<<<<C<<<<<<<<<<<<<<<", L"1999-01-01", true,
         L"IDCHN<<<<<<<<<<<<<C<<<<<<<<<<<<<<<", L"2099-01-01"},
        {41, 0, L"", L"", L"IDCHN<<<<<<<<<<<<<A<<<<<<<<<<<", L"1999-01-01", true, L"IDCHN<<<<<<<<<<<<<A<<<<<<<<<<<",
         L"1899-01-01"},
        {41, 0, L"", L"", L"IDCHN<<<<<<<<<<<<<Z<<<<<<<<<<<", L"1999-01-01", true, L"IDCHN<<<<<<<<<<<<<Z<<<<<<<<<<<",
         L"1999-01-01"},
        {41, 0, L"", L"", L"IDCHN<<<<<<<<<<<<<B<<<<<<<<<<", L"2099-01-01", false, L"IDCHN<<<<<<<<<<<<<B<<<<<<<<<<",
         L"2099-01-01"},  // 29 characters
        {41, 0, L"", L"", thirty.c_str(), L"2099-01-1", false, thirty.c_str(), L"2099-01-1"},
    };
    for (const RuleCase& c : cases) Check(c);
}

TEST_F(MergeDateRuleTest, DateRulesNeedTheirTexts) {
    F(1) = L"2085-06-01", F(2) = L"old";
    for (int op : {17, 18, 19, 20}) {
        EXPECT_TRUE(Run(Rule(op, 9, kField, 2, kField, L"2024"))) << op;  // no source: nothing
        EXPECT_TRUE(Run(Rule(op, 1, kField, 9, kField, L"2024"))) << op;  // no destination
        EXPECT_TRUE(Run(Rule(op, 1, 5, 2, kField, L"2024"))) << op;       // a type these rules do not read
    }
    EXPECT_EQ(F(2), L"old");
    // Type-2 references reach the template's unit list.
    U(0) = L"2015年03月04日";
    EXPECT_TRUE(Run(Rule(18, 7, kUnit, 8, kUnit)));
    EXPECT_EQ(U(2), L"2015-03-04");
    EXPECT_FALSE(Run(Rule(41, 9, kField, 2, kField)));
}

TEST_F(MergeDateRuleTest, PassportIssueDateFromExpiryDate) {
    struct Case {
        const wchar_t *expiry, *held, *birth, *want;
    } cases[] = {
        {L"2025-03-04", L"", L"1990-05-06", L"2015-03-05"},
        {L"2025-03-04", L"2015", L"1990-05-06", L"2015-03-05"},  // a year D holds stays
        {L"2025-03-04", L"2014-07-01", L"1990-05-06", L"2014-03-05"},
        {L"2025-03-04", L"", L"2015-01-01", L"2020-03-05"},  // aged 15 or less: five years
        {L"2025-03-04", L"", L"2009-01-01", L"2015-03-05"},  // 16 now: ten years
        {L"2025-04-30", L"", L"1990-05-06", L"2015-05-01"},
        {L"2025-01-31", L"", L"1990-05-06", L"2015-02-01"},
        {L"2023-02-28", L"2013", L"1990-05-06", L"2013-03-01"},
        {L"2026-02-28", L"2016", L"1990-05-06", L"2016-02-29"},
        // The leap-year test uses the issue year, also when it is derived, and December 31 rolls
        // into the next year.
        {L"2023-02-28", L"", L"1990-05-06", L"2013-03-01"},
        {L"2024-02-29", L"", L"1990-05-06", L"2014-03-01"},
        {L"2025-12-31", L"", L"1990-05-06", L"2016-01-01"},
        {L"2025-12-31", L"2015", L"1990-05-06", L"2015-01-01"},  // a held year is the issue year
        {L"2025-03-04", L"", L"abcd", L""},                       // the birth field holds no year
        {L"2025-13-31", L"", L"1990-05-06", L"2015-14-01"},      // a month outside 1..12 takes 31 days
        {L"", L"", L"1990-05-06", L"-10-00-01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IssueDate(c.expiry, c.held, c.birth), c.want) << testsupport::Utf8FromWide(c.expiry) << " held "
                                                                << testsupport::Utf8FromWide(c.held);
    }
    // The age is taken from today's year.
    SetToday(2030, 1, 1);
    EXPECT_EQ(IssueDate(L"2025-03-04", L"", L"2015-01-01"), L"2020-03-05");
    SetToday(2031, 1, 1);
    EXPECT_EQ(IssueDate(L"2025-03-04", L"", L"2015-01-01"), L"2015-03-05");
    // Without a sixth output field there is no birth year: nothing changes.
    m_tpl.vecOutPutResult.resize(5);
    EXPECT_TRUE(Run2(Rule(20, 0, 0, 0, 0), L"2025-03-04", L"old"));
    EXPECT_EQ(F(2), L"old");
}

TEST_F(MergeDateRuleTest, IssueDateIsTheDayAfterTheExpiryDayTenYearsEarlierOnEveryDay) {
    // A holder born in 1950: ten years.
    for (int year = 1910; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31 && CalendarDate(year, month, day); ++day) {
                // The same day ten years earlier (the month's last day when that year lacks it).
                const int issueYear = year - 10;
                int sameDay = day;
                while (!CalendarDate(issueYear, month, sameDay)) --sameDay;
                const std::tm next = Normalised(issueYear, month, sameDay + 1);
                const std::wstring want = DateText(next.tm_year + 1900, next.tm_mon + 1, next.tm_mday);
                const std::wstring got = IssueDate(DateText(year, month, day), L"", L"1950-01-01");
                ASSERT_EQ(got, want) << testsupport::Utf8FromWide(DateText(year, month, day));
            }
        }
    }
}

TEST_F(MergeDateRuleTest, CheckDateKeepsOnlyCalendarDates) {
    struct Case {
        const wchar_t* date;
        int meet;
        bool valid;
    } cases[] = {
        {L"2025-06-15", 0, true},  {L"2025-06-16", 0, false}, {L"2025-07-01", 0, false},
        {L"2026-01-01", 0, false}, {L"2024-12-31", 0, true},  {L"2025-05-31", 0, true},
        {L"2030-01-01", 1, true},  {L"2025-06-16", 1, true},  {L"2019-05-30", 0, true},
        {L"2019-05-30", 1, true},  {L"2019-04-31", 1, false}, {L"1899-12-31", 1, false},
        {L"1900-01-01", 1, true},  {L"2000-02-29", 1, true},  {L"2000-02-30", 1, false},
        {L"2000-02-31", 1, false}, {L"1900-02-29", 1, false}, {L"2100-02-29", 1, false},
        {L"2024-02-29", 0, true},  {L"2023-02-29", 1, false}, {L"2019-00-10", 1, false},
        {L"2019-13-01", 1, false}, {L"2019-12-00", 1, false}, {L"2019-5-30", 1, false},
        {L"2019-05-300", 1, false}, {L"", 1, false},          {L"2019/05/30", 1, true},
        {L"2025-06-15", 2, true},  // any bMeet other than 0 skips the clock
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Checked(c.date, c.meet), c.valid ? c.date : L"")
            << testsupport::Utf8FromWide(c.date) << " bMeet " << c.meet;
    }
    // Only output fields, and both must exist; one field serves as S and D.
    F(1) = L"2019-05-30", F(2) = L"old";
    EXPECT_FALSE(Run(Rule(43, 7, kUnit, 2, kField)));
    EXPECT_FALSE(Run(Rule(43, 1, kField, 7, kUnit)));
    EXPECT_FALSE(Run(Rule(43, 9, kField, 2, kField)));
    EXPECT_FALSE(Run(Rule(43, 1, kField, 9, kField)));
    EXPECT_EQ(F(2), L"old");
    EXPECT_TRUE(Run(Rule(43, 1, kField, 1, kField, L"", L"", 0, 0)));
    EXPECT_EQ(F(1), L"2019-05-30");
    F(1) = L"2019-02-29";
    EXPECT_TRUE(Run(Rule(43, 1, kField, 1, kField, L"", L"", 0, 0)));
    EXPECT_EQ(F(1), L"");
}

TEST_F(MergeDateRuleTest, CheckDateAgreesWithTheCalendarOnEveryDayFrom1900To2100) {
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                const std::wstring date = DateText(year, month, day);
                ASSERT_EQ(Checked(date, 1), CalendarDate(year, month, day) ? date : L"")
                    << testsupport::Utf8FromWide(date);
            }
        }
    }
}

TEST_F(MergeDateRuleTest, DateShapeTest) {
    struct Case {
        const wchar_t* text;
        bool date;
    } cases[] = {
        {L"2019-12-31", true},  {L"1990-01-09", true},  {L"2000-10-10", true},  {L"2019-0x-1y", false},
        {L"2019-0x-0y", true},  // after a leading "0" any character but "0" passes
        {L"2019-13-01", false}, {L"2019-00-10", false}, {L"2019-12-32", false}, {L"3019-01-01", false},
        {L"2019/01/01", false}, {L"1819-01-01", false}, {L"2019-12-00", false}, {L"2019-12-3", false},
        {L"", false},           {L"2019-12-301", false}, {L"2a19-12-30", false},
    };
    for (const Case& c : cases) {
        CStdStr<wchar_t> text = c.text;
        EXPECT_EQ(m_engine.isDateYYYYMMDD(text), c.date) << testsupport::Utf8FromWide(c.text);
    }
}

TEST_F(MergeDateRuleTest, RulesRunInTemplateOrderThroughTheEngine) {
    // 18 writes the date that 43 then checks against today.
    m_tpl.vecMergeUnit = {Rule(18, 1, kField, 2, kField), Rule(43, 2, kField, 2, kField, L"", L"", 0, 0)};
    for (const auto& c : {std::make_pair(L"2015年03月04日", L"2015-03-04"), std::make_pair(L"2035年03月04日", L""),
                          std::make_pair(L"2015年02月29日", L"")}) {
        F(1) = c.first;
        EXPECT_EQ(m_engine.MergeProcess(m_tpl, L"/nonexistent/"), 1);
        EXPECT_EQ(F(2), c.second) << testsupport::Utf8FromWide(c.first);
    }
}
