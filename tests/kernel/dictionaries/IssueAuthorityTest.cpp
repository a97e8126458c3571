#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MrzZones.h"
#include "TestSupport.h"
#include "kernel/dictionaries/BirthIssuePlace.h"
#include "kernel/dictionaries/IssueAuthority.h"

using namespace libRURuzuKernal;
using testsupport::OcrLine;
using testsupport::OcrText;

namespace {

CWideChars W(const std::wstring& s) { return CWideChars(s.begin(), s.end()); }

CRecogUnit Unit(const std::vector<_OCR_RESULT>& chars) {
    CRecogUnit unit;
    unit.recogInfo.vecResult = chars;
    return unit;
}

COutPutResult Field(const std::vector<std::wstring>& texts) {
    COutPutResult field;
    for (const std::wstring& t : texts) field.vecFieldUnit.push_back(Unit(OcrLine(t)));
    return field;
}

std::wstring Text(const COutPutResult& field, size_t unit = 0) { return OcrText(field.vecFieldUnit[unit].recogInfo.vecResult); }

class AuthorityTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir());
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        CIssueAuthority::Free();
        CIssueAuthority::Free4ITS();
        CBirthIssuePlace::Free();
    }
    CStdStr<wchar_t> Write(const char* name, const std::vector<std::wstring>& lines, bool closeLast = true) {
        return CStdStr<wchar_t>(testsupport::WriteDictionary(*m_data, name, lines, closeLast));
    }
    CStdStr<wchar_t> WriteBytes(const char* name, const std::string& bytes) {
        return CStdStr<wchar_t>(m_data->WriteRaw(name, bytes).c_str());
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CIssueAuthority m_authority;
    CBirthIssuePlace m_place;
};

}  // namespace

TEST_F(AuthorityTest, ListFilesDropBlanksAndTheUnclosedLastLine) {
    const auto path = Write("IDCDF/SidIssueAuthority.dat", {L"朝阳 县公安局", L"", L"A\rB", L"丢失"}, false);
    ASSERT_EQ(m_authority.LoadIssueAuthorityFile(CIssueAuthority::m_vecIssueAuthority, path), 1);
    EXPECT_EQ(CIssueAuthority::m_vecIssueAuthority,
              (std::vector<CWideChars>{W(L"朝阳县公安局"), W(L""), W(L"A\rB")}));
    // Loaded once: another path is not read while the flag is set.
    EXPECT_EQ(m_authority.LoadIssueAuthorityFile(CIssueAuthority::m_vecIssueAuthority, L"/nowhere/x.dat"), 1);
    CIssueAuthority::Free();
    EXPECT_EQ(m_authority.LoadIssueAuthorityFile(CIssueAuthority::m_vecIssueAuthority, L"/nowhere/x.dat"), 0);
    EXPECT_FALSE(CIssueAuthority::bLoadIssueAuthorityFile);
}

TEST_F(AuthorityTest, EntryScoreAndTieOrder) {
    // u = (2S / (h + l) + 100 l / max + 100 h / max + S / h) / 4.
    std::vector<CWideChars> candidates;
    const auto chars = OcrLine(L"ABCD");
    EXPECT_EQ(m_authority.FindMaxMatchIssueAuthority(chars, {W(L"AXYZ"), W(L"ABCE"), W(L"ABCF"), W(L"ABCDXYZ")},
                                                     candidates),
              300);
    // ABCE and ABCF (u 87) before the runner-up AXYZ (u 62); ABCDXYZ (u 82) is below them.
    EXPECT_EQ(candidates, (std::vector<CWideChars>{W(L"ABCE"), W(L"ABCF"), W(L"AXYZ")}));

    // A perfect entry is taken at once, even when later entries would tie.
    EXPECT_EQ(m_authority.FindMaxMatchIssueAuthority(chars, {W(L"ABCE"), W(L"ABCD"), W(L"ABCD")}, candidates), 400);
    EXPECT_EQ(candidates, (std::vector<CWideChars>{W(L"ABCD")}));

    // Equal lengths score 50 with nothing in common; an empty entry never reaches it.
    EXPECT_EQ(m_authority.FindMaxMatchIssueAuthority(chars, {W(L""), W(L"WXYZ")}, candidates), 0);
    EXPECT_EQ(candidates, (std::vector<CWideChars>{W(L"WXYZ")}));
    EXPECT_EQ(m_authority.FindMaxMatchIssueAuthority({}, {W(L"A")}, candidates), 0);
    EXPECT_TRUE(candidates.empty());
}

TEST_F(AuthorityTest, CandidateRefinement) {
    // One best entry: written over the unit.
    auto single = OcrLine(L"ABCE");
    m_authority.MatchIssueAuthority(single, {W(L"ABCD"), W(L"QQQQQQQQ")});
    EXPECT_EQ(OcrText(single), L"ABCD");

    // Two best entries: the unpaired character's third candidate makes ABCE the only one.
    auto refined = OcrLine(L"ABCX");
    refined[3].wCandidate[1] = u'Y';
    refined[3].wCandidate[2] = u'E';
    m_authority.MatchIssueAuthority(refined, {W(L"ABCD"), W(L"ABCE")});
    EXPECT_EQ(OcrText(refined), L"ABCE");

    // No better code: the entry pairing most characters at their own positions wins.
    auto chosen = OcrLine(L"ABXY");
    m_authority.MatchIssueAuthority(chosen, {W(L"CDAB"), W(L"ABEF")});
    EXPECT_EQ(OcrText(chosen), L"ABEF");

    // A longer entry lengthens the unit: appended characters carry only the code.
    auto longer = OcrLine(L"ABC");
    m_authority.MatchIssueAuthority(longer, {W(L"ABCDE")});
    ASSERT_EQ(longer.size(), 5u);
    EXPECT_EQ(OcrText(longer), L"ABCDE");
    EXPECT_EQ(longer[4].wCandidate[1], 0);
    EXPECT_EQ(longer[4].rcChar.left, longer[2].rcChar.left);

    // Nothing reaches 50: the unit is emptied.
    auto nothing = OcrLine(L"XY");
    m_authority.MatchIssueAuthority(nothing, {W(L"ABCDEFGH")});
    EXPECT_TRUE(nothing.empty());
}

TEST_F(AuthorityTest, IdentityCardUnits) {
    const auto path = Write("IDCDF/SidIssueAuthority.dat", {L"朝阳县公安局", L"海淀分局X"});
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"朝阳县", L"朝阳县公安局"},          // short units always go to matching
        {L"某某市公安局", L"某某市公安局"},    // complete, confident, evenly spaced: kept
        {L"某某市公安局X", L"某某市公安局"},   // one stray character after 局
        {L"某某市公安X", L"朝阳县公安局"},     // not ending like an authority: matched
        {L"AB", L""},                          // no entry reaches 50: emptied
        {L"某某公安局", L"朝阳县公安局"},      // no area mark: matched
    };
    for (const Case& c : cases) {
        COutPutResult field = Field({c.text});
        EXPECT_EQ(m_authority.CheckIssueAuthority(field, path), 1);
        EXPECT_EQ(Text(field), c.expected);
    }

    // The gap and confidence tests send a complete-looking unit to matching.
    COutPutResult gap = Field({L"某某市公安局"});
    for (size_t i = 3; i < 6; ++i) {
        gap.vecFieldUnit[0].recogInfo.vecResult[i].rcChar.left += 40;
        gap.vecFieldUnit[0].recogInfo.vecResult[i].rcChar.right += 40;
    }
    m_authority.CheckIssueAuthority(gap, path);
    EXPECT_EQ(Text(gap), L"朝阳县公安局");
    COutPutResult unsure = Field({L"某某市公安局"});
    unsure.vecFieldUnit[0].recogInfo.vecResult[1].wDistance[0] = 20;  // d0 = d1
    m_authority.CheckIssueAuthority(unsure, path);
    EXPECT_EQ(Text(unsure), L"朝阳县公安局");

    // The final ending test after matching empties the unit.
    const auto plain = Write("IDCDF/Plain.dat", {L"ABCDEF"});
    CIssueAuthority::Free();
    COutPutResult notAuthority = Field({L"ABCDEX"});
    m_authority.CheckIssueAuthority(notAuthority, plain);
    EXPECT_EQ(Text(notAuthority), L"");
}

TEST_F(AuthorityTest, AuthorityEndings) {
    const std::pair<const wchar_t*, bool> cases[] = {{L"X公安局", true}, {L"公安局", true}, {L"XX县局", true},
                                                     {L"分局", true},    {L"局", false},    {L"安局", false},
                                                     {L"公安", false},   {L"", false},      {L"县局X", false}};
    for (const auto& c : cases) EXPECT_EQ(CIssueAuthority::EndsLikeAuthority(W(c.first)), c.second) << c.second;
}

TEST_F(AuthorityTest, UnitWalkAndMissingFile) {
    const auto path = Write("IDCDF/SidIssueAuthority.dat", {L"朝阳县公安局"});
    COutPutResult field = Field({L"朝阳县", L"", L"朝阳"});
    EXPECT_EQ(m_authority.CheckIssueAuthority(field, path), 0);
    EXPECT_EQ(Text(field, 0), L"朝阳县公安局");
    EXPECT_EQ(Text(field, 2), L"朝阳");  // after the empty unit nothing is handled

    COutPutResult firstEmpty = Field({L""});
    EXPECT_EQ(m_authority.CheckIssueAuthority(firstEmpty, path), 0);
    COutPutResult noUnits;
    EXPECT_EQ(m_authority.CheckIssueAuthority(noUnits, path), 1);

    CIssueAuthority::Free();
    COutPutResult missing = Field({L"朝阳县"});
    EXPECT_EQ(m_authority.CheckIssueAuthority(missing, L"/nowhere/SidIssueAuthority.dat"), 0);
    EXPECT_EQ(Text(missing), L"朝阳县");
}

TEST_F(AuthorityTest, EachOtherCardFileKeepsItsOwnList) {
    const auto large = Write("IDCDF/ITSIssueAuthority.dat", {L"AAAA"});
    const auto small = Write("IDCDF/ITSIssueAuthoritySmall.dat", {L"BBBB"});
    COutPutResult a = Field({L"AAAX", L"AXAA"}), b = Field({L"BBBX"});
    EXPECT_EQ(m_authority.GetMaxMatchAuthority4ITS(b, small), 1);
    EXPECT_EQ(m_authority.GetMaxMatchAuthority4ITS(a, large), 1);
    EXPECT_EQ(Text(a, 0), L"AAAA");
    EXPECT_EQ(Text(a, 1), L"AAAA");
    EXPECT_EQ(Text(b), L"BBBB");
    EXPECT_EQ(CIssueAuthority::m_mapCondidates4ITS.size(), 2u);
    CIssueAuthority::Free4ITS();
    EXPECT_TRUE(CIssueAuthority::m_mapCondidates4ITS.empty());
    COutPutResult c = Field({L"AAAX"});
    EXPECT_EQ(m_authority.GetMaxMatchAuthority4ITS(c, L"/nowhere/ITSIssueAuthority.dat"), 0);
    EXPECT_EQ(Text(c), L"AAAX");
}

TEST_F(AuthorityTest, PlaceListCommentsAndBlanks) {
    const auto path = Write("IDCDF/IssueAndBirth.dat", {L"北京市/首都", L"香 港", L"/只有注释", L"上海\r市"});
    ASSERT_EQ(m_place.LoadPlaceFile(CBirthIssuePlace::m_vecPlace, path), 1);
    EXPECT_EQ(CBirthIssuePlace::m_vecPlace, (std::vector<CWideChars>{W(L"北京市"), W(L"香 港"), W(L""), W(L"上海\r市")}));

    // The blank stays in the entry, so 香港 finds only two of its three characters (66).
    std::vector<CWideChars> candidates;
    EXPECT_EQ(m_place.FindMaxMatchPlace(OcrLine(L"香港"), CBirthIssuePlace::m_vecPlace, candidates), 200);
    EXPECT_EQ(candidates, (std::vector<CWideChars>{W(L"香 港")}));
}

TEST_F(AuthorityTest, PlaceUnits) {
    const auto path = Write("IDCDF/IssueAndBirth.dat", {L"北京市", L"北京县", L"河北省"});
    struct Case {
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"X北京市Y", L"北京市"},  // every entry character in order: taken at once, cut to it
        {L"北京", L"北京市"},      // equal best entries: the first in the file
        {L"XYZ", L"XYZ"},          // nothing reaches 50: kept as recognised
        {L"河比省", L"河北省"},
    };
    for (const Case& c : cases) {
        COutPutResult field = Field({c.text});
        EXPECT_EQ(m_place.CheckPlace(field, path), 1);
        EXPECT_EQ(Text(field), c.expected);
    }
    CBirthIssuePlace::Free();
    COutPutResult missing = Field({L"北京"});
    EXPECT_EQ(m_place.CheckPlace(missing, L"/nowhere/IssueAndBirth.dat"), 0);
    EXPECT_EQ(Text(missing), L"北京");
}

TEST_F(AuthorityTest, HostileListFilesNeverBreakTheChecks) {
    std::mt19937 random(7);
    std::vector<std::string> files = {"", "\xFF", "\xFF\xFE", "\xFF\xFE\r\x00", "\xFF\xFE\x00\x00\r\x00\n\x00",
                                      std::string("\xFF\xFE\r\x00\n\x00\r\x00\n\x00", 10)};
    for (int n = 0; n < 20; ++n) {
        std::string bytes(static_cast<size_t>(random() % 400), '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? (random() % 2 ? '\r' : '\n') : random());
        files.push_back(bytes);
    }
    for (const std::string& bytes : files) {
        Reset();
        const auto path = WriteBytes("IDCDF/Hostile.dat", bytes);
        COutPutResult a = Field({L"朝阳县公安局", L"AB"}), b = Field({L"北京市"}), c = Field({L"X"});
        m_authority.CheckIssueAuthority(a, path);
        m_authority.GetMaxMatchAuthority4ITS(c, path);
        m_place.CheckPlace(b, path);
        for (const CRecogUnit& u : a.vecFieldUnit) EXPECT_LE(u.recogInfo.vecResult.size(), 400u);
    }
}
