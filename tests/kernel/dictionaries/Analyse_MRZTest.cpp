// Zone analysis: layouts, field treatments and the getters.
#include "kernel/dictionaries/Analyse_MRZ.h"

#include <gtest/gtest.h>

#include <ctime>

#include "MrzZones.h"
#include "kernel/postprocess/DateProcess.h"

using libRURuzuKernal::CAnalyse_MRZ;

namespace {

// Kept at namespace level because the clock hook is given a plain function, which cannot carry the
// time itself.
std::time_t g_now = 0;
std::time_t FixedNow() { return g_now; }

// Dates and code-form Chinese names go through the field formatters; today is 10 June 2026 local
// time, so a two-digit birth year above 26 is of the 1900s, an expiry year below 50 of the 2000s.
class AnalyseMRZ : public ::testing::Test {
protected:
    void SetUp() override {
        // tm_mon counts from 0, so 5 is June; tm_isdst of -1 leaves it to mktime to work out
        // daylight saving time.
        std::tm t{};
        t.tm_year = 2026 - 1900, t.tm_mon = 5, t.tm_mday = 10, t.tm_hour = 12, t.tm_isdst = -1;
        g_now = std::mktime(&t);
        libRURuzuKernal::dateclock::SetClock(&FixedNow);
    }
    void TearDown() override { libRURuzuKernal::dateclock::ResetClock(); }
    std::wstring Value(int i) {
        wchar_t buffer[128];
        // The length goes in as the capacity and comes back as the number of characters, so it has
        // to be set anew for each call.
        int length = 128;
        EXPECT_EQ(analyser.GetAnalyseMRZResult(i, buffer, length), 0) << i;
        return std::wstring(buffer, length);
    }
    std::wstring Name(int i) {
        wchar_t buffer[128];
        int length = 128;
        EXPECT_EQ(analyser.GetAnalyseMRZFieldName(i, buffer, length), 0) << i;
        return std::wstring(buffer, length);
    }
    // Counts by asking for one index after another until the getter answers 3, its code for an
    // index with no field. The loop step restores the length, which each successful call
    // overwrites.
    int Count() {
        int n = 0;
        wchar_t buffer[128];
        for (int length = 128; analyser.GetAnalyseMRZResult(n, buffer, length) != 3; length = 128) ++n;
        return n;
    }
    CAnalyse_MRZ analyser;
};

const std::wstring kPassport = std::wstring(testsupport::kPassportLine1) + testsupport::kPassportLine2;
const std::wstring kTD1 = std::wstring(testsupport::kTD1Line1) + testsupport::kTD1Line2 + testsupport::kTD1Line3;
const std::wstring kTD2 = std::wstring(testsupport::kTD2Line1) + testsupport::kTD2Line2;

}  // namespace

TEST_F(AnalyseMRZ, SpecimensGiveTheirFields) {
    ASSERT_EQ(analyser.Analyse_MRZ(kPassport.c_str(), 13, 1), 0);
    EXPECT_EQ(Count(), 9);
    const std::wstring passport[] = {L"P", L"L898902C3", L"ERIKSSON  ANNA MARIA", L"1974-08-12", L"2012-04-15",
                                     L"女", L"UTO", L"UTO", L""};  // no Chinese name for sub identifier 1
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Value(i), passport[i]) << i;
    // Birth and expiry dates take their own centuries: "300101" is 1930 as a birth date, 2030 as
    // an expiry date.
    std::wstring thirty = kPassport;
    thirty.replace(57, 6, L"300101");
    thirty.replace(65, 6, L"300101");
    ASSERT_EQ(analyser.Analyse_MRZ(thirty.c_str(), 13, 1), 0);
    EXPECT_EQ(Value(3), L"1930-01-01");
    EXPECT_EQ(Value(4), L"2030-01-01");

    ASSERT_EQ(analyser.Analyse_MRZ(kTD2.c_str(), 0, 0), 0);
    EXPECT_EQ(Count(), 8);
    const std::wstring td2[] = {L"I", L"D2314589", L"ERIKSSON  ANNA MARIA", L"1974-08-12", L"2012-04-15",
                                L"女", L"UTO", L"UTO"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Value(i), td2[i]) << i;
    wchar_t buffer[8];
    int length = 8;
    // Index 8 is one past the last of the eight fields.
    EXPECT_EQ(analyser.GetAnalyseMRZResult(8, buffer, length), 3);

    ASSERT_EQ(analyser.Analyse_MRZ(kTD1.c_str(), 2009, 0), 0);
    EXPECT_EQ(Count(), 12);
    EXPECT_EQ(Value(0), L"I");
    EXPECT_EQ(Value(1), L"D23145890");
    EXPECT_EQ(Value(2), L"ERIKSSON  ANNA MARIA");
    EXPECT_EQ(Value(3), L"1974-08-12");
    EXPECT_EQ(Value(4), L"2012-04-15");
    EXPECT_EQ(Value(5), L"女");
    EXPECT_EQ(Value(6), L"UTO");
    EXPECT_EQ(Value(7), L"UTO");
    // With sub identifier 0 the four extra fields exist but are empty;
    // ThreeLinePositionsByIdentifier covers sub identifiers that fill one of them.
    for (int i = 8; i < 12; ++i) EXPECT_EQ(Value(i), L"") << i;
}

TEST_F(AnalyseMRZ, OtherLengthsLeaveNoFields) {
    // A good analysis comes first, so that the count of 0 below shows a failed one discarding the
    // earlier fields.
    ASSERT_EQ(analyser.Analyse_MRZ(kPassport.c_str(), 13, 1), 0);
    EXPECT_EQ(analyser.Analyse_MRZ(kPassport.substr(0, 87).c_str(), 13, 1), 1);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(analyser.Analyse_MRZ(nullptr, 13, 1), 1);
    wchar_t buffer[8];
    int length = 8;
    EXPECT_EQ(analyser.GetAnalyseMRZFieldName(0, buffer, length), 3);
}

TEST_F(AnalyseMRZ, ChineseNamesByIdentifier) {
    // The letter form writes each character's code as four letters A-P, one hexadecimal digit
    // each ("LAKB": B0A1, 啊); the digit form as its zone and position ("1601": 啊 too).
    const std::wstring ah = L"\u554A";
    // Passport of main identifier 13, sub identifier 10201: characters 72-83 in letter form.
    std::wstring zone = kPassport;
    // A stands for 0, so L is 11 or B, A is 0, K is 10 or A, and B is 1, which gives B0A1. Twelve
    // letters make three characters.
    zone.replace(72, 12, L"LAKBLAKBLAKB");
    ASSERT_EQ(analyser.Analyse_MRZ(zone.c_str(), 13, 10201), 0);
    EXPECT_EQ(Value(8), ah + ah + ah);

    // Three-line permits: (14, 1) decodes digits 5-24, (14, 2) letters 30-45.
    std::wstring digits = kTD1;
    // Twenty digits make five characters. Zone 16 and position 01 each get hexadecimal A0 added,
    // giving B0 and A1, the same code as in the letter form.
    digits.replace(5, 20, L"16011601160116011601");
    ASSERT_EQ(analyser.Analyse_MRZ(digits.c_str(), 14, 1), 0);
    EXPECT_EQ(Value(8), ah + ah + ah + ah + ah);
    EXPECT_EQ(Value(1), L"UTO");
    std::wstring letters = kTD1;
    letters.replace(30, 16, L"LAKBLAKBLAKBLAKB");
    letters.replace(23, 6, L"300101");
    ASSERT_EQ(analyser.Analyse_MRZ(letters.c_str(), 14, 2), 0);
    EXPECT_EQ(Value(8), ah + ah + ah + ah);
    EXPECT_EQ(Value(9), letters.substr(49, 8));
    EXPECT_EQ(Value(11), letters.substr(12, 2));
    EXPECT_EQ(Value(3), L"1930-01-01");  // the birth date at 23-28
}

TEST_F(AnalyseMRZ, ThreeLinePositionsByIdentifier) {
    struct Case {
        int main, sub, field, start, count;
        // True where the field must equal the cut exactly; false where the value only has to
        // contain it.
        bool raw;
    };
    const Case cases[] = {
        {2009, 1, 10, 16, 10, true}, {2009, 2, 10, 15, 15, true}, {2009, 3, 10, 21, 9, true},
        {25, 0, 9, 49, 10, true},    {25, 0, 1, 2, 8, false},     {22, 0, 1, 2, 9, false},
        {22, 0, 2, 42, 18, false},   {1, 0, 1, 5, 9, false},
    };
    std::wstring zone;
    // Neighbouring letters differ, so a cut that is off by one gives another text. Position 49,
    // for example, holds X because 49 % 26 is 23, and ten characters from there read XYZABCDEFG.
    for (int i = 0; i < 90; ++i) zone += static_cast<wchar_t>(L'A' + i % 26);
    for (const Case& c : cases) {
        ASSERT_EQ(analyser.Analyse_MRZ(zone.c_str(), c.main, c.sub), 0);
        const std::wstring cut = zone.substr(c.start, c.count);
        if (c.raw) EXPECT_EQ(Value(c.field), cut) << c.main << "/" << c.sub;
        else EXPECT_NE(Value(c.field).find(cut), std::wstring::npos) << c.main << "/" << c.sub << " " << c.field;
    }
    ASSERT_EQ(analyser.Analyse_MRZ(zone.c_str(), 1, 0), 0);
    EXPECT_EQ(Value(0), L"");  // no document type for other identifiers
    // Position 60 holds I, which is neither M nor F and so comes through unchanged.
    EXPECT_EQ(Value(5), zone.substr(60, 1));
    // Main identifier 1: the birth date at 21-26.
    std::wstring dated = zone;
    dated.replace(21, 6, L"300101");
    ASSERT_EQ(analyser.Analyse_MRZ(dated.c_str(), 1, 0), 0);
    EXPECT_EQ(Value(3), L"1930-01-01");
}

TEST_F(AnalyseMRZ, TreatmentsAndLanguage) {
    std::wstring zone = kPassport;
    zone.replace(0, 2, L"P ");
    // The replacement is 12 + 26 = 38 characters long, exactly what it replaces, so the second
    // line stays in place. In the result the fillers between the names turn into blanks and the
    // trailing ones are gone.
    zone.replace(5, 38, std::wstring(L"SMITH<<JOHNZ") + std::wstring(26, L'<'));
    ASSERT_EQ(analyser.Analyse_MRZ(zone.c_str(), 13, 0), 0);
    EXPECT_EQ(Value(0), L"P ");  // blanks stay in the 88-character document type
    EXPECT_EQ(Value(2), L"SMITH  JOHNZ");
    std::wstring td2 = kTD2;
    td2.replace(0, 2, L"I ");
    td2.replace(5, 28, std::wstring(28, L'<'));
    ASSERT_EQ(analyser.Analyse_MRZ(td2.c_str(), 0, 0), 0);
    // Unlike the 88-character layout above, this one drops the blank after the document type.
    EXPECT_EQ(Value(0), L"I");
    // A name made up of fillers alone is not trimmed to nothing: it stays as 28 blanks.
    EXPECT_EQ(Value(2), std::wstring(28, L' '));

    for (auto [sex, lang, want] : {std::tuple{L'M', 0, L"男"}, {L'F', 0, L"女"}, {L'<', 0, L"<"},
                                   {L'X', 0, L"X"}, {L'M', 1, L"M"}, {L'F', 1, L"F"}}) {
        analyser.setLanguage(lang);
        std::wstring z = kPassport;
        z[64] = sex;
        ASSERT_EQ(analyser.Analyse_MRZ(z.c_str(), 13, 0), 0);
        EXPECT_EQ(Value(5), want);
    }
    analyser.setLanguage(1);
    EXPECT_EQ(Name(1), L"ID Number");
    // No new analysis runs between the two names, so the name follows the language set at the time
    // of the call.
    analyser.setLanguage(0);
    EXPECT_EQ(Name(1), L"证件号码");
}

TEST_F(AnalyseMRZ, GetterCapacity) {
    ASSERT_EQ(analyser.Analyse_MRZ(kPassport.c_str(), 13, 0), 0);
    wchar_t buffer[16];
    // The filling shows that a refused call leaves the buffer alone.
    for (int i = 0; i < 16; ++i) buffer[i] = L'#';
    int length = 9;  // "L898902C3" has 9 characters: no room for the terminator
    EXPECT_EQ(analyser.GetAnalyseMRZResult(1, buffer, length), 1);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(buffer[0], L'#');
    length = 10;
    EXPECT_EQ(analyser.GetAnalyseMRZResult(1, buffer, length), 0);
    EXPECT_EQ(std::wstring(buffer), L"L898902C3");
    length = 10;
    EXPECT_EQ(analyser.GetAnalyseMRZResult(1, nullptr, length), 1);
    length = 10;
    // A negative index gets the same answer as one past the last field.
    EXPECT_EQ(analyser.GetAnalyseMRZResult(-1, buffer, length), 3);
    // An empty value still needs room for its terminator, so 1 is the smallest capacity that
    // works.
    length = 1;
    EXPECT_EQ(analyser.GetAnalyseMRZResult(8, buffer, length), 0);  // the empty Chinese name
    EXPECT_EQ(length, 0);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST(AnalyseMRZDefaults, FormattersOfThePostProcessing) {
    // Without a test formatter the analysis goes through the field formatters.
    CAnalyse_MRZ analyser;
    // This test has no fixture and so runs on the real clock; it reads back the document number,
    // which does not depend on the date.
    const std::wstring zone = std::wstring(testsupport::kPassportLine1) + testsupport::kPassportLine2;
    EXPECT_EQ(analyser.Analyse_MRZ(zone.c_str(), 13, 10201), 0);
    wchar_t buffer[64];
    int length = 64;
    EXPECT_EQ(analyser.GetAnalyseMRZResult(1, buffer, length), 0);
    EXPECT_EQ(std::wstring(buffer), L"L898902C3");
}
