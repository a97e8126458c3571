// Credibility checks: the text tests on ICAO specimen zones (three-line 30, two-line 36, two-line
// 44 characters) and their check-digit mutations, the identity-number test, and the verdicts of
// CheckRecogResult and CheckRecogResultHigherConfidence.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PostProcessFixture.h"
#include "kernel/postprocess/ZoneCheckDigits.h"

using namespace postprocess_test;

namespace {

// ICAO specimen zones.
const std::wstring kTD3Line2 = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";
// Document number at 0 to 8 with its digit at 9, birth date at 13 with its digit at 19, expiry
// date at 21 with its digit at 27, and the composite digit at 35. Weights 7, 3, 1 repeat: birth
// date 740812 gives 49 + 12 + 0 + 56 + 3 + 2 = 122, so its digit is 2.
const std::wstring kTD2Line2 = L"D231458907UTO7408122F1204159<<<<<<<6";
// The document number stands at 5 to 13 and its check digit 7 at 14. CheckTD1 takes this line
// joined to the next one, so positions in the second line are counted from 30.
const std::wstring kTD1Line1 = L"I<UTOD231458907<<<<<<<<<<<<<<<";
const std::wstring kTD1Line2 = L"7408122F1204159UTO<<<<<<<<<<<6";
// Region 110105, birth date 1949-12-31, sequence 002. The weighted sum of the first 17 digits is
// 167, which leaves 2 when divided by 11, and 2 is written as X.
const std::wstring kID18 = L"11010519491231002X";

// Fills up with the zone's filler to the exact line length, because the checks choose the layout
// by length. A text longer than length would be cut.
std::wstring Padded(std::wstring text, size_t length) {
    text.resize(length, L'<');
    return text;
}

// Moves one character to its successor, with 9 wrapping to 0, so a digit stays a digit and its
// value surely changes. The position must lie inside the text.
std::wstring WithDigit(std::wstring text, size_t at) {
    text[at] = text[at] == L'9' ? L'0' : static_cast<wchar_t>(text[at] + 1);
    return text;
}

}  // namespace

TEST(ZoneTextTests, SpecimensAreCredible) {
    EXPECT_EQ(CPostProcess::CheckMRZ2(kTD3Line2.c_str()), 0);
    EXPECT_EQ(CPostProcess::CheckMRZ2(kTD2Line2.c_str()), 0);
    EXPECT_EQ(CPostProcess::CheckTD1((kTD1Line1 + kTD1Line2).c_str()), 0);
}

TEST(ZoneTextTests, EachCheckDigitMutationFailsWithItsCode) {
    struct Case {
        std::wstring text;
        size_t position;
        int code;
    };
    const std::wstring td1 = kTD1Line1 + kTD1Line2;
    // Codes 1 to 5 stand for document number, birth date, expiry date, optional data and composite
    // digit. A changed document number upsets the composite digit too, yet gives 1, so the first
    // failing check decides. The line of 36 has no digit for its optional data and therefore no
    // code 4.
    const std::vector<Case> mrz2 = {
        {kTD3Line2, 9, 1}, {kTD3Line2, 19, 2}, {kTD3Line2, 27, 3}, {kTD3Line2, 42, 4}, {kTD3Line2, 43, 5},
        {kTD3Line2, 3, 1}, {kTD3Line2, 15, 2}, {kTD3Line2, 24, 3}, {kTD3Line2, 29, 4},
        {kTD2Line2, 9, 1}, {kTD2Line2, 19, 2}, {kTD2Line2, 27, 3}, {kTD2Line2, 35, 5},
    };
    for (const Case& c : mrz2)
        EXPECT_EQ(CPostProcess::CheckMRZ2(WithDigit(c.text, c.position).c_str()), c.code)
            << c.text.size() << " characters, position " << c.position;
    // The three-line layout numbers its failures differently: document number and birth date share
    // code 1, expiry date is 2 and the composite digit 3. Position 36 is the birth date's digit,
    // index 6 of the second line.
    const std::vector<Case> td1Cases = {{td1, 14, 1}, {td1, 36, 1}, {td1, 44, 2}, {td1, 59, 3}, {td1, 7, 1}};
    for (const Case& c : td1Cases)
        EXPECT_EQ(CPostProcess::CheckTD1(WithDigit(c.text, c.position).c_str()), c.code) << c.position;
}

TEST(ZoneTextTests, LengthsAndCharactersWithoutValue) {
    // Only 44 and 36 characters name a layout. One character less or more, an empty text and a
    // null pointer all give -1, which keeps them apart from a failed check digit.
    EXPECT_EQ(CPostProcess::CheckMRZ2(kTD3Line2.substr(0, 43).c_str()), -1);
    EXPECT_EQ(CPostProcess::CheckMRZ2((kTD3Line2 + L"<").c_str()), -1);
    EXPECT_EQ(CPostProcess::CheckMRZ2(L""), -1);
    EXPECT_EQ(CPostProcess::CheckMRZ2(nullptr), -1);
    // The three-line test wants exactly 60 characters, both data lines joined, so one line alone
    // and a 61st character are refused.
    EXPECT_EQ(CPostProcess::CheckTD1(kTD1Line1.c_str()), -1);
    EXPECT_EQ(CPostProcess::CheckTD1((kTD1Line1 + kTD1Line2 + L"<").c_str()), -1);
    // Nationality and sex take part in no check.
    std::wstring free = kTD3Line2;
    free[10] = L'X';
    free[20] = L'<';
    EXPECT_EQ(CPostProcess::CheckMRZ2(free.c_str()), 0);
}

TEST(IdentityNumber, Tests) {
    struct Case {
        std::wstring text;
        int code;
    };
    // -1 is a wrong length, -2 an implausible part or check character, -3 a repeated pair. The
    // 15-character form has the region, a birth date with a two-digit year and the sequence, so
    // 110105491231002 reads as 110105, 49-12-31, 002.
    const std::vector<Case> cases = {
        {kID18, 0},
        {L"440304200103152518", 0},
        {L"11010519491231002", -1},
        {L"", -1},
        {L"111111199001011230", -3},        // one pair three times, though otherwise plausible
        {L"110105194912310021", -2},        // wrong check character
        {L"990105194912310025", -2},        // unknown region
        {L"110105184912310027", -2},        // century 18
        {L"11010519491331002X", -2},        // month 13
        {L"110105491231002", 0},            // 15 characters: no check character
        {L"110105491331002", -2},           // 15 characters, month 13
        {L"11010549123100X", -2},           // X inside
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPostProcess::CheckSecondIDNumber(c.text), c.code) << std::string(c.text.begin(), c.text.end());
}

TEST(CredibilityVerdicts, MainFieldsDecide) {
    struct Case {
        const char* name;
        std::vector<COutPutResult> fields;
        int mainId;
        // full is the verdict of CheckRecogResult, reduced that of
        // CheckRecogResultHigherConfidence. -1 means an empty or doubtful main field, -2 a bad
        // number, -3 a wrong first line and -4 a failed zone check.
        int full, reduced;
    };
    auto id = [](int type, const std::wstring& text) { return FilledField(0, type, text); };
    COutPutResult emptyMain = FilledField(0, 20, L"");
    COutPutResult lowConfidence = FilledField(1, 20, L"ABC");
    lowConfidence.nConfidence = 10;
    // The last argument keeps it out of the main fields. Its text would fail as an identity
    // number, so a verdict of 0 shows that it was not judged.
    COutPutResult notMain = FilledField(2, 7, L"bad", false);
    COutPutResult line1 = FilledField(0, 8, L"P<UTO");
    COutPutResult line1Mismatch = line1;
    // Only the final text changes; the field's units stay as FilledField built them, so the two
    // disagree on the document letter.
    line1Mismatch.strResult = L"X<UTO";
    COutPutResult visaLine1 = FilledField(0, 25, L"Q<UTO");
    const std::wstring permit81 = L"810000199001011230";
    // An empty main field does not end the check: followed by a failing number the verdict is -2,
    // not -1. The reduced test still rejects repeated pairs and a differing first line, but lets
    // check digits and the 81 prefix pass. In the case of 90, the three joined lines miss the 60
    // characters CheckTD1 needs, hence -4.
    const std::vector<Case> cases = {
        {"no main fields", {notMain}, 13, 0, 0},
        {"empty main field", {emptyMain}, 13, -1, -1},
        {"low confidence", {lowConfidence}, 13, -1, -1},
        {"empty then failing number", {emptyMain, FilledField(1, 7, L"12345")}, 13, -2, -2},
        {"identity number", {id(7, kID18)}, 13, 0, 0},
        {"identity number 81", {id(7, permit81)}, 13, -2, 0},
        {"permit number 81", {id(29, permit81)}, 13, 0, 0},
        {"permit number without 81", {id(29, kID18)}, 13, -2, 0},
        {"repeated pairs", {id(7, L"111111199001011230")}, 13, -2, -2},
        {"zone line 1", {line1}, 13, 0, 0},
        {"zone line 1 letter", {line1}, 9, -3, -3},
        {"zone line 1 result differs", {line1Mismatch}, 13, -3, -3},
        {"unlisted id", {line1Mismatch}, 77, -3, -3},
        {"unlisted id, same letter", {line1}, 77, 0, 0},
        {"2006 letters", {id(10, L"C<UTO")}, 2006, 0, 0},
        {"2006 letters wrong", {id(10, L"P<UTO")}, 2006, -3, 0},
        {"visa line 1", {visaLine1}, 13, -3, 0},
        {"line 2 of 44", {id(9, kTD3Line2)}, 13, 0, 0},
        {"line 2 of 44 mutated", {id(9, WithDigit(kTD3Line2, 43))}, 13, -4, 0},
        {"line 2 of 36", {id(26, kTD2Line2)}, 13, 0, 0},
        {"line 2 of 36 mutated", {id(26, WithDigit(kTD2Line2, 35))}, 13, -4, 0},
        {"three-line zone", {id(32, kTD1Line1), FilledField(1, 33, kTD1Line2)}, 13, 0, 0},
        {"three-line zone mutated", {id(32, kTD1Line1), FilledField(1, 33, WithDigit(kTD1Line2, 6))}, 13, -4, 0},
        {"three-line zone of 90", {id(32, kTD1Line1), FilledField(1, 32, kTD1Line1), FilledField(2, 33, kTD1Line2)},
         13, -4, 0},
        {"permit lines unconnected", {id(35, L"C12345678")}, 13, -4, 0},
        {"taiwan unconnected", {id(37, L"T12345678")}, 13, -4, 0},
    };
    for (const Case& c : cases) {
        CPostProcess post;
        CRURuzuTemplate tpl = Template(c.fields);
        // Both tests run on the same template, so the first must leave the fields fit for the
        // second. The post-processor is new for each case and carries nothing over from the last
        // one.
        EXPECT_EQ(post.CheckRecogResult(tpl, L"/data/", c.mainId), c.full) << c.name;
        EXPECT_EQ(post.CheckRecogResultHigherConfidence(tpl, L"/data/", c.mainId), c.reduced) << c.name;
        EXPECT_EQ(post.m_strDataPath, L"/data/");
        EXPECT_EQ(tpl.vecOutPutResult.size(), c.fields.size());
    }
}

TEST(CredibilityVerdicts, FirstListTextGivesTheDocumentLetter) {
    CPostProcess post;
    COutPutResult line1 = FilledField(0, 8, L"P<CHN");
    // The final text still begins with P, which main id 13 accepts in the cases above. The verdict
    // of -3 therefore comes from the F in the raw result.
    line1.vecFieldUnit[0].recogInfo.vecRawResult = testsupport::OcrLine(L"F<CHN");
    CRURuzuTemplate tpl = Template({line1});
    EXPECT_EQ(post.CheckRecogResult(tpl, L"/d/", 13), -3);
}

TEST(ZoneTextTests, CharactersWithoutValueTakeThePreviousOne) {
    using libRURuzuKernal::zonedigits::ScanValues;
    // Digits keep their value, A counts as 10 and the filler as 0. The others repeat the value
    // before them: x has none and gives 0, ? repeats the 1, and z repeats the filler's 0.
    EXPECT_EQ(ScanValues(L"x1?A<z", 0), std::vector<int>({0, 1, 1, 10, 0, 0}));
    // The second argument is the first position read, so only "7x" is scanned.
    EXPECT_EQ(ScanValues(L"AB7x", 2), std::vector<int>({7, 7}));
    // A lower-case letter after a '0' reads as 0: the document-number digit still agrees.
    std::wstring line = kTD3Line2;
    line[13] = L'0';
    line[14] = L'a';  // birth date "0a0812": same values as "000812"
    const std::wstring same = line.substr(0, 14) + L"0" + line.substr(15);
    // Both birth dates sum to 56 + 3 + 2 = 61 and ask for the digit 1, while the line holds 2.
    // Both calls therefore report code 2, and the comparison is of two failures.
    EXPECT_EQ(CPostProcess::CheckMRZ2(line.c_str()) == 2, CPostProcess::CheckMRZ2(same.c_str()) == 2);
}

// A zone whose issuing state and nationality differ where neither is an issuing code (a garbage
// reading of a page the system does not hold, its check digits agreeing) is not credible, in each
// layout the checks judge; a known code on either side, Germany's D, an organisation's code, or
// two codes alike (a state outside the list issuing to its own) stay credible.  The reduced test
// judges no check and no code.
TEST(CredibilityVerdicts, IssuingStateAndNationalityThatAreNoCodesAndDifferAreNotCredible) {
    const auto passport = [](const std::wstring& issuing, const std::wstring& nationality) {
        std::wstring line2 = kTD3Line2;
        // The nationality at 10 to 12 is in no check digit, so the line's digits stay right and
        // the verdict depends on the codes alone.
        line2.replace(10, 3, nationality);
        return std::vector<COutPutResult>{FilledField(0, 8, Padded(L"P<" + issuing + L"ERIKSSON<<ANNA", 44)),
                                          FilledField(1, 9, line2)};
    };
    const auto card = [](const std::wstring& issuing, const std::wstring& nationality) {
        std::wstring line1 = kTD1Line1, line2 = kTD1Line2;
        // In this layout the issuing state is at 2 of the first line and the nationality at 15 of
        // the second. Neither enters a check digit, so both can be replaced freely.
        line1.replace(2, 3, issuing);
        line2.replace(15, 3, nationality);
        return std::vector<COutPutResult>{FilledField(0, 32, line1), FilledField(1, 33, line2),
                                          FilledField(2, 20, Padded(L"ERIKSSON<<ANNA", 30))};
    };
    const auto twoLines36 = [](const std::wstring& issuing, const std::wstring& nationality) {
        std::wstring line2 = kTD2Line2;
        // The nationality has the same place as in the line of 44, but the first line is of type
        // 25 and starts with I.
        line2.replace(10, 3, nationality);
        return std::vector<COutPutResult>{FilledField(0, 25, Padded(L"I<" + issuing + L"ERIKSSON<<ANNA", 36)),
                                          FilledField(1, 26, line2)};
    };
    struct Case {
        const char* issuing;
        const char* nationality;
        bool credible;
    };
    // A zone is rejected only if both codes are unknown and they differ. OOR with GBQ fails, GBR
    // with GBQ passes through the one known code, and OOR with OOR passes because they are alike.
    // Q<< shows that a single letter is not enough by itself; D<< is a code.
    const Case cases[] = {
        {"OOR", "GBQ", false},  // neither a code, and they differ
        {"UTO", "UTO", true},   {"GBR", "GBQ", true},  {"OOR", "GBR", true}, {"D<<", "GBQ", true},
        {"OOR", "D<<", true},   {"OOR", "OOR", true},  // alike: stays as it is judged today
        {"XOM", "QQQ", true},   // an organisation's code
        {"GBR", "FRA", true},   // two known codes that differ (a visa for a foreigner)
        {"Q<<", "GBQ", false},
    };
    using Maker = std::function<std::vector<COutPutResult>(const std::wstring&, const std::wstring&)>;
    const struct {
        const char* what;
        Maker zone;
        int mainId;  // the zone-alone template's
    } layouts[] = {{"two lines of 44", passport, 1034}, {"three lines of 30", card, 1033}, {"two lines of 36", twoLines36, 1036}};
    for (const auto& layout : layouts)
        for (const Case& c : cases) {
            // Copies exactly three characters, so each code in the table must be three long,
            // fillers included: D<< and not D. A shorter one would be read past its end.
            const std::wstring issuing(c.issuing, c.issuing + 3), nationality(c.nationality, c.nationality + 3);
            CPostProcess post;
            CRURuzuTemplate tpl = Template(layout.zone(issuing, nationality));
            const std::string what = std::string(layout.what) + ", " + c.issuing + " and " + c.nationality;
            // The clash of codes shares -4 with the failed check digits. Since the digits agree in
            // all of these zones, -4 can only come from the codes here.
            EXPECT_EQ(post.CheckRecogResult(tpl, L"/d/", layout.mainId), c.credible ? 0 : -4) << what;
            EXPECT_EQ(post.CheckRecogResultHigherConfidence(tpl, L"/d/", layout.mainId), 0) << what;
        }
}
