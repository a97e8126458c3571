/*
 * Checks how a text file of code, English name and other name becomes three parallel lists, and
 * how a code is then looked up by its index in them. The fixture writes small UTF-16 files, loads
 * them and compares both the answer and the name. Several tests fix what happens when lines are
 * incomplete, so that equal indexes no longer belong to the same line. The last tests use the
 * sample data, first directly and then through the post-processor. A loaded dictionary stays in
 * place until it is freed, so the order of writing, freeing and reading matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "kernel/dictionaries/CountryCodeProcessor.h"
#include "kernel/postprocess/PostProcess.h"

using namespace libRURuzuKernal;

namespace {

class CountryCodeTest : public ::testing::Test {
protected:
    void SetUp() override { m_data = std::make_unique<testsupport::DataDirectory>(testsupport::TempDir()); }
    // With closeLast false the last line gets no CR LF, which makes the reader drop it.
    void Write(const std::vector<std::wstring>& lines, bool closeLast = true) {
        m_data->WriteRaw("IDCDF/country_names.dat", testsupport::Utf16LeLines(lines, closeLast));
    }
    CStdStr<wchar_t> Dir() const { return CStdStr<wchar_t>(m_data->WidePath().c_str()); }
    // The answer and the name found for a code.
    std::pair<int, std::wstring> Name(const wchar_t* code, bool english) const {
        // The preset text shows whether the lookup wrote a name. The answer is 0 when found, 1
        // when nothing is loaded, and 2 when the code is unknown or its index lies beyond the
        // chosen name list.
        CStdStr<wchar_t> name(L"unchanged");
        const int answer = m_countries.GetCountryName(CStdStr<wchar_t>(code), english, name);
        return {answer, name};
    }

    std::unique_ptr<testsupport::DataDirectory> m_data;
    CCountryCodeProcessor m_countries;
};

using Answer = std::pair<int, std::wstring>;

}  // namespace

TEST_F(CountryCodeTest, ColumnsOfWellFormedLines) {
    Write({L"CHN|China|中国", L"USA|United States of America|美国", L"CHN|Second China|第二", L"A B| Spaced |空 格 ",
           L"GBR|United Kingdom|英国\rX"});
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    const struct {
        const wchar_t* code;
        bool english;
        Answer answer;
    } cases[] = {
        {L"CHN", true, {0, L"China"}},               // the first equal code wins
        {L"CHN", false, {0, L"中国"}},
        {L"USA", true, {0, L"United States of America"}},
        {L"A B", true, {0, L" Spaced "}},            // spaces stay
        {L"A B", false, {0, L"空 格 "}},
        {L"GBR", false, {0, L"英国\rX"}},            // a CR without LF is a character
        {L"chn", true, {2, L"unchanged"}},           // compared exactly
        {L"FRA", true, {2, L"unchanged"}},
        {L"", false, {2, L"unchanged"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Name(c.code, c.english), c.answer) << c.code;
}

// Each line adds one entry to the other-name list, but a code or an English name only when its
// separators allow it. One malformed line therefore shifts the entries of all the lines after it.
TEST_F(CountryCodeTest, MalformedLinesPutTheListsOutOfStep) {
    Write({L"CHN|China|中国",
           L"LONG|Long code|长",   // first '|' after the fourth character: names without a code
           L"DEU|Germany|德国",
           L"",                   // an empty line: an empty name in the third list only
           L"FRA|France",         // no second '|': no English name, the rest is the other name
           L"ITA",                // no '|': no code, the whole line is the other name
           L"JPN|Japan|日本",
           L"ESP|España|西班牙|más"});  // everything after the second '|' is the other name
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    // The codes are CHN, DEU, FRA, JPN and ESP; LONG, the empty line and ITA give none. The
    // English names also number five, because LONG supplies one and FRA does not, so from JPN on
    // these two lists agree again.
    EXPECT_EQ(m_countries.m_vecCountryCode.size(), 5u);
    EXPECT_EQ(m_countries.m_vecCountryNameEng.size(), 5u);
    EXPECT_EQ(m_countries.m_vecCountryName.size(), 8u);
    EXPECT_EQ(Name(L"DEU", true), Answer(0, L"Long code"));  // index 1 of each list
    EXPECT_EQ(Name(L"FRA", false), Answer(0, L"德国"));
    EXPECT_EQ(Name(L"JPN", false), Answer(0, L""));          // the empty line's name
    // ESP is the fifth code, index 4, and index 4 of the other names came from the FRA line.
    EXPECT_EQ(Name(L"ESP", false), Answer(0, L"France"));
    EXPECT_EQ(Name(L"ESP", true), Answer(0, L"España"));
    EXPECT_EQ(m_countries.m_vecCountryName.back(), L"西班牙|más");
}

TEST_F(CountryCodeTest, ACodeBeyondItsNameListIsNotFound) {
    Write({L"AAA|a", L"BBB|b", L"CCC|Cee|西"});
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    // Only the third line has an English name, so it lands at index 0 beside AAA. BBB and CCC, at
    // indexes 1 and 2, run past the end of that one-entry list.
    EXPECT_EQ(Name(L"AAA", true), Answer(0, L"Cee"));
    EXPECT_EQ(Name(L"BBB", true), Answer(2, L"unchanged"));
    EXPECT_EQ(Name(L"CCC", true), Answer(2, L"unchanged"));
    EXPECT_EQ(Name(L"CCC", false), Answer(0, L"西"));
}

TEST_F(CountryCodeTest, LoadingOnceFreeAndBrokenFiles) {
    // Not loaded, and a missing file.
    EXPECT_EQ(Name(L"CHN", true), Answer(1, L"unchanged"));
    // A failed load returns 0 and leaves the lookup answering 1, so a later call can still load
    // the file.
    EXPECT_EQ(m_countries.ReadDicFile(Dir()), 0);
    EXPECT_EQ(Name(L"CHN", true), Answer(1, L"unchanged"));

    // Loaded once: the file is not read again until Free.
    Write({L"CHN|China|中国"});
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    Write({L"CHN|Cathay|中国"});
    // This call returns 1 without opening the rewritten file, hence China rather than Cathay
    // below.
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    EXPECT_EQ(Name(L"CHN", true), Answer(0, L"China"));
    m_countries.Free();
    EXPECT_EQ(Name(L"CHN", true), Answer(1, L"unchanged"));
    ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1);
    EXPECT_EQ(Name(L"CHN", true), Answer(0, L"Cathay"));

    // Every file here loads, even an empty one; only the number of codes differs. A line counts
    // once its CR LF is reached, so the USA lines cut short by the end of the file or by a NUL are
    // dropped. The last entry passes its length, 14, because the literal holds NUL bytes that
    // would otherwise end it after the C.
    const struct {
        const char* what;
        std::string bytes;
        size_t codes;
    } files[] = {
        {"empty file", "", 0},
        {"mark only", "\xFF\xFE", 0},
        {"last line without CR LF", testsupport::Utf16LeLines({L"CHN|China|中国", L"USA|US|美国"}, false), 1},
        {"NUL ends the text", testsupport::Utf16LeBytes(std::wstring(L"CHN|China|中国\r\nUSA|US") + L'\0' + L"|美国\r\n"), 1},
        {"odd last byte", testsupport::Utf16LeLines({L"CHN|China|中国"}) + "\x41", 1},
        {"no mark: the first unit is skipped", std::string("C\0H\0N\0|\0\r\0\r\0\n\0", 14), 1},
    };
    for (const auto& f : files) {
        m_data->WriteRaw("IDCDF/country_names.dat", f.bytes);
        // Without this the list from the previous case would stay loaded and the new bytes would
        // not be read.
        m_countries.Free();
        ASSERT_EQ(m_countries.ReadDicFile(Dir()), 1) << f.what;
        EXPECT_EQ(m_countries.m_vecCountryCode.size(), f.codes) << f.what;
        // The answer is 2 and not 1 even with no codes at all: an empty dictionary still counts as
        // loaded.
        EXPECT_EQ(Name(L"XXX", true).first, 2) << f.what;
    }
}

TEST(CountryNames, SampleDictionaryFromIsoCodes) {
    CCountryCodeProcessor countries;
    ASSERT_EQ(countries.ReadDicFile(CStdStr<wchar_t>(CARDIVEX_SOURCE_DIR L"/samples/")), 1);
    EXPECT_GT(countries.m_vecCountryCode.size(), 240u);
    // Equal sizes in all three lists show that no sample line lacks a code or an English name,
    // since each line adds to the other-name list.
    EXPECT_EQ(countries.m_vecCountryCode.size(), countries.m_vecCountryNameEng.size());
    EXPECT_EQ(countries.m_vecCountryCode.size(), countries.m_vecCountryName.size());
    CStdStr<wchar_t> name;
    EXPECT_EQ(countries.GetCountryName(CStdStr<wchar_t>(L"CHN"), true, name), 0);
    EXPECT_EQ(name, L"China");
    EXPECT_EQ(countries.GetCountryName(CStdStr<wchar_t>(L"JPN"), false, name), 0);
    EXPECT_EQ(name, L"日本");
}

TEST(CountryNames, PostProcessorReachesTheDictionary) {
    // A document named after its country code, with the sample data's country names.
    CPostProcess post;
    CRURuzuTemplate tpl;
    tpl.vecOutPutResult.resize(1);
    tpl.vecOutPutResult[0].bCountryCode = true;
    tpl.vecOutPutResult[0].strResult = L"HKG";
    tpl.bVariableName = true;
    const std::wstring document = L"Passport";
    std::copy(document.begin(), document.end(), tpl.engDocumentName);
    // The copy above moves only the letters, so the terminator is set by hand.
    tpl.engDocumentName[document.size()] = 0;
    // Captures by reference, so each call sees the data path set just before it.
    auto name = [&] {
        wchar_t buffer[64];
        int length = 64;
        EXPECT_EQ(post.GetRURuzuName(tpl, 1, buffer, length), 0);
        return std::wstring(buffer);
    };
    post.m_strDataPath = CARDIVEX_SOURCE_DIR L"/samples/";
    EXPECT_EQ(name(), L"Hong Kong Passport");
    // Released, and not found in another data directory.
    post.FreeDicData();
    post.m_strDataPath = L"/nonexistent/";
    // With no country name to be had, the call still succeeds and returns the document name alone.
    EXPECT_EQ(name(), L"Passport");
}
