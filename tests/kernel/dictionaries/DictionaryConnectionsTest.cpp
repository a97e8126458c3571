// The post-processing reaches the nation, place, authority, brand and driving-licence checks by
// the field's recognition type, with the dictionaries of its data directory.
#include <gtest/gtest.h>

#include <memory>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "OcrLines.h"
#include "TestSupport.h"
#include "kernel/dictionaries/BirthIssuePlace.h"
#include "kernel/dictionaries/BrandModel.h"
#include "kernel/dictionaries/IssueAuthority.h"
#include "kernel/postprocess/PostProcess.h"

using namespace libRURuzuKernal;

namespace {

// The lists and their loaded flags are static, so they outlive a single test, and a list whose
// flag is set is not read again from another path. Clearing them first makes the checks read the
// files written below.
void FreeLists() {
    CIssueAuthority::Free();
    CIssueAuthority::Free4ITS();
    CBirthIssuePlace::Free();
    CBrandModel::Free();
}

std::wstring Tops(const std::vector<_OCR_RESULT>& chars) {
    std::wstring text;
    for (const _OCR_RESULT& r : chars) text += static_cast<wchar_t>(r.wCandidate[0]);
    return text;
}

COutPutResult TypedField(int type, const std::vector<_OCR_RESULT>& chars) {
    COutPutResult field;
    field.cellRecogType = type;
    CRecogUnit unit;
    unit.recogInfo.vecResult = chars;
    field.vecFieldUnit = {unit};
    return field;
}

}  // namespace

TEST(DictionaryConnections, RecognitionTypesReachTheirChecks) {
    FreeLists();
    testsupport::DataDirectory data(testsupport::TempDir());
    const auto write = [&](const char* name, const std::vector<std::wstring>& lines) {
        testsupport::WriteDictionary(data, name, lines);
    };
    // Each file holds a single entry, so the expected text shows which list a recognition type
    // reached. AAAA and BBBB share no letter: with the two files swapped, AAAX could not come out
    // as AAAA.
    write("IDCDF/SidIssueAuthority.dat", {L"朝阳县公安局"});
    write("IDCDF/ITSIssueAuthority.dat", {L"AAAA"});
    write("IDCDF/ITSIssueAuthoritySmall.dat", {L"BBBB"});
    write("IDCDF/IssueAndBirth.dat", {L"河北省"});
    write("IDCDF/BrandModel.dat", {L"解放牌"});

    // Candidates 7, then 1. The licence check passes over the 7, which is no class digit, and
    // takes the 1, then drops it as a lone digit because C1 already has its own.
    auto seven = testsupport::OcrChar(L"71");
    std::vector<COutPutResult> fields = {
        TypedField(2, testsupport::OcrLine(L"汊族")),  // no name: the default
        TypedField(12, testsupport::OcrLine(L"河比省")),
        TypedField(13, testsupport::OcrLine(L"河北")),
        TypedField(14, testsupport::OcrLine(L"X解放牌CA")),
        TypedField(16, testsupport::OcrLine(L"朝阳县")),
        TypedField(27, {testsupport::OcrChar(L"C"), testsupport::OcrChar(L"1"), seven}),
        TypedField(30, testsupport::OcrLine(L"AAAX")),
        TypedField(39, testsupport::OcrLine(L"BBBX")),
    };
    CPostProcess post;
    CRURuzuTemplate tpl;
    post.m_strDataPath = CStdStr<wchar_t>(data.WidePath().c_str());
    post.SpecialFieldProcess(tpl, fields);
    // Same order and length as fields, because the loop below indexes both with i; a field added
    // above needs its text here.
    const std::wstring expected[] = {L"汉族", L"河北省", L"河北省", L"解放牌CA", L"朝阳县公安局", L"C1", L"AAAA", L"BBBB"};
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(Tops(fields[i].vecFieldUnit[0].recogInfo.vecResult), expected[i]) << fields[i].cellRecogType;

    post.FreeDicData();
    EXPECT_FALSE(CIssueAuthority::bLoadIssueAuthorityFile);
    EXPECT_TRUE(CIssueAuthority::m_mapCondidates4ITS.empty());
    EXPECT_FALSE(CBirthIssuePlace::bLoadPlaceFile);
    EXPECT_FALSE(CBrandModel::bLoadModelFile);
    // A failed EXPECT does not end the test, so this still runs and leaves empty lists for later
    // tests.
    FreeLists();
}
