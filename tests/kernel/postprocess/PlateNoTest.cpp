// Plate-number check (CPlateNo): plate forms, the province start, the split of a wide box and
// re-reading, with the locating services scripted and projections measured pixel by pixel.
#include "kernel/postprocess/PlateNo.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "MrzZones.h"
#include "TestSupport.h"

using libRURuzuKernal::CKernalInfo;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CPlateNo;
using libRURuzuKernal::CPlateServices;
using libRURuzuKernal::CRecogInfo;
using libRURuzuKernal::CRecogUnit;
using libRURuzuKernal::KERNALINDEX;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

// Projections counted pixel by pixel; readings and the address province scripted.
class ScriptedServices : public CPlateServices {
public:
    bool VGetProjInfo(const CRawImage& image, const tagRECT& box, std::vector<Projection>& columns) override {
        columns.clear();
        for (int64_t x = box.left; x < box.right; ++x) {
            Projection p{0, static_cast<int>(box.top), static_cast<int>(box.top)};
            bool seen = false;
            for (int64_t y = box.top; y < box.bottom; ++y) {
                if (!testsupport::Black(image, static_cast<int>(x), static_cast<int>(y))) continue;
                ++p.nCount;
                if (!seen) p.nStart = static_cast<int>(y);
                p.nEnd = static_cast<int>(y);
                seen = true;
            }
            columns.push_back(p);
        }
        return true;
    }
    bool HGetProjInfo(const CRawImage& image, const tagRECT& box, std::vector<Projection>& rows) override {
        rows.clear();
        for (int64_t y = box.top; y < box.bottom; ++y) {
            Projection p;
            for (int64_t x = box.left; x < box.right; ++x) p.nCount += testsupport::Black(image, static_cast<int>(x), static_cast<int>(y));
            rows.push_back(p);
        }
        return true;
    }
    int GetCharKernal(CRecogInfo& info, int index, KERNALINDEX& kernel, _OCR_RESULT& result) override {
        if (index < 0 || static_cast<size_t>(index) >= info.locateInfo.vecRect.size()) return 2;
        const auto answer = readings.find(index);
        if (answer == readings.end()) return 1;
        result = OcrLine(answer->second)[0];
        result.wCandidate[1] = u'山';
        kernel.nKernal = 0;
        return 0;
    }
    int CheckDriveAddress(wchar_t& province) override {
        if (!address) return -1;
        province = address;
        return 0;
    }

    std::map<int, std::wstring> readings;  // character index -> text whose first character is read
    wchar_t address = 0;
};

// Services that read and measure nothing and remember no address.
class NoServices : public CPlateServices {
public:
    int GetCharKernal(CRecogInfo&, int, KERNALINDEX&, _OCR_RESULT&) override { return 1; }
    bool VGetProjInfo(const CRawImage&, const tagRECT&, std::vector<Projection>&) override { return false; }
    bool HGetProjInfo(const CRawImage&, const tagRECT&, std::vector<Projection>&) override { return false; }
    int CheckDriveAddress(wchar_t&) override { return -1; }
};

std::tuple<int64_t, int64_t, int64_t, int64_t> Sides(const tagRECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

class PlateNoTest : public ::testing::Test {
protected:
    void SetUp() override { CPlateNo::SetServices(&m_services); }
    void TearDown() override { CPlateNo::ResetServices(); }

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

    ScriptedServices m_services;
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
    m_services.address = L'沪';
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
    auto fields = Field(L"京A123山5");
    CRecogInfo& info = fields[0].vecFieldUnit[0].recogInfo;
    CKernalInfo other, plates;
    other.nKernalSubType = 7;
    plates.nKernalSubType = 15;
    info.vecKernal = {other, plates};
    info.locateInfo.vecRect.assign(7, tagRECT{0, 0, 20, 30});  // narrow boxes: no split
    m_services.readings[5] = L"4";
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A12345");

    // Without a reading the character is unreadable; without plate kernels nothing is read.
    fields = Field(L"京A123山5");
    fields[0].vecFieldUnit[0].recogInfo.vecKernal = {plates};
    NoServices none;
    CPlateNo::SetServices(&none);
    plate.CheckPlateNumber(fields, 0);
    EXPECT_EQ(OcrText(Chars(fields)), L"京A123*5");
    fields = Field(L"京A123山5");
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

    // The shipped services measure with the flow's image tool: the same cut.
    CPlateNo::ResetServices();
    boxes = {tagRECT{0, 0, 60, 30}};
    CPlateNo().SplitCcW(image, boxes, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Sides(boxes[0]), Sides(tagRECT{0, 5, 24, 25}));
    EXPECT_EQ(Sides(boxes[1]), Sides(tagRECT{33, 8, 60, 23}));

    // Nothing measured: the box stays whole.
    NoServices none;
    CPlateNo::SetServices(&none);
    boxes = {tagRECT{0, 0, 60, 30}};
    CPlateNo().SplitCcW(image, boxes, 0);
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
    m_services.readings = {{0, L"4"}, {1, L"5"}};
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
    for (const wchar_t address : {L'\0', L'沪'}) {
        m_services.address = address;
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
