// Vehicle and driving-licence date rules (24, 25, 26, 33).
#include <utility>
#include <vector>

#include "MergeRuleFixture.h"

using namespace mergerule_test;

namespace {

// A character record with its best candidate and its box.
_OCR_RESULT Box(wchar_t best, int left, int top, int right, int bottom) {
    _OCR_RESULT r{};
    r.wCandidate[0] = static_cast<uint16_t>(best);
    r.rcChar = {left, top, right, bottom};
    return r;
}

class ValidityRuleTest : public MergeRuleTest {
protected:
    // Rule 33 with the period in field 1 and the end date in field 2; both texts after it.
    std::pair<std::wstring, std::wstring> Validity(const std::wstring& period, const std::wstring& end) {
        EXPECT_TRUE(Run2(Rule(33, 0, 0, 0, 0), period, end));
        return {F(1), F(2)};
    }
    // Attaches a unit holding records to output field i.
    void AttachBoxes(int i, const std::vector<_OCR_RESULT>& records) {
        auto& units = m_tpl.vecOutPutResult[static_cast<size_t>(i - 1)].vecFieldUnit;
        units.resize(1);
        units[0].recogInfo.vecResult = records;
    }
};

}  // namespace

TEST_F(MergeRuleTest, VehicleAndDrivingLicenceDatesTable) {
    const RuleCase cases[] = {
        // 24: ten characters are copied; otherwise the last five of the longest prefix with a
        // plausible month and day, the century from the character before them
        {24, 0, L"", L"", L"2015-03-04", L"old", true, L"2015-03-04", L"2015-03-04"},
        {24, 0, L"", L"", L"2015/03/04", L"old", true, L"2015/03/04", L"2015/03/04"},
        {24, 0, L"", L"", L"20150304", L"old", true, L"20150304", L"2015-03-04"},
        {24, 0, L"", L"", L"19980304", L"old", true, L"19980304", L"1998-03-04"},
        {24, 0, L"", L"", L"050304", L"old", true, L"050304", L"2005-03-04"},
        {24, 0, L"", L"", L"150304", L"old", true, L"150304", L"2015-03-04"},
        {24, 0, L"", L"", L"980304", L"old", true, L"980304", L"1998-03-04"},
        {24, 0, L"", L"", L"20230304", L"old", true, L"20230304", L"2023-03-04"},  // four-digit year kept
        {24, 0, L"", L"", L"x20150304", L"old", true, L"x20150304", L"2015-03-04"},
        {24, 0, L"", L"", L"1503040", L"old", true, L"1503040", L"2015-03-04"},  // shrinking prefix
        {24, 0, L"", L"", L"2015.3.4", L"old", true, L"2015.3.4", L""},
        {24, 0, L"", L"", L"2015", L"old", true, L"2015", L""},
        {24, 0, L"", L"", L"12345", L"old", true, L"12345", L""},
        {24, 0, L"", L"", L"2015-13-04", L"old", true, L"2015-13-04", L""},
        {24, 0, L"", L"", L"20150304ab", L"old", true, L"20150304ab", L""},
        {24, 0, L"", L"", L"", L"old", true, L"", L""},
        // 25: six digits with a two-digit year, "20" below strSrc; no date check
        {25, 0, L"30", L"", L"150304", L"old", true, L"150304", L"2015-03-04"},
        {25, 0, L"30", L"", L"850304", L"old", true, L"850304", L"1985-03-04"},
        {25, 0, L"30", L"", L"300304", L"old", true, L"300304", L"1930-03-04"},
        {25, 0, L"30", L"", L"150304xyz", L"old", true, L"150304xyz", L"2015-03-04"},
        {25, 0, L"30", L"", L"2015-13-04", L"old", true, L"2015-13-04", L"2015-13-04"},
        {25, 0, L"30", L"", L"15030", L"old", true, L"15030", L""},
        {25, 0, L"30", L"", L"abcdefg", L"old", true, L"abcdefg", L""},
        // 26: a year of the 2000s up to strSrc, else the last eight characters as YYYYMMDD
        {26, 0, L"2030", L"", L"20150304", L"old", true, L"20150304", L"2015-03-04"},
        {26, 0, L"2030", L"", L"19980304", L"old", true, L"19980304", L"1998-03-04"},
        {26, 0, L"2010", L"", L"150304", L"old", true, L"150304", L"1503-04-04"},
        {26, 0, L"2030", L"", L"2015-13-04", L"old", true, L"2015-13-04", L""},
        {26, 0, L"2030", L"", L"abc", L"old", true, L"abc", L""},
        {26, 0, L"2030", L"", L"", L"old", true, L"", L""},
    };
    for (const RuleCase& c : cases) Check(c);
    // Without a source nothing changes; a missing destination receives nothing.
    for (int op : {24, 25, 26, 33}) {
        F(2) = L"old";
        EXPECT_TRUE(Run(Rule(op, 9, kField, 2, kField, L"30"))) << op;
        EXPECT_EQ(F(2), L"old") << op;
        F(1) = L"150304";
        EXPECT_TRUE(Run(Rule(op, 1, kField, 9, kField, L"30"))) << op;
    }
}

TEST_F(ValidityRuleTest, PeriodsRangesAndLongTermMarks) {
    struct Case {
        const wchar_t *period, *end, *wantPeriod, *wantEnd;
    } cases[] = {
        {L"6年", L"", L"6年", L""},
        {L"10年", L"x", L"10年", L""},
        {L"有效期限10年", L"", L"10年", L""},
        {L"有效期限", L"2021-01-01", L"6年", L""},
        {L"有效期限10", L"2021-01-01", L"10年", L""},
        {L"有效期限6", L"", L"6年", L""},
        {L"有效期限01", L"", L"6年", L""},  // the "1" must come before the "0"
        {L"2015-01-01至2021-01-01", L"", L"", L"2021-01-01"},
        {L"2015-01-01至长期", L"长期x", L"", L"长期"},
        {L"2015-01-01至长期", L"", L"6年", L""},
        {L"2015-01-01至2021-01-01", L"2020-05-05", L"", L"2020-05-05"},
        {L"", L"2021-01-01", L"", L"2021-01-01"},
        {L"", L"长期", L"", L"长期"},
        {L"", L"", L"6年", L""},
        {L"至20214201", L"", L"", L"2021-12-01"},  // a 1 read as 4 in the month's tens
        {L"至20211241", L"", L"", L"2021-12-11"},  // and in the day's
        {L"20210101", L"", L"", L"2021-01-01"},
        {L"20210101", L"2020-05-05", L"", L"2020-05-05"},
        {L"x20a21b01c01", L"", L"", L"2021-01-01"},
        {L"长期", L"", L"", L"长期"},
        {L"abc", L"", L"6年", L""},
        {L"123", L"", L"6年", L""},
        {L"19", L"2021-01-01", L"", L"2021-01-01"},
        {L"123456", L"", L"6年", L""},  // digits that hold no date
    };
    for (const Case& c : cases) {
        const auto got = Validity(c.period, c.end);
        EXPECT_EQ(got.first, c.wantPeriod) << testsupport::Utf8FromWide(c.period) << " / "
                                           << testsupport::Utf8FromWide(c.end);
        EXPECT_EQ(got.second, c.wantEnd) << testsupport::Utf8FromWide(c.period) << " / "
                                         << testsupport::Utf8FromWide(c.end);
    }
    // A missing end date takes nothing: the closing step sees it empty.
    F(1) = L"";
    EXPECT_TRUE(Run(Rule(33, 1, kField, 9, kField)));
    EXPECT_EQ(F(1), L"6年");
}

TEST_F(ValidityRuleTest, AnUnreadablePeriodDigitIsReadFromTheEndDateBoxes) {
    // S "?年" with its "年" at x 30..40; D's boxes hold the digit read on the same row.
    AttachBoxes(1, {Box(L'?', 18, 0, 28, 10), Box(L'年', 30, 0, 40, 10)});
    struct Case {
        std::vector<_OCR_RESULT> endBoxes;
        const wchar_t* want;
    } cases[] = {
        {{Box(L'0', 20, 0, 28, 10)}, L"10年"},
        {{Box(L'6', 20, 0, 28, 10)}, L"6年"},
        {{Box(L'0', 5, 0, 15, 10)}, L"6年"},                              // more than a width away
        {{Box(L'0', 20, 20, 28, 30)}, L"6年"},                            // another row
        {{Box(L'0', 20, 0, 28, 10), Box(L'8', 32, 0, 38, 10)}, L"10年"},  // right of 年: skipped
        {{Box(L'1', 10, 0, 18, 10), Box(L'0', 20, 0, 28, 10)}, L"10年"},  // the nearest from the end
        {{}, L"6年"},
    };
    for (const Case& c : cases) {
        AttachBoxes(2, c.endBoxes);
        EXPECT_EQ(Validity(L"?年", L"2021-01-01"), std::make_pair(std::wstring(c.want), std::wstring()));
    }
    // Without "年" among the period's boxes, or without a destination, S stays "6年".
    AttachBoxes(2, {Box(L'0', 20, 0, 28, 10)});
    AttachBoxes(1, {Box(L'?', 18, 0, 28, 10)});
    EXPECT_EQ(Validity(L"?年", L""), std::make_pair(std::wstring(L"6年"), std::wstring()));
    AttachBoxes(1, {Box(L'年', 30, 0, 40, 10)});
    F(1) = L"?年";
    EXPECT_TRUE(Run(Rule(33, 1, kField, 9, kField)));
    EXPECT_EQ(F(1), L"6年");
}
