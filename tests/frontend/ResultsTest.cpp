// Result queries through the C interface on a working template filled by hand: the field search,
// the capacity round-trip of every text getter, name language, rectangles and their mapping onto
// the source image, recognition units, per-card records and crop positions.
#include <cwchar>
#include <filesystem>
#include <functional>
#include <string>

#include "BoxImages.h"
#include "FrontEndFixture.h"
#include "cardivex/cardivex.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "kernel/preprocess/CropSteps.h"
#include "kernel/preprocess/TiltCorrection.h"

using fetest::FrontEnd;
using libRURuzuKernal::COutPutResult;
using libRURuzuKernal::CRecogUnit;
using testsupport::Rect;

namespace {

// Derives everything checkable from the index: field 2 is called name2 and Name2 and has
// confidence 52. The default rectangle is 100 wide and 20 high.
COutPutResult Field(int index, const wchar_t* text, int type = 1, tagRECT rc = Rect(10, 20, 110, 40)) {
    COutPutResult f;
    f.nIndex = index;
    f.strResult = text;
    f.cellName = L"name" + std::to_wstring(index);
    f.cellNameEng = L"Name" + std::to_wstring(index);
    f.nContentType = type;
    f.nConfidence = 50 + index;
    f.rcField = rc;
    return f;
}

// The number of character boxes is independent of the text, so a unit may have text and no boxes.
// Box c starts at 10c and ends at 10c + 9: character 2 spans 20 to 29.
CRecogUnit Unit(int index, const wchar_t* text, tagRECT rc, int chars) {
    CRecogUnit u;
    u.nIndex = index;
    u.strResult = text;
    u.rcUnit = rc;
    for (int c = 0; c < chars; ++c) {
        _OCR_RESULT r;
        r.rcChar = Rect(c * 10, 0, c * 10 + 9, 12);
        u.recogInfo.vecRawResult.push_back(r);
    }
    return u;
}

// Fills the working template by hand, so the getters are tested without any initialisation or
// recognition.
class Results : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        // Tilt angle and kept border area are static and outlive a test. They are cleared before
        // and after each one, as a leftover angle would shift the source positions of the next.
        libRURuzuKernal::CTiltCorrection::ResetPosAngle();
        libRURuzuKernal::CEraseBlackBorderEx::ResetArea();
        auto& tpl = MainProcess.m_workTemplate;
        tpl.nMainDocumentID = 2;
        std::wcscpy(tpl.chDocumentName, L"Karte");
        std::wcscpy(tpl.engDocumentName, L"Card");
        // The indices 0, 2 and 3 leave a gap at 1, so index and position differ from the second
        // field on. The last field has no text and a rectangle of zero width for the refusal
        // cases.
        tpl.vecOutPutResult = {Field(0, L"Alpha"), Field(2, L"Beta", 2), Field(3, L"", 1, Rect(5, 5, 5, 9))};
        // The units of field 0 stand at positions 0 and 2 with one of field 2 between them, so a
        // unit number has to count within its field: unit 1 of field 0 is "pha".
        tpl.m_vecAllRecogUnit = {Unit(0, L"Al", Rect(1, 2, 3, 4), 2), Unit(2, L"Be", Rect(5, 6, 7, 8), 1),
                                 Unit(0, L"pha", Rect(9, 10, 11, 12), 3)};
    }
    void TearDown() override {
        libRURuzuKernal::CTiltCorrection::ResetPosAngle();
        libRURuzuKernal::CEraseBlackBorderEx::ResetArea();
        FrontEnd::TearDown();
    }
};

using TextGetter = std::function<int(wchar_t*, int*)>;

// Too small answers 1 with the length and copies nothing; exactly the length is still too small
// (no room for the terminator); one more copies.
void CheckCapacityRoundTrip(const TextGetter& get, const std::wstring& expected) {
    // Narrowing character by character suits ASCII only, which the expected texts here are.
    SCOPED_TRACE(std::string(expected.begin(), expected.end()));
    const int length = static_cast<int>(expected.size());
    // The checks reach up to buffer[length + 1], so an expected text may have at most 62
    // characters.
    wchar_t buffer[64];
    // For "Alpha" the capacities 0 and 5 are refused and the variable receives 5; 6 and 64 succeed
    // and also report 5, without the terminator.
    for (int capacity : {0, length}) {
        std::wmemset(buffer, L'#', 64);
        int room = capacity;
        EXPECT_EQ(get(buffer, &room), 1);
        EXPECT_EQ(room, length);
        EXPECT_EQ(buffer[0], L'#');
        // With an empty text this would repeat the check of buffer[0] just above.
        if (length > 0) {
            EXPECT_EQ(buffer[length], L'#');
        }
    }
    for (int capacity : {length + 1, 64}) {
        std::wmemset(buffer, L'#', 64);
        int room = capacity;
        EXPECT_EQ(get(buffer, &room), 0);
        EXPECT_EQ(room, length);
        EXPECT_EQ(std::wstring(buffer), expected);
        // Exactly length + 1 characters may be written: the one after the terminator keeps its
        // marker even when there is room for 64.
        EXPECT_EQ(buffer[length + 1], L'#');
    }
    EXPECT_EQ(get(buffer, nullptr), 1);
}

}  // namespace

TEST_F(Results, EveryTextGetterHonoursTheCapacity) {
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRecogResult(0, b, c); }, L"Alpha");
    // An empty text follows the same rule: capacity 0 is refused and 1 is enough, for the
    // terminator alone.
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRecogResult(3, b, c); }, L"");
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetFieldName(2, b, c); }, L"name2");
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRURuzuName(b, c); }, L"Karte");
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetFieldRecogUnitResult(0, 1, b, c); }, L"pha");

    // The getters below take a main identifier and read the per-card records with that nMainID,
    // not the working template, whose identifier is 2.
    RECOGRESULT card;
    card.nMainID = 13;
    card.vecResult = {L"X1", L"Yes"};
    card.vecFieldName = {L"n0", L"n1"};
    MainProcess.m_vecRecogResult.push_back(card);
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRURuzuRecogResult(13, 1, b, c); }, L"Yes");
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRURuzuRecogFieldName(13, 0, b, c); }, L"n0");
    RECOGUNIT units;
    units.nMainID = 13;
    units.vecUnit = {Unit(1, L"u0", Rect(0, 0, 1, 1), 0), Unit(1, L"u1", Rect(0, 0, 1, 1), 2)};
    MainProcess.m_vecRecogUnit.push_back(units);
    CheckCapacityRoundTrip([](wchar_t* b, int* c) { return GetRUruzuFieldRecogUnitResult(13, 1, 1, b, c); }, L"u1");
}

TEST_F(Results, FieldSearchLooksAtTheIndexAndTheOneBelow) {
    wchar_t buffer[16];
    int room = 16;
    // Fields indexed 0, 2, 3: index 3 stands at position 2, index 1 is missing.
    EXPECT_EQ(GetRecogResult(1, buffer, &room), 3);
    EXPECT_EQ(GetRecogResult(4, buffer, &room), 3);
    EXPECT_EQ(GetRecogResult(-1, buffer, &room), 3);
    // Position 2 holds index 3, so the field is found one position lower. Index 1 failed above
    // because positions 1 and 0 hold the indices 2 and 0.
    EXPECT_EQ(GetRecogResult(2, buffer, &room), 0);
    EXPECT_EQ(std::wstring(buffer), L"Beta");
    MainProcess.m_workTemplate.vecOutPutResult[1].bHasPosition = false;
    // The successful call left 4 in room, too little for "Beta" and its terminator. The answer is
    // still 2 and not 1, so the position flag is examined before the capacity.
    EXPECT_EQ(GetRecogResult(2, buffer, &room), 2);

    EXPECT_EQ(GetFieldConf(0), 50);
    EXPECT_EQ(GetFieldConf(-1), 0);
    EXPECT_EQ(GetFieldConf(3), 0);  // the number of fields
    EXPECT_EQ(GetResultType(2), 2);
    EXPECT_EQ(GetResultType(1), 0);
}

TEST_F(Results, FieldNamesFollowLanguageAndInitialisationType) {
    wchar_t buffer[16];
    int room = 16;
    EXPECT_EQ(GetFieldName(0, buffer, &room), 0);
    EXPECT_EQ(std::wstring(buffer), L"name0");
    SetLanguage(1);
    // A successful call replaces the capacity with the length, here 5, which would be too small
    // for the next five-letter name; hence the fresh 16 before each call.
    room = 16;
    EXPECT_EQ(GetFieldName(0, buffer, &room), 0);
    EXPECT_EQ(std::wstring(buffer), L"Name0");
    room = 16;
    EXPECT_EQ(GetRURuzuName(buffer, &room), 0);
    EXPECT_EQ(std::wstring(buffer), L"Card");

    // Back to language 0, so the English name that follows can only come from initialisation type
    // 6.
    SetLanguage(0);
    MainProcess.PostProcessor().m_nInitType = 6;
    room = 16;
    EXPECT_EQ(GetFieldName(0, buffer, &room), 0);
    EXPECT_EQ(std::wstring(buffer), L"Name0");

    // Both document names are still filled in; the main identifier -1 alone makes the getter
    // answer -1.
    MainProcess.m_workTemplate.nMainDocumentID = -1;
    EXPECT_EQ(GetRURuzuName(buffer, &room), -1);
}

TEST_F(Results, FieldRectanglesAndTheirSourceMapping) {
    int l = -1, t = -1, r = -1, b = -1;
    EXPECT_EQ(GetRecogFieldPos(0, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(b, 40);
    EXPECT_EQ(GetRecogFieldPos(3, &l, &t, &r, &b), 2);  // zero width
    // Only the higher position is examined: field 2 stands at position 1, position 2 holds 3.
    EXPECT_EQ(GetRecogFieldPos(2, &l, &t, &r, &b), 4);
    EXPECT_EQ(GetRecogFieldPos(1, &l, &t, &r, &b), 4);
    EXPECT_EQ(GetRecogFieldPos(5, &l, &t, &r, &b), 3);

    // Content type 2 has no position to report and gives 1, even with a valid rectangle. Type 3,
    // set afterwards, is accepted by the source mapping below.
    MainProcess.m_workTemplate.vecOutPutResult[0].nContentType = 2;
    EXPECT_EQ(GetRecogFieldPos(0, &l, &t, &r, &b), 1);
    MainProcess.m_workTemplate.vecOutPutResult[0].nContentType = 3;

    int c[8] = {};
    EXPECT_EQ(GetSrcRecogFieldPos(0, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 0);
    // The corners come as top-left, bottom-right, bottom-left and top-right. With tilt angle and
    // border area cleared, the mapping leaves them as they are.
    const int unchanged[8] = {10, 20, 110, 40, 10, 40, 110, 20};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c[i], unchanged[i]) << i;

    // Kept border area and offset move the corners; a half turn of the tilt angle turns them.
    libRURuzuKernal::CEraseBlackBorderEx::ResetArea();
    // Set through a temporary object, yet the angle stays in force, because it is held statically
    // and not in the object.
    libRURuzuKernal::CTiltCorrection().SetPosAngle(2 * 3.14159265358979 / 2);
    MainProcess.m_nOffsetY = 5;
    EXPECT_EQ(GetSrcRecogFieldPos(0, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]), 0);
    // Turned by -90 degrees about (60, 30): (10, 20) -> (50, 80) then up by 5.
    EXPECT_NEAR(c[0], 50, 1);
    EXPECT_NEAR(c[1], 75, 1);

    int pos[4] = {7, 7, 7, 7};
    EXPECT_EQ(GetRecogResultPos(0, 0, &pos[0], &pos[1], &pos[2], &pos[3]), 1);
    EXPECT_EQ(pos[0], 7);
}

TEST_F(Results, RecognitionUnitsOfTheWorkingTemplate) {
    EXPECT_EQ(GetFieldRecogUnitsNum(0), 2);
    // A field without units counts 0; the error -1 is kept for a template with no units at all, as
    // the end of this test shows.
    EXPECT_EQ(GetFieldRecogUnitsNum(7), 0);
    int l = -1, t = -1, r = -1, b = -1;
    EXPECT_EQ(GetFieldRecogUnitPos(0, 1, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(b, 12);
    // Unit 2 of field 0 does not exist, yet the call answers 0 and leaves the outputs untouched. A
    // caller therefore has to ask for the number of units first.
    l = -1;
    EXPECT_EQ(GetFieldRecogUnitPos(0, 2, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, -1);
    // Unit 1 has three boxes, so 2 is the last valid character; both 3 and -1 give -3.
    EXPECT_EQ(GetFieldRecogUnitCharsPos(0, 1, 2, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 20);
    EXPECT_EQ(GetFieldRecogUnitCharsPos(0, 1, 3, &l, &t, &r, &b), -3);
    EXPECT_EQ(GetFieldRecogUnitCharsPos(0, 1, -1, &l, &t, &r, &b), -3);

    MainProcess.m_workTemplate.m_vecAllRecogUnit.clear();
    wchar_t buffer[8];
    int room = 8;
    EXPECT_EQ(GetFieldRecogUnitsNum(0), -1);
    EXPECT_EQ(GetFieldRecogUnitPos(0, 0, &l, &t, &r, &b), -1);
    EXPECT_EQ(GetFieldRecogUnitCharsPos(0, 0, 0, &l, &t, &r, &b), -1);
    EXPECT_EQ(GetFieldRecogUnitResult(0, 0, buffer, &room), -1);
}

TEST_F(Results, PerCardRecordsAndCloudQueries) {
    wchar_t buffer[8];
    int room = 8;
    // With no records at all the answer is -1. Once a record exists, an unknown main identifier
    // and a result number past its end both give 3.
    EXPECT_EQ(GetRURuzuRecogResult(13, 0, buffer, &room), -1);
    EXPECT_EQ(GetRUruzuFieldRecogUnitsNum(13, 1), 0);
    RECOGRESULT card;
    card.nMainID = 13;
    card.vecResult = {L"X"};
    card.vecFieldName = {L"n"};
    MainProcess.m_vecRecogResult.push_back(card);
    EXPECT_EQ(GetRURuzuRecogResult(14, 0, buffer, &room), 3);
    EXPECT_EQ(GetRURuzuRecogResult(13, 1, buffer, &room), 3);

    // Two records share identifier 13, and their units are numbered through: field 1 has "a" as
    // unit 0 and "b" as unit 1, while "c" belongs to field 2 and is not counted. Unit 1 has a
    // second box starting at 10; unit 0 has only one, hence -3.
    RECOGUNIT first, second;
    first.nMainID = second.nMainID = 13;
    first.vecUnit = {Unit(1, L"a", Rect(0, 0, 1, 1), 1)};
    second.vecUnit = {Unit(1, L"b", Rect(0, 0, 1, 1), 2), Unit(2, L"c", Rect(0, 0, 1, 1), 0)};
    MainProcess.m_vecRecogUnit = {first, second};
    EXPECT_EQ(GetRUruzuFieldRecogUnitsNum(13, 1), 2);
    int l = -1, t = -1, r = -1, b = -1;
    EXPECT_EQ(GetRUruzuFieldRecogUnitCharsPos(13, 1, 1, 1, &l, &t, &r, &b), 0);  // second record's unit
    EXPECT_EQ(l, 10);
    EXPECT_EQ(GetRUruzuFieldRecogUnitCharsPos(13, 1, 0, 1, &l, &t, &r, &b), -3);
    room = 8;
    EXPECT_EQ(GetRUruzuFieldRecogUnitResult(13, 1, 5, buffer, &room), 0);

    REGIONPOS region;
    region.nMainID = 13;
    // The second field has content type 2, which is refused with 1 as in GetRecogFieldPos; an
    // unknown main identifier gives 3.
    region.vecOutPut = {Field(0, L"A"), Field(1, L"B", 2)};
    MainProcess.m_vecRegionPos.push_back(region);
    EXPECT_EQ(RegionPos4Cloud(13, 0, &l, &t, &r, &b), 0);
    EXPECT_EQ(r, 110);
    EXPECT_EQ(RegionPos4Cloud(13, 1, &l, &t, &r, &b), 1);
    EXPECT_EQ(RegionPos4Cloud(12, 0, &l, &t, &r, &b), 3);
    EXPECT_EQ(SaveRecImg4Cloud(13, L"x.jpg"), 1);  // no images kept
}

TEST_F(Results, SaveRecImg4CloudTagsInfraredAndUltraviolet) {
    REGIONPOS region;
    region.nMainID = 5;
    // Light type 1 keeps the given name, 2 adds IR and 4 adds UV before the extension, so a.jpg
    // becomes aIR.jpg and aUV.jpg.
    for (int light : {1, 2, 4}) {
        libRURuzuKernal::CRawImagePlus entry;
        entry.m_nLightType = light;
        ASSERT_TRUE(entry.m_WorkImage.Init(20, 10, 24, 300));
        region.vecImage.push_back(entry);
    }
    MainProcess.m_vecRegionPos.push_back(region);
    const std::string base = dir + "/a";
    EXPECT_EQ(SaveRecImg4Cloud(5, CCommanfuncRURuzu::s2ws(base + ".jpg").c_str()), 0);
    for (const char* suffix : {".jpg", "IR.jpg", "UV.jpg"}) EXPECT_TRUE(std::filesystem::exists(base + suffix)) << suffix;

    // Erasing the first two leaves only the image of light type 4, which is then saved under the
    // plain name, without the UV tag.
    MainProcess.m_vecRegionPos.back().vecImage.erase(MainProcess.m_vecRegionPos.back().vecImage.begin(),
                                                     MainProcess.m_vecRegionPos.back().vecImage.begin() + 2);
    EXPECT_EQ(SaveRecImg4Cloud(5, CCommanfuncRURuzu::s2ws(dir + "/b.jpg").c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/bUV.jpg"));
}

TEST_F(Results, CropPositionsAreHandedOutOnce) {
    int out[18] = {};
    MainProcess.m_vecCropPos = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    GetCropPos18(out);
    EXPECT_EQ(out[8], 9);
    // Cleared by hand, so a second delivery would show up as 9 again; the 0 that remains proves
    // the list was emptied by the first call.
    out[8] = 0;
    GetCropPos18(out);
    EXPECT_EQ(out[8], 0);
    // A list of three values is not used up: it still has its three entries after the call.
    MainProcess.m_vecCropPos = {1, 2, 3};
    GetCropPos18(out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(MainProcess.m_vecCropPos.size(), 3u);
}
