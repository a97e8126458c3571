// Plate-number check (CPlateNo): plate forms, the province start, the split of a wide box and
// re-reading through the flow's character locator (a scripted engine behind the item's kernels),
// the province from the address dictionary.
#include "kernel/postprocess/PlateNo.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MrzZones.h"
#include "TestSupport.h"
#include "../engines/GrayLibFixture.h"
#include "../flow/LocateCharFixture.h"
#include "kernel/flow/Recog.h"
#include "tools/render/GlyphRender.h"
#include "kernel/dictionaries/Address.h"

using libRURuzuKernal::CKernalInfo;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CPlateNo;
using libRURuzuKernal::CAddress;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::KERNALINDEX;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

// A kernel of the grey recogniser (main type 1) of the given sub type, with one character ratio.
CKernalInfo GreyKernel(int subType) {
    CKernalInfo kernel = locatechartest::ScriptedKernel(0, 60);
    kernel.kernalMainType = 1;
    kernel.nKernalSubType = subType;
    return kernel;
}

std::tuple<int64_t, int64_t, int64_t, int64_t> Sides(const tagRECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Characters are read again by the flow's character locator with the item's kernels: a scripted
// engine reads from `readings` by the left side of the box it is given (unknown boxes as 山), the
// plate kernels read with a grey dictionary; the province comes from the address dictionary's
// last corrected address.
class PlateNoTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine->answer = [this](const tagRECT& box) {
            const auto reading = readings.find(static_cast<int>(box.left));
            const uint16_t code = reading == readings.end() ? u'山' : static_cast<uint16_t>(reading->second);
            return locatechartest::Reading{code, 10, u'山', 90};
        };
        CAddress::ResetDictionaries();
        CAddress::ClearDriveMatchAddress();
    }
    void TearDown() override {
        CAddress::ResetDictionaries();
        CAddress::ClearDriveMatchAddress();
        libRURuzuKernal::CRecog::ResetRecogState();
    }

    // The address dictionary corrects an address of Shanghai (plate province 沪), which the plate
    // check then reads as the document's address.
    void RememberShanghaiAddress() {
        testsupport::DataDirectory data(testsupport::TempDir());
        auto write = [&](const char* name, const std::vector<std::wstring>& lines) {
            return CStdStr<wchar_t>(data.WriteRaw(name, testsupport::Utf16LeLines(lines)).c_str());
        };
        const CStdStr<wchar_t> provinces =
            write("IDCDF/ProvName.dat", {L"$沪", L"#上海", L"#上海市", L"$end", L"上海市:", L"浦东新区"});
        const CStdStr<wchar_t> special = write("IDCDF/Special.dat", {L"朝扬-朝阳"});
        COutPutResult address;
        CRecogUnit unit;
        unit.recogInfo.vecResult = OcrLine(L"上海市浦东新区世纪大道");
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) r.wDistance[0] = 100, r.wDistance[1] = 1000;
        address.vecFieldUnit = {unit};
        ASSERT_EQ(CAddress().CheckAddress(address, provinces, special), 0);
        wchar_t province = 0;
        ASSERT_EQ(CAddress().CheckDriveAddress(province), 0);
        ASSERT_EQ(province, L'沪');
    }

    static std::vector<COutPutResult> Field(const std::wstring& text) {
        std::vector<COutPutResult> fields(1);
        fields[0].cellRecogType = 15;
        CRecogUnit unit;
        unit.recogInfo.vecResult = OcrLine(text);
        unit.recogInfo.vecKernalIndex.resize(text.size());
        fields[0].vecFieldUnit.push_back(unit);
        return fields;
    }
    static std::vector<_OCR_RESULT>& Chars(std::vector<COutPutResult>& fields) {
        return fields[0].vecFieldUnit[0].recogInfo.vecResult;
    }

    locatechartest::ScriptedEngineGuard m_engine;
    std::map<int, wchar_t> readings;  // left side of a box read -> its character
};

}  // namespace

TEST_F(PlateNoTest, PlateForms) {
    struct Case {
        std::wstring in;
        bool special, ordinary;
        std::wstring wantSpecial, wantOrdinary;
    } cases[] = {
        {L"京A1234挂", true, false, L"京A1234挂", L""},
        {L"京A12345挂", true, true, L"京A12345挂", L"京A12345"},
        {L"京A123456挂", true, true, L"京A12345挂", L"京A123456挂"},  // eight without D or F
        {L"京A1234桂", true, false, L"京A1234挂", L""},
        {L"京A1234警", true, false, L"京A1234警", L""},
        {L"京A12345", false, true, L"", L"京A12345"},
        {L"京AD12345", false, true, L"", L"京AD12345"},
        {L"京A12345D", false, true, L"", L"京A12345D"},
        {L"京AD1234X", false, true, L"", L"京AD1234"},  // D third, but not four digits after it
        {L"京A123456", false, true, L"", L"京A123456"},  // eight without D or F: left as it was
        {L"X京A12345", false, true, L"", L"京A12345"},
        {L"京A1234", false, false, L"", L""},
        {L"1京A1234", false, false, L"", L""},  // a province with fewer than seven after it
    };
    CPlateNo plate;
    for (const Case& c : cases) {
        auto chars = OcrLine(c.in);
        EXPECT_EQ(plate.IsPlateGua(chars), c.special) << c.in.size();
        EXPECT_EQ(OcrText(chars), c.special ? c.wantSpecial : c.in);
        chars = OcrLine(c.in);
        EXPECT_EQ(plate.IsHavePlate(chars), c.ordinary) << c.in.size();
        EXPECT_EQ(OcrText(chars), c.ordinary ? c.wantOrdinary : c.in);
    }
}

TEST_F(PlateNoTest, CheckPlateNumberCorrections) {
    CPlateNo plate;
    // Special plates stay as they are.
    auto fields = Field(L"京A1234挂");
    EXPECT_EQ(plate.CheckPlateNumber(fields, 0), 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A1234挂");
    // Noise before an ordinary plate goes.
    fields = Field(L"X京A12345");
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A12345");
    // A province among the first Chinese character's candidates becomes its code.
    fields = Field(L"奥B1234");
    Chars(fields)[0].wCandidate[1] = u'奧';
    Chars(fields)[0].wCandidate[2] = u'粤';
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"粤B1234");
    // A last character with 警 among its first five candidates.
    fields = Field(L"京A1234敬");
    Chars(fields)[6].wCandidate[4] = u'警';
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A1234警");
    // No province and no address: a Chinese first character is unreadable.
    fields = Field(L"奥B1234");
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"*B1234");
    // The address gives the province: in place of the first of seven, in front of six.
    RememberShanghaiAddress();
    fields = Field(L"奥1B2345");
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"沪1B2345");
    fields = Field(L"B12345");
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"沪B12345");
    // An index outside the list changes nothing.
    EXPECT_EQ(plate.CheckPlateNumber(fields, 3), 0);
    EXPECT_EQ(plate.CheckPlateNumber(fields, -1), 0);
}

TEST_F(PlateNoTest, WideCharactersAreReadAgainWithThePlateKernels) {
    CPlateNo plate;
    // The plate kernels' dictionary (sub type 15: digits and capitals in DejaVu Sans) in the
    // engine directory; a 4 printed where the wide character was read.
    const std::string dir = graylibtest::DataDir();
    graylibtest::WriteLib(graylibtest::SansModel(), dir, "kavel_vl_digit_capitals.lib");
    libRURuzuKernal::CRecog::SetEngineDirectory(std::wstring(dir.begin(), dir.end()).c_str());
    auto font = render::Font::Open(render::DejaVuSansPath());
    ASSERT_TRUE(font);
    render::LineOptions options;
    options.pixelSize = 28;
    options.margin = 0;
    CRawImage four;
    ASSERT_TRUE(render::RenderGlyph(*font, U'4', options, four));
    auto make = [&](bool readable) {
        auto fields = Field(L"京A123山5");
        CRecogInfo& info = fields[0].vecFieldUnit[0].recogInfo;
        for (int i = 0; i < 7; ++i) info.locateInfo.vecRect.push_back(tagRECT{i * 24, 0, i * 24 + 16, 30});  // narrow
        info.locateInfo.vecRect[5] = tagRECT{122, 2, 122 + four.m_nWidth, 2 + four.m_nHeight};
        info.vecKernal = {GreyKernel(7), GreyKernel(15)};
        if (readable) {
            info.imgWork2 = locatechartest::Paper(200, 40);
            info.imgWork2.Paste(&four, tagPOINT{122, 2});
        }
        return fields;
    };
    auto fields = make(true);
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A12345");

    // Without a reading (no image to read) the character is unreadable; without plate kernels
    // nothing is read.
    fields = make(false);
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A123*5");
    fields = make(true);
    fields[0].vecFieldUnit[0].recogInfo.vecKernal.pop_back();
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A123山5");
}

TEST_F(PlateNoTest, TwoGlyphBoxIsSplitAtItsGap) {
    // Two glyphs in one 60 x 30 box: x 5-24 rows 5-24, and x 33-52 rows 8-22.
    const CRawImage image = testsupport::MakeImage(60, 30, 1, [](int x, int y, int) {
        return (x >= 5 && x <= 24 && y >= 5 && y <= 24) || (x >= 33 && x <= 52 && y >= 8 && y <= 22);
    });
    std::vector<tagRECT> boxes = {tagRECT{0, 0, 60, 30}};
    CPlateNo().SplitCcW(image, boxes, 0);
    ASSERT_EQ(boxes.size(), 2u);
    // The cut is the first empty column of the middle three sevenths (25); the second box starts
    // after the eight empty columns; tops and bottoms follow the ink.
    EXPECT_EQ(Sides(boxes[0]), Sides(tagRECT{0, 5, 24, 25}));
    EXPECT_EQ(Sides(boxes[1]), Sides(tagRECT{33, 8, 60, 23}));

    // Nothing to measure (a grey image): the box stays whole.
    const CRawImage grey = testsupport::MakeImage(60, 30, 8, [](int, int, int) { return 255; });
    boxes = {tagRECT{0, 0, 60, 30}};
    CPlateNo().SplitCcW(grey, boxes, 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PlateNoTest, WideLastBoxIsSplitAndRead) {
    // 京A123 and one box over the last two digits, which the split reads as 4 and 5.
    auto fields = Field(L"京A123山");
    CRecogInfo& info = fields[0].vecFieldUnit[0].recogInfo;
    info.locateInfo.imgLocate = testsupport::MakeImage(200, 30, 1, [](int x, int y, int) {
        return y >= 5 && y <= 24 && ((x >= 125 && x <= 144) || (x >= 153 && x <= 172));
    });
    for (int i = 0; i < 5; ++i) info.locateInfo.vecRect.push_back(tagRECT{i * 24, 0, i * 24 + 20, 30});
    info.locateInfo.vecRect.push_back(tagRECT{120, 0, 180, 30});
    info.ptOffset = tagPOINT{1000, 500};
    locatechartest::ReadableByScriptedEngine(info, 200, 30);
    readings = {{120, L'4'}, {153, L'5'}};  // the pieces of the split
    CPlateNo().CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A12345");
    ASSERT_EQ(info.locateInfo.vecRect.size(), 7u);
    EXPECT_EQ(info.locateInfo.vecRect[5].right, 120 + 25 - 1);
    EXPECT_EQ(info.locateInfo.vecRect[6].left, 153);
    EXPECT_EQ(Chars(fields)[6].rcChar.left, 1153);  // the line image's offset in the card
    EXPECT_EQ(Chars(fields)[6].rcChar.top, 505);
    EXPECT_EQ(info.vecKernalIndex.size(), 7u);
}

TEST_F(PlateNoTest, ShortBoxListsAreNeverReadPast) {
    // More characters than located boxes: wide characters without a box are not split, and the
    // start search stops at the last box.
    for (const bool address : {false, true}) {
        if (address) RememberShanghaiAddress();
        auto fields = Field(L"奥奥1B2345山山");
        CRecogInfo& info = fields[0].vecFieldUnit[0].recogInfo;
        info.locateInfo.vecRect = {tagRECT{0, 0, 10, 30}, tagRECT{12, 0, 22, 30}};  // two narrow boxes
        info.vecKernalIndex.resize(3);
        CPlateNo().CheckPlateNumber(fields, 0);
        EXPECT_LE(Chars(fields).size(), 10u);
        EXPECT_LE(info.locateInfo.vecRect.size(), 2u);
    }
}

TEST_F(PlateNoTest, SmallHelpers) {
    CPlateNo plate;
    EXPECT_EQ(plate.mid(3, 1, 2), 2);
    EXPECT_EQ(plate.mid(5, 5, 1), 5);
    libRURuzuKernal::CLocateInfo info;
    info.vecRect = {tagRECT{0, 0, 1, 10}, tagRECT{0, 9, 1, 30}, tagRECT{0, 2, 1, 12}, tagRECT{0, 1, 1, 11}};
    EXPECT_EQ(plate.FilterMedian(info), 0);
    // Inner tops: median(0, 9, 2) = 2, then median(2, 2, 1) = 2 with the replaced value.
    EXPECT_EQ(info.vecRect[1].top, 2);
    EXPECT_EQ(info.vecRect[2].top, 2);
    EXPECT_EQ(info.vecRect[1].bottom, 12);

    auto chars = OcrLine(L"X");
    chars[0].wCandidate[5] = u'京';  // candidate 6 does not count
    EXPECT_EQ(plate.CheckFirstChar(chars[0]), -1);
    chars[0].wCandidate[4] = u'京';
    EXPECT_EQ(plate.CheckFirstChar(chars[0]), 0);
    EXPECT_EQ(chars[0].wCandidate[0], u'京');

    auto fields = Field(L"京A1234警");
    EXPECT_TRUE(plate.IsHaveGuaOrJing(fields, 0));
    EXPECT_FALSE(plate.IsHaveGuaOrJing(fields, 1));
}
