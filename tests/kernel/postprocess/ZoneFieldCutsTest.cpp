// Fields that derive units cut out of a zone's lines: handed out only when they pass their own
// check digit and form as cut; the zone lines themselves stay as read.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PostProcessFixture.h"

namespace {

using namespace postprocess_test;

// The ICAO check digit of a field: weights 7, 3, 1; '<' 0, digits their value, A-Z 10-35.
int CheckDigit(const std::string& field) {
    static const int kWeights[3] = {7, 3, 1};
    int sum = 0;
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
        sum += value * kWeights[i % 3];
    }
    return sum % 10;
}
std::string Digit(const std::string& field) { return std::to_string(CheckDigit(field)); }
std::string Fill(std::string text, size_t length) { return text.append(length - text.size(), '<'); }

// A cut: the target field's name, the zone line it comes from (0-based), its first position and
// its last (-1: the end is found by the zone-end search, as for a card's document number).
struct Cut {
    const char* name;
    int line;
    int first, last;
};

// The card cuts of three lines of 30 and the cuts of two lines of 36 or 44.
const std::vector<Cut> kCardCuts = {{"state", 0, 2, 4}, {"number", 0, 5, -1}, {"birth", 1, 0, 5},
                                    {"sex", 1, 7, 7},   {"expiry", 1, 8, 13},  {"nationality", 1, 15, 17}};
const std::vector<Cut> kTwoLineCuts = {{"state", 0, 2, 4},    {"number", 1, 0, 8}, {"nationality", 1, 10, 12},
                                       {"birth", 1, 13, 18}, {"sex", 1, 20, 20}, {"expiry", 1, 21, 26}};

struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Cut> cuts;
    std::vector<std::pair<const char*, std::string>> expected;  // every cut's field
};

// Reads the lines as the zone fields 0..n-1 of a template whose derive units cut the cuts into
// fields n.., through the post-processing driver; the fields' texts by the cuts' names, the zone
// lines as "line N".
std::map<std::string, std::string> Read(const std::vector<std::string>& lines, const std::vector<Cut>& cuts) {
    std::vector<COutPutResult> fields;
    std::vector<CRecogUnit> units;
    for (size_t i = 0; i < lines.size(); ++i) {
        fields.push_back(Field(int(i), 20));
        units.push_back(Unit(int(i), std::wstring(lines[i].begin(), lines[i].end())));
    }
    CRURuzuTemplate tpl = Template(fields, units);
    for (size_t k = 0; k < cuts.size(); ++k) {
        const int index = int(lines.size() + k);
        tpl.vecOutPutResult.push_back(Field(index, 20));
        CDeriveUnit unit;
        unit.nIndex = index;
        unit.nSrcRecogUnitIndex = cuts[k].line;
        unit.nStartCharIndex = cuts[k].first;
        unit.nEndCharIndex = cuts[k].last;
        if (cuts[k].last < 0) {
            CFlagFind zoneEnd;
            zoneEnd.nFindType = CFlagFind::kZoneFiller;
            zoneEnd.strFlag = L"<";
            zoneEnd.nPosType = CFlagFind::kEndPos;
            unit.vecFlagFind.push_back(zoneEnd);
        }
        tpl.vecDeriveUnit.push_back(unit);
    }
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/d/");
    std::map<std::string, std::string> texts;
    for (const COutPutResult& field : tpl.vecOutPutResult) {
        const std::wstring text = field.strResult.c_str();
        const std::string narrow(text.begin(), text.end());
        if (size_t(field.nIndex) < lines.size()) {
            texts["line " + std::to_string(field.nIndex + 1)] = narrow;
        } else {
            texts[cuts[size_t(field.nIndex) - lines.size()].name] = narrow;
            if (narrow.empty()) {
                EXPECT_EQ(field.nConfidence, 0) << cuts[size_t(field.nIndex) - lines.size()].name;
            }
        }
    }
    return texts;
}

TEST(ZoneFieldCuts, CutFieldsFailingTheirCheckOrFormComeBackEmpty) {
    // An ICAO card of two lines of 36 (every field passes).
    const std::string td2Line2 = [] {
        std::string l = "D23145890" + Digit("D23145890") + "UTO740812" + Digit("740812") + "F120415" + Digit("120415");
        l = Fill(l, 35);
        return l + Digit(l.substr(0, 10) + l.substr(13, 7) + l.substr(21, 14));
    }();
    const std::string td2Line1 = Fill("I<UTOERIKSSON<<ANNA<MARIA", 36);
    // The same card with the birth date printed otherwise (its digit and the composite digit
    // agreeing): a month not known, before a day.
    const auto td2Born = [](const std::string& birth) {
        std::string l = "D23145890" + Digit("D23145890") + "UTO" + birth + Digit(birth) + "F120415" + Digit("120415");
        l = Fill(l, 35);
        return l + Digit(l.substr(0, 10) + l.substr(13, 7) + l.substr(21, 14));
    };
    // A national layout printed in two lines of 36: a number of twelve characters and its digit,
    // the given names, the date of birth and its digit, the sex; cut where ICAO places fields,
    // nothing but the issuing state is a field (the filler of its given names where ICAO prints
    // the sex is no sex).
    const std::string nationalNumber = "880412345678";
    const std::string nationalLine2 = [&] {
        std::string l = nationalNumber + Digit(nationalNumber) + "SOPHIE<<<<<<<<850317" + Digit("850317") + "F";
        return l + Digit(l);
    }();
    const std::string nationalLine1 = Fill("IDFRADUPONT", 30) + "750123";
    // Cards of three lines of 30: a number of twelve characters continued in the optional data
    // (its digit after the continuation), a birth date in a thirteenth month whose digit agrees.
    const std::string longNumber = Fill("I<UTOD23145890<734" + Digit("D23145890734"), 30);
    const int longDigit = CheckDigit("D23145890734");
    const std::string longNumberWrong = Fill("I<UTOD23145890<734" + std::to_string((longDigit + 1) % 10), 30);
    const std::string letterAt14 = Fill("I<UTOD23145890X12", 30);
    const std::string td1Line2 = Fill("741312" + Digit("741312") + "M120415" + Digit("120415") + "UTO", 30);
    const std::string td1Line3 = Fill("ERIKSSON<<ANNA", 30);

    // A card or visa of two lines of 36 numbered X5712093434: the number's first nine characters,
    // a filler at 9, the rest at the start of the optional data with the whole number's digit.
    const std::string longTd2Line2 = [] {
        std::string l = "X57120934<UTO740812" + Digit("740812") + "F120415" + Digit("120415") + "34" +
                        Digit("X5712093434");
        l = Fill(l, 35);
        return l + Digit(l.substr(0, 10) + l.substr(13, 7) + l.substr(21, 14));
    }();
    const std::string longMrvbLine2 =
        Fill("X57120934<UTO740812" + Digit("740812") + "F120415" + Digit("120415") + "34" + Digit("X5712093434"), 36);
    const std::string mrvbLine1 = Fill("V<UTOERIKSSON<<ANNA<MARIA", 36);
    // A passport whose line 2 lost its fourth character: every field after it would be cut one
    // place early.
    const std::string td3Line1 = Fill("P<UTOERIKSSON<<ANNA<MARIA", 44);
    const std::string td3Line2Short = [] {
        std::string l = "L898902C3" + Digit("L898902C3") + "UTO740812" + Digit("740812") + "F120415" +
                        Digit("120415") + "ZE184226B<<<<<" + Digit("ZE184226B<<<<<");
        l += Digit(l.substr(0, 10) + l.substr(13, 7) + l.substr(21, 22));
        return l.erase(3, 1);
    }();

    std::vector<Cut> withOtherCut = kCardCuts;
    withOtherCut.push_back({"other", 3, 6, 11});

    ASSERT_NE(nationalLine2.substr(9, 1), Digit(nationalLine2.substr(0, 9))) << "the fixture's number must fail as cut";
    const std::vector<Case> cases = {
        {"an ICAO card of two lines of 36", {td2Line1, td2Line2}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "D23145890"}, {"nationality", "UTO"}, {"birth", "740812"}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a card whose birth month is not known", {td2Line1, td2Born("74<<12")}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "D23145890"}, {"nationality", "UTO"}, {"birth", "74<<12"}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a card whose birth month is not known, its day no day", {td2Line1, td2Born("74<<32")}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "D23145890"}, {"nationality", "UTO"}, {"birth", ""}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a card whose birth month is half fillers", {td2Line1, td2Born("740<12")}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "D23145890"}, {"nationality", "UTO"}, {"birth", ""}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a national layout in two lines of 36", {nationalLine1, nationalLine2}, kTwoLineCuts,
         {{"state", "FRA"}, {"number", ""}, {"nationality", ""}, {"birth", ""}, {"sex", ""}, {"expiry", ""}}},
        {"a card's long number, a birth date in month 13", {longNumber, td1Line2, td1Line3}, kCardCuts,
         {{"state", "UTO"}, {"number", "D23145890<734"}, {"birth", ""}, {"sex", "M"}, {"expiry", "120415"},
          {"nationality", "UTO"}}},
        {"a card's long number whose digit fails", {longNumberWrong, td1Line2, td1Line3}, kCardCuts,
         {{"state", "UTO"}, {"number", ""}, {"birth", ""}, {"sex", "M"}, {"expiry", "120415"}, {"nationality", "UTO"}}},
        {"a card's number whose digit is a letter", {letterAt14, td1Line2, td1Line3}, kCardCuts,
         {{"state", "UTO"}, {"number", ""}, {"birth", ""}, {"sex", "M"}, {"expiry", "120415"}, {"nationality", "UTO"}}},
        {"a card's long number on two lines of 36", {td2Line1, longTd2Line2}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "X5712093434"}, {"nationality", "UTO"}, {"birth", "740812"}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a visa's long number on two lines of 36", {mrvbLine1, longMrvbLine2}, kTwoLineCuts,
         {{"state", "UTO"}, {"number", "X5712093434"}, {"nationality", "UTO"}, {"birth", "740812"}, {"sex", "F"},
          {"expiry", "120415"}}},
        {"a passport's line 2 read a character short", {td3Line1, td3Line2Short}, kTwoLineCuts,
         {{"state", ""}, {"number", ""}, {"nationality", ""}, {"birth", ""}, {"sex", ""}, {"expiry", ""}}},
        {"a card's line 2 read a character long", {longNumber, td1Line2 + "<", td1Line3}, kCardCuts,
         {{"state", ""}, {"number", ""}, {"birth", ""}, {"sex", ""}, {"expiry", ""}, {"nationality", ""}}},
        // A worn sex cuts line 2 in two and only the piece after it is read: the date of birth
        // would be cut out of the date of expiry, the nationality out of fillers.
        {"a card's line 2 read far short", {longNumber, td1Line2.substr(8), td1Line3}, kCardCuts,
         {{"state", ""}, {"number", ""}, {"birth", ""}, {"sex", ""}, {"expiry", ""}, {"nationality", ""}}},
        // A whole zone beside a number of eighteen digits that a cut takes from: that is no line of
        // the zone, and every cut stands.
        {"a card's zone and another text cut from", {longNumber, td1Line2, td1Line3, "110101197408120015"},
         withOtherCut,
         {{"state", "UTO"}, {"number", "D23145890<734"}, {"birth", ""}, {"sex", "M"}, {"expiry", "120415"},
          {"nationality", "UTO"}, {"other", "197408"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> read = Read(c.lines, c.cuts);
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(read.at("line " + std::to_string(i + 1)), c.lines[i]);
        for (const auto& [name, text] : c.expected) EXPECT_EQ(read.at(name), text) << name;
    }
}

// Cuts out of fields that are not a zone's lines, or of lines of no zone layout, are left alone.
TEST(ZoneFieldCuts, CutsOfOtherTextsStayAsCut) {
    EXPECT_EQ(Read({"NAME ANNA MARIA", "BORN 1974"}, {{"number", 1, 0, 3}}).at("number"), "BORN");
    EXPECT_EQ(Read({"P<UTOERIKSSON", "L898902C<3UTO"}, {{"number", 1, 0, 8}}).at("number"), "L898902C<");
}

}  // namespace
