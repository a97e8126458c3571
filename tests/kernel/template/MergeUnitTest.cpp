// Merge-rule records: the operation numbers and the twelve attributes.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TemplateListXml.h"
#include "kernel/template/MergeUnit.h"

using libRURuzuKernal::CMarkup;
using libRURuzuKernal::CMergeUnit;
using testsupport::Vec;
using testsupport::XmlNode;

namespace {

// The rules go into one "vecMergeUnit" container and come back in the order the reader stored
// them. Both steps use EXPECT because ASSERT needs a function that returns void.
std::vector<CMergeUnit> ReadRules(std::vector<XmlNode> rules) {
    CMarkup xml;
    EXPECT_TRUE(testsupport::EnterDocument(xml, {Vec("vecMergeUnit", std::move(rules))}));
    // Two entries stand in the list beforehand, so a reader that appended instead of replacing
    // would return 49 records for 47 rules and fail the callers' size checks.
    std::vector<CMergeUnit> list(2);
    EXPECT_TRUE(CMergeUnit::ReadAllInfo(xml, list));
    return list;
}

}  // namespace

TEST(MergeUnit, EveryOperationReadsIntoItsNumber) {
    using M = CMergeUnit;
    // The numbers are written out beside the enumerators because templates carry the number as
    // text. A renumbered enumerator then shows as a mismatch with what was read.
    const struct {
        M::OperateType op;
        int number;
    } named[] = {
        {M::ReplaceUnit, 1}, {M::InsertUnit, 2}, {M::InsertString, 4}, {M::ConditionReplace, 5},
        {M::ConditonMatchReplace, 6}, {M::ConditionReplaceString, 7}, {M::UpperUniTString, 8},
        {M::ConditonMatchDelete, 10}, {M::ConditonMatchDeleteSpecifiedChar, 11}, {M::ConditionMatchUpperUnit, 12},
        {M::TrimUnitLeft, 13}, {M::TrimUnitRight, 14}, {M::VerifyUnitByStrMatch, 15}, {M::ConditionUpperUnit, 16},
        {M::ProcessDate, 17}, {M::ProcessChnDate, 18}, {M::ProcessBirth, 19}, {M::ProcessNewPPIssueDate, 20},
        {M::InsertFromStartPos, 21}, {M::InsertFromEndPos, 22}, {M::OperateSex, 23}, {M::OperateVehicleDate, 24},
        {M::OperateDrivingDate, 25}, {M::OperateVehicle2Date, 26}, {M::OperateExchangeResult, 27},
        {M::ReplacePartialStringByMeetMatchRate, 28}, {M::DeriveBothSideResultInText, 29},
        {M::IDCheckAddressProcess, 30}, {M::SRURuzuBirthIDNumber, 31}, {M::CheckCHNPassportAddress, 32},
        {M::OperateDrivingDate2, 33}, {M::SRURuzuReplaceHanzi, 35}, {M::SRURuzuRReplaceDate, 36},
        {M::transChineseCommercialCode, 37}, {M::correctChineseByCommercialCode, 38}, {M::filterByCharset, 39},
        {M::SelectMaxMatchVehicleType, 40}, {M::CheckDateCentury, 41}, {M::ReplaceString, 42}, {M::CheckDate, 43},
        {M::ConditionUnemptyReplace, 44}, {M::delete_content_before_detiction, 45},
        {M::delete_content_after_detiction, 46}, {M::DeleteFromEndPos, 47},
    };
    // The 44 named operations and the three unused numbers 3, 9, 34 fill 1 to 47.
    std::set<int> numbers = {3, 9, 34};
    for (const auto& n : named) numbers.insert(n.number);
    // A set drops repeats, so 47 distinct values with a smallest of 1 and a largest of 47 leave no
    // gap. A number entered twice above would make the set smaller and stop the test here.
    ASSERT_EQ(numbers.size(), 47u);
    ASSERT_EQ(*numbers.begin(), 1);
    ASSERT_EQ(*numbers.rbegin(), 47);

    std::vector<XmlNode> rules;
    // Written from 47 down to 1, so number n lands at index 47 - n: 47 at index 0, 1 at index 46.
    // A reader that sorted the rules would fail the lookups below.
    for (int number = 47; number >= 1; --number) {
        rules.push_back(XmlNode("CMergeUnit", {{"nOperateType", std::to_string(number)}}));
    }
    const auto list = ReadRules(rules);
    ASSERT_EQ(list.size(), 47u);
    // ReplaceString, number 42, is looked up at index 5.
    for (const auto& n : named) EXPECT_EQ(list[47 - n.number].nOperateType, n.op) << n.number;
    // Rules without an operation are kept in their place.
    for (int unused : {3, 9, 34}) EXPECT_EQ(list[47 - unused].nOperateType, unused);
}

// The first rule gives all twelve attributes and the second just nOperateType, so one list shows
// both how given values convert and what missing ones become.
TEST(MergeUnit, ReadsEveryAttributeAndKeepsWholeNumbers) {
    const auto list = ReadRules({
        XmlNode("CMergeUnit", {{"nSrcUintStart", "-3"}, {"nSrcUintEnd", "5"}, {"nDestUnitIndex", "12"},
                               {"nDestUnitType", "4"}, {"nSrcUnitIndex", "7"}, {"nSrcUnitType", "2"},
                               {"nProcessPos", "-1"}, {"nOperateType", "6"}, {"strSrc", " a$b "}, {"strDest", "x$y$"},
                               {"bSynchronous", "2"}, {"bMeet", "3"}}),
        XmlNode("CMergeUnit", {{"nOperateType", "34"}}),
    });
    // Stops the test on a wrong size, since the references below index the list directly.
    ASSERT_EQ(list.size(), 2u);
    const CMergeUnit& a = list[0];
    EXPECT_EQ(a.nSrcUintStart, -3);
    EXPECT_EQ(a.nSrcUintEnd, 5);
    EXPECT_EQ(a.nDestUnitIndex, 12);
    // The text "4" has to arrive as this enumerator, as "2" does for kRecogUnit below.
    EXPECT_EQ(a.nDestUnitType, CMergeUnit::kOutputField);
    EXPECT_EQ(a.nSrcUnitIndex, 7);
    EXPECT_EQ(a.nSrcUnitType, CMergeUnit::kRecogUnit);
    EXPECT_EQ(a.nProcessPos, -1);
    EXPECT_EQ(a.nOperateType, CMergeUnit::ConditonMatchReplace);
    EXPECT_EQ(a.strSrc, L" a$b ");  // texts verbatim
    EXPECT_EQ(a.strDest, L"x$y$");
    EXPECT_EQ(a.bSynchronous, 2);  // not reduced to 0 or 1
    EXPECT_EQ(a.bMeet, 3);
    // Every attribute is assigned again: the construction values 1 and 0 do not come back.
    const CMergeUnit& b = list[1];
    EXPECT_EQ(b.bMeet, 0);
    EXPECT_EQ(b.bSynchronous, 0);
    EXPECT_EQ(b.nSrcUintStart, 0);
    EXPECT_TRUE(b.strSrc.empty());
    EXPECT_EQ(b.nOperateType, 34);
    // A record that was not read has bMeet 1, so the 0 in the second rule comes from reading the
    // missing attribute.
    EXPECT_EQ(CMergeUnit().bMeet, 1);
}
