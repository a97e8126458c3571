// The merge rules' dictionary reader (ReadDictionaryFile) on UTF-16LE files written here, and the
// vehicle-type rule (40) over a vehicle-type dictionary written here.
#include <memory>
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "MergeRuleFixture.h"
#include "TestSupport.h"
#include "kernel/dictionaries/Vehicle.h"

using namespace mergerule_test;

namespace {

std::string Bytes(const std::wstring& units) { return testsupport::Utf16LeBytes(units); }

std::vector<std::wstring> Plain(const std::vector<CStdStr<wchar_t>>& lines) {
    return std::vector<std::wstring>(lines.begin(), lines.end());
}

class DictionaryRuleTest : public MergeRuleTest {
protected:
    DictionaryRuleTest() : m_data(testsupport::TempDir()) {}
    // Writes bytes as the file and reads it into a fresh list.
    std::vector<std::wstring> Read(const std::string& bytes, bool* opened = nullptr) {
        const std::wstring path = m_data.WriteRaw("IDCDF/Dictionary.dat", bytes);
        std::vector<CStdStr<wchar_t>> lines;
        const bool ok = m_engine.ReadDictionaryFile(path, lines);
        if (opened) *opened = ok;
        return Plain(lines);
    }
    CStdStr<wchar_t> Dir() const { return testsupport::WideFromUtf8(m_data.Path()); }

    testsupport::DataDirectory m_data;
};

using Lines = std::vector<std::wstring>;

}  // namespace

TEST_F(DictionaryRuleTest, ReadsClosedLinesOfUtf16Files) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"closed lines", testsupport::Utf16LeLines({L"A", L"B", L"C"}), {L"A", L"B", L"C"}},
        {"unclosed last line", testsupport::Utf16LeLines({L"A", L"B", L"C"}, false), {L"A", L"B"}},
        {"LF alone", Bytes(L"A\nB\nC\n"), {}},
        {"empty line", testsupport::Utf16LeLines({L"A", L"", L"B"}), {L"A", L"", L"B"}},
        {"only CR LF", Bytes(L"\r\n"), {L""}},
        {"spaces and a lone CR", testsupport::Utf16LeLines({L" a b ", L"x\ry", L"z\r"}), {L" a b ", L"x\ry", L"z\r"}},
        {"CR CR LF", Bytes(L"a\r\r\nb\r\n"), {L"a\r", L"b"}},
        {"surrogates stay units", testsupport::Utf16LeLines({std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}}),
         {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}}},
        {"a zero unit ends the text", Bytes(std::wstring(L"A\r\nB\r\n") + L'\0' + L"C\r\n"), {L"A", L"B"}},
        {"a zero unit inside a line", Bytes(std::wstring(L"A\r\nB") + L'\0' + L"\r\n"), {L"A"}},
        {"an odd last byte", Bytes(L"A\r\nB\r\n") + "x", {L"A", L"B"}},
        {"the first unit is skipped unread", std::string("A\0B\0\r\0\n\0", 8), {L"B"}},
        {"byte-order mark only", Bytes(L""), {}},
        {"empty file", std::string(), {}},
    };
    for (const Case& c : cases) {
        bool opened = false;
        EXPECT_EQ(Read(c.bytes, &opened), c.lines) << c.what;
        EXPECT_TRUE(opened) << c.what;
    }
}

TEST_F(DictionaryRuleTest, ReadsOnceAndOnlyAnOpenFileCounts) {
    std::vector<CStdStr<wchar_t>> lines;
    EXPECT_FALSE(m_engine.ReadDictionaryFile(L"/nonexistent/IDCDF/Dictionary.dat", lines));
    // An empty file leaves the list empty, so the next call reads again.
    const std::wstring path = m_data.WriteRaw("IDCDF/Dictionary.dat", Bytes(L""));
    EXPECT_TRUE(m_engine.ReadDictionaryFile(path, lines));
    EXPECT_TRUE(lines.empty());
    m_data.WriteRaw("IDCDF/Dictionary.dat", testsupport::Utf16LeLines({L"A"}));
    EXPECT_TRUE(m_engine.ReadDictionaryFile(path, lines));
    EXPECT_EQ(Plain(lines), Lines{L"A"});
    // A filled list is never read again, whatever the path.
    const std::wstring other = m_data.WriteRaw("IDCDF/Other.dat", testsupport::Utf16LeLines({L"B"}));
    EXPECT_TRUE(m_engine.ReadDictionaryFile(other, lines));
    EXPECT_TRUE(m_engine.ReadDictionaryFile(L"/nonexistent/x.dat", lines));
    EXPECT_EQ(Plain(lines), Lines{L"A"});
}

TEST_F(DictionaryRuleTest, VehicleTypeTakesTheClosestDictionaryEntry) {
    CVehicle::Free();
    F(1) = L"小型矫车", F(2) = L"old";
    // No dictionary in the data directory: the rule fails and D stays.
    EXPECT_FALSE(m_engine.MergeUnitProcess(Rule(40, 1, kField, 2, kField), Dir()));
    EXPECT_EQ(F(2), L"old");

    testsupport::WriteDictionary(m_data, "IDCDF/VehicleType.dat", {L"小型普通客车", L"小型轿车", L"重型半挂牵引车"});
    // Missing texts: 0, the dictionary is not read.
    EXPECT_FALSE(m_engine.MergeUnitProcess(Rule(40, 9, kField, 2, kField), Dir()));
    EXPECT_FALSE(m_engine.MergeUnitProcess(Rule(40, 1, kField, 9, kField), Dir()));
    EXPECT_FALSE(CVehicle::bLoadVehicleTypeFile);

    // The rule's position is the threshold: S scores 150 against 小型轿车 (300 x 8 / 16).
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(40, 1, kField, 2, kField, L"", L"", 150), Dir()));
    EXPECT_EQ(F(2), L"小型轿车");
    EXPECT_TRUE(m_engine.MergeUnitProcess(Rule(40, 1, kField, 2, kField, L"", L"", 151), Dir()));
    EXPECT_EQ(F(2), L"小型矫车");  // below the threshold: S as recognised
    EXPECT_EQ(F(1), L"小型矫车");

    // Free releases the vehicle types and the commercial-code table; the place dictionary stays.
    m_engine.m_commercialCode.m_bCodeTableLoaded = true;
    m_engine.m_vecPlaceDictionary = {L"北京/BEIJING"};
    m_engine.Free();
    EXPECT_FALSE(CVehicle::bLoadVehicleTypeFile);
    EXPECT_FALSE(m_engine.m_commercialCode.m_bCodeTableLoaded);
    EXPECT_EQ(m_engine.m_vecPlaceDictionary.size(), 1u);
    // Released, the list is read again: a data directory without the file fails the rule.
    F(2) = L"old";
    EXPECT_FALSE(m_engine.MergeUnitProcess(Rule(40, 1, kField, 2, kField), L"/nonexistent/"));
    EXPECT_EQ(F(2), L"old");
    CVehicle::Free();
}
