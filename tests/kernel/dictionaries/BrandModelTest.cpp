#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MrzZones.h"
#include "TestSupport.h"
#include "../flow/LocateCharFixture.h"
#include "kernel/dictionaries/Address.h"
#include "kernel/dictionaries/BrandModel.h"

using namespace libRURuzuKernal;
using testsupport::OcrText;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

// One unit: characters 20 x 30 side by side (gap 2) from x = 0, their rectangles also in the
// locate info, one kernel choice each.
CRecogUnit Unit(const std::wstring& text) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = testsupport::OcrLine(text, 0, 0, 20, 2, 30);
    for (const _OCR_RESULT& r : unit.recogInfo.vecResult) unit.recogInfo.locateInfo.vecRect.push_back(r.rcChar);
    unit.recogInfo.vecKernalIndex.assign(text.size(), KERNALINDEX{});
    return unit;
}

COutPutResult Field(const std::vector<std::wstring>& texts) {
    COutPutResult field;
    for (const std::wstring& t : texts) field.vecFieldUnit.push_back(Unit(t));
    return field;
}

std::wstring Text(const COutPutResult& field, size_t unit = 0) { return OcrText(field.vecFieldUnit[unit].recogInfo.vecResult); }

class BrandModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CBrandModel::Free();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
        m_path = Write({L"解放", L"解放牌", L"东风 牌", L"一汽解放牌"});
    }
    void TearDown() override {
        CBrandModel::Free();
    }
    CStdStr<wchar_t> Write(const std::vector<std::wstring>& lines) {
        return CStdStr<wchar_t>(testsupport::WriteDictionary(*m_data, "IDCDF/BrandModel.dat", lines));
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CStdStr<wchar_t> m_path;
    CBrandModel m_brand;
};

}  // namespace

TEST_F(BrandModelTest, BrandMarkLookAlikes) {
    // 啤 as the second candidate of a Chinese character: only the first such character changes.
    COutPutResult field = Field({L"东风甲CA", L"丙X"});
    field.vecFieldUnit[0].recogInfo.vecResult[2].wCandidate[1] = u'啤';
    field.vecFieldUnit[1].recogInfo.vecResult[0].wCandidate[2] = u'髀';
    int position = -1;
    m_brand.ReplaceOutPutResultChar(field, position);
    EXPECT_EQ(Text(field, 0), L"东风牌CA");
    EXPECT_EQ(Text(field, 1), L"丙X");
    EXPECT_EQ(position, 2);

    // The fourth candidate does not count, nor does a Latin character; a 牌 in the first unit
    // leaves everything alone.
    COutPutResult later = Field({L"东风甲", L"X"});
    later.vecFieldUnit[0].recogInfo.vecResult[2].wCandidate[3] = u'牌';
    later.vecFieldUnit[1].recogInfo.vecResult[0].wCandidate[1] = u'牌';
    m_brand.ReplaceOutPutResultChar(later, position);
    EXPECT_EQ(Text(later, 0), L"东风甲");
    EXPECT_EQ(Text(later, 1), L"X");
    COutPutResult marked = Field({L"东风牌碑"});
    m_brand.ReplaceOutPutResultChar(marked, position);
    EXPECT_EQ(Text(marked), L"东风牌碑");
}

TEST_F(BrandModelTest, MissingHyphenIsPutBack) {
    // A gap of 30 after A (limit 15) holding a bar 14 x 4 (at least 10 wide, 2 high).
    COutPutResult field = Field({L"解放牌CA1091"});
    CRecogInfo& info = field.vecFieldUnit[0].recogInfo;
    for (size_t i = 5; i < 9; ++i) {
        info.vecResult[i].rcChar.left += 28, info.vecResult[i].rcChar.right += 28;
        info.locateInfo.vecRect[i] = info.vecResult[i].rcChar;
    }
    info.ptOffset = {100, 50};
    const int64_t gapLeft = info.locateInfo.vecRect[4].right;  // 108
    info.imgWork3 = testsupport::MakeImage(220, 30, 1, [&](int x, int y, int) {
        return x >= gapLeft + 8 && x < gapLeft + 22 && y >= 14 && y < 18;
    });
    m_brand.CheckCharLinker(field);
    EXPECT_EQ(Text(field), L"解放牌CA-1091");
    ASSERT_EQ(info.locateInfo.vecRect.size(), 10u);
    EXPECT_EQ(info.vecKernalIndex.size(), 10u);
    EXPECT_EQ(info.locateInfo.vecRect[5].left, gapLeft + 8);
    EXPECT_EQ(info.locateInfo.vecRect[5].top, 14);
    EXPECT_EQ(info.vecResult[5].rcChar.left, gapLeft + 108);
    EXPECT_EQ(info.vecResult[5].wDistance[0], 100);

    // A dot (too narrow) or a short unit is left alone; so is a unit whose rectangles are missing.
    COutPutResult dot = Field({L"解放牌CA1091"});
    CRecogInfo& dotInfo = dot.vecFieldUnit[0].recogInfo;
    dotInfo.locateInfo.vecRect[5].left += 28, dotInfo.locateInfo.vecRect[5].right += 28;
    dotInfo.imgWork3 = testsupport::MakeImage(220, 30, 1, [&](int x, int y, int) {
        return x >= gapLeft + 8 && x < gapLeft + 12 && y >= 14 && y < 18;
    });
    m_brand.CheckCharLinker(dot);
    EXPECT_EQ(Text(dot), L"解放牌CA1091");
    COutPutResult bare = Field({L"解放牌CA1091"});
    bare.vecFieldUnit[0].recogInfo.locateInfo.vecRect.clear();
    bare.vecFieldUnit[0].recogInfo.imgWork3 = info.imgWork3;
    m_brand.CheckCharLinker(bare);
    EXPECT_EQ(Text(bare), L"解放牌CA1091");
}

TEST_F(BrandModelTest, BrandEntries) {
    ASSERT_EQ(m_brand.LoadModelFile(CBrandModel::m_vecBrandModel, m_path), 1);
    ASSERT_EQ(CBrandModel::m_vecBrandModel.size(), 4u);
    EXPECT_EQ(CBrandModel::m_vecBrandModel[2], W(L"东风牌"));

    // Of two entries found whole, the longer wins.
    std::vector<CWideChars> candidates;
    EXPECT_EQ(m_brand.FindMaxMatchModel(testsupport::OcrLine(L"解放牌CA1091"), CBrandModel::m_vecBrandModel, candidates), 3);
    EXPECT_EQ(candidates, (std::vector<CWideChars>{W(L"解放牌")}));

    struct Case {
        std::wstring text;
        std::wstring expected;
        int length, shift;
    };
    const Case cases[] = {
        {L"解放牌CA10", L"解放牌CA10", 3, 0},
        {L"X解放牌CA10", L"解放牌CA10", 3, -1},  // the stray character in front goes
        {L"东风CA10", L"东风牌A10", 3, 0},        // 东风牌 over 东风C: best count 2 of 3
        {L"ABCD", L"ABCD", 0, 0},                 // nothing reaches half an entry
    };
    for (const Case& c : cases) {
        auto chars = testsupport::OcrLine(c.text, 0, 0, 20, 2, 30);
        m_brand.m_nModelLen = m_brand.m_nModelShift = 0;
        m_brand.MatchModel(chars);
        EXPECT_EQ(OcrText(chars), c.expected);
        EXPECT_EQ(m_brand.m_nModelLen, c.length);
        EXPECT_EQ(m_brand.m_nModelShift, c.shift);
    }

    // A second candidate completes an entry of the best group.
    auto chars = testsupport::OcrLine(L"解故牌CA", 0, 0, 20, 2, 30);
    chars[1].wCandidate[1] = u'放';
    m_brand.MatchModel(chars);
    EXPECT_EQ(OcrText(chars), L"解放牌CA");
}

TEST_F(BrandModelTest, WideCharacterInTheModelIsCutAndReadAgain) {
    // The flow's character locator reads each piece with the scripted engine: a Chinese character
    // first, the letter M (left piece) or N (right piece) second.
    locatechartest::ScriptedEngineGuard engine;
    engine->answer = [](const tagRECT& r) {
        return locatechartest::Reading{u'林', 10, static_cast<uint16_t>(r.right <= 130 ? 'M' : 'N'), 20};
    };
    COutPutResult field = Field({L"解放牌CA林"});
    CRecogInfo& info = field.vecFieldUnit[0].recogInfo;
    locatechartest::ReadableByScriptedEngine(info, 160, 30, 60);
    info.vecResult[5].rcChar = info.locateInfo.vecRect[5] = {110, 0, 150, 30};  // 40 x 30
    info.ptOffset = {7, 9};
    // Two blobs inside the wide box, columns 110-125 and 134-149, with a clear gap between.
    info.locateInfo.imgLocate = testsupport::MakeImage(160, 30, 1, [](int x, int y, int) {
        return y >= 5 && y < 25 && ((x >= 110 && x < 126) || (x >= 134 && x < 150));
    });
    EXPECT_EQ(m_brand.CheckModel(field, m_path), 0);
    EXPECT_EQ(Text(field), L"解放牌CAMN");
    ASSERT_EQ(info.locateInfo.vecRect.size(), 7u);
    EXPECT_EQ(info.locateInfo.vecRect[5].right, 125);
    EXPECT_EQ(info.locateInfo.vecRect[6].left, 134);
    EXPECT_EQ(info.vecResult[6].rcChar.left, 141);  // moved by the item's offset
    EXPECT_EQ(info.vecResult[5].wCandidate[1], u'林');  // the Latin candidate came first
    EXPECT_EQ(info.vecKernalIndex[6].nMainType, 10);     // the reading's kernel choice
    EXPECT_GT(info.vecKernalIndex[6].nConfidence, 0);

    // A narrow character is not cut; without a kernel to read the pieces nothing is cut.
    COutPutResult narrow = Field({L"解放牌CA林"});
    narrow.vecFieldUnit[0].recogInfo.locateInfo.imgLocate = info.locateInfo.imgLocate;
    locatechartest::ReadableByScriptedEngine(narrow.vecFieldUnit[0].recogInfo, 160, 30, 60);
    m_brand.CheckModel(narrow, m_path);
    EXPECT_EQ(Text(narrow), L"解放牌CA林");
    COutPutResult unread = Field({L"解放牌CA林"});
    unread.vecFieldUnit[0].recogInfo.vecResult[5].rcChar = {110, 0, 150, 30};
    unread.vecFieldUnit[0].recogInfo.locateInfo.vecRect[5] = {110, 0, 150, 30};
    unread.vecFieldUnit[0].recogInfo.locateInfo.imgLocate = info.locateInfo.imgLocate;
    m_brand.CheckModel(unread, m_path);
    EXPECT_EQ(Text(unread), L"解放牌CA林");
}

TEST_F(BrandModelTest, SplitAtTheWeakestColumn) {
    const CRawImage image = testsupport::MakeImage(60, 20, 1, [](int x, int, int) { return x != 30 && x != 31; });
    std::vector<tagRECT> rects{{10, 0, 52, 20}};  // w 42: columns 12 to 29 of the box scanned
    m_brand.SplitCcW(image, rects, 0);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].right, 10 + 20 - 1);
    EXPECT_EQ(rects[1].left, rects[0].right + 2 + 1);  // two clear columns skipped
    EXPECT_EQ(rects[1].right, 52);

    // Outside the image, or a one-column box: nothing sensible to cut, nothing read outside.
    std::vector<tagRECT> outside{{100, 0, 140, 20}};
    m_brand.SplitCcW(image, outside, 0);
    EXPECT_EQ(outside.size(), 1u);
    std::vector<tagRECT> thin{{5, 0, 6, 20}};
    m_brand.SplitCcW(image, thin, 0);
    for (const tagRECT& r : thin) EXPECT_LE(r.left, r.right);
    m_brand.SplitCcW(image, thin, 7);
}

TEST_F(BrandModelTest, MissingOrHostileBrandFiles) {
    COutPutResult field = Field({L"东风甲CA"});
    field.vecFieldUnit[0].recogInfo.vecResult[2].wCandidate[1] = u'脾';
    EXPECT_EQ(m_brand.CheckModel(field, L"/nowhere/BrandModel.dat"), 0);
    EXPECT_EQ(Text(field), L"东风牌CA");  // the other steps still run
    EXPECT_EQ(m_brand.MatchMaxModel(field, L"/nowhere/BrandModel.dat"), 0);

    std::mt19937 random(11);
    for (int n = 0; n < 20; ++n) {
        std::string bytes(static_cast<size_t>(random() % 300), '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 3 == 0 ? (random() % 2 ? '\r' : '\n') : random());
        CBrandModel::Free();
        const auto path = CStdStr<wchar_t>(m_data->WriteRaw("IDCDF/BrandModel.dat", bytes).c_str());
        COutPutResult f = Field({L"解放牌CA1091", L"", L"X"});
        m_brand.CheckModel(f, path);
        EXPECT_LE(f.vecFieldUnit[0].recogInfo.vecResult.size(), 400u);
    }
}

namespace libRURuzuKernal {
namespace {

// The first and last paired rows of a match list with their columns; -1 everywhere and 1 when
// nothing is paired.
TEST(BrandModelMatchIndex, FirstAndLastPairedRows) {
    struct Case {
        std::vector<CMatch> match;
        int result;
        std::vector<int> rows;  // first row, last row, first column, last column
    };
    const Case cases[] = {
        {{CMatch{}, CMatch{3, 100}, CMatch{5, 100}}, 0, {1, 2, 3, 5}},
        {{CMatch{0, 100}, CMatch{}, CMatch{}, CMatch{7, 50}, CMatch{}}, 0, {0, 3, 0, 7}},
        {{CMatch{}, CMatch{2, 100}, CMatch{}}, 0, {1, 1, 2, 2}},
        {{CMatch{}, CMatch{}}, 1, {-1, -1, -1, -1}},
        {{}, 1, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        int a = 9, b = 9, x = 9, y = 9;
        EXPECT_EQ(CBrandModel::FindMatchIndex(a, b, x, y, c.match), c.result);
        EXPECT_EQ(std::vector<int>({a, b, x, y}), c.rows);
    }
}

}  // namespace
}  // namespace libRURuzuKernal
