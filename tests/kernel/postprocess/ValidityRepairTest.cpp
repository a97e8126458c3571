// Validity-period repair of main id 3: the period, start and end dates at output positions 2, 3
// and 4 brought to agree, with "now" from a fixed clock.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PostProcessFixture.h"
#include "foundation/time/Clock.h"

using namespace postprocess_test;

namespace {

// Noon of 15 June of year, local time.
std::time_t MidYear(int year) {
    // The year counts from 1900 and the month from 0, so 5 is June. With tm_isdst at -1 mktime
    // works out daylight saving itself. A moment in the middle of the year cannot slip into a
    // neighbouring year through a time zone shift.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class ValidityRepair : public ::testing::Test {
protected:
    // The clock set by Repair is static and would otherwise stay fixed for tests that run later in
    // the same process.
    void TearDown() override { CClock::Reset(); }

    // Runs the repair on a template of main id 3 whose positions 2, 3, 4 read p, s, e.
    std::vector<std::wstring> Repair(const std::wstring& p, const std::wstring& s, const std::wstring& e,
                                     int nowYear = 2020, int mainId = 3, size_t fieldCount = 5) {
        // The year is captured by value because the clock keeps the function until TearDown, after
        // Repair and its parameters are gone.
        CClock::Set([nowYear] { return MidYear(nowYear); });
        std::vector<COutPutResult> fields;
        // Index and position agree here, so the texts for positions 2, 3 and 4 also belong to the
        // fields with those indexes.
        for (size_t i = 0; i < fieldCount; ++i) fields.push_back(Field(int(i), 20));
        const std::wstring texts[3] = {p, s, e};
        // A short list receives as many of the three texts as it has positions for, and the same
        // bound is used when the results are read back.
        for (size_t i = 2; i < fieldCount && i < 5; ++i) fields[i].strResult = texts[i - 2];
        CRURuzuTemplate tpl = Template(fields);
        tpl.nMainDocumentID = mainId;
        CPostProcess post;
        // The return value is 1 whether the dates were repaired, emptied or not touched, so it
        // says nothing about the outcome.
        EXPECT_EQ(post.SpecifiedDocProcess(tpl), 1);
        std::vector<std::wstring> out;
        for (size_t i = 2; i < fieldCount && i < 5; ++i) out.push_back(tpl.vecOutPutResult[i].strResult);
        return out;
    }

    using Texts = std::vector<std::wstring>;
    // Expected when the three dates cannot be brought to agree: the period, start and end are
    // cleared together.
    const Texts kEmptied = {L"", L"", L""};
};

}  // namespace

// The start year 1915 contradicts the period and would be a candidate for repair, so unchanged
// texts show that the card or the list was skipped. Four fields lack the end date, and two lack
// all three.
TEST_F(ValidityRepair, OtherCardsAndShortListsAreLeftAlone) {
    EXPECT_EQ(Repair(L"19150310-20250310", L"1915-03-10", L"x", 2020, 4), Texts({L"19150310-20250310", L"1915-03-10", L"x"}));
    EXPECT_EQ(Repair(L"19150310-20250310", L"1915-03-10", L"x", 2020, 3, 4), Texts({L"19150310-20250310", L"1915-03-10"}));
    EXPECT_EQ(Repair(L"", L"", L"", 2020, 3, 2), Texts());
}

TEST_F(ValidityRepair, Cases) {
    struct Case {
        const char* name;
        std::wstring p, s, e;
        int now;
        Texts expected;
    };
    const std::wstring openEnded = L"\u957f\u671f";
    // The start is checked against the end and against now. A start of 2016 with an end of 2024 is
    // no known term, so the end becomes 2026. A start of 2021 lies ahead of a clock in 2020, so
    // 2030 less ten years gives 2020; with the clock in 2022 the start stands and the end moves to
    // 2031. The period regains its hyphen but keeps its digits, even where another date changes.
    const std::vector<Case> cases = {
        {"start forced into the 2000s", L"20150310-20250310", L"1915-03-10", L"2025-03-10", 2020,
         {L"20150310-20250310", L"2015-03-10", L"2025-03-10"}},
        {"separator of the period", L"20150310X20250310", L"2015-03-10", L"2025-03-10", 2020,
         {L"20150310-20250310", L"2015-03-10", L"2025-03-10"}},
        {"open-ended validity", L"20150310-" + openEnded, L"1915-03-10", openEnded, 2020,
         {L"20150310-" + openEnded, L"2015-03-10", openEnded}},
        {"digits are no open-ended word", L"20150310-20250310", L"2015-03-10", L"12", 2020, kEmptied},
        {"end of 3 characters", L"20150310-20250310", L"2015-03-10", L"202", 2020, kEmptied},
        {"end completed from the start", L"20150310-20250310", L"2015-03-10", L"2025-03", 2020,
         {L"20150310-20250310", L"2015-03-10", L"2025-03-10"}},
        {"term of 10 years", L"20160310-20240310", L"2016-03-10", L"2024-03-10", 2020,
         {L"20160310-20240310", L"2016-03-10", L"2026-03-10"}},
        {"start later than now", L"20210310-20310310", L"2021-03-10", L"2030-03-10", 2020,
         {L"20210310-20310310", L"2020-03-10", L"2030-03-10"}},
        {"the same once now has passed it", L"20210310-20310310", L"2021-03-10", L"2030-03-10", 2022,
         {L"20210310-20310310", L"2021-03-10", L"2031-03-10"}},
        {"no plausible year", L"20010310-20040310", L"2001-03-10", L"2004-03-10", 2020, kEmptied},
        {"31 February", L"20150231-20250231", L"2015-02-31", L"2025-02-31", 2020, kEmptied},
        {"29 February of a leap year", L"20160229-20260229", L"2016-02-29", L"2026-02-28", 2020,
         {L"20160229-20260229", L"2016-02-29", L"2026-02-28"}},
        {"month from the end date", L"20151310-20250510", L"2015-13-10", L"2025-05-10", 2020,
         {L"20151310-20250510", L"2015-05-10", L"2025-05-10"}},
        {"no plausible month", L"20151310-20251410", L"2015-13-10", L"2025-14-10", 2020, kEmptied},
        {"day from the end date", L"20150340-20250312", L"2015-03-40", L"2025-03-12", 2020,
         {L"20150340-20250312", L"2015-03-12", L"2025-03-12"}},
        {"start too short", L"20150310-20250310", L"2015-03-1", L"2025-03-10", 2020, kEmptied},
        {"period too short", L"20150310-", L"2015-03-10", L"2025-03-10", 2020, kEmptied},
        {"start too long", L"20150310-20250310", L"2015-03-100", L"x", 2020,
         {L"20150310-20250310", L"2015-03-100", L"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Repair(c.p, c.s, c.e, c.now), c.expected) << c.name;
}
