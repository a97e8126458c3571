#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "OcrLines.h"
#include "kernel/dictionaries/CharacterRecords.h"
#include "kernel/dictionaries/VINProcessor.h"
#include "kernel/postprocess/PostProcess.h"

using namespace libRURuzuKernal;
using testsupport::OcrChar;
using testsupport::OcrLine;
using testsupport::OcrLineAt;

namespace {

using Chars = std::vector<_OCR_RESULT>;

// ISO 3779 written the other way round from the processor: the transliteration as the position
// in a 40-character table modulo 10, the weights as a text.
char IndependentCheck(const std::string& vin) {
    const std::string table = "0123456789.ABCDEFGH..JKLMN.P.R..STUVWXYZ";
    const std::string weights = "8765432X098765432";
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) {
        const int value = static_cast<int>(table.find(vin[i]) % 10);
        const int weight = weights[i] == 'X' ? 10 : weights[i] - '0';
        sum += value * weight;
    }
    const int r = sum % 11;
    return r == 10 ? 'X' : static_cast<char>('0' + r);
}

Chars Line(const std::string& text) { return OcrLine(std::wstring(text.begin(), text.end())); }

COutPutResult VehicleField(int index, const Chars& chars, tagRECT box = {}, int confidence = 0) {
    COutPutResult field;
    field.nIndex = index;
    field.rcField = box;
    field.nConfidence = confidence;
    field.vecFieldUnit.emplace_back();
    field.vecFieldUnit[0].recogInfo.vecResult = chars;
    return field;
}

std::wstring Text(const COutPutResult& field) { return CodeText(field.vecFieldUnit[0].recogInfo.vecResult); }

CRURuzuTemplate Template(int mainID = 1015, int subID = 0) {
    CRURuzuTemplate tpl;
    tpl.nMainDocumentID = mainID;
    tpl.nSubID = subID;
    return tpl;
}

}  // namespace

TEST(VINCheckRule, CheckCharacterAndAlphabet) {
    const struct {
        const char* vin;
        int valid;
    } cases[] = {
        {"1M8GDM9AXKP042788", 1},   // remainder 10: "X"
        {"1M8GDM9A0KP042788", 0},
        {"11111111111111111", 1},   // remainder 1
        {"LFV2A21K757312342", 1},   // remainder 7: "7" ...
        {"LFV2A21KX57312342", 0},   // ... and not "X"
        {"WDB1240811A123456", 1},
        {"1M8GDM9AXKP04278", 0},    // 16 characters
        {"1M8GDM9AXKP0427888", 0},  // 18 characters
        {"IM8GDM9AXKP042788", 0},   // I, O and Q are never part of a VIN
        {"1M8GDM9AXKP0Q2788", 0},
        {"1m8GDM9AXKP042788", 0},
        {"1M8GDM9AAKP042788", 0},   // the check character is a digit or X
    };
    CVINProcessor vin;
    for (const auto& c : cases) EXPECT_EQ(vin.CheckRule(Line(c.vin)), c.valid) << c.vin;
}

TEST(VINCheckRule, AgreesWithAnIndependentComputationOnGeneratedVINs) {
    const std::string alphabet = "0123456789ABCDEFGHJKLMNPRSTUVWXYZ";
    CVINProcessor vin;
    uint32_t seed = 12345;
    auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
    int valid = 0;
    for (int n = 0; n < 1000; ++n) {
        std::string text;
        for (int i = 0; i < 17; ++i) text += alphabet[next() % alphabet.size()];
        text[8] = next() % 11 == 10 ? 'X' : static_cast<char>('0' + next() % 10);
        if (n % 2 == 0) text[8] = IndependentCheck(text);  // half of them made valid
        const int expected = IndependentCheck(text) == text[8] ? 1 : 0;
        valid += expected;
        ASSERT_EQ(vin.CheckRule(Line(text)), expected) << text;
    }
    EXPECT_GT(valid, 500);
}

TEST(VINRepair, SeventeenCharacterWindows) {
    const struct {
        const char* read;
        int answer;
        const char* result;
    } cases[] = {
        {"1M8GDM9AXKP042788", 1, "1M8GDM9AXKP042788"},
        {"71M8GDM9AXKP042788", 1, "1M8GDM9AXKP042788"},  // one extra character in front
        {"1M8GDM9AXKP0427885", 1, "1M8GDM9AXKP042788"},  // one extra character behind
        {"--1M8GDM9AXKP042788--", 1, "1M8GDM9AXKP042788"},
        {"1M8GDM9AXKP04278", 0, "1M8GDM9AXKP04278"},
        {"1M8GDM9A0KP0427885", 0, "1M8GDM9A0KP0427885"},
    };
    CVINProcessor vin;
    for (const auto& c : cases) {
        Chars chars = Line(c.read);
        EXPECT_EQ(vin.processMoreThen17(chars), c.answer) << c.read;
        EXPECT_EQ(CodeText(chars), std::wstring(c.result, c.result + std::string(c.result).size())) << c.read;
    }
}

TEST(VINRepair, LeadingLPrefixAndConfusableCandidates) {
    CVINProcessor vin;
    // A Chinese VIN read with "1" in place of "L".
    Chars chars = Line("1FV2A21K257312345");
    EXPECT_EQ(vin.processSpecialLetters(chars), 1);
    EXPECT_EQ(CodeText(chars), L"LFV2A21K257312345");

    // The "YV1" prefix is accepted as read.
    chars = Line("YV1AS948191234560");
    EXPECT_EQ(vin.processSpecialLetters(chars), 1);
    EXPECT_EQ(CodeText(chars), L"YV1AS948191234560");

    // "S" read as "5": its second candidate repairs the VIN when the two distances lie close,
    // (d1 - d0) / (d1 + d0) below 0.4.
    const struct {
        uint16_t d0, d1;
        int answer;
    } scores[] = {{100, 150, 1}, {100, 230, 1}, {100, 240, 0}, {100, 400, 0}};
    for (const auto& s : scores) {
        chars = Line("L5GPC52U26F123456");
        chars[1] = OcrChar(L"5S");
        chars[1].wDistance[0] = s.d0;
        chars[1].wDistance[1] = s.d1;
        EXPECT_EQ(vin.processSpecialLetters(chars), s.answer) << s.d1;
        EXPECT_EQ(CodeText(chars), s.answer ? L"LSGPC52U26F123456" : L"L5GPC52U26F123456") << s.d1;
        if (s.answer) {
            EXPECT_EQ(chars[1].wDistance[0], s.d1);  // promoted with its distance
        }
    }

    // The third candidate is tried as well; a non-confusable character never is.
    chars = Line("L5GPC52U26F123456");
    chars[1] = OcrChar(L"5XS");
    chars[1].wDistance[0] = 100;
    chars[1].wDistance[1] = 110;
    chars[1].wDistance[2] = 120;
    EXPECT_EQ(vin.processSpecialLetters(chars), 1);
    EXPECT_EQ(CodeText(chars), L"LSGPC52U26F123456");
    chars = Line("LSGPC52U26F12345B");
    chars[16] = OcrChar(L"B6");
    EXPECT_EQ(vin.processSpecialLetters(chars), 0);
    // Only exactly 17 characters.
    chars = Line("1FV2A21K25731234");
    EXPECT_EQ(vin.processSpecialLetters(chars), 0);
}

TEST(VINFields, TheModelOrEngineFieldHoldingTheVINIsSwappedIn) {
    const tagRECT modelBox{1, 2, 3, 4}, vinBox{5, 6, 7, 8}, engineBox{9, 10, 11, 12};
    auto fields = [&](const char* model, const char* vinText, const char* engine) {
        return std::vector<COutPutResult>{VehicleField(5, Line(model), modelBox, 50),
                                          VehicleField(6, Line(vinText), vinBox, 60),
                                          VehicleField(7, Line(engine), engineBox, 70)};
    };
    CVINProcessor vin;
    CRURuzuTemplate tpl = Template();

    // The model field holds the VIN: the VIN field takes its characters, position and confidence.
    auto list = fields("1M8GDM9AXKP042788", "ABC", "4G63S4M");
    EXPECT_EQ(vin.ProcessVIN(tpl, list, 1), 1);
    EXPECT_EQ(Text(list[1]), L"1M8GDM9AXKP042788");
    EXPECT_EQ(list[1].rcField.left, modelBox.left);
    EXPECT_EQ(list[1].nConfidence, 50);
    EXPECT_EQ(Text(list[0]), L"1M8GDM9AXKP042788");

    // The engine-number field holds it: the two fields exchange characters, positions, confidences.
    list = fields("BJ7", "4G63S4M", "X1M8GDM9AXKP042788");
    EXPECT_EQ(vin.ProcessVIN(tpl, list, 1), 1);
    EXPECT_EQ(Text(list[1]), L"1M8GDM9AXKP042788");
    EXPECT_EQ(Text(list[2]), L"4G63S4M");
    EXPECT_EQ(list[1].rcField.left, engineBox.left);
    EXPECT_EQ(list[2].rcField.left, vinBox.left);
    EXPECT_EQ(list[1].nConfidence, 70);
    EXPECT_EQ(list[2].nConfidence, 60);

    // Neither holds one: nothing changes.
    list = fields("BJ7", "4G63S4M", "123");
    EXPECT_EQ(vin.ProcessVIN(tpl, list, 1), 0);
    EXPECT_EQ(Text(list[1]), L"4G63S4M");

    // Main identifier 6 with sub identifier 1: the VIN is still repaired, but no field is swapped.
    CRURuzuTemplate fixed = Template(6, 1);
    list = fields("1M8GDM9AXKP042788", "4G63S4M", "X1M8GDM9AXKP042788");
    EXPECT_EQ(vin.ProcessVIN(fixed, list, 1), 1);
    EXPECT_EQ(Text(list[1]), L"4G63S4M");
    list = fields("BJ7", "71M8GDM9AXKP042788", "123");
    EXPECT_EQ(vin.ProcessVIN(fixed, list, 1), 1);
    EXPECT_EQ(Text(list[1]), L"1M8GDM9AXKP042788");
}

TEST(VINFields, EngineNumberStartsUnderTheVIN) {
    // VIN characters 10 wide with gaps of 2 from x = 100: the limit is 100 - 2 x (10 + 2) = 76.
    const Chars vinChars = OcrLineAt(L"1M8GDM9AXKP042788", 100, 12, 10, 20);
    Chars engine = OcrLineAt(L"AB4G63S4M", 52, 12, 10, 20);  // lefts 52, 64, 76, ...
    std::vector<COutPutResult> fields{VehicleField(6, vinChars), VehicleField(7, engine)};
    CVINProcessor vin;
    CRURuzuTemplate tpl = Template();
    EXPECT_EQ(vin.ProcessEngineNo(tpl, fields, 1), 1);
    EXPECT_EQ(Text(fields[1]), L"4G63S4M");

    // A VIN that does not check, a fixed template, or an empty field: nothing is trimmed.
    fields = {VehicleField(6, OcrLineAt(L"1M8GDM9A0KP042788", 100, 12, 10, 20)), VehicleField(7, engine)};
    EXPECT_EQ(vin.ProcessEngineNo(tpl, fields, 1), 1);
    EXPECT_EQ(Text(fields[1]), L"AB4G63S4M");
    fields = {VehicleField(6, vinChars), VehicleField(7, engine)};
    CRURuzuTemplate fixed = Template(6, 1);
    EXPECT_EQ(vin.ProcessEngineNo(fixed, fields, 1), 1);
    EXPECT_EQ(Text(fields[1]), L"AB4G63S4M");
    fields = {VehicleField(6, vinChars), VehicleField(7, {})};
    EXPECT_EQ(vin.ProcessEngineNo(tpl, fields, 1), 0);
    // Hostile coordinates do not overflow the sums.
    Chars far = vinChars;
    for (_OCR_RESULT& r : far) r.rcChar = tagRECT{INT64_MIN, 0, INT64_MAX, 1};
    fields = {VehicleField(6, far), VehicleField(7, engine)};
    EXPECT_EQ(vin.ProcessEngineNo(tpl, fields, 1), 1);
}

// Dates: characters 10 x 20 at a pitch of 12, separators taking a character's place; a space
// leaves a place empty.
TEST(VehicleDate, DigitsPlacedIntoYearMonthAndDay) {
    const struct {
        const wchar_t* read;
        const wchar_t* thirdCandidates;  // further candidates of the character at position 2
        int answer;
        const wchar_t* result;
    } cases[] = {
        {L"2019年05月12日", L"", 1, L"20190512"},
        {L"2019.05.12", L"", 1, L"20190512"},
        {L"2079年05月12日", L"71", 1, L"20190512"},  // slot 2 takes its candidate 1
        {L"2079年05月12日", L"75", 1, L"20790512"},  // no 0, 1, 8 or 9 among them: stays 7
        {L"2019年 5月12日", L"", 1, L"20190512"},    // the month's first digit filled with 0
        {L"2019年 2月12日", L"", 1, L"2019年2月12日"},  // the month's first digit left open
        {L"2019年5月", L"", 0, L"2019年5月"},       // five digits
        {L"19年5月", L"", 0, L"19年5月"},           // fewer than six characters
        {L"2019年13月12日", L"", 1, L"20191312"},    // month 13 without a further candidate
        {L"2019年12月42日", L"", 1, L"20191242"},
    };
    CVINProcessor vin;
    CRURuzuTemplate tpl = Template();
    for (const auto& c : cases) {
        Chars chars = OcrLineAt(c.read, 0, 12, 10, 20);
        if (c.thirdCandidates[0]) chars[2] = OcrChar(c.thirdCandidates), chars[2].rcChar = tagRECT{24, 0, 34, 20};
        std::vector<COutPutResult> fields{VehicleField(21, chars)};
        EXPECT_EQ(vin.ProcessDate(tpl, fields, 0), c.answer) << c.read;
        EXPECT_EQ(Text(fields[0]), c.result) << c.read;
    }
}

TEST(VehicleDate, PlausibilityRepairsFromFurtherCandidates) {
    CVINProcessor vin;
    CRURuzuTemplate tpl = Template();
    auto date = [&](int position, const wchar_t* candidates) {
        Chars chars = OcrLineAt(L"2019年05月12日", 0, 12, 10, 20);
        const tagRECT box = chars[position].rcChar;
        chars[position] = OcrChar(candidates);
        chars[position].rcChar = box;
        std::vector<COutPutResult> fields{VehicleField(21, chars)};
        vin.ProcessDate(tpl, fields, 0);
        return Text(fields[0]);
    };
    EXPECT_EQ(date(5, L"3"), L"20193512");      // month 3x is possible only by its candidates: kept
    EXPECT_EQ(date(5, L"31"), L"20191512");     // month's first digit 3 takes candidate 1
    EXPECT_EQ(date(6, L"0"), L"20190012");      // month 00: its second digit has no other candidate
    EXPECT_EQ(date(6, L"07"), L"20190712");     // month 00 takes the first candidate that is not 0
    EXPECT_EQ(date(8, L"52"), L"20190522");     // day 5x takes candidate 2
    EXPECT_EQ(date(0, L"7"), L"20190512");      // a year beginning 70.. becomes 20..
    // A fixed template's dates are left alone.
    CRURuzuTemplate fixed = Template(6, 1);
    std::vector<COutPutResult> fields{VehicleField(21, OcrLineAt(L"2019年05月12日", 0, 12, 10, 20))};
    EXPECT_EQ(vin.ProcessDate(fixed, fields, 0), 1);
    EXPECT_EQ(Text(fields[0]), L"2019年05月12日");
}

TEST(VehicleFields, PostProcessorReachesTheChecks) {
    // The VIN (type 18), the engine number (19) and a date (21) of one template.
    CRURuzuTemplate tpl = Template();
    const std::vector<std::pair<int, Chars>> read{{18, Line("71M8GDM9AXKP042788")},
                                                  {19, OcrLineAt(L"AB4G63S4M", -24, 12, 10, 20)},
                                                  {21, OcrLineAt(L"2019年05月12日", 0, 12, 10, 20)}};
    tpl.vecRegion.resize(1);
    tpl.vecRegion[0].vecLine.resize(1);
    const int indexes[] = {6, 7, 21};  // the engine number is cut at the VIN of index 6
    for (size_t i = 0; i < read.size(); ++i) {
        tpl.vecOutPutResult.push_back(VehicleField(indexes[i], {}));
        tpl.vecOutPutResult.back().cellRecogType = read[i].first;
        CRecogUnit unit;
        unit.nIndex = indexes[i];
        unit.recogInfo.vecResult = read[i].second;
        tpl.vecRegion[0].vecLine[0].vecRecogUnit.push_back(unit);
    }
    CPostProcess post;
    post.RecogResultProcess(tpl, L"/data/");
    EXPECT_EQ(tpl.vecOutPutResult[0].strResult, L"1M8GDM9AXKP042788");
    EXPECT_EQ(tpl.vecOutPutResult[1].strResult, L"4G63S4M");  // the VIN has empty boxes at 0: limit 0
    EXPECT_EQ(tpl.vecOutPutResult[2].strResult, L"20190512");
}
