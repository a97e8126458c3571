// Zone check digits and line corrections of CMRZ.
#include "kernel/postprocess/MRZ.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>

#include "MrzZones.h"
#include "kernel/dictionaries/MRZLineRepair.h"

using libRURuzuKernal::CCharInfo;
using libRURuzuKernal::CMRZ;
using testsupport::OcrLine;
using testsupport::OcrText;
using testsupport::ReferenceDigit;

namespace {

const std::string kZoneChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

int Value(char c) { return c == '<' ? 0 : static_cast<int>(kZoneChars.find(c)); }
char Digit(int d) { return static_cast<char>('0' + d); }

// A passport second line with every check digit right.
std::string PassportLine2(const std::string& doc, const std::string& nat, const std::string& birth, char sex,
                          const std::string& expiry, const std::string& personal) {
    std::string line = doc + Digit(ReferenceDigit(doc)) + nat + birth + Digit(ReferenceDigit(birth)) + sex + expiry +
                       Digit(ReferenceDigit(expiry)) + personal + Digit(ReferenceDigit(personal));
    line += Digit(ReferenceDigit(line.substr(0, 10) + line.substr(13, 7) + line.substr(21, 22)));
    return line;
}

std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// The character was read about as well as `other` (offered second, within a fifth of the distance).
void ReadUncertainly(_OCR_RESULT& r, char other) {
    r.wCandidate[1] = static_cast<uint16_t>(other);
    r.wDistance[0] = 300;
    r.wDistance[1] = 310;
}

// Mutates every checked position of zone to every zone character that the check digit can see
// (a change of value by a multiple of ten is invisible to any 7-3-1 digit) and hands the result
// and the expected failure code to check.
template <typename Check>
void ForEachVisibleMutation(const std::string& zone, const std::vector<std::pair<int, int>>& codeOfPosition,
                            const std::vector<int>& charCompared, Check check) {
    for (const auto& [pos, code] : codeOfPosition) {
        const bool byChar = std::find(charCompared.begin(), charCompared.end(), pos) != charCompared.end();
        for (char c : kZoneChars) {
            if (c == zone[pos]) continue;
            if (!byChar && (Value(c) - Value(zone[pos])) % 10 == 0) continue;
            std::string mutated = zone;
            mutated[pos] = c;
            check(mutated, code);
        }
    }
}

std::vector<std::pair<int, int>> Positions(std::initializer_list<std::tuple<int, int, int>> ranges) {
    std::vector<std::pair<int, int>> out;
    for (const auto& [first, last, code] : ranges) {
        for (int p = first; p <= last; ++p) out.push_back({p, code});
    }
    return out;
}

}  // namespace

TEST(MRZChecks, SpecimensAgree) {
    CMRZ mrz;
    auto line2 = OcrLine(testsupport::kPassportLine2);
    EXPECT_EQ(mrz.CheckPPMRZ2(line2), 0);
    EXPECT_EQ(mrz.CheckMRZ2(line2), 0);
    EXPECT_EQ(mrz.CheckMRZ2Visa(line2), 0);
    auto td1 = OcrLine(std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2);
    EXPECT_EQ(mrz.CheckTD1(td1), 0);
    auto td2 = OcrLine(testsupport::kTD2Line2);
    EXPECT_EQ(mrz.CheckTD2(td2), 0);
    EXPECT_EQ(OcrText(line2), testsupport::kPassportLine2);
}

TEST(MRZChecks, EveryVisibleMutationOfTheSpecimensIsCaught) {
    CMRZ mrz;
    const std::string line2 = N(testsupport::kPassportLine2);
    ForEachVisibleMutation(line2, Positions({{0, 9, 1}, {13, 19, 2}, {21, 27, 3}, {28, 42, 4}, {43, 43, 5}}),
                           {9, 19, 27, 43}, [&](const std::string& m, int code) {
                               auto line = OcrLine(W(m));
                               EXPECT_EQ(mrz.CheckPPMRZ2(line), code) << m;
                           });
    const std::string td1 = N(std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2);
    ForEachVisibleMutation(td1, Positions({{5, 14, 1}, {15, 29, 3}, {30, 36, 1}, {38, 44, 2}, {48, 59, 3}}),
                           {14, 36, 44, 59}, [&](const std::string& m, int code) {
                               auto line = OcrLine(W(m));
                               EXPECT_EQ(mrz.CheckTD1(line), code) << m;
                           });
    const std::string td2 = N(testsupport::kTD2Line2);
    ForEachVisibleMutation(td2, Positions({{0, 9, 1}, {13, 19, 1}, {21, 35, 1}}), {9, 19, 27, 35},
                           [&](const std::string& m, int code) {
                               auto line = OcrLine(W(m));
                               EXPECT_EQ(mrz.CheckTD2(line), code) << m;
                           });
}

// A lone wrong composite character is rewritten where it was misread: read about as well as the
// right digit, be it a digit or a letter.  One read surely, digit or letter, stays: a composite
// printed wrong, or a misread in the fields it covers.
TEST(MRZChecks, LoneCompositeFaultIsRewrittenWhereMisreadExceptForIranAndIsrael) {
    CMRZ mrz;
    const struct {
        const char* what;
        char read;
        bool uncertain;
        bool rewritten;
    } cases[] = {
        {"a digit read uncertainly", '7', true, true},
        {"a letter read uncertainly", 'O', true, true},
        {"a letter read surely", 'Z', false, false},
        {"a digit read surely", '7', false, false},
    };
    for (const auto& c : cases) {
        std::string wrong = N(testsupport::kPassportLine2);
        wrong[43] = c.read;
        auto line = OcrLine(W(wrong));
        if (c.uncertain) ReadUncertainly(line[43], '0');
        EXPECT_EQ(mrz.CheckPPMRZ2(line), 5) << c.what;
        EXPECT_EQ(N(OcrText(line)), c.rewritten ? N(testsupport::kPassportLine2) : wrong) << c.what;
    }

    // Iran and Israel keep the digit, through both checks; any other nationality has it rewritten.
    std::string wrong = N(testsupport::kPassportLine2);
    wrong[43] = '7';
    struct Case { const char* nationality; bool kept; };
    for (const Case& c : {Case{"ISR", true}, Case{"IRN", true}, Case{"IRL", false}, Case{"ISL", false}}) {
        std::string other = wrong;
        other.replace(10, 3, c.nationality);
        for (bool passport : {false, true}) {
            auto line = OcrLine(W(other));
            ReadUncertainly(line[43], '0');
            EXPECT_EQ(passport ? mrz.CheckPPMRZ2(line) : mrz.CheckMRZ2(line), 5) << c.nationality;
            if (c.kept) {
                EXPECT_EQ(OcrText(line)[43], L'7') << c.nationality;
            } else {
                EXPECT_NE(OcrText(line)[43], L'7') << c.nationality;
            }
        }
    }

    // A wrong birth digit is reported before the composite.
    std::string both = wrong;
    both[19] = '3';
    auto line = OcrLine(W(both));
    ReadUncertainly(line[43], '0');
    EXPECT_EQ(mrz.CheckPPMRZ2(line), 2);
    EXPECT_EQ(OcrText(line)[43], L'7');
}

TEST(MRZChecks, FillersAsCheckDigits) {
    CMRZ mrz;
    // An empty personal number may carry '<' for its digit 0.
    const std::string empty = PassportLine2("AB1234567", "UTO", "800101", 'M', "300101", std::string(14, '<'));
    std::string filler = empty;
    filler[42] = '<';
    filler[43] = Digit(ReferenceDigit(filler.substr(0, 10) + filler.substr(13, 7) + filler.substr(21, 22)));
    auto line = OcrLine(W(filler));
    EXPECT_EQ(mrz.CheckPPMRZ2(line), 0);
    for (auto [pos, code] : {std::pair{9, 1}, {19, 2}, {27, 3}}) {
        std::string bad = empty;
        bad[pos] = '<';
        line = OcrLine(W(bad));
        EXPECT_EQ(mrz.CheckPPMRZ2(line), code) << pos;
    }
}

TEST(MRZChecks, LineLengths) {
    CMRZ mrz;
    const std::wstring specimen = testsupport::kPassportLine2;
    struct Case {
        std::wstring text;
        int mrz2, pp2;
    };
    const Case cases[] = {
        {specimen.substr(0, 40), 7, 7},
        {specimen.substr(0, 43), 7, 7},
        {specimen + L"X", 7, 0},
        {L"", 7, 7},
        {specimen.substr(0, 20), 7, 7},
    };
    for (const Case& c : cases) {
        auto line = OcrLine(c.text);
        EXPECT_EQ(mrz.CheckMRZ2(line), c.mrz2) << N(c.text);
        EXPECT_EQ(mrz.CheckPPMRZ2(line), c.pp2) << N(c.text);
    }
    // 43 characters: the personal-number check is still made.
    std::wstring badPersonal = specimen.substr(0, 43);
    badPersonal[42] = L'5';
    auto line = OcrLine(badPersonal);
    EXPECT_EQ(mrz.CheckPPMRZ2(line), 4);

    // 36 characters: a personal-data digit at 35, then 7.
    std::string td2 = N(testsupport::kTD2Line2);
    td2.replace(28, 7, "AB12345");
    td2[35] = Digit(ReferenceDigit("AB12345"));
    line = OcrLine(W(td2));
    EXPECT_EQ(mrz.CheckMRZ2(line), 7);
    td2[35] = Digit((ReferenceDigit("AB12345") + 1) % 10);
    line = OcrLine(W(td2));
    EXPECT_EQ(mrz.CheckMRZ2(line), 4);
    EXPECT_EQ(mrz.CheckPPMRZ2(line), 7);

    // Visa: digits after 27 do not matter; shorter than 28 is 7.
    std::wstring visa = specimen;
    visa.replace(28, 16, L"XXXXXXXXXXXXXXXX");
    line = OcrLine(visa);
    EXPECT_EQ(mrz.CheckMRZ2Visa(line), 0);
    line = OcrLine(specimen.substr(0, 27));
    EXPECT_EQ(mrz.CheckMRZ2Visa(line), 7);

    // Card zone: 59 characters, a wrong birth digit.
    std::wstring td1 = std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2;
    line = OcrLine(td1.substr(0, 59));
    EXPECT_EQ(mrz.CheckTD1(line), -1);
    td1[36] = L'0';
    line = OcrLine(td1);
    EXPECT_EQ(mrz.CheckTD1(line), 1);
    line = OcrLine(std::wstring(testsupport::kTD2Line2).substr(0, 35));
    EXPECT_EQ(mrz.CheckTD2(line), -1);
}

TEST(MRZChecks, SingleFieldsAndCharactersWithoutValue) {
    CMRZ mrz;
    EXPECT_TRUE(mrz.CheckSingleField(L"L898902C36"));
    EXPECT_FALSE(mrz.CheckSingleField(L"L898902C37"));
    EXPECT_FALSE(mrz.CheckSingleField(L""));
    EXPECT_TRUE(mrz.CheckSingleField(L"0"));
    EXPECT_FALSE(mrz.CheckSingleField(L"<"));
    // 'b' counts with the value of the 'A' before it: 10·7 + 10·3 + 12·1 = 112.
    EXPECT_TRUE(mrz.CheckSingleField(L"AbC2"));
    EXPECT_FALSE(mrz.CheckSingleField(L"AbC5"));
    CStdStr<wchar_t> text = L"x";
    auto line = OcrLine(L"AB");
    mrz.OcrResult2Str(line, text);
    EXPECT_EQ(text, L"xAB");
}

TEST(MRZChecks, TravelPermitLines) {
    CMRZ mrz;
    std::mt19937 random(7);
    auto withDigits = [&](std::initializer_list<std::pair<int, int>> fields) {
        std::string text = testsupport::RandomZoneChars(random, 30);
        for (auto [first, check] : fields) text[check] = Digit(ReferenceDigit(text.substr(first, check - first)));
        return W(text);
    };
    const std::wstring mode1 = withDigits({{15, 26}, {0, 6}, {8, 14}});
    const std::wstring mode2 = withDigits({{2, 11}, {23, 29}, {15, 21}});
    EXPECT_TRUE(mrz.HKAndMacao(mode1, 1));
    EXPECT_TRUE(mrz.HKAndMacao(mode2, 2));
    EXPECT_TRUE(mrz.Taiwan(mode2));
    auto line = OcrLine(mode2);
    EXPECT_TRUE(mrz.Taiwan(line));
    EXPECT_TRUE(mrz.HKAndMacao(line, 2));
    EXPECT_FALSE(mrz.HKAndMacao(mode2, 3));
    EXPECT_FALSE(mrz.Taiwan(mode2.substr(0, 29)));
    for (int check : {11, 21, 29}) {
        std::wstring bad = mode2;
        bad[check] = bad[check] == L'9' ? L'0' : static_cast<wchar_t>(bad[check] + 1);
        EXPECT_FALSE(mrz.Taiwan(bad)) << check;
    }
}

TEST(MRZChecks, CountryCodeList) {
    int codes = 0;
    for (size_t i = 0; i + 2 < CMRZ::strCountryCode.size(); ++i) {
        const auto c = CMRZ::strCountryCode.substr(i, 3);
        codes += std::all_of(c.begin(), c.end(), [](wchar_t ch) { return ch >= L'A' && ch <= L'Z'; }) &&
                 (i == 0 || CMRZ::strCountryCode[i - 1] == L',' || CMRZ::strCountryCode[i - 1] == L'\t');
    }
    EXPECT_EQ(codes, 272);
    EXPECT_NE(CMRZ::strCountryCode.find(L'\t'), std::wstring::npos);
    EXPECT_TRUE(CMRZ::IsKnownCountry(L"UTO"));
    EXPECT_TRUE(CMRZ::IsKnownCountry(L"GBD"));
    EXPECT_FALSE(CMRZ::IsKnownCountry(L"CHG"));
    EXPECT_FALSE(CMRZ::IsKnownCountry(L"D<<"));
}

// ---- corrections ----

TEST(MRZCorrection, LowEntriesOfALongLine2AreDropped) {
    CMRZ mrz;
    // A short line 1 keeps the country repair out of it.
    const std::wstring shortLine1 = std::wstring(testsupport::kPassportLine1).substr(0, 35);
    auto line1 = OcrLine(shortLine1);
    auto line2 = OcrLine(std::wstring(L"X") + testsupport::kPassportLine2 + L"Y");
    line2.front().rcChar.top += 25;
    line2.front().rcChar.bottom += 25;
    line2.back().rcChar.top += 25;
    line2.back().rcChar.bottom += 25;
    EXPECT_EQ(mrz.ModifyPPMRZ(line1, line2, false), 1);
    EXPECT_EQ(OcrText(line2), testsupport::kPassportLine2);
    EXPECT_EQ(OcrText(line1), shortLine1);
}

TEST(MRZCorrection, A44EntryLine2WithAWideGapIsEmptied) {
    CMRZ mrz;
    auto line1 = OcrLine(testsupport::kPassportLine1);
    auto line2 = OcrLine(testsupport::kPassportLine2);
    for (size_t i = 20; i < line2.size(); ++i) {
        line2[i].rcChar.left += 25;
        line2[i].rcChar.right += 25;
    }
    EXPECT_EQ(mrz.ModifyPPMRZ(line1, line2, false), 1);
    EXPECT_TRUE(line2.empty());
    EXPECT_EQ(OcrText(line1), testsupport::kPassportLine1);
}

// A visa's line 2 has no personal number and no composite check digit: read by a passport's
// lines (visa flag off) or a visa's, it keeps the fillers its page prints at their places.
TEST(MRZCorrection, AVisaLine2GetsNoCheckDigitsItDoesNotPrint) {
    const std::wstring visa1 = L"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::wstring visa2 = L"L8988901C4XXX4009078F9612109<<<<<<<<<<<<<<<<";
    for (const bool visaFlag : {false, true}) {
        CMRZ mrz;
        auto line1 = OcrLine(visa1);
        auto line2 = OcrLine(visa2);
        EXPECT_EQ(mrz.ModifyPPMRZ(line1, line2, visaFlag), 1);
        EXPECT_EQ(OcrText(line2), visa2) << visaFlag;
        EXPECT_EQ(OcrText(line1), visa1) << visaFlag;
    }
}

TEST(MRZCorrection, CountryCodesAreReconciled) {
    CMRZ mrz;
    const std::vector<testsupport::CountryCase> cases = {
        {L"CH6", L"CHN", L"CHN", L"CHN"},  // '6' read for 'G'; CHG unknown, CHN known
        {L"6BR", L"GBR", L"GBR", L"GBR"},  // both GBR after the '6' repair
        {L"CHN", L"CH6", L"CHN", L"CHN"},
        {L"QQQ", L"QQQ", L"QQQ", L"QQQ"},  // equal codes stay, known or not
        {L"QQ6", L"ZZZ", L"QQG", L"ZZZ"},  // neither known: only the '6' repair
        {L"UTO", L"ZZZ", L"UTO", L"UTO"},
        // Read with no doubt, two codes stay as printed: an organisation's document, a visa.
        {L"INP", L"FRA", L"INP", L"FRA", false},
        {L"D<<", L"SYR", L"D<<", L"SYR", false},
        {L"UTO", L"ZZZ", L"UTO", L"ZZZ", false},
    };
    testsupport::ExpectCountryRepairs(cases, [&](auto& l1, auto& l2) { mrz.CheckCountryCode(l1, l2); });
    // Lines shorter than 36 are left alone.
    auto short1 = OcrLine(L"P<CH6ABC<<<<<<<<<<<<<"), short2 = OcrLine(std::wstring(testsupport::kPassportLine2));
    mrz.CheckCountryCode(short1, short2);
    EXPECT_EQ(OcrText(short1).substr(2, 3), L"CH6");
}

// A code is overwritten only where each changed character had the other code's character as a
// close candidate: one offered far behind, or missing at one position, keeps the code.
TEST(MRZCorrection, CountryCodeTakesTheOtherOnlyWhereMisread) {
    CMRZ mrz;
    struct Case {
        const char* name;
        int distances[3];  // the candidate 'N', 'P', 'L' distance at positions 2-4 (0: not offered)
        const wchar_t* want;
    };
    const Case cases[] = {
        {"all close", {110, 115, 119}, L"NPL"},
        {"one far behind", {110, 115, 130}, L"XYZ"},
        {"one not offered", {110, 0, 110}, L"XYZ"},
    };
    for (const Case& c : cases) {
        std::wstring l1 = testsupport::kPassportLine1, l2 = testsupport::kPassportLine2;
        l1.replace(2, 3, L"XYZ");
        l2.replace(10, 3, L"NPL");  // Nepal
        auto line1 = OcrLine(l1), line2 = OcrLine(l2);
        for (int k = 0; k < 3; ++k) {
            _OCR_RESULT& r = line1[static_cast<size_t>(2 + k)];
            r.wDistance[0] = 100;
            r.wCandidate[2] = static_cast<uint16_t>(L"NPL"[k]);
            r.wDistance[2] = static_cast<uint16_t>(c.distances[k]);
            if (c.distances[k] == 0) r.wCandidate[2] = L'Q';
        }
        mrz.CheckCountryCode(line1, line2);
        EXPECT_EQ(OcrText(line1).substr(2, 3), c.want) << c.name;
        EXPECT_EQ(OcrText(line2).substr(10, 3), L"NPL") << c.name;
    }
}

// An issuing state or nationality that no check digit covers, read as no issuing code, takes
// the code one of its characters makes where that character offered it within a fifth of the
// distance; a code read surely, an issuing code (an organisation's, Germany's "D<<") and a tie
// between two codes stay, on every zone layout.
TEST(MRZCorrection, CodesOutsideTheListTakeTheCodeAnUncertainCharacterMakes) {
    using libRURuzuKernal::mrz::SettleCountryCodes;
    struct Offer {
        int position;  // within the code
        char candidate;
        int distance;  // the character read at 200
    };
    const struct Case {
        const char* name;
        const wchar_t* line1;
        const wchar_t* line2;
        size_t nationalityAt;
        bool issuer;  // the issuing state's code is set, else the nationality's
        const wchar_t* read;
        std::vector<Offer> offers;
        const wchar_t* want;
    } cases[] = {
        {"card nationality E read F", testsupport::kTD1Line1, testsupport::kTD1Line2, 15, false, L"LIF",
         {{2, 'E', 201}}, L"LIE"},
        {"card nationality read surely", testsupport::kTD1Line1, testsupport::kTD1Line2, 15, false, L"LIF",
         {{2, 'E', 400}}, L"LIF"},
        {"card issuer 6 read for G", testsupport::kTD1Line1, testsupport::kTD1Line2, 15, true, L"6BR",
         {{0, 'G', 220}}, L"GBR"},
        {"passport issuer O read for 0 offered D", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, true,
         L"0EU", {{0, 'D', 230}, {0, 'O', 210}}, L"DEU"},
        {"two-line nationality I read 1", testsupport::kTD2Line1, testsupport::kTD2Line2, 10, false, L"1TA",
         {{0, 'I', 205}}, L"ITA"},
        {"nearest of two codes", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, false, L"AUX",
         {{2, 'T', 210}, {2, 'S', 230}}, L"AUT"},
        {"tie of two codes", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, false, L"AUX",
         {{2, 'T', 210}, {2, 'S', 210}}, L"AUX"},
        {"organisation", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, true, L"XOM",
         {{1, '0', 201}}, L"XOM"},
        {"Germany", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, true, L"D<<",
         {{1, 'E', 201}, {2, 'U', 201}}, L"D<<"},
        {"a listed code near another", testsupport::kPassportLine1, testsupport::kPassportLine2, 10, false, L"FRA",
         {{0, 'E', 201}}, L"FRA"},
    };
    for (const Case& c : cases) {
        auto line1 = OcrLine(c.line1), line2 = OcrLine(c.line2);
        std::vector<_OCR_RESULT>& line = c.issuer ? line1 : line2;
        const size_t at = c.issuer ? 2 : c.nationalityAt;
        for (size_t k = 0; k < 3; ++k) {
            line[at + k].wCandidate[0] = static_cast<uint16_t>(c.read[k]);
            line[at + k].wDistance[0] = 200;
            line[at + k].wCandidate[1] = 0;
        }
        for (const Offer& offer : c.offers) {
            _OCR_RESULT& r = line[at + static_cast<size_t>(offer.position)];
            int k = 1;
            while (r.wCandidate[k] != 0) ++k;
            r.wCandidate[k] = static_cast<uint16_t>(offer.candidate);
            r.wDistance[k] = static_cast<uint16_t>(offer.distance);
        }
        const std::wstring before1 = OcrText(line1), before2 = OcrText(line2);
        const int changed = SettleCountryCodes(line1, line2);
        EXPECT_EQ(OcrText(line).substr(at, 3), c.want) << c.name;
        EXPECT_EQ(changed, std::wstring(c.want) != c.read ? 1 : 0) << c.name;
        // Nothing else of either line moves.
        std::wstring after = OcrText(line), before = c.issuer ? before1 : before2;
        after.replace(at, 3, c.read);
        EXPECT_EQ(after, before) << c.name;
        EXPECT_EQ(OcrText(c.issuer ? line2 : line1), c.issuer ? before2 : before1) << c.name;
    }
    // Lines of another length, or of two lengths, are left alone.
    auto short1 = OcrLine(L"I<6BRD231458907<<<<<<<<<<<<<"), short2 = OcrLine(L"7408122F1204159UTO<<<<<<<<<<<");
    short1[2].wCandidate[1] = 'G';
    short1[2].wDistance[1] = short1[2].wDistance[0];
    EXPECT_EQ(SettleCountryCodes(short1, short2), 0);
    EXPECT_EQ(OcrText(short1).substr(2, 3), L"6BR");
}

TEST(MRZCorrection, NameLineFillers) {
    CMRZ mrz;
    const std::wstring names = L"P<UTOABCDEFGHIJ";  // names end at position 14
    std::wstring stray = names + std::wstring(28, L'<');
    stray[30] = L'X';
    stray[42] = L'Z';
    auto line = OcrLine(stray);
    EXPECT_EQ(mrz.ModifyPPMRZ1(line, false), 1);
    EXPECT_EQ(OcrText(line), names + std::wstring(29, L'<'));

    line = OcrLine(stray);
    EXPECT_EQ(mrz.ModifyPPMRZ1(line, true), 1);
    std::wstring visa = names + std::wstring(29, L'<');
    visa[43] = L'Z';  // the padded line keeps positions 41-43
    EXPECT_EQ(OcrText(line), visa);

    std::wstring letters = names + L"<<<KLM" + std::wstring(22, L'<');
    letters[40] = L'X';
    line = OcrLine(letters);
    mrz.ModifyPPMRZ1(line, false);
    EXPECT_EQ(OcrText(line), names + L"<<<KLM" + std::wstring(23, L'<'));

    std::wstring tooShort = stray.substr(0, 40);
    line = OcrLine(tooShort);
    EXPECT_EQ(mrz.ModifyPPMRZ1(line, false), 0);
    EXPECT_EQ(OcrText(line), tooShort);

    std::wstring lebanon = L"P<LBNSMITH<<JOHN" + std::wstring(28, L'<');
    lebanon[25] = L'X';
    lebanon[43] = L'Y';
    line = OcrLine(lebanon);
    mrz.ModifyPPMRZ1(line, false);
    EXPECT_EQ(OcrText(line), L"P<LBNSMITH<<JOHN" + std::wstring(28, L'<'));
}

TEST(MRZCorrection, Line2RepairsReachAgreement) {
    CMRZ mrz;
    // France: a document number read with 'O' for '0' and '8' for 'B', each about as well as the
    // printed character.
    const std::string france = PassportLine2("02AB34567", "FRA", "800101", 'F', "300101", std::string(14, '<'));
    std::string read = france;
    read[0] = 'O';
    read[3] = '8';
    auto line = OcrLine(W(read));
    ReadUncertainly(line[0], '0');
    ReadUncertainly(line[3], 'B');
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"FRA"), 1);
    EXPECT_EQ(N(OcrText(line)), france);

    // A birth date read with '7' for '1', about as well.
    const std::string birth = PassportLine2("AB1234567", "UTO", "710812", 'M', "300101", std::string(14, '<'));
    read = birth;
    read[14] = '7';
    line = OcrLine(W(read));
    ReadUncertainly(line[14], '1');
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), 1);
    EXPECT_EQ(N(OcrText(line)), birth);

    // A failing line's sex is cleaned; a lone composite misread answers 5.
    std::string messy = N(testsupport::kPassportLine2);
    messy[20] = 'K';
    messy[43] = '7';
    line = OcrLine(W(messy));
    ReadUncertainly(line[43], '0');
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), 5);
    EXPECT_EQ(OcrText(line)[20], L'<');
    EXPECT_EQ(OcrText(line)[43], L'0');

    // A document number whose check digit fails either way keeps its letters (turning 'O' and
    // 'I' into digits, one or both, settles nothing), as does a personal number.
    std::string printed = PassportLine2("AB1O3I567", "UTO", "800101", 'M', "300101", std::string(14, '<'));
    printed[9] = static_cast<char>('0' + (printed[9] - '0' + 4) % 10);
    line = OcrLine(W(printed));
    ReadUncertainly(line[3], '0');
    ReadUncertainly(line[5], '1');
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), 0);
    EXPECT_EQ(N(OcrText(line)), printed);
    printed = PassportLine2("AB1234567", "UTO", "800101", 'M', "300101", "OI12<<<<<<<<<<");
    printed[42] = static_cast<char>('0' + (printed[42] - '0' + 4) % 10);
    line = OcrLine(W(printed));
    ReadUncertainly(line[28], '0');
    ReadUncertainly(line[29], '1');
    mrz.ModifyPPMRZ2(line, L"UTO");
    EXPECT_EQ(N(OcrText(line)).substr(28, 14), "OI12<<<<<<<<<<");

    // Nothing helps an unreadable expiry date; other lengths are left alone.
    std::string hopeless = N(testsupport::kPassportLine2);
    hopeless[27] = '3';
    line = OcrLine(W(hopeless));
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), 0);
    line = OcrLine(W(hopeless.substr(0, 43)));
    EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), 0);
    EXPECT_EQ(line.size(), 43u);
}

// The repairs of line 2 change only characters read uncertainly, and keep a change only where the
// check it was made for then agrees: a zone printed with a failing check digit comes back as
// printed (not as another valid zone), and a zone whose check digits all agree comes back
// unchanged, whatever its fields hold.
TEST(MRZCorrection, Line2RepairsChangeOnlyWhatWasReadUncertainly) {
    CMRZ mrz;
    const std::string specimen = N(testsupport::kPassportLine2);
    // The specimen with two birth-date glyphs swapped (7408 printed as 7048): the date's check
    // digit fails; the composite is printed for the swapped date.
    std::string swapped = specimen;
    swapped.replace(13, 6, "704812");
    swapped[43] = Digit(ReferenceDigit(swapped.substr(0, 10) + swapped.substr(13, 7) + swapped.substr(21, 22)));
    const std::string shortPersonal = PassportLine2("L898902C3", "UTO", "740812", 'F', "120415", "AB<<<<<<<<<<<<");
    const std::string emptyPersonal = PassportLine2("L898902C3", "UTO", "740812", 'F', "120415", std::string(14, '<'));
    std::string withSpecks = emptyPersonal;  // stray marks in the empty personal number, its digit misread
    withSpecks[30] = 'K';
    withSpecks[37] = 'X';
    withSpecks[42] = '6';
    const std::string sexX = PassportLine2("L898902C3", "UTO", "740812", 'X', "120415", std::string(14, '<'));
    std::string sexK = emptyPersonal;
    sexK[20] = 'K';
    std::string printedComposite = specimen;  // the composite printed wrong
    printedComposite[43] = '4';
    std::string letterO = PassportLine2("L8989O2C3", "UTO", "740812", 'F', "120415", std::string(14, '<'));
    letterO[9] = Digit((letterO[9] - '0' + 3) % 10);  // its check digit printed wrong
    std::string sevenForOne = specimen;  // birth date 740812 read as 740872
    sevenForOne[17] = '7';
    // Two document-number characters of one weight read swapped (L898902C3 as L998802C3: the
    // number's check and the composite still agree) with the composite digit read surely as a
    // letter: nothing says which of them is misread, so the line stays failing as read.
    std::string swappedNumber = specimen;
    std::swap(swappedNumber[1], swappedNumber[4]);
    swappedNumber[43] = 'B';
    const struct {
        const char* what;
        std::string read;
        std::vector<std::pair<int, char>> uncertain;  // position, the close second candidate
        std::string want;
        int answer;
    } cases[] = {
        {"swapped birth-date glyphs read surely", swapped, {}, swapped, 0},
        {"a 1 read as 7 about as well", sevenForOne, {{17, '1'}}, specimen, 1},
        {"a 1 read as 7 surely", sevenForOne, {}, sevenForOne, 0},
        {"a composite printed wrong, read surely", printedComposite, {}, printedComposite, 5},
        {"swapped number glyphs, the composite read surely as a letter", swappedNumber, {}, swappedNumber, 5},
        {"an O of a failing number read surely", letterO, {}, letterO, 0},
        {"a personal number of two characters", shortPersonal, {{28, '<'}, {29, '<'}}, shortPersonal, 1},
        {"specks read surely in a failing personal number", withSpecks, {}, withSpecks, 0},
        {"specks read about as well as fillers", withSpecks, {{30, '<'}, {37, '<'}, {42, '0'}}, emptyPersonal, 1},
        {"sex X", sexX, {}, sexX, 1},
        {"an agreeing line with a sex of no kind", sexK, {}, sexK, 1},
    };
    for (const auto& c : cases) {
        auto line = OcrLine(W(c.read));
        for (const auto& [pos, other] : c.uncertain) ReadUncertainly(line[static_cast<size_t>(pos)], other);
        EXPECT_EQ(mrz.ModifyPPMRZ2(line, L"UTO"), c.answer) << c.what;
        EXPECT_EQ(N(OcrText(line)), c.want) << c.what;
    }
}

// Generated zones whose check digits all agree, every character read about as well as another zone
// character: the corrections hand line 2 back as it was read.
TEST(MRZCorrection, ZonesWhoseCheckDigitsAgreeComeBackUnchanged) {
    CMRZ mrz;
    std::mt19937 random(17);
    for (int n = 0; n < 200; ++n) {
        const int kind = n % 2 ? 3 : 2;
        const testsupport::GeneratedZone zone = testsupport::GenerateZone(random, kind, false);
        auto line1 = OcrLine(W(zone.lines[0])), line2 = OcrLine(W(zone.lines[1]));
        for (_OCR_RESULT& r : line2) ReadUncertainly(r, testsupport::RandomZoneChars(random, 1)[0]);
        if (kind == 3) {
            mrz.ModifyPPMRZ(line1, line2, false);
        } else {
            mrz.ModifyVSMRZ(line1, line2, false);
        }
        ASSERT_EQ(N(OcrText(line2)), zone.lines[1]) << "zone " << n;
    }
}

// A letter O or I printed in a document or personal number beside a letter and read as 0 or 1,
// about as well as the letter: the digit stays and the field fails.  A number printed with that
// digit and a check digit computed for the letter (a void specimen's) is read the same, and it
// must come back failing: a digit read first is never settled into a letter.
TEST(MRZCorrection, DigitsReadUncertainlyForPrintedLettersOfANumberStay) {
    CMRZ mrz;
    const std::string printed = PassportLine2("62OH7QYF1", "UTO", "800101", 'M', "300101", "5X5OK<<<<<<<<<");
    const struct {
        const char* what;
        std::vector<int> misread;
        bool uncertain;
        int failingCheck;  // -1 none; else the check digit printed wrong
        bool settled;
    } cases[] = {
        {"document number", {2}, true, -1, false},
        {"personal number", {31}, true, -1, false},
        {"both", {2, 31}, true, -1, false},
        {"read surely", {2}, false, -1, false},
        {"a failing printed digit", {2}, true, 9, false},
    };
    for (const auto& c : cases) {
        std::string want = printed;
        if (c.failingCheck >= 0) want[c.failingCheck] = static_cast<char>('0' + (want[c.failingCheck] - '0' + 2) % 10);
        std::string read = want;
        for (int p : c.misread) read[p] = want[p] == 'O' ? '0' : '1';
        auto line = OcrLine(W(read));
        for (int p : c.misread) {
            if (!c.uncertain) continue;
            line[p].wCandidate[1] = static_cast<uint16_t>(want[p]);
            line[p].wDistance[0] = 300;
            line[p].wDistance[1] = 310;
        }
        mrz.ModifyPPMRZ2(line, L"UTO");
        EXPECT_EQ(N(OcrText(line)), c.settled ? want : read) << c.what;
    }
    // A number printed with two O's whose values cancel in its checks (24 in a weight of 3 and one
    // of 7), one read 0 and one O, each with the other offered about as well: the O taken for a 0
    // agrees as the 0 taken for an O does, and the checks cannot say which the number prints.
    const std::string twoOs = PassportLine2("6O2O7QYF1", "UTO", "800101", 'M', "300101", "5X5OK<<<<<<<<<");
    std::string read = twoOs;
    read[1] = '0';
    auto line = OcrLine(W(read));
    for (const int p : {1, 3}) {
        line[p].wCandidate[1] = p == 1 ? L'O' : L'0';
        line[p].wDistance[0] = 300;
        line[p].wDistance[1] = 310;
    }
    mrz.ModifyPPMRZ2(line, L"UTO");
    EXPECT_EQ(N(OcrText(line)), read) << "two O's, one read 0";
}

// A document number whose O's and 0's were read about as well as each other (the other offered
// within a fifth), in each layout's number field.  Where the check digit agrees with the ties read
// more than one way (two O's at weights 7 and 3 cancel, as two 0's do) it cannot tell them, and
// the number stays as read, failing; where one way alone agrees it settles them.
TEST(MRZCorrection, TiesTheCheckDigitCannotTellStayAsRead) {
    CMRZ mrz;
    const struct {
        const char* what;
        std::string printed, read;
        bool settled;
    } cases[] = {
        {"two O's at weights 7 and 3 and a 0, all read O", "OO0594106", "OOO594106", false},
        {"three 0's, all read O", "000594106", "OOO594106", false},
        {"two O's and a 0 at weight 7 read O", "OO2059410", "OO2O59410", false},
        {"two O's at weights 3 and 7, one read 0", "6O2O7QYF1", "602O7QYF1", false},
        {"an all-digit number with one 0 read O beside 0's read so", "F000130<<", "F00O130<<", false},
        {"one 0 read O", "L898902C3", "L8989O2C3", true},
        // The one change that agrees is not taken where another character of the number was read
        // unsurely (the printed O offered 0 as well): a field with a character in doubt is not made
        // to agree by one settling change.
        {"a 0 read O beside an O read unsurely at another weight", "LO98902C3", "LO989O2C3", false},
    };
    const auto digit = [](const std::string& field) { return Digit(ReferenceDigit(field)); };
    for (const auto& c : cases)
        for (const int length : {44, 36, 30}) {
            // The zone's lines with the number printed, and its line and first place.
            std::vector<std::string> printed;
            if (length == 44) {
                printed = {"", PassportLine2(c.printed, "UTO", "740812", 'F', "120415", std::string(14, '<'))};
            } else if (length == 36) {
                std::string line2 = c.printed + digit(c.printed) + "UTO7408122F1204159<<<<<<<";
                std::string line1 = "I<UTOERIKSSON<<ANNA";
                line1.resize(36, '<');
                printed = {line1, line2 + digit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 14))};
            } else {
                const std::string line1 = "I<UTO" + c.printed + digit(c.printed) + std::string(15, '<');
                std::string line2 = "7408122F1204159UTO<<<<<<<<<<<";
                printed = {line1, line2 + digit(line1.substr(5) + line2.substr(0, 7) + line2.substr(8, 7) +
                                                line2.substr(18, 11))};
            }
            const size_t line = length == 30 ? 0 : 1, first = length == 30 ? 5 : 0;
            std::vector<std::string> read = printed;
            read[line].replace(first, c.read.size(), c.read);
            std::vector<std::vector<_OCR_RESULT>> ocr;
            for (const std::string& text : read) ocr.push_back(OcrLine(W(text)));
            for (size_t p = 0; p < c.read.size(); ++p)
                if (c.read[p] == 'O' || c.read[p] == '0') ReadUncertainly(ocr[line][first + p], c.read[p] == 'O' ? '0' : 'O');
            if (length == 44)
                mrz.ModifyPPMRZ2(ocr[1], L"UTO");
            else if (length == 36)
                mrz.ModifyVSMRZ(ocr[0], ocr[1], false);
            else
                libRURuzuKernal::mrz::ModifyTD1MRZ(ocr[0], ocr[1]);
            EXPECT_EQ(N(OcrText(ocr[line])).substr(first, c.read.size()), c.settled ? c.printed : c.read)
                << c.what << ", lines of " << length;
        }
}

// Characters of a filler's height read about as well as a filler, measured against the zone's own
// glyphs read surely.  Where the checks would see the change (an 8 in a failing field) a box well
// under the glyphs' height is a filler's.  Where they cannot (an agreeing field's K, whose value
// they weigh as a filler's; a name's letter), the zone's sure fillers must stand clearly apart
// from its sure glyphs of that character or of one a blur shortens alike (an A for a K; for a C,
// the glyphs that reach the face's height): a K whose box a blur shortened to the fillers' height,
// as it shortened the zone's other K's and A's, stays K, and so does one with no K or A read
// surely to measure it by under its own blur (near it in its line).
TEST(MRZCorrection, CharactersOfAFillersHeightReadAboutAsWellAsAFillerAreFillers) {
    CMRZ mrz;
    const std::wstring names = L"PCUTOAGHAYEV<<AFIL<<<<<<<<<<<<<<<<<<<<<<<<<<";
    const std::wstring noPointed = L"PCUTOBERG<<ELI<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<";
    const std::wstring second = W(PassportLine2("C74713798", "UTO", "820807", 'M', "280102", "B1L32D<<<<<<<<"));
    // The real frame's personal number: K's read surely beside the broken filler read K.
    const std::wstring withKs = W(PassportLine2("C27732491", "UTO", "890404", 'F', "280619", "KEK2K55<<<<<<<"));
    const struct {
        const char* what;
        const std::wstring* line1;
        const std::wstring* line2;
        int line, at;
        wchar_t read;
        int height;        // of the box, the glyphs' being 30
        bool fillerNear;   // the filler offered second within a fifth
        int pointed;       // the box of the zone's other K's and A's (30: sharp)
        bool filler;
    } cases[] = {
        {"a name's filler read C", &names, &second, 0, 18, L'C', 17, true, 30, true},
        {"an optional data's filler read 8", &names, &second, 1, 40, L'8', 25, true, 30, true},
        {"a filler read 2, the filler not offered near", &names, &second, 1, 36, L'2', 20, false, 30, false},
        {"a letter of the glyphs' height", &names, &second, 0, 17, L'L', 30, true, 30, false},
        {"a digit of nearly the glyphs' height", &names, &second, 1, 31, L'3', 26, true, 30, false},
        {"an agreeing personal number's filler read K beside K's of the glyphs' height", &names, &withKs, 1, 40, L'K', 20,
         true, 30, true},
        {"an agreeing personal number's K of a filler's height beside K's as short (a blur)", &names, &withKs, 1, 32, L'K',
         20, true, 20, false},
        {"an agreeing optional data's K of a filler's height, the names' A's of the glyphs' height far from it (under a "
         "focus gradient they may stand under another blur)", &names, &second, 1, 40, L'K', 20, true, 30, false},
        {"an agreeing optional data's K of a filler's height, the names' A's as short (a blur)", &names, &second, 1, 40,
         L'K', 20, true, 20, false},
        {"an agreeing optional data's filler read K with no K or A read surely", &noPointed, &second, 1, 40, L'K', 20, true,
         30, false},
        {"an agreeing optional data's D of a filler's height", &names, &second, 1, 33, L'D', 20, true, 30, false},
    };
    for (const auto& c : cases) {
        std::vector<_OCR_RESULT> lines[2] = {OcrLine(*c.line1, 0, 0, 20, 8, 30), OcrLine(*c.line2, 0, 60, 20, 8, 30)};
        for (auto& line : lines)
            for (size_t i = 0; i < line.size(); ++i) {
                _OCR_RESULT& r = line[i];
                const int middle = static_cast<int>((r.rcChar.top + r.rcChar.bottom) / 2);
                // Fillers stand two thirds of the height, centred; K's and A's as tall as the case
                // has them.
                const wchar_t code = static_cast<wchar_t>(r.wCandidate[0]);
                const int height = code == L'<' ? 20 : code == L'K' || code == L'A' ? c.pointed : 30;
                r.rcChar.top = middle - height / 2;
                r.rcChar.bottom = r.rcChar.top + height;
            }
        const std::wstring want(1, c.filler ? L'<' : c.read);
        _OCR_RESULT& r = lines[c.line][c.at];
        r.wCandidate[0] = static_cast<uint16_t>(c.read);
        const int64_t middle = (r.rcChar.top + r.rcChar.bottom) / 2;
        r.rcChar.top = middle - c.height / 2;
        r.rcChar.bottom = r.rcChar.top + c.height;
        if (c.fillerNear) ReadUncertainly(r, '<');
        mrz.ModifyPPMRZ(lines[0], lines[1], false);
        EXPECT_EQ(OcrText(lines[c.line]).substr(static_cast<size_t>(c.at), 1), want) << c.what;
    }
}

// Phone frames: a letter read where the layout puts a digit, and a field failing its check digit
// through one character the recogniser found about as much another.  A date's letter takes the
// digit offered however far; a check digit's only one offered within a fifth; a failing field
// takes the one candidate that makes it agree (a C read I, a 1 of a date read 0).  A date that
// agrees as read with a letter in it (a K where a 0 is printed: both count 0) keeps its letter
// where no digit offered keeps it agreeing.  Two letters of
// a personal number read about as well as digits (S and 5), which only together would agree, stay:
// one change settles a field, and "a number prints digits" decides nothing.  A letter with no digit
// offered stays, and so does a field that two candidates would settle.
TEST(MRZCorrection, DigitsWhereTheLayoutWantsThemAndTheOneSettlingCandidate) {
    CMRZ mrz;
    const std::string specimen = PassportLine2("C27732491", "UTO", "890404", 'F', "280619", "KEK2K55<<<<<<<");
    const struct {
        const char* what;
        std::vector<std::tuple<int, char, int, char, int>> reads;  // position, read, its distance, offered, distance
        bool settled;
    } cases[] = {
        {"a date's 0 read O, the 0 offered far", {{15, 'O', 300, '0', 450}}, true},
        {"a date's 4 read A, the 4 offered far", {{16, 'A', 300, '4', 500}}, true},
        {"a check digit's 5 read S, the 5 offered near", {{19, 'S', 340, '5', 351}}, true},
        {"a check digit's 5 read S, the 5 offered far", {{19, 'S', 300, '5', 450}}, false},
        {"a date's letter with no digit offered", {{15, 'O', 300, 'Q', 310}}, false},
        {"a number's C read I, the C offered near", {{0, 'I', 476, 'C', 492}}, true},
        {"an expiry's 1 read 0, the 1 offered near", {{25, '0', 415, '1', 425}}, true},
        {"an expiry's 1 read 0, the 1 offered far", {{25, '0', 300, '1', 450}}, false},
        {"a personal number's 55 read SS", {{33, 'S', 353, '5', 416}, {34, 'S', 305, '5', 340}}, false},
        {"a date's 0 read K (agreeing as read), only an 8 offered", {{15, 'K', 300, '8', 450}}, false},
        {"a date's last 0 read K (agreeing as read), only an 8 offered", {{17, 'K', 300, '8', 450}}, false},
        {"a date's last 0 read K (agreeing as read), the 0 offered far", {{17, 'K', 300, '0', 450}}, true},
    };
    for (const auto& c : cases) {
        std::string read = specimen;
        for (const auto& [p, r, d0, o, d1] : c.reads) read[static_cast<size_t>(p)] = r;
        auto line1 = OcrLine(W("P<UTOMARTIN<<ADIL<<<<<<<<<<<<<<<<<<<<<<<<<<<"));
        auto line2 = OcrLine(W(read));
        for (const auto& [p, r, d0, o, d1] : c.reads) {
            _OCR_RESULT& ch = line2[static_cast<size_t>(p)];
            ch.wCandidate[1] = static_cast<uint16_t>(o);
            ch.wDistance[0] = static_cast<uint16_t>(d0);
            ch.wDistance[1] = static_cast<uint16_t>(d1);
        }
        mrz.ModifyPPMRZ(line1, line2, false);
        EXPECT_EQ(N(OcrText(line2)), c.settled ? specimen : read) << c.what;
    }
    // Two candidates of a failing document number that each make it agree: neither is taken.
    std::string read = specimen;
    read[0] = 'I';
    auto line1 = OcrLine(W("P<UTOMARTIN<<ADIL<<<<<<<<<<<<<<<<<<<<<<<<<<<"));
    auto line2 = OcrLine(W(read));
    line2[0].wCandidate[1] = 'C';
    line2[0].wCandidate[2] = 'M';  // 'M' is worth 22 and 'C' 12 at the same weight
    line2[0].wDistance[0] = 300;
    line2[0].wDistance[1] = 310;
    line2[0].wDistance[2] = 320;
    mrz.ModifyPPMRZ(line1, line2, false);
    EXPECT_EQ(N(OcrText(line2)), read);
}

// A letter read surely in a date takes a digit its candidates offer (a date is printed in digits):
// the one that makes the date agree where one does, else the first; and the date then takes no
// other change.  A date still failing stays failing, not made to agree by a near rival elsewhere
// in it (printed 550303, read 550H03, the 5 of the year read about as well as 6: not 650203).  A
// date whose letter offers no digit takes no change either.
TEST(MRZCorrection, ADateThatTookADigitForALetterTakesNoOtherChange) {
    CMRZ mrz;
    const std::string printed = PassportLine2("KX4177513", "ISL", "550303", 'F', "300817", std::string(14, '<'));
    const struct {
        const char* what;
        std::vector<std::pair<char, int>> offered;  // the H's further candidates and their distances
        std::string birth;                          // the birth date and its check digit after
    } cases[] = {
        {"the printed 3 offered behind a 2", {{'N', 420}, {'2', 450}, {'3', 470}}, "5503034"},
        {"the printed 3 not offered", {{'N', 420}, {'2', 450}, {'M', 470}}, "5502034"},
        {"no digit offered", {{'N', 420}, {'M', 450}, {'K', 470}}, "550H034"},
    };
    for (const auto& c : cases) {
        std::string read = printed;
        read[16] = 'H';
        auto line1 = OcrLine(W("P<ISLSPECIMEN<<ANNA<<<<<<<<<<<<<<<<<<<<<<<<<"));
        auto line2 = OcrLine(W(read));
        _OCR_RESULT& h = line2[16];
        h.wDistance[0] = 300;
        for (size_t k = 0; k < c.offered.size(); ++k) {
            h.wCandidate[k + 1] = static_cast<uint16_t>(c.offered[k].first);
            h.wDistance[k + 1] = static_cast<uint16_t>(c.offered[k].second);
        }
        ReadUncertainly(line2[13], '6');  // 5 read about as well as 6: 650203 agrees
        mrz.ModifyPPMRZ(line1, line2, false);
        EXPECT_EQ(N(OcrText(line2)).substr(13, 7), c.birth) << c.what;
    }
}

// A line that comes to the repairs shifted one place on (a mark before its first glyph read as a
// character, its last character lost) is not laid out as read: its fields' letters and digits
// stand in one another's places, and a letter moved into a date or a number, made a digit, makes
// its check agree one time in ten.  Where a code's first letter reads a filler (line 1) or the
// nationality and the sex read digits (line 2), the line comes back as read, on each layout.  A
// line read right but for its sex read as a digit is repaired as before.
TEST(MRZCorrection, ALineReadShiftedByAMarkComesBackAsRead) {
    CMRZ mrz;
    const std::string passport = PassportLine2("C74713798", "UTO", "820807", 'M', "280102", "B1L32D<<<<<<<<");
    const std::string names44 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::string shifted44 = "1" + passport.substr(0, 43);
    const std::string td2 = N(std::wstring(testsupport::kTD2Line2));
    const std::string shifted36 = "1" + td2.substr(0, 35);
    // Shifted, the number reads OD2314589 and its check 7: with the O a 0 it agrees.
    const std::string shiftedTd1 = "1" + std::string("I<UTOD231458974<<<<<<<<<<<<<<<").substr(0, 29);
    const struct {
        const char* what;
        int layout;  // 44, 36 or 30
        std::string line1, line2;
        int line, at;  // the place read about as well as `other`
        char other;
        bool asRead;
    } cases[] = {
        {"a passport's line 2 shifted, the nationality's O moved into the birth date", 44, names44, shifted44, 1, 13, '0',
         true},
        {"a card's line 2 of 36 shifted, the nationality's O moved into the birth date", 36,
         N(std::wstring(testsupport::kTD2Line1)), shifted36, 1, 13, '0', true},
        {"a card's line 1 of 30 shifted, the code's O moved into the number", 30, shiftedTd1,
         N(std::wstring(testsupport::kTD1Line2)), 0, 5, '0', true},
        {"a passport's line 2 read right but for an O in the birth date and a sex read 8", 44, names44,
         passport.substr(0, 13) + "O" + passport.substr(14, 6) + "8" + passport.substr(21), 1, 13, '8', false},
    };
    for (const auto& c : cases) {
        auto line1 = OcrLine(W(c.line1)), line2 = OcrLine(W(c.line2));
        ReadUncertainly((c.line == 0 ? line1 : line2)[static_cast<size_t>(c.at)], c.other);
        if (c.layout == 44) mrz.ModifyPPMRZ(line1, line2, false);
        else if (c.layout == 36) mrz.ModifyVSMRZ(line1, line2, false);
        else libRURuzuKernal::mrz::ModifyTD1MRZ(line1, line2);
        const std::string got = N(OcrText(c.line == 0 ? line1 : line2)), read = c.line == 0 ? c.line1 : c.line2;
        if (c.asRead) EXPECT_EQ(got, read) << c.what;
        else EXPECT_NE(got.substr(13, 1), "O") << c.what;
    }
}

// A date part printed not known (its month or day two fillers) read with a 0 for one of its
// fillers: the check digits weigh the filler as the 0, so the date, the composite and every other
// check agree as read, and of 00, 0<, <0 and << only << is a month or a day.  Read so, the 0
// offered about as well as a filler, the part comes back as printed, on each layout (a passport's
// and a visa's two lines of 44, a card's and a visa's two of 36, a card's three of 30) and in
// either date.  A year read 0< may be printed 00 and stays, and so do a month 01 whose 0 was
// offered a filler, a 0 the recogniser offered no filler for, a part read 00, and a date that
// fails as read (its filler may be a misread digit).
TEST(MRZCorrection, AnUnknownMonthOrDayReadWithAZeroForAFillerComesBackAsFillers) {
    enum Layout { kPassport, kVisa44, kCard36, kVisa36, kCard30 };
    // The zone's birth or expiry date printed as `date`, its check digit and the composite after it.
    const auto setDate = [](std::vector<std::string>& zone, bool birth, const std::string& date) {
        const bool card = zone.size() == 3;
        std::string& l2 = zone[1];
        const size_t at = card ? (birth ? 0 : 8) : (birth ? 13 : 21), n = l2.size();
        l2.replace(at, 6, date);
        l2[at + 6] = Digit(ReferenceDigit(date));
        l2[n - 1] = Digit(ReferenceDigit(card ? zone[0].substr(5) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11)
                                              : l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, n - 22)));
    };
    const struct {
        const char* what;
        Layout layout;
        bool birth;
        std::string printed, read;
        bool fillerOffered;  // the 0 read offered the filler within a fifth
        bool asPrinted;      // comes back as printed (else as read)
    } cases[] = {
        {"a passport's birth month 0<", kPassport, true, "24<<28", "240<28", true, true},
        {"a passport's birth month <0", kPassport, true, "24<<28", "24<028", true, true},
        {"a passport's birth day 0<", kPassport, true, "7401<<", "74010<", true, true},
        {"a passport's expiry day <0", kPassport, false, "3105<<", "3105<0", true, true},
        {"a visa's birth month 0< (44)", kVisa44, true, "24<<28", "240<28", true, true},
        {"a card's birth month 0< (36)", kCard36, true, "59<<06", "590<06", true, true},
        {"a visa's birth month <0 (36)", kVisa36, true, "74<<<<", "74<0<<", true, true},
        {"a card's birth month 0< (30)", kCard30, true, "59<<06", "590<06", true, true},
        {"a card's expiry day 0< (30)", kCard30, false, "8307<<", "83070<", true, true},
        {"a passport's birth year 0<", kPassport, true, "<<<<<<", "0<<<<<", true, false},
        {"a card's birth year <0 (30)", kCard30, true, "<<<<<<", "<0<<<<", true, false},
        {"a passport's birth month 01, its 0 offered a filler", kPassport, true, "740112", "740112", true, false},
        {"a passport's birth month 0<, no filler offered", kPassport, true, "24<<28", "240<28", false, false},
        {"a passport's birth month 00", kPassport, true, "24<<28", "240028", true, false},
        {"a passport's birth month 06 read 0<, failing", kPassport, true, "240628", "240<28", true, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> zone;
        if (c.layout == kCard30) zone = {N(testsupport::kTD1Line1), N(testsupport::kTD1Line2), N(testsupport::kTD1Line3)};
        else if (c.layout == kCard36 || c.layout == kVisa36) zone = {N(testsupport::kTD2Line1), N(testsupport::kTD2Line2)};
        else zone = {N(testsupport::kPassportLine1), N(testsupport::kPassportLine2)};
        if (c.layout == kVisa44 || c.layout == kVisa36) zone[0][0] = 'V';
        setDate(zone, c.birth, c.printed);
        std::string read = zone[1];
        const size_t at = c.layout == kCard30 ? (c.birth ? 0 : 8) : (c.birth ? 13 : 21);
        read.replace(at, 6, c.read);
        auto line1 = OcrLine(W(zone[0])), line2 = OcrLine(W(read));
        for (size_t p = at; p < at + 6; ++p)
            if (read[p] == '0' && c.fillerOffered) ReadUncertainly(line2[p], '<');
        CMRZ mrz;
        if (c.layout == kCard30) libRURuzuKernal::mrz::ModifyTD1MRZ(line1, line2);
        else if (c.layout == kCard36 || c.layout == kVisa36) mrz.ModifyVSMRZ(line1, line2, false);
        else mrz.ModifyPPMRZ(line1, line2, c.layout == kVisa44);
        EXPECT_EQ(N(OcrText(line2)), c.asPrinted ? zone[1] : read) << c.what;
    }
}

// A failing number settles by one change only: where exactly one of the changes its characters
// read about as well as another candidate offer makes it agree, that change is its position's
// nearest candidate, and a 0 or 1 taken for O or I does not then stand alone among digits.
// Otherwise the number comes back as read, failing: a card's number of zeros printed with a
// failing check digit (some zeros read about as much an O) is not made 00000O039, a passport
// number printed with one glyph replaced is not made to agree by an O among its digits, and a 3
// read T (7 offered nearest, X further) does not become the X that agrees by chance.
TEST(MRZCorrection, AFailingNumberSettlesByItsOneNearestChangeOnly) {
    using Offer = std::pair<char, int>;  // a further candidate and its distance
    struct Read {
        int at;
        char as;
        int distance;
        std::vector<Offer> offers;
    };
    const auto readLine = [](const std::string& text, const std::vector<Read>& reads) {
        auto line = OcrLine(W(text));
        for (const Read& r : reads) {
            _OCR_RESULT& ch = line[static_cast<size_t>(r.at)];
            ch.wCandidate[0] = static_cast<uint16_t>(r.as);
            ch.wDistance[0] = static_cast<uint16_t>(r.distance);
            for (size_t k = 0; k < r.offers.size(); ++k) {
                ch.wCandidate[k + 1] = static_cast<uint16_t>(r.offers[k].first);
                ch.wDistance[k + 1] = static_cast<uint16_t>(r.offers[k].second);
            }
        }
        return line;
    };
    // A resident card's zone printed with failing check digits: the number 000000039 with 2 for 8.
    const std::string card1 = "C1USA0000000392SRC0000000039<<", card2 = "2001010F8001022SLV<<<<<<<<<<<0";
    const Read cardZero6{6, '0', 244, {{'O', 298}}}, cardZero7{7, '0', 244, {{'O', 290}}},
        cardZero8{8, '0', 193, {{'O', 239}}}, cardZero10{10, '0', 180, {{'O', 222}}}, cardZero11{11, '0', 196, {{'O', 244}}};
    const struct {
        const char* what;
        std::vector<Read> reads;
    } cards[] = {
        {"two zeros that each agree as O", {cardZero7, cardZero10}},
        {"four zeros read about as well as O, one agreeing", {cardZero6, cardZero8, cardZero10, cardZero11}},
        {"one zero between zeros that agrees as O", {cardZero10}},
    };
    for (const auto& c : cards) {
        auto l1 = readLine(card1, c.reads), l2 = OcrLine(W(card2));
        libRURuzuKernal::mrz::ModifyTD1MRZ(l1, l2);
        EXPECT_EQ(N(OcrText(l1)), card1) << c.what;
    }

    CMRZ mrz;
    const std::string specimen = N(testsupport::kPassportLine2);
    std::string replaced = specimen;  // L898902C3 printed with an A for its first 8
    replaced[1] = 'A';
    const std::string czech = PassportLine2("99003853<", "CZE", "110101", 'M', "120704", "6110101111<<<<");
    const struct {
        const char* what;
        std::string printed;
        std::vector<Read> reads;
    } passports[] = {
        {"a replaced glyph, a zero between digits agreeing as O", replaced, {{5, '0', 103, {{'O', 125}}}}},
        {"a 3 read T, 7 offered nearest and an X that agrees further",
         czech,
         {{7, 'T', 477, {{'7', 535}, {'X', 543}, {'R', 561}}}}},
        {"a 3 read T, a zero and an O read about as well as each other",
         czech,
         {{2, '0', 252, {{'O', 288}}}, {3, 'O', 189, {{'0', 195}}}, {7, 'T', 513, {{'7', 537}, {'R', 537}, {'X', 538}}}}},
        {"an O printed between digits, read as 0",
         PassportLine2("AB1O34567", "UTO", "800101", 'M', "300101", std::string(14, '<')),
         {{3, '0', 300, {{'O', 310}}}}},
        // A filler with a shade's edge across it is no glyph: every candidate it offers lies far,
        // and the A that agrees (worth 10, as a filler is worth 0) agrees by chance.
        {"a filler of the personal number read as no glyph, an A far off agreeing",
         PassportLine2("C85157385", "AZE", "721024", 'M', "260803", "3KV88GH<<<<<<<"),
         {{38, 'G', 575, {{'A', 578}, {'8', 587}, {'E', 590}}}}},
    };
    for (const auto& c : passports) {
        std::string read = c.printed;
        for (const Read& r : c.reads) read[static_cast<size_t>(r.at)] = r.as;
        auto line = readLine(c.printed, c.reads);
        mrz.ModifyPPMRZ2(line, L"UTO");
        EXPECT_EQ(N(OcrText(line)), read) << c.what;
    }
}

TEST(MRZCorrection, NumberRules) {
    CMRZ mrz;
    std::vector<CCharInfo> rules;
    auto kinds = [&](const wchar_t* code, int mode) {
        mrz.GetMRZ2NumCharInfo(rules, code, mode);
        std::vector<std::tuple<int, int, int>> out;
        for (const CCharInfo& r : rules) out.emplace_back(r.nFirst, r.nLast, r.nKind);
        return out;
    };
    using T = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(kinds(L"CHN", 1), (T{{1, 8, 0}}));
    EXPECT_EQ(kinds(L"FRA", 3), (T{{0, 1, 0}, {2, 3, 1}, {4, 8, 0}}));
    EXPECT_EQ(kinds(L"JPN", 1), (T{{2, 7, 0}, {0, 1, 1}}));
    EXPECT_EQ(kinds(L"ESP", 3), (T{{2, 6, 0}, {28, 28, 1}}));
    EXPECT_EQ(kinds(L"ESP", 2), (T{{28, 28, 1}}));
    EXPECT_EQ(kinds(L"ISL", 1), (T{{0, 0, 1}}));
    EXPECT_EQ(kinds(L"RUS", 2), T{});
    EXPECT_EQ(kinds(L"UTO", 3), T{});
    EXPECT_EQ(kinds(L"CHN", 4), T{});

    auto line = OcrLine(L"O1<S");
    line[0].wCandidate[3] = '0';
    line[1].wCandidate[1] = 'I';
    mrz.CheckMRZCHAR(line, {0, 0, 0});
    mrz.CheckMRZCHAR(line, {1, 1, 1});
    mrz.CheckMRZCHAR(line, {3, 3, 2});
    mrz.CheckMRZCHAR(line, {2, 9, 2});  // past the end: nothing
    EXPECT_EQ(OcrText(line), L"0I<<");
}

TEST(MRZCorrection, VisaLinesOf37To39AreTrimmed) {
    CMRZ mrz;
    const std::wstring text = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789XY";  // 38
    for (auto [gapAfter, want] : {std::pair{30, text.substr(0, 36)}, {2, text.substr(2)}}) {
        auto line1 = OcrLine(text.substr(0, 37));
        auto line2 = OcrLine(text);
        for (size_t i = gapAfter + 1; i < line2.size(); ++i) {
            line2[i].rcChar.left += 40;
            line2[i].rcChar.right += 40;
        }
        EXPECT_EQ(mrz.ModifyVSMRZ(line1, line2, false), 1);
        EXPECT_EQ(OcrText(line2), want) << gapAfter;
        EXPECT_EQ(line1.size(), 36u);
    }
    auto even1 = OcrLine(text.substr(0, 36)), even2 = OcrLine(text);
    mrz.ModifyVSMRZ(even1, even2, false);
    EXPECT_EQ(even2.size(), 38u);
}

// Line 2 of a zone of 36 whose document number and dates were read with O or I for 0 or 1: a
// letter read uncertainly against the digit becomes the digit where the field's check digit then
// agrees (in a date, where it is printed in digits, whatever the check digit says); a letter read
// surely, a number printed with a failing digit and a digit read for a letter printed in the number
// stay as read.  In the nationality the other way round: a 0 read uncertainly against O becomes
// the letter.
TEST(MRZCorrection, VisaLine2ReadingsUncertainBetweenLetterAndDigitAreSettled) {
    CMRZ mrz;
    auto line2Of = [](const std::string& doc, const std::string& nationality, const std::string& birth,
                      const std::string& expiry) {
        return doc + Digit(ReferenceDigit(doc)) + nationality + birth + Digit(ReferenceDigit(birth)) + "M" + expiry +
               Digit(ReferenceDigit(expiry)) + "<<<<<<<<";
    };
    const std::string printed = line2Of("AD0725981", "GBR", "760815", "061116");
    const std::string utopian = line2Of("AD0725981", "UTO", "760815", "061116");
    const std::string lettered = line2Of("ADO725981", "GBR", "760815", "061116");
    std::string wrongDigit = printed;
    wrongDigit[9] = Digit((printed[9] - '0' + 5) % 10);
    const auto other = [](char c) { return c == '0' ? 'O' : c == '1' ? 'I' : c == 'O' ? '0' : '1'; };
    const struct {
        const char* what;
        const char* line1;
        std::string printed;
        std::vector<int> misread;  // positions read as the other of the letter and the digit
        bool uncertain;            // with the printed one as close second candidate
        bool settled;              // comes back as printed
    } cases[] = {
        {"number and birth date", "VDGBRMUNIR<<", printed, {2, 15}, true, true},
        {"expiry", "VDGBRMUNIR<<", printed, {21, 23, 24}, true, true},
        {"letters read surely", "VDGBRMUNIR<<", printed, {2, 15}, false, false},
        {"a failing printed digit", "VDGBRMUNIR<<", wrongDigit, {2}, true, false},
        {"a letter printed in the number", "VDGBRMUNIR<<", lettered, {2}, true, false},
        {"nationality", "VDUTOMUNIR<<", utopian, {12}, true, true},
        {"nationality read surely", "VDUTOMUNIR<<", utopian, {12}, false, false},
        {"the French card's own layout", "IDFRAMARTIN<<", printed, {15}, true, false},
    };
    for (const auto& c : cases) {
        std::string line1 = c.line1, read = c.printed;
        line1.resize(36, '<');
        for (int p : c.misread) read[p] = other(read[p]);
        auto l1 = OcrLine(W(line1)), l2 = OcrLine(W(read));
        for (int p : c.misread) {
            if (!c.uncertain) continue;
            l2[p].wCandidate[1] = static_cast<uint16_t>(c.printed[p]);
            l2[p].wDistance[0] = 300;
            l2[p].wDistance[1] = 310;
        }
        EXPECT_EQ(mrz.ModifyVSMRZ(l1, l2, false), 1);
        EXPECT_EQ(N(OcrText(l2)), c.settled ? c.printed : read) << c.what;
    }
}

// The first two lines of a zone of three lines of 30: a document number, birth date or expiry
// date whose check digit fails is settled where an O or I was read about as well as the digit
// printed; a 0 or 1 read for a letter printed in the number, what was read surely, a field printed
// with a failing digit and lines of another length stay as read.
TEST(MRZCorrection, CardZoneReadingsUncertainBetweenLetterAndDigitAreSettled) {
    const auto withCheck = [](const std::string& field) { return field + Digit(ReferenceDigit(field)); };
    const std::string line1 = "I<UTO" + withCheck("D01125810") + "<<<<<<<<<<<<<<<";
    const std::string lettered = "I<UTO" + withCheck("DO0125810") + "<<<<<<<<<<<<<<<";
    const std::string line2 = withCheck("700815") + "F" + withCheck("310116") + "UTO<<<<<<<<<<<4";
    std::string wrongDigit = line1;
    wrongDigit[14] = Digit((line1[14] - '0' + 3) % 10);
    const auto other = [](char c) { return c == '0' ? 'O' : c == '1' ? 'I' : c == 'O' ? '0' : '1'; };
    const struct {
        const char* what;
        std::string line1, line2;
        int line;                  // 1 or 2: the line misread
        std::vector<int> misread;  // positions read as the other of the letter and the digit
        bool uncertain;            // with the printed one as close second candidate
        bool settled;              // comes back as printed
    } cases[] = {
        {"document number", line1, line2, 1, {7, 8}, true, true},
        {"birth and expiry dates", line1, line2, 2, {1, 12}, true, true},
        {"digits read surely", line1, line2, 1, {7}, false, false},
        {"a failing printed digit", wrongDigit, line2, 1, {7}, true, false},
        {"a letter printed in the number", lettered, line2, 1, {6}, true, false},
        {"a line of 31", line1 + "<", line2, 1, {7}, true, false},
    };
    for (const auto& c : cases) {
        std::string read1 = c.line1, read2 = c.line2;
        std::string& read = c.line == 1 ? read1 : read2;
        const std::string& printed = c.line == 1 ? c.line1 : c.line2;
        for (int p : c.misread) read[p] = other(read[p]);
        auto l1 = OcrLine(W(read1)), l2 = OcrLine(W(read2));
        for (int p : c.misread)
            if (c.uncertain) ReadUncertainly((c.line == 1 ? l1 : l2)[p], printed[p]);
        EXPECT_EQ(libRURuzuKernal::mrz::ModifyTD1MRZ(l1, l2), 1);
        EXPECT_EQ(N(OcrText(c.line == 1 ? l1 : l2)), c.settled ? printed : read) << c.what;
    }
}

// A zone of three lines of 30 whose own check digits agree and whose composite fails: the one
// change among the characters only the composite covers (the optional data) and its own character,
// read uncertainly, that makes it agree is taken, a 0 taken for an O too (the data prints both).  Two changes that only together agree, a letter
// read surely, a composite that agrees as read and one whose number fails leave the zone as read:
// "a number prints digits" decides nothing.
TEST(MRZCorrection, CardZoneCompositeSettlesByItsOneChange) {
    const auto withCheck = [](const std::string& field) { return field + Digit(ReferenceDigit(field)); };
    // Line 2 with its composite check digit right for line 1 and the rest of line 2.
    const auto composite = [](const std::string& l1, std::string l2) {
        l2[29] = Digit(ReferenceDigit(l1.substr(5, 25) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11)));
        return l2;
    };
    const auto with = [](std::string line, int at, char c) {
        line[static_cast<size_t>(at)] = c;
        return line;
    };
    const std::string line1 = "I<UTO" + withCheck("D01125810") + "01<9108<<<<<<<<";
    const std::string line2 = composite(line1, withCheck("700617") + "F" + withCheck("010816") + "UTO0310240<<<<0");
    // Optional data printing an O that the composite agrees with.
    const std::string lettered1 = with(line1, 16, 'O');
    const std::string lettered2 = composite(lettered1, line2);
    const char otherDigit = Digit((line2[29] - '0' + 3) % 10);
    const struct {
        const char* what;
        std::string read1, read2;                // as read
        std::vector<std::pair<int, int>> close;  // (line, position) read with the printed character a close second
        std::string printed1, printed2;
        bool settled;  // comes back as printed, else as read
    } cases[] = {
        {"an O of line 1's optional data", with(line1, 15, 'O'), line2, {{1, 15}}, line1, line2, true},
        {"a 0 of line 1's optional data printed O", with(lettered1, 16, '0'), lettered2, {{1, 16}}, lettered1,
         lettered2, true},
        {"a 0 of line 1's optional data printed O, read surely", with(lettered1, 16, '0'), lettered2, {}, lettered1,
         lettered2, false},
        {"an I of line 2's optional data", line1, with(line2, 20, 'I'), {{2, 20}}, line1, line2, true},
        {"the composite's own digit", line1, with(line2, 29, otherDigit), {{2, 29}}, line1, line2, true},
        {"two Os that only together agree", line1, with(with(line2, 21, 'O'), 24, 'O'), {{2, 21}, {2, 24}}, line1,
         line2, false},
        {"a letter read surely", line1, with(line2, 21, 'O'), {}, line1, line2, false},
        {"a composite that agrees as read", lettered1, lettered2, {{1, 16}}, lettered1, lettered2, false},
        {"a document number failing", with(with(line1, 7, '9'), 15, 'O'), line2, {{1, 15}}, with(line1, 7, '9'), line2,
         false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.read1.size(), 30u) << c.what;
        ASSERT_EQ(c.read2.size(), 30u) << c.what;
        auto l1 = OcrLine(W(c.read1)), l2 = OcrLine(W(c.read2));
        for (const auto& [line, p] : c.close)
            ReadUncertainly((line == 1 ? l1 : l2)[p], (line == 1 ? c.printed1 : c.printed2)[p]);
        EXPECT_EQ(libRURuzuKernal::mrz::ModifyTD1MRZ(l1, l2), 1);
        const std::string want = c.settled ? c.printed1 + "/" + c.printed2 : c.read1 + "/" + c.read2;
        EXPECT_EQ(N(OcrText(l1)) + "/" + N(OcrText(l2)), want) << c.what;
    }
}

// The optional data of a visa's second line, which no check digit covers, stays as read whatever
// the recogniser doubted (an O between digits may be printed so).  A card's of two lines of 36,
// covered by the composite digit, settles by the composite's one change: an O read about as well
// as the 0 printed comes back where the composite then agrees; one the composite agrees with as
// read stays.
TEST(MRZCorrection, OptionalDataSettlesOnlyByItsCompositeDigit) {
    const auto withCheck = [](const std::string& field) { return field + Digit(ReferenceDigit(field)); };
    // A second line of 36: document number, nationality, dates and optional data; on a card the
    // optional data's last place holds the composite digit.
    const auto line2Of = [&](const std::string& optional, bool card) {
        std::string line = withCheck("F00000000") + "UTO" + withCheck("031106") + "M" + withCheck("140114") + optional;
        if (card) line += Digit(ReferenceDigit(line.substr(0, 10) + line.substr(13, 7) + line.substr(21, 14)));
        return line;
    };
    const std::string visa1 = "VCUTOSPECIMEN<<SPECIMEN<<<<<<<<<<<<<", card1 = "I<UTOSPECIMEN<<SPECIMEN<<<<<<<<<<<<<";
    const std::string visaA1 = "V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::string visaA2 = "L8988901C4UTO4009078F9612109<<12345078<<<<<<";
    // A card whose optional data prints an O its composite digit agrees with.
    const std::string printedO = line2Of("<M30O70", true);
    const struct {
        const char* what;
        std::string line1, printed, read;
        std::vector<int> close;  // positions of an O or I read with 0 or 1 a close second
        bool settled;            // comes back as printed, else as read
    } cases[] = {
        {"a visa's O between digits", visa1, line2Of("<M300703", false), line2Of("<M30O703", false), {32}, false},
        {"a visa's I and two Os", visa1, line2Of("<3100713", false), line2Of("<3IOO7I3", false), {30, 31, 32, 34}, false},
        {"a card's composite then agrees", card1, line2Of("<M30070", true),
         line2Of("<M30070", true).substr(0, 32) + "O" + line2Of("<M30070", true).substr(33), {32}, true},
        {"a card printing the letter", card1, printedO, printedO, {32}, true},
        {"a visa of 44", visaA1, visaA2, visaA2.substr(0, 35) + "O" + visaA2.substr(36), {35}, false},
    };
    for (const auto& c : cases) {
        auto l1 = OcrLine(W(c.line1)), l2 = OcrLine(W(c.read));
        for (int p : c.close) ReadUncertainly(l2[p], c.read[p] == 'O' ? '0' : '1');
        CMRZ mrz;
        if (c.line1.size() == 44)
            EXPECT_EQ(mrz.ModifyPPMRZ(l1, l2, false), 1);
        else
            EXPECT_EQ(mrz.ModifyVSMRZ(l1, l2, false), 1);
        EXPECT_EQ(N(OcrText(l2)), c.settled ? c.printed : c.read) << c.what;
    }
}

// Dates and check digits hold digits only: a letter there read about as well as a digit (S and 5,
// B and 8 under a blur) becomes the digit (a date's whatever its check digit says, it is printed
// in digits; a check digit's where it was read about as well).  A check digit's letter read surely
// stays.  A card printing a failing composite keeps it failing: its expiry check digit read S takes
// the 5, and an O of its optional data, which the composite agrees with neither way, stays.
TEST(MRZCorrection, LettersReadUncertainlyInDigitFieldsAreSettled) {
    const auto withCheck = [](const std::string& field) { return field + Digit(ReferenceDigit(field)); };
    const std::string line1 = "I<UTO" + withCheck("D01125810") + "<<<<<<<<<<<<<<<";
    const std::string line2 = withCheck("730925") + "F" + withCheck("081024") + "UTO<<<<<<<<<<<4";
    std::string wrongDigit = line2;
    wrongDigit[14] = Digit((line2[14] - '0' + 3) % 10);
    // A card printing a failing composite digit (4 is computed, 5 printed), read with its expiry
    // check digit S and an O in its optional data.
    const std::string malta1 = "IDMLT9999999<<3<9999999M<999<<", malta2 = "7309258F0810245MLT0310240<<<<5";
    const std::string malta2Read = "7309258F081024SMLT031024O<<<<5";
    const struct {
        const char* what;
        std::string printed1, printed2;  // as printed
        std::string read1, read2;        // as read
        std::vector<std::pair<int, int>> close;  // (line, position) read with the printed character a close second
        bool settled;                    // comes back as printed
        std::string settledTo2 = {};     // else line 2 as it comes back, where not as printed
    } cases[] = {
        {"an expiry check digit read S", line1, line2, line1, line2.substr(0, 14) + "S" + line2.substr(15), {{2, 14}},
         true},
        {"an expiry date's 8 read B", line1, line2, line1, line2.substr(0, 9) + "B" + line2.substr(10), {{2, 9}}, true},
        {"a document number's check digit", line1, line2, line1.substr(0, 14) + "Z" + line1.substr(15), line2,
         {{1, 14}}, true},
        {"read surely", line1, line2, line1, line2.substr(0, 14) + "S" + line2.substr(15), {}, false},
        {"a failing printed digit", line1, wrongDigit, line1, wrongDigit.substr(0, 9) + "B" + wrongDigit.substr(10),
         {{2, 9}}, true},
        {"a composite printed failing", malta1, malta2, malta1, malta2Read, {{2, 14}, {2, 24}}, true,
         malta2.substr(0, 24) + "O" + malta2.substr(25)},
    };
    for (const auto& c : cases) {
        auto l1 = OcrLine(W(c.read1)), l2 = OcrLine(W(c.read2));
        for (const auto& [line, p] : c.close)
            ReadUncertainly((line == 1 ? l1 : l2)[p], (line == 1 ? c.printed1 : c.printed2)[p]);
        EXPECT_EQ(libRURuzuKernal::mrz::ModifyTD1MRZ(l1, l2), 1);
        const std::string want = c.settled ? c.printed1 + "/" + (c.settledTo2.empty() ? c.printed2 : c.settledTo2)
                                           : c.read1 + "/" + c.read2;
        EXPECT_EQ(N(OcrText(l1)) + "/" + N(OcrText(l2)), want) << c.what;
    }
}

// A passport number failing through one character read about as well as the printed one (a U
// read V): the one change that makes it agree is taken where its other characters are read surely,
// and not where one of them is read about as much another character, or far from every glyph: a
// field with another character misread agrees after one change by chance.
TEST(MRZCorrection, OneSettlingChangeOnlyAmongCharactersReadSurely) {
    const std::string printed = PassportLine2("R3A1U9K2U", "UTO", "740812", 'F', "320415", "ZE184226B<<<<<");
    std::string read = printed;
    read[8] = 'V';
    const struct {
        const char* what;
        int at;          // another character of the number, or -1
        int distance;    // read at this distance
        char rival;      // offered within a fifth of it (0: none)
        bool settles;
    } cases[] = {
        {"every other character read surely", -1, 0, 0, true},
        {"the R read about as much a P", 0, 300, 'P', false},
        {"the K read far from every glyph", 6, 520, 0, false},
        {"the A read about as much a 4", 2, 280, '4', false},
    };
    CMRZ mrz;
    for (const auto& c : cases) {
        auto line = OcrLine(W(read));
        ReadUncertainly(line[8], 'U');
        if (c.at >= 0) {
            _OCR_RESULT& r = line[static_cast<size_t>(c.at)];
            r.wDistance[0] = static_cast<uint16_t>(c.distance);
            if (c.rival) {
                r.wCandidate[1] = static_cast<uint16_t>(c.rival);
                r.wDistance[1] = static_cast<uint16_t>(c.distance + c.distance / 20);
            }
        }
        mrz.ModifyPPMRZ2(line, L"UTO");
        EXPECT_EQ(N(OcrText(line)), c.settles ? printed : read) << c.what;
    }
}
