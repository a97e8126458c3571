// Identity-number check and correction (CIDNumber), with the check character cross-checked
// against python-stdnum's cn.ric where Debian's python3 has it.
#include "kernel/postprocess/IDNumber.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "MrzZones.h"
#include "TestSupport.h"

using libRURuzuKernal::CIDNumber;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogUnit;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

// ISO 7064 MOD 11-2 computed the textbook way: sum of digit x 2^(17 - i) mod 11, check value
// (12 - sum) mod 11, 10 written as 'X'.
char ReferenceCheck(const std::string& first17) {
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[static_cast<size_t>(i)] - '0') * ((1 << (17 - i)) % 11);
    const int value = (12 - sum % 11) % 11;
    return value == 10 ? 'X' : static_cast<char>('0' + value);
}

std::string WithCheck(const std::string& first17) { return first17 + ReferenceCheck(first17); }
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

CRecogUnit Unit(const std::string& text, int minElements = 18) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = OcrLine(W(text));
    unit.recogInfo.locateInfo.nMinElementNum = minElements;
    return unit;
}

std::string Modified(const std::string& text, int mode, bool* answer = nullptr) {
    auto results = OcrLine(W(text));
    const bool ok = CIDNumber().ModifyIDNumber(results, mode);
    if (answer) *answer = ok;
    const std::wstring out = OcrText(results);
    return std::string(out.begin(), out.end());
}

// A valid number from a region, a birth date and a sequence whose digits avoid the given ones
// (the check character too).
std::string ValidAvoiding(const std::string& region, const std::string& birth, const std::string& avoid) {
    for (int seq = 0; seq < 1000; ++seq) {
        const std::string s = std::to_string(1000 + seq).substr(1);
        const std::string number = WithCheck(region + birth + s);
        if (number.substr(14).find_first_of(avoid) == std::string::npos) return number;
    }
    return {};
}

}  // namespace

TEST(IDNumber, StandardSampleAndGeneratedNumbersAgreeWithIso7064) {
    CIDNumber id;
    EXPECT_TRUE(id.VerifyIDNumber(OcrLine(L"11010519491231002X"), 0, 17));
    EXPECT_FALSE(id.VerifyIDNumber(OcrLine(L"11010519491231002x"), 0, 17));  // lower case is not X

    std::mt19937 random(11643);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> numbers;
    for (int n = 0; n < 1000; ++n) {
        std::string first17;
        for (int i = 0; i < 17; ++i) first17 += static_cast<char>('0' + digit(random));
        numbers.push_back(WithCheck(first17));
    }
    for (const std::string& number : numbers) {
        ASSERT_TRUE(id.VerifyIDNumber(OcrLine(W(number)), 0, 17)) << number;
        for (const char other : std::string("0123456789X")) {
            if (other == number[17]) continue;
            std::string wrong = number;
            wrong[17] = other;
            ASSERT_FALSE(id.VerifyIDNumber(OcrLine(W(wrong)), 0, 17)) << wrong;
        }
    }

    // The independent implementation of python-stdnum, when the system python has it.
    if (std::system("/usr/bin/python3 -c 'import stdnum.cn.ric' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3-stdnum not available; checked against the reference above only";
    }
    const std::string path = testsupport::TempDir() + "/numbers.txt";
    {
        std::ofstream file(path);
        for (const std::string& number : numbers) file << number << "\n";
    }
    const std::string command = "/usr/bin/python3 -c 'import sys, stdnum.cn.ric as r\n"
                                "for l in open(sys.argv[1]): print(r.calc_check_digit(l.strip()))' " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    ASSERT_EQ(pclose(pipe), 0);
    std::istringstream lines(out);
    std::string check;
    for (const std::string& number : numbers) {
        ASSERT_TRUE(std::getline(lines, check));
        EXPECT_EQ(check, number.substr(17)) << number;
    }
}

TEST(IDNumber, OutOfRangeWindowsAndCodesBelowZeroNeverVerify) {
    CIDNumber id;
    const auto valid = OcrLine(L"11010519491231002X");
    EXPECT_FALSE(id.VerifyIDNumber(valid, -1, 16));
    EXPECT_FALSE(id.VerifyIDNumber(valid, 1, 18));
    EXPECT_FALSE(id.VerifyIDNumber(valid, 0, 16));
    // Codes below '0' give a negative weighted sum: no character stands for it.
    EXPECT_FALSE(id.VerifyIDNumber(OcrLine(L"!!!!!!!!!!!!!!!!!1"), 0, 17));
    EXPECT_FALSE(id.VerifyIDNumber(OcrLine(std::wstring(17, L'\0') + L"1"), 0, 17));
}

TEST(IDNumber, SingleDigitCorrectionsByMode) {
    // A '7' at position 3 read as the number's only '1': mode 1 repairs it; without any '4' or
    // '6' mode 2 has nothing to try.
    const std::string valid = ValidAvoiding("520702", "20090325", "1");
    ASSERT_FALSE(valid.empty());
    std::string misread = valid;
    misread[3] = '1';
    bool ok = false;
    EXPECT_EQ(Modified(misread, 1, &ok), valid);
    EXPECT_TRUE(ok);
    const std::string noFourSix = ValidAvoiding("520702", "20090325", "146");
    ASSERT_FALSE(noFourSix.empty());
    std::string misread2 = noFourSix;
    misread2[3] = '1';
    EXPECT_EQ(Modified(misread2, 2, &ok), misread2);
    EXPECT_FALSE(ok);

    // The month's tens digit (position 10) read as '4': mode 2 turns it into '1', mode 1 never
    // touches position 10.
    const std::string october = ValidAvoiding("520702", "20091025", "46");
    ASSERT_FALSE(october.empty());
    std::string wrongMonth = october;
    wrongMonth[10] = '4';
    EXPECT_EQ(Modified(wrongMonth, 2, &ok), october);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Modified(wrongMonth, 1, &ok)[10], '4');  // whatever else mode 1 may find

    // Other modes try nothing.
    EXPECT_EQ(Modified(misread, 0, &ok), misread);
    EXPECT_FALSE(ok);
}

TEST(IDNumber, TrimmingToEighteenOrFifteen) {
    // Twenty characters whose positions 2-19 verify: exactly those, and the date is not touched
    // (the century 85 would otherwise become 20).
    const std::string valid = WithCheck("52070285060325012");
    bool ok = false;
    EXPECT_EQ(Modified("99" + valid, 2, &ok), valid);
    EXPECT_TRUE(ok);

    // Twenty without a valid window: the last two go and the first 18 are corrected.
    std::string corrected = Modified("5207028506032501290", 2, &ok);
    EXPECT_EQ(corrected.size(), 18u);
    EXPECT_EQ(corrected.substr(6, 4), "2006");

    // Sixteen: the end with the larger distances goes; equal distances drop the last.
    auto results = OcrLine(L"9520702850325012");
    results.front().wDistance[0] = 500;
    CIDNumber().ModifyIDNumber(results, 2);
    EXPECT_EQ(OcrText(results), L"520702850325012");
    results = OcrLine(L"5207028503250129");
    results.back().wDistance[0] = results.front().wDistance[0];
    CIDNumber().ModifyIDNumber(results, 2);
    EXPECT_EQ(OcrText(results), L"520702850325012");

    // Fifteen: month and day tens digits from the candidates, never confirmed.
    results = OcrLine(L"520702857725012");
    results[8].wCandidate[1] = '1';
    results[10].wCandidate[1] = '5';
    results[10].wCandidate[2] = '2';
    EXPECT_FALSE(CIDNumber().ModifyIDNumber(results, 1));
    EXPECT_EQ(OcrText(results), L"520702851725012");

    // Shorter lists are left alone.
    EXPECT_EQ(Modified("5207028503", 1, &ok), "5207028503");
    EXPECT_FALSE(ok);
}

TEST(IDNumber, DateRepairOfEighteenCharacters) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"520702850603250129", "520702200603250129"},  // year 8506: neither 19 nor 20, 06 -> 2006
        {"520702758503250129", "520702198503250129"},  // 7585 -> 1985
        {"520702198503250129", "520702198503250129"},  // a plausible century stays
    };
    for (const Case& c : cases) {
        auto results = OcrLine(W(c.in));
        CIDNumber().ConfirmDateCorrect(results);
        const std::wstring out = OcrText(results);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.want) << c.in;
    }
    // An 'X' inside the number takes the first digit 1-9 among candidates 2 to 5, else '1'; the
    // check character keeps its 'X'.
    auto results = OcrLine(L"5207X21985032501XX");
    results[4].wCandidate[1] = 'A';
    results[16].wCandidate[2] = '0';
    results[16].wCandidate[3] = '7';
    results[16].wCandidate[5] = '3';
    CIDNumber().ConfirmDateCorrect(results);
    EXPECT_EQ(OcrText(results), L"52071219850325017X");
    EXPECT_EQ(results[16].wCandidate[3], '7');  // the promoted candidate also stays in its place
    EXPECT_EQ(results[16].wDistance[0], 10);
}

TEST(IDNumber, FieldKeepsTheFirstConfirmedUnit) {
    const std::string valid = WithCheck("11010519491231002");
    COutPutResult field;
    field.vecFieldUnit = {Unit(valid), Unit("123")};
    CIDNumber().CheckIDNumber(field);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(OcrText(field.vecFieldUnit[0].recogInfo.vecResult), W(valid));

    // A fifteen-character unit never confirms and gives way to the next unit.
    field.vecFieldUnit = {Unit("110105491231002", 15), Unit(valid)};
    CIDNumber().CheckIDNumber(field);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(OcrText(field.vecFieldUnit[0].recogInfo.vecResult), W(valid));

    // The last unit keeps what the attempt made of it; a field without units is left alone.
    field.vecFieldUnit = {Unit("5207028506032501299")};
    CIDNumber().CheckIDNumber(field);
    ASSERT_EQ(field.vecFieldUnit.size(), 1u);
    EXPECT_EQ(field.vecFieldUnit[0].recogInfo.vecResult.size(), 18u);
    field.vecFieldUnit.clear();
    CIDNumber().CheckIDNumber(field);
    EXPECT_TRUE(field.vecFieldUnit.empty());
}
