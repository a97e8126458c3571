// Identity-card merge rules (23, 27, 30, 31, 35, 36) and the check-character test.
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MergeRuleFixture.h"
#include "TestSupport.h"
#include "kernel/dictionaries/IDCheckAddress.h"

using namespace mergerule_test;

namespace {

// Valid 18-character numbers (their check characters agree) and their birth dates.
const wchar_t kValidX[] = L"11010519491231002X";      // 1949-12-31, check "X"
const wchar_t kValid2015[] = L"110105201503041239";   // 2015-03-04
const wchar_t kWrongDate[] = L"110105201503051239";   // kValid2015 with the day read as 05

// A character record whose candidates are codes, best first.
_OCR_RESULT Candidates(const std::wstring& codes) {
    _OCR_RESULT r{};
    for (size_t i = 0; i < codes.size() && i < 10; ++i) r.wCandidate[i] = static_cast<uint16_t>(codes[i]);
    return r;
}

// Field 1 is the birth date, field 2 (the last output field) the identity number whose first
// attached unit has index 2.
class IdentityRuleTest : public MergeRuleTest {
protected:
    void SetUp() override {
        MergeRuleTest::SetUp();
        m_tpl.vecOutPutResult[1].vecFieldUnit.resize(1);
        m_tpl.vecOutPutResult[1].vecFieldUnit[0].nIndex = 2;
    }
    bool Agree(const std::wstring& birth, const std::wstring& number) {
        F(1) = birth, F(2) = number;
        return Run(Rule(31, 2, 0, 1, 0));
    }
};

}  // namespace

TEST_F(MergeRuleTest, SexExchangeAndDateInTextTable) {
    const RuleCase cases[] = {
        // 23: sex from position 16 of 18 characters or 14 of 15; other lengths give 男
        {23, 0, L"", L"", L"110101199001011274", L"", true, L"110101199001011274", L"男"},
        {23, 0, L"", L"", L"110101199001011244", L"abc", true, L"110101199001011244", L"女"},
        {23, 0, L"", L"", L"11010119900101127", L"", true, L"11010119900101127", L"男"},
        {23, 0, L"", L"", L"11010190010112X", L"", true, L"11010190010112X", L"男"},
        {23, 0, L"", L"", L"110101900101124", L"", true, L"110101900101124", L"女"},
        {23, 0, L"", L"", L"110101900101127", L"", true, L"110101900101127", L"男"},
        {23, 0, L"", L"", L"1101011990010112a4", L"", true, L"1101011990010112a4", L"女"},  // a non-digit is even
        {23, 0, L"", L"", L"", L"", true, L"", L"男"},
        {23, 0, L"", L"", L"110101199001011274", L"女士", true, L"110101199001011274", L"女士"},
        {23, 0, L"", L"", L"110101199001011244", L"男", true, L"110101199001011244", L"男"},
        // 27: maker prefixes and lengths decide the exchange
        {27, 0, L"", L"", L"LSV123", L"123456789", true, L"123456789", L"LSV123"},
        {27, 0, L"", L"", L"LSV12345678901234567", L"123456789", true, L"123456789", L"LSV12345678901234567"},
        {27, 0, L"", L"", L"ABCDEFGHIJKM", L"1234567890", true, L"1234567890", L"ABCDEFGHIJKM"},
        {27, 0, L"", L"", L"ABCDEFGHIJ", L"12345678", true, L"ABCDEFGHIJ", L"12345678"},
        {27, 0, L"", L"", L"ABCDEFGHIJK", L"12345678901", true, L"ABCDEFGHIJK", L"12345678901"},
        {27, 0, L"", L"", L"LSV123", L"LFV1234", true, L"LSV123", L"LFV1234"},
        {27, 0, L"", L"", L"LSV123", L"12345678901234567", true, L"LSV123", L"12345678901234567"},
        {27, 0, L"", L"", L"", L"123", true, L"", L"123"},
        {27, 0, L"", L"", L"LSV123", L"", true, L"LSV123", L""},
        // 36: the eight characters of D from nProcessPos, wherever they occur, take S's digits
        {36, 0, L"", L"", L"2015-03-04", L"20150101 x 20150101", true, L"2015-03-04", L"20150304 x 20150304"},
        {36, 2, L"", L"", L"2015-03-04", L"ab20150101cd", true, L"2015-03-04", L"ab20150304cd"},
        {36, 0, L"", L"", L"2015-03-04", L"2015", true, L"2015-03-04", L"20150304"},
        {36, 12, L"", L"", L"2015-03-04", L"ab20150101cd", true, L"2015-03-04", L"ab20150101cd"},
        {36, -1, L"", L"", L"2015-03-04", L"ab20150101cd", true, L"2015-03-04", L"ab20150101cd"},
        {36, 0, L"", L"", L"2015-03-04", L"", true, L"2015-03-04", L""},
    };
    for (const RuleCase& c : cases) Check(c);
    // 23 and 27 without a destination, 36 without either text.
    F(1) = L"110101199001011244";
    EXPECT_TRUE(Run(Rule(23, 1, kField, 9, kField)));
    EXPECT_TRUE(Run(Rule(23, 9, kField, 2, kField)));
    EXPECT_TRUE(Run(Rule(27, 1, kField, 9, kField)));
    EXPECT_FALSE(Run(Rule(36, 9, kField, 2, kField)));
    EXPECT_FALSE(Run(Rule(36, 1, kField, 9, kField)));
    EXPECT_EQ(F(1), L"110101199001011244");
    // 27 between a field and a unit of the template's unit list.
    F(1) = L"LSV123", U(0) = L"123456789";
    EXPECT_TRUE(Run(Rule(27, 1, kField, 7, kUnit)));
    EXPECT_EQ(F(1), L"123456789");
    EXPECT_EQ(U(0), L"LSV123");
}

TEST_F(MergeRuleTest, CheckCharacterOfIdentityNumbers) {
    struct Case {
        const wchar_t* number;
        bool valid;
    } cases[] = {
        {kValidX, true},        {kValid2015, true},  {kWrongDate, false}, {L"110105195001010020", true},
        {L"110105195001010021", false},
        {L"1101051949123100X2", false},  // an "X" before the last position
        {L"X1010519491231002X", false},
        {L"11010519491231002x", false},  // only a capital X
        {L"11-10519491231002X", false},  // a character below '0' makes the sum negative
    };
    for (const Case& c : cases) {
        int values[18];
        for (int i = 0; i < 18; ++i) values[i] = static_cast<int>(c.number[i]) - L'0';
        EXPECT_EQ(m_engine.CorrentIDNumber(values), c.valid) << testsupport::Utf8FromWide(c.number);
    }
    EXPECT_FALSE(m_engine.CorrentIDNumber(nullptr));
}

TEST_F(IdentityRuleTest, BirthDateAndIdentityNumberAgree) {
    struct Case {
        const wchar_t *birth, *number;
        bool result;
        const wchar_t *wantBirth, *wantNumber;
    } cases[] = {
        // A number with a correct check character wins over the birth field.
        {L"1950-01-01", kValidX, true, L"1949-12-31", kValidX},
        {L"1949-12-31", kValidX, true, L"1949-12-31", kValidX},
        // A number whose check character is only correct with the birth field's date takes it.
        {L"2015-03-04", kWrongDate, true, L"2015-03-04", kValid2015},
        {L"2015030412", kWrongDate, true, L"2015030412", kValid2015},  // its first eight characters
        // Otherwise the number's date is written into the birth field.
        {L"2016-01-01", kWrongDate, true, L"2015-03-05", kWrongDate},
        {L"2015-03-4", kValid2015, true, L"2015-03-04", kValid2015},     // nine characters
        {L"2015-0-0-4", kWrongDate, true, L"2015-03-05", kWrongDate},    // fewer than eight digits left
        {L"", L"", true, L"XXXX-XX-XX", L"XXXXXXXXXXXXXXXXXX"},
        // The last 18 characters, non-digits as "X", short numbers filled with "X".
        {L"", L"AB11010519491231002X", true, L"1949-12-31", kValidX},
        {L"", L"110105201503041a39", true, L"2015-03-04", L"110105201503041X39"},
        {L"", L"1101052015", true, L"2015-XX-XX", L"1101052015XXXXXXXX"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Agree(c.birth, c.number), c.result) << testsupport::Utf8FromWide(c.number);
        EXPECT_EQ(F(1), c.wantBirth) << testsupport::Utf8FromWide(c.number);
        EXPECT_EQ(F(2), c.wantNumber) << testsupport::Utf8FromWide(c.number);
    }
    // Without a birth field the number is still written.
    F(2) = L"AB11010519491231002X";
    EXPECT_TRUE(Run(Rule(31, 2, 0, 9, 0)));
    EXPECT_EQ(F(2), kValidX);
    // The identity field must be the last output field, with the identity unit first.
    m_tpl.vecOutPutResult[1].vecFieldUnit[0].nIndex = 5;
    EXPECT_FALSE(Agree(L"1950-01-01", kValidX));
    EXPECT_EQ(F(1), L"1950-01-01");
    m_tpl.vecOutPutResult[1].vecFieldUnit.clear();
    EXPECT_FALSE(Agree(L"1950-01-01", kValidX));
    m_tpl.vecOutPutResult[1].vecFieldUnit.resize(1);
    m_tpl.vecOutPutResult[1].vecFieldUnit[0].nIndex = 2;
    m_tpl.m_vecAllRecogUnit.clear();
    EXPECT_FALSE(Agree(L"1950-01-01", kValidX));
    EXPECT_EQ(F(2), kValidX);
}

TEST_F(MergeRuleTest, IdentityNumberFromDigitCandidates) {
    m_tpl.m_vecAllRecogUnit[0].nIndex = 1;
    m_tpl.m_vecAllRecogUnit[0].recogInfo.vecResult = {Candidates(L"目8B"), Candidates(L"X1"), Candidates(L"5"),
                                                      Candidates(L"中文"), Candidates(L"")};
    F(1) = L"old", F(2) = L"two";
    EXPECT_TRUE(Run(Rule(35, 1, kField, 2, kField)));
    EXPECT_EQ(F(1), L"8X5");  // a character without a digit or "X" adds nothing
    EXPECT_EQ(F(2), L"two");
    // A first unit read on its own is left alone.
    m_tpl.m_vecAllRecogUnit[0].bRecog = true;
    F(1) = L"old";
    EXPECT_TRUE(Run(Rule(35, 1, kField, 2, kField)));
    EXPECT_EQ(F(1), L"old");
    m_tpl.m_vecAllRecogUnit[0].bRecog = false;
    // Nothing built, or no field of that index: 0.
    EXPECT_FALSE(Run(Rule(35, 2, kField, 2, kField)));
    m_tpl.m_vecAllRecogUnit[0].nIndex = 9;
    EXPECT_FALSE(Run(Rule(35, 9, kField, 2, kField)));
    m_tpl.m_vecAllRecogUnit[0].recogInfo.vecResult = {Candidates(L"中")};
    m_tpl.m_vecAllRecogUnit[0].nIndex = 1;
    EXPECT_FALSE(Run(Rule(35, 1, kField, 2, kField)));
    EXPECT_EQ(F(1), L"old");
}

TEST_F(MergeRuleTest, AddressCheckedAgainstTheIdentityNumber) {
    testsupport::DataDirectory data(testsupport::TempDir());
    data.WriteRaw("IDCDF/AdminDiv.dat", testsupport::Utf16LeLines({L":河北省", L"#石家庄市", L"长安区", L"新华区", L":"}));
    data.WriteRaw("IDCDF/AdminDivCode.dat", testsupport::Utf16LeLines({L":13", L"#01", L"02", L"05", L":"}));
    const CStdStr<wchar_t> dir = testsupport::WideFromUtf8(data.Path());
    m_IDCheckAddress.ResetDictionaries();
    F(1) = L"130102196501011234", F(2) = L"河北省石家莊市长安区中山路";
    EXPECT_FALSE(m_engine.MergeUnitProcess(Rule(30, 9, kField, 2, kField), dir));
    EXPECT_EQ(F(2), L"河北省石家莊市长安区中山路");
    EXPECT_FALSE(m_IDCheckAddress.m_bLoadAdminDiv);  // nothing was called
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(30, 1, kField, 9, kField), dir));
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(30, 1, kField, 2, kField), dir));
    EXPECT_EQ(F(2), L"河北省石家庄市长安区中山路");
    // A failed check is not reported.
    m_IDCheckAddress.ResetDictionaries();
    F(2) = L"河北省石家莊市长安区中山路";
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(30, 1, kField, 2, kField), L"/nonexistent/"));
    EXPECT_EQ(F(2), L"河北省石家莊市长安区中山路");
    m_IDCheckAddress.ResetDictionaries();
}
