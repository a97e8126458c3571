// Zone checks of CMRZCheck, and the check digits of every zone check against an independent
// computation on generated zones.
#include "kernel/dictionaries/MRZCheck.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MrzZones.h"
#include "frontend/MrzVerify.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/postprocess/MRZ.h"

using libRURuzuKernal::CMRZ;
using libRURuzuKernal::CMRZCheck;
using testsupport::OcrLine;
using testsupport::OcrText;
using testsupport::RandomZoneChars;
using testsupport::ReferenceDigit;

namespace {
std::string N(const std::wstring& s) { return std::string(s.begin(), s.end()); }
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }
char Digit(int d) { return static_cast<char>('0' + d); }
}  // namespace

TEST(MRZCheck, SingleFields) {
    CMRZCheck check;
    EXPECT_TRUE(check.CheckSingleField(std::string("L898902C<3")));
    for (int pos : {1, 2, 3, 4, 5, 6}) {
        std::string changed = "L898902C<3";
        changed[pos] = changed[pos] == '9' ? '0' : static_cast<char>(changed[pos] + 1);
        EXPECT_FALSE(check.CheckSingleField(changed)) << changed;
    }
    // A last '<' stands for 0 in the narrow form only.
    EXPECT_TRUE(check.CheckSingleField(std::string("AAA<")));  // 70 + 30 + 10 = 110
    EXPECT_FALSE(check.CheckSingleField(CStdStr<wchar_t>(L"AAA<")));
    EXPECT_TRUE(check.CheckSingleField(CStdStr<wchar_t>(L"AAA0")));
    // A lower-case letter or a blank takes the value of the character before it.
    EXPECT_TRUE(check.CheckSingleField(std::string("AbC2")));
    EXPECT_TRUE(check.CheckSingleField(std::string("A C2")));
    // Empty fields have no check digit; one character compares with '0'.
    EXPECT_FALSE(check.CheckSingleField(std::string()));
    EXPECT_FALSE(check.CheckSingleField(CStdStr<wchar_t>()));
    EXPECT_TRUE(check.CheckSingleField(std::string("0")));
    EXPECT_TRUE(check.CheckSingleField(std::string("<")));
    EXPECT_FALSE(check.CheckSingleField(CStdStr<wchar_t>(L"<")));
}

TEST(MRZCheck, CountryCodeRepair) {
    CMRZCheck check;
    const std::vector<testsupport::CountryCase> cases = {
        {L"D<<", L"CHN", L"CHN", L"CHN"},
        {L"6BR", L"GBR", L"GBR", L"GBR"},
        {L"CH6", L"CHN", L"CHN", L"CHN"},
        {L"UTO", L"UT0", L"UTO", L"UTO"},
        {L"D<<", L"D<<", L"D<<", L"D<<"},
    };
    testsupport::ExpectCountryRepairs(cases, [&](auto& l1, auto& l2) { check.CheckCountryCode(l1, l2); });
    // The list holds whole entries: 249 ISO codes, then the travel-document codes.
    size_t entries = 1;
    for (wchar_t c : CMRZCheck::strCountryCode) entries += c == L',';
    EXPECT_EQ(entries, 272u);
    EXPECT_EQ(CMRZCheck::strCountryCode.substr(CMRZCheck::strCountryCode.size() - 3), L"UTO");
    EXPECT_TRUE(CMRZCheck::IsKnownCountry(L"DEU"));
    EXPECT_FALSE(CMRZCheck::IsKnownCountry(L"G,A"));
}

TEST(MRZCheck, PassportLine2AnswersEachCode) {
    CMRZCheck check;
    struct Case {
        int pos;
        char c;
        int want;
    };
    const Case cases[] = {{-1, 0, 0}, {9, '5', 1}, {19, '5', 2}, {27, '5', 3}, {42, '5', 4}, {43, '5', 5}};
    for (const Case& c : cases) {
        std::string text = N(testsupport::kPassportLine2);
        if (c.pos >= 0) text[c.pos] = c.c;
        auto line = OcrLine(W(text));
        EXPECT_EQ(check.CheckPPMRZ2(line), c.want) << c.pos;
    }
    auto shortLine = OcrLine(std::wstring(testsupport::kPassportLine2).substr(0, 30));
    EXPECT_EQ(check.CheckPPMRZ2(shortLine), 7);
    std::vector<_OCR_RESULT> empty;
    EXPECT_EQ(check.CheckPPMRZ2(empty), 7);

    // The 7-to-1 repair of a date through ModifyPPMRZ, where the 7 was read about as well as a 1;
    // one read surely stays.
    std::wstring line1 = testsupport::kPassportLine1;
    std::wstring read = testsupport::kPassportLine2;
    read[25] = L'7';  // expiry 120415 read as 120475
    auto l1 = OcrLine(line1), l2 = OcrLine(read);
    l2[25].wCandidate[1] = L'1';
    l2[25].wDistance[0] = 300;
    l2[25].wDistance[1] = 310;
    EXPECT_EQ(check.ModifyPPMRZ(l1, l2, false), 1);
    EXPECT_EQ(OcrText(l2), testsupport::kPassportLine2);
    auto sure = OcrLine(read);
    check.ModifyPPMRZ(l1, sure, false);
    EXPECT_EQ(OcrText(sure), read);
}

TEST(MRZCheck, WholeTextCheckers) {
    CMRZCheck check;
    std::vector<int> failed;
    const std::string td1 = N(std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2);
    EXPECT_EQ(check.CheckTD1(td1, failed), 0);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(check.CheckTD1(td1.substr(0, 59), failed), -1);
    std::string bad = td1;
    bad[36] = '0';
    EXPECT_EQ(check.CheckTD1(bad, failed), 11);
    EXPECT_EQ(failed, (std::vector<int>{36, 59}));

    failed.clear();
    const std::string line2 = N(testsupport::kPassportLine2);
    EXPECT_FALSE(check.CheckMRZ2(line2, failed));
    EXPECT_TRUE(failed.empty());
    bad = line2;
    bad[19] = '0';
    EXPECT_TRUE(check.CheckMRZ2(bad, failed));
    EXPECT_EQ(failed, (std::vector<int>{19, 43}));
    failed.clear();
    EXPECT_TRUE(check.CheckMRZ2(N(testsupport::kTD2Line2), failed));  // 36: no composite verdict

    std::mt19937 random(3);
    std::string permit = RandomZoneChars(random, 30);
    for (auto [first, last] : {std::pair{2, 11}, {23, 29}, {15, 21}}) {
        permit[last] = Digit(ReferenceDigit(permit.substr(first, last - first)));
    }
    failed.clear();
    EXPECT_EQ(check.Taiwan(permit, failed), 1);
    EXPECT_TRUE(failed.empty());
    permit[29] = permit[29] == '9' ? '0' : static_cast<char>(permit[29] + 1);
    EXPECT_EQ(check.HKAndMacao(permit, 2, failed), 1);
    EXPECT_EQ(failed, (std::vector<int>{29}));
    failed.clear();
    EXPECT_EQ(check.HKAndMacao(permit, 3, failed), 1);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(check.HKAndMacao("", 1, failed), 1);
    EXPECT_EQ(failed, (std::vector<int>{56, 36, 44}));
}

// Ten thousand generated zones, half of them with one changed character: every check of the
// library agrees with a computation of its own in this test.
TEST(MRZCheck, GeneratedZonesAgreeWithAnIndependentComputation) {
    std::mt19937 random(20261212);
    CMRZ mrz;
    CMRZCheck check;
    // Check characters compared as digits ('<' fails) or by value ('<' stands for 0).
    auto asDigit = [](const std::string& data, char c) { return ReferenceDigit(data) == c - '0'; };
    auto byValue = [](const std::string& data, char c) { return ReferenceDigit(data) == (c == '<' ? 0 : c - '0'); };
    int agreeing = 0;
    for (int n = 0; n < 10000; ++n) {
        const testsupport::GeneratedZone zone = testsupport::GenerateZone(random, n % 2 ? 3 : 1, n % 4 >= 2);
        bool agree = true;
        if (zone.kind == 3) {
            const std::string& l = zone.lines[1];
            const std::string composite = l.substr(0, 10) + l.substr(13, 7) + l.substr(21, 22);
            const bool digits[5] = {asDigit(l.substr(0, 9), l[9]), asDigit(l.substr(13, 6), l[19]),
                                    asDigit(l.substr(21, 6), l[27]), byValue(l.substr(28, 14), l[42]),
                                    asDigit(composite, l[43])};
            int firstFailing = 0;
            for (int k = 4; k >= 0; --k) firstFailing = digits[k] ? firstFailing : k + 1;
            auto line = OcrLine(W(l));
            agree &= mrz.CheckPPMRZ2(line) == firstFailing;
            agree &= frontend::CheckMRZ(W(l).c_str()) == firstFailing;
            // The zone verification's fields count a '<' check digit as 0.
            const bool fieldRight[5] = {byValue(composite, l[43]), byValue(l.substr(0, 9), l[9]),
                                        byValue(l.substr(13, 6), l[19]), byValue(l.substr(21, 6), l[27]),
                                        byValue(l.substr(28, 14), l[42])};
            int wantMask = 0;
            for (int bit = 0; bit < 5; ++bit) wantMask |= fieldRight[bit] ? 0 : 1 << bit;
            int mask = 0, fields[10];
            frontend::MrzVerify(13, 0, W(zone.lines[0] + l).c_str(), 88, mask, fields);
            agree &= mask == wantMask;
            agree &= check.CheckSingleField(l.substr(0, 10)) == byValue(l.substr(0, 9), l[9]);
        } else {
            const std::string z = zone.lines[0] + zone.lines[1];
            const bool allRight = asDigit(z.substr(5, 9), z[14]) && asDigit(z.substr(30, 6), z[36]) &&
                                  asDigit(z.substr(38, 6), z[44]) &&
                                  asDigit(z.substr(5, 25) + z.substr(30, 7) + z.substr(38, 7) + z.substr(48, 11), z[59]);
            auto line = OcrLine(W(z));
            std::vector<int> failed;
            agree &= (mrz.CheckTD1(line) == 0) == allRight;
            agree &= (check.CheckTD1(z, failed) == 0 && failed.empty()) == allRight;
        }
        EXPECT_TRUE(agree) << zone.lines[0] << "|" << zone.lines[1];
        agreeing += agree;
    }
    EXPECT_EQ(agreeing, 10000);
}

// The field a check digit checks, asked of any of its places: a number's or a date's own (its data
// and check character), the composite's where no field's own covers the place; nothing for a place
// no check digit covers, a visa's optional data (no composite) or lines of no layout.  And how many
// check digits cover the place: a field's own and the composite over it, the composite alone over
// a card's optional data, a visa's own alone.
TEST(MRZCheck, TheFieldTheFirstCheckDigitOverAPlaceChecksAndHowManyCoverIt) {
    const std::vector<std::wstring> card = {L"I<UTOD231458907<<<<<<<<<<<<<<<", L"7408122F1204159UTO<<<<<<<<<<<6",
                                            L"ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
    const std::vector<std::wstring> passport = {L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                                L"L898902C36UTO7408122F1204159ZE184226B<<<<<10"};
    const std::vector<std::wstring> visa = {L"VCUTODUPONT<<MARIE<<<<<<<<<<<<<<<<<<",
                                            L"F000000005UTO0311069M1401149<M300703"};
    const std::vector<std::wstring> noLayout = {L"ABC", L"DEF"};
    struct Case {
        const char* what;
        const std::vector<std::wstring>& lines;
        size_t line, position;
        size_t count;                           // places in the field
        std::pair<size_t, size_t> first, last;  // its first place and its check character
        int checks;                             // check digits covering the place
    };
    const Case cases[] = {
        {"a card's number", card, 0, 8, 10, {0, 5}, {0, 14}, 2},
        {"a card's number's check digit", card, 0, 14, 10, {0, 5}, {0, 14}, 2},
        {"a card's birth date", card, 1, 2, 7, {1, 0}, {1, 6}, 2},
        {"a card's optional data", card, 0, 20, 25 + 7 + 7 + 11 + 1, {0, 5}, {1, 29}, 1},
        {"a passport's number", passport, 1, 3, 10, {1, 0}, {1, 9}, 2},
        {"a passport's personal number", passport, 1, 30, 15, {1, 28}, {1, 42}, 2},
        {"a passport's composite", passport, 1, 43, 10 + 7 + 22 + 1, {1, 0}, {1, 43}, 1},
        {"a visa's number", visa, 1, 3, 10, {1, 0}, {1, 9}, 1},
        {"a visa's expiry date", visa, 1, 23, 7, {1, 21}, {1, 27}, 1},
        {"a card's names", card, 2, 3, 0, {}, {}, 0},
        {"a passport's sex", passport, 1, 20, 0, {}, {}, 0},
        {"a visa's optional data", visa, 1, 30, 0, {}, {}, 0},
        {"lines of no layout", noLayout, 0, 1, 0, {}, {}, 0},
        {"a place past the line", passport, 1, 44, 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libRURuzuKernal::mrz::ChecksCovering(c.lines, c.line, c.position), c.checks) << c.what;
        const auto field = libRURuzuKernal::mrz::CheckedFieldOf(c.lines, c.line, c.position);
        ASSERT_EQ(field.size(), c.count) << c.what;
        if (field.empty()) continue;
        EXPECT_EQ(field.front(), c.first) << c.what;
        EXPECT_EQ(field.back(), c.last) << c.what;
    }
}

// Whether the check digits agreeing as read still agree once characters change: a change that
// breaks one does not; fillers read K (a K counts 20) or a change that mends a failing check do;
// a line of another length does not; lines of no layout have no check digit to break.
TEST(MRZCheck, AgreeingCheckDigitsStillAgreeOnlyWhereNoneBreaks) {
    const std::wstring line1 = L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
    const std::wstring line2 = L"L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    const auto with = [&](const std::wstring& second) { return std::vector<std::wstring>{line1, second}; };
    std::wstring broken = line2, cancelling = line2, failing = line2;
    broken[1] = L'9';                          // the number's check digit now fails
    cancelling[37] = L'K', cancelling[40] = L'K';  // two fillers read K: a K counts 20
    failing[9] = L'7';                          // the number's check digit read wrong
    const struct {
        const char* what;
        std::vector<std::wstring> before, after;
        bool still;
    } cases[] = {
        {"nothing changed", with(line2), with(line2), true},
        {"a number's character changed", with(line2), with(broken), false},
        {"fillers read K under the personal number's check", with(line2), with(cancelling), true},
        {"a failing check digit read right", with(failing), with(line2), true},
        {"a line of another length", with(line2), with(line2.substr(0, 36)), false},
        {"lines of no layout", {L"ABC"}, {L"ABD"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(libRURuzuKernal::mrz::AgreeingStillAgree(c.before, c.after), c.still) << c.what;
}
