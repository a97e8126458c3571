#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OcrLines.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/dictionaries/HKIDNumberVerify.h"
#include "../postprocess/PostProcessFixture.h"

using namespace libRURuzuKernal;
using testsupport::OcrChar;
using testsupport::OcrLine;

namespace {

using Chars = std::vector<_OCR_RESULT>;

// The published form of the check: the number right-aligned in eight places, a blank counting
// 36, weights 9 down to 2, the check character 11 minus the remainder ("A" for 10, "0" for 11).
char IndependentCheck(const std::string& prefix) {
    std::string padded = std::string(8 - prefix.size(), ' ') + prefix;
    int sum = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = padded[i];
        const int value = c == ' ' ? 36 : (c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10);
        sum += value * static_cast<int>(9 - i);
    }
    const int check = (11 - sum % 11) % 11;
    return check == 10 ? 'A' : static_cast<char>('0' + check);
}

bool Verify(Chars& chars) { return hk_id_number_verify().verifyEx(chars); }

}  // namespace

TEST(HKIDNumber, OneAndTwoLetterNumbers) {
    const struct {
        const wchar_t* read;
        bool valid;
        const wchar_t* result;
    } cases[] = {
        {L"A123456(3)", true, L"A123456(3)"},
        {L"A123456(4)", false, L"A123456(4)"},
        {L"A123007(A)", true, L"A123007(A)"},         // check character A counts 10
        {L"AB987654(3)", true, L"AB987654(3)"},       // two letters
        {L"XA123456(8)", true, L"XA123456(8)"},
        {L"A123456(3)XY", true, L"A123456(3)"},       // noise after the number is dropped
        {L"No.A123456(3)", true, L"A123456(3)"},       // and before it
        {L"A123456[3]", true, L"A123456(3)"},         // the parentheses are written, not read
        {L"123456(3)", false, L"123456(3)"},          // fewer than ten characters
        {L"AA123456(3)", true, L"A123456(3)"},        // both forms fit: the one-letter form wins
        {L"A12345B(3)", false, L"A12345B(3)"},
    };
    for (const auto& c : cases) {
        Chars chars = OcrLine(c.read);
        EXPECT_EQ(Verify(chars), c.valid) << c.read;
        EXPECT_EQ(CodeText(chars), c.result) << c.read;
    }
}

TEST(HKIDNumber, FurtherCandidatesRepairTheNumber) {
    // A digit read as "G" with "6" second, the check read as "B" with "3" second.
    Chars chars = OcrLine(L"A12345G(B)");
    chars[6] = OcrChar(L"G66");
    chars[6].wDistance[1] = 77;
    chars[8] = OcrChar(L"B3");
    ASSERT_TRUE(Verify(chars));
    EXPECT_EQ(CodeText(chars), L"A123456(3)");
    EXPECT_EQ(chars[6].wCandidate[1], u'6');   // the other candidates stay as recognised
    EXPECT_EQ(chars[6].wDistance[0], 0);      // and so do the distances
    EXPECT_EQ(chars[6].wDistance[1], 77);

    // A digit position without a digit among its five best candidates rejects the window.
    chars = OcrLine(L"A123456(3)");
    chars[3] = OcrChar(L"BCDEF3");
    EXPECT_FALSE(Verify(chars));
    EXPECT_EQ(CodeText(chars), L"A12B456(3)");
}

TEST(HKIDNumber, AgreesWithAnIndependentComputationOnGeneratedNumbers) {
    uint32_t seed = 4242;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int n = 0; n < 1000; ++n) {
        std::string prefix;
        const bool twoLetters = next() % 3 == 0;
        for (int i = 0; i < (twoLetters ? 2 : 1); ++i) prefix += static_cast<char>('A' + next() % 26);
        for (int i = 0; i < 6; ++i) prefix += static_cast<char>('0' + next() % 10);
        const char right = IndependentCheck(prefix);
        const char check = n % 2 ? right : "0123456789A"[next() % 11];
        const std::string number = prefix + "(" + check + ")";
        // Which number the field reads as: the one-letter tail is tried before the whole.
        std::string expected;
        if (IndependentCheck(prefix.substr(prefix.size() - 7)) == check) {
            expected = number.substr(number.size() - 10);
        } else if (check == right) {
            expected = number;
        }
        Chars chars = OcrLine(std::wstring(number.begin(), number.end()));
        hk_id_number_verify verify;
        ASSERT_EQ(verify.verifyEx(chars), !expected.empty()) << number;
        if (!expected.empty()) {
            ASSERT_EQ(CodeText(chars), std::wstring(expected.begin(), expected.end())) << number;
        }

        // The older one-letter search agrees on one-letter numbers.
        if (!twoLetters) {
            Chars again = OcrLine(std::wstring(number.begin(), number.end()));
            ASSERT_EQ(verify.verify(again), check == right) << number;
        }
    }
}

TEST(HKIDNumber, FieldsWithoutUnitsAreLeftAlone) {
    COutPutResult field;
    hk_id_number_verify verify;
    EXPECT_FALSE(verify.process(field));
    field.vecFieldUnit.emplace_back();
    field.vecFieldUnit[0].recogInfo.vecResult = OcrLine(L"xxA123456(3)");
    EXPECT_TRUE(verify.process(field));
    EXPECT_EQ(CodeText(field.vecFieldUnit[0].recogInfo.vecResult), L"A123456(3)");
    Chars out;
    EXPECT_FALSE(verify.verifyLocal(field.vecFieldUnit[0].recogInfo.vecResult, 1, 10, out));  // past the end
    EXPECT_FALSE(verify.verifyLocal(field.vecFieldUnit[0].recogInfo.vecResult, -1, 8, out));
}

TEST(HKIDNumber, PostProcessorReachesTheCheck) {
    CPostProcess post;
    CRecogUnit unit;
    unit.recogInfo.vecResult = OcrLine(L"HKA123456(3)");
    EXPECT_EQ(postprocess_test::Processed(post, 28, {unit}, L"/data/"), L"A123456(3)");
}
