#include <gtest/gtest.h>

#include <string>

#include "kernel/dictionaries/SIDIssueExpiryDate.h"
#include "../postprocess/PostProcessFixture.h"

using namespace libRURuzuKernal;

namespace {

// A field of one unit whose characters read text; extra lists further candidates per position
// (candidate 1 on), each with distance 200 + k against 100 for the first.
COutPutResult DateField(const std::wstring& text, const std::vector<std::pair<int, std::wstring>>& extra = {}) {
    COutPutResult field;
    field.vecFieldUnit.resize(1);
    auto& chars = field.vecFieldUnit[0].recogInfo.vecResult;
    for (wchar_t ch : text) {
        _OCR_RESULT r{};
        r.wCandidate[0] = static_cast<uint16_t>(ch);
        r.wDistance[0] = 100;
        for (int k = 1; k < 10; ++k) r.wDistance[k] = static_cast<uint16_t>(200 + k);
        chars.push_back(r);
    }
    for (const auto& e : extra) {
        for (size_t k = 0; k < e.second.size(); ++k) chars[e.first].wCandidate[k + 1] = static_cast<uint16_t>(e.second[k]);
    }
    return field;
}

std::wstring Tops(const COutPutResult& field) {
    std::wstring s;
    for (const auto& r : field.vecFieldUnit[0].recogInfo.vecResult) s.push_back(static_cast<wchar_t>(r.wCandidate[0]));
    return s;
}

}  // namespace

TEST(SIDIssueExpiryDate, OnlyTheTwoFormsAreChecked) {
    CSIDIssueExpiryDate check;
    COutPutResult none;
    EXPECT_EQ(check.CheckSIDIssueExpiryDate(none), -1);
    COutPutResult odd = DateField(L"2015010");
    EXPECT_EQ(check.CheckSIDIssueExpiryDate(odd), -1);
    COutPutResult shortForm = DateField(L"O0150101-AB", {{0, L"0"}});
    EXPECT_EQ(check.CheckSIDIssueExpiryDate(shortForm), 0);
    EXPECT_EQ(Tops(shortForm), L"20150101-AB");  // issue date only
    EXPECT_EQ(check.CheckYear(shortForm), -1);
}

TEST(SIDIssueExpiryDate, YearsTieByTheirGap) {
    CSIDIssueExpiryDate check;
    struct Case {
        std::wstring text;
        std::vector<std::pair<int, std::wstring>> extra;
        std::wstring expected;
    } cases[] = {
        // 30 years: the first tens candidate of the expiry year that gives 5, 10 or 20 wins.
        {L"20150101-20450101", {{11, L"72"}}, L"20150101-20250101"},
        // Equal units, no tens candidate that fits: unchanged.
        {L"20150101-20450101", {{11, L"7"}}, L"20150101-20450101"},
        // Units differ: a units candidate equal or five more is promoted.
        {L"20150101-20230101", {{12, L"95"}}, L"20150101-20250101"},
        // A first year digit read as 'O' becomes '2'.
        {L"O0150101-20250101", {}, L"20150101-20250101"},
    };
    for (auto& c : cases) {
        COutPutResult field = DateField(c.text, c.extra);
        EXPECT_EQ(check.CheckSIDIssueExpiryDate(field), 0);
        EXPECT_EQ(Tops(field), c.expected) << std::string(c.text.begin(), c.text.end());
    }
    // Promotion moves the distance with the code.
    COutPutResult field = DateField(L"20150101-20450101", {{11, L"72"}});
    check.CheckSIDIssueExpiryDate(field);
    EXPECT_EQ(field.vecFieldUnit[0].recogInfo.vecResult[11].wDistance[0], 202);
    EXPECT_EQ(field.vecFieldUnit[0].recogInfo.vecResult[11].wCandidate[2], u'4');
}

TEST(SIDIssueExpiryDate, MonthsAndDays) {
    CSIDIssueExpiryDate check;
    // 29 February: the expiry month and day stay as read.
    COutPutResult leap = DateField(L"20120229-20220301");
    check.CheckSIDIssueExpiryDate(leap);
    EXPECT_EQ(Tops(leap), L"20120229-20220301");
    // The expiry date repeats the issue month and day; the less certain side gives way.
    COutPutResult tie = DateField(L"20150612-20250812");
    tie.vecFieldUnit[0].recogInfo.vecResult[14].wDistance[0] = 190;  // weaker margin
    check.CheckSIDIssueExpiryDate(tie);
    EXPECT_EQ(Tops(tie), L"20150612-20250612");

    COutPutResult month = DateField(L"20150001-20250001");
    EXPECT_EQ(check.CheckMonthEx(month, 4, 5), 0);  // "00" kept
    EXPECT_EQ(Tops(month).substr(4, 2), L"00");
    COutPutResult thirteen = DateField(L"20151301-20250101", {{5, L"8"}});
    EXPECT_EQ(check.CheckMonthEx(thirteen, 4, 5), -1);
    COutPutResult repaired = DateField(L"20151301-20250101", {{5, L"82"}});
    EXPECT_EQ(check.CheckMonthEx(repaired, 4, 5), 0);
    EXPECT_EQ(Tops(repaired).substr(4, 2), L"12");
    COutPutResult day = DateField(L"20150137-20250101", {{7, L"91"}});
    EXPECT_EQ(check.CheckDayEx(day, 6, 7), 0);
    EXPECT_EQ(Tops(day).substr(6, 2), L"31");
}

TEST(SIDIssueExpiryDate, PostProcessorChecksTheField) {
    CPostProcess post;
    const COutPutResult read = DateField(L"20150101-20450101", {{11, L"2"}});
    EXPECT_EQ(postprocess_test::Processed(post, 31, read.vecFieldUnit, L"/data/"), L"20150101-20250101");
}
