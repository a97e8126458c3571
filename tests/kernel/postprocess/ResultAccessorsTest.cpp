// Result accessors: field lookup by output index (positions k and k - 1 only), the capacity
// rules of the text getters (too small, exact, larger), positions, confidences, the document
// name with a country prefix, and the address split link.
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataDirectory.h"
#include "DictionaryFiles.h"
#include "PostProcessFixture.h"
#include "TestSupport.h"
#include "kernel/dictionaries/Address.h"

using namespace postprocess_test;

namespace {

// Builds one field for each given output index, in list order, so position and index can differ.
// Text, names and confidence all contain the index (index 2 gives text2, name2 and 42), which lets
// a test tell which field a getter really picked.
std::vector<COutPutResult> Indexed(std::vector<int> indexes) {
    std::vector<COutPutResult> fields;
    for (int k : indexes) {
        fields.push_back(FilledField(k, 20, L"text" + std::to_wstring(k)));
        fields.back().cellName = L"name" + std::to_wstring(k);
        fields.back().cellNameEng = L"Name" + std::to_wstring(k);
        fields.back().nConfidence = 40 + k;
        fields.back().nContentType = 3;
    }
    return fields;
}

// Copies the terminator along with the name, so a name may have at most kDocumentNameSize - 1
// characters.
void SetName(wchar_t (&target)[kDocumentNameSize], const std::wstring& name) {
    std::wmemcpy(target, name.c_str(), name.size() + 1);
}

}  // namespace

TEST(ResultAccessors, AFieldIsLookedForAtPositionsKAndKMinusOne) {
    CPostProcess post;
    struct Case {
        std::vector<int> indexes;
        int k;
        bool found;
    };
    // With indexes 0, 1, 3 a search for 3 succeeds because position 2, that is k - 1, holds it.
    // With 0, 5, 6 a search for 5 fails although the field exists: it sits at position 1, while
    // positions 5 and 4 are past the end.
    const std::vector<Case> cases = {
        {{1, 2, 3}, 3, true}, {{1, 2, 3}, 2, true}, {{1, 2, 3}, 0, false}, {{0, 1, 2}, 3, false},
        {{0, 1, 2}, 2, true}, {{0, 1, 2}, 5, false}, {{0, 1, 2}, -1, false}, {{}, 0, false},
        {{0, 5, 6}, 5, false}, {{0, 1, 3}, 3, true}, {{0, 2, 5}, 5, false},
    };
    for (const Case& c : cases) {
        const auto fields = Indexed(c.indexes);
        // The list starts with three entries so that a failed lookup can be seen to empty it and
        // not merely leave it alone.
        std::vector<_OCR_RESULT> chars(3);
        EXPECT_EQ(post.GetOcrResult(fields, c.k, chars), c.found ? 0 : 3) << c.k;
        EXPECT_EQ(chars.size(), c.found ? std::wstring(L"text" + std::to_wstring(c.k)).size() : 0u);
        // The confidence getter is stricter than the others: k must also be smaller than the
        // number of fields. For indexes 1, 2, 3 and k = 3 the text is found at position 2, yet the
        // confidence is 0.
        EXPECT_EQ(post.GetFieldConf(fields, c.k), c.found && c.k < int(fields.size()) ? 40 + c.k : 0);
        EXPECT_EQ(post.GetFieldAttribute(fields, c.k), c.found ? 3 : 0);
    }
    EXPECT_EQ(post.GetFieldConf(Indexed({1, 2, 3}), 2), 42);
    EXPECT_EQ(post.GetFieldConf(Indexed({1, 2, 3}), 3), 0);  // k = n
}

// The length argument works both ways: it brings the capacity in and takes the text length,
// without terminator, out. Ten characters therefore need a capacity of 11, and the reported 10 is
// one less than what a caller must allocate.
TEST(ResultAccessors, TextGettersNeedRoomForTheTerminator) {
    CPostProcess post;
    std::vector<COutPutResult> fields = Indexed({0});
    fields[0].strResult = L"0123456789";
    fields[0].cellName = L"abcdefghij";
    struct Case {
        int capacity;
        int code;
    };
    for (const Case& c : {Case{9, 1}, Case{10, 1}, Case{11, 0}, Case{40, 0}}) {
        // Too small: the buffer stays untouched; copied: the text, its terminator, nothing more.
        auto expected = [&](const std::wstring& text) {
            std::wstring all(64, L'#');
            // The expected buffer has the text and one null at the front and keeps its '#' marks
            // behind them, so a write past the terminator fails the comparison.
            if (c.code == 0) all.replace(0, text.size() + 1, text + L'\0');
            return all;
        };
        std::vector<wchar_t> buffer(64, L'#');
        int length = c.capacity;
        EXPECT_EQ(post.GetRecogResult(fields, 0, buffer.data(), length), c.code) << c.capacity;
        EXPECT_EQ(length, 10);
        EXPECT_EQ(std::wstring(buffer.begin(), buffer.end()), expected(L"0123456789"));
        // The first getter has overwritten the capacity with 10, so it is set again; the buffer is
        // refilled too, or text left from the first copy could hide a missing write.
        length = c.capacity;
        std::fill(buffer.begin(), buffer.end(), L'#');
        EXPECT_EQ(post.GetFieldName(fields, 0, 0, buffer.data(), length), c.code) << c.capacity;
        EXPECT_EQ(length, 10);
        EXPECT_EQ(std::wstring(buffer.begin(), buffer.end()), expected(L"abcdefghij"));
    }
    int length = 50;
    // A null buffer serves as a size query: the code is 1 as for a buffer that is too small, and
    // the length is filled in even though 50 would have been enough.
    EXPECT_EQ(post.GetRecogResult(fields, 0, nullptr, length), 1);
    EXPECT_EQ(length, 10);
    length = 50;
    // A field that is not found (3) or has no position (2) leaves the length as it came in, so a
    // caller must look at the code before using it.
    EXPECT_EQ(post.GetRecogResult(fields, 1, nullptr, length), 3);
    EXPECT_EQ(length, 50);
    fields[0].bHasPosition = false;
    EXPECT_EQ(post.GetRecogResult(fields, 0, nullptr, length), 2);
    EXPECT_EQ(length, 50);
}

TEST(ResultAccessors, FieldNamesFollowTheLanguage) {
    struct Case {
        int initType, language;
        std::wstring name;
    };
    // The name depends on the initialization type as well as on the language. Language 0 gives
    // cellName for type 1 but the English name for type 6, and language 2 gives the English name
    // for type 4 but cellName for type 2.
    for (const Case& c : {Case{1, 0, L"name0"}, Case{1, 1, L"Name0"}, Case{6, 0, L"Name0"}, Case{4, 2, L"Name0"},
                          Case{2, 2, L"name0"}}) {
        CPostProcess post;
        post.m_nInitType = c.initType;
        wchar_t buffer[16];
        int length = 16;
        EXPECT_EQ(post.GetFieldName(Indexed({0}), 0, c.language, buffer, length), 0);
        EXPECT_EQ(std::wstring(buffer), c.name);
    }
}

TEST(ResultAccessors, PositionsOfPositionedFields) {
    CPostProcess post;
    std::vector<COutPutResult> fields = Indexed({0, 1, 3});
    fields[0].rcField = Rect(1, 2, 30, 40);
    fields[1].rcField = Rect(5, 2, 5, 40);
    fields[2].rcField = Rect(5, 2, 6, 40);
    struct Case {
        int k, code;
    };
    // Code 2 marks a field without width (left and right both 5). Index 2 gives 4 because it is
    // within the list but neither position 2 nor 1 holds it, whereas 5 and -1 are outside and give
    // 3. Index 3 equals the field count and is still found at position 2.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{3, 0}, Case{2, 4}, Case{5, 3}, Case{-1, 3}}) {
        int l = -7, t = -7, r = -7, b = -7;
        EXPECT_EQ(post.GetRecogFieldPos(fields, c.k, l, t, r, b), c.code) << c.k;
        if (c.code == 0 && c.k == 0) {
            EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({1, 2, 30, 40}));
        }
        if (c.code == 2) {
            EXPECT_EQ(l, r);
        }
        if (c.code >= 3) {
            EXPECT_EQ(l, -7);
        }
    }
    fields[0].nContentType = 2;
    int l = -7, t, r, b;
    EXPECT_EQ(post.GetRecogFieldPos(fields, 0, l, t, r, b), 1);
    EXPECT_EQ(l, -7);
    // The content type is put back first, so that the second code 1 can come from the missing
    // position alone.
    fields[0].nContentType = 1;
    fields[0].bHasPosition = false;
    EXPECT_EQ(post.GetRecogFieldPos(fields, 0, l, t, r, b), 1);
}

TEST(ResultAccessors, DocumentNameWithCountry) {
    // The country names of the data directory last handed in.
    testsupport::DataDirectory data(testsupport::TempDir());
    // A row holds the country code, the English name and the Chinese name, separated by bars.
    testsupport::WriteDictionary(data, "IDCDF/country_names.dat", {L"UTO|Utopia|\u4e4c"});
    CPostProcess post;
    post.m_strDataPath = data.WidePath();

    CRURuzuTemplate tpl = Template(Indexed({0, 1}));
    SetName(tpl.engDocumentName, L"Passport");
    SetName(tpl.chDocumentName, L"\u62a4\u7167");
    // The flagged field supplies the code that is looked up in the country names; the template's
    // own document names stay without a country.
    tpl.vecOutPutResult[1].bCountryCode = true;
    tpl.vecOutPutResult[1].strResult = L"UTO";

    // Returns the name on success and otherwise the length as text, so one comparison covers both
    // outcomes. The capacity must not exceed the 64 characters of the buffer.
    auto name = [&](int language, int capacity, int expectCode) {
        std::vector<wchar_t> buffer(64, L'#');
        int length = capacity;
        EXPECT_EQ(post.GetRURuzuName(tpl, language, buffer.data(), length), expectCode);
        return expectCode == 0 ? std::wstring(buffer.data()) : std::to_wstring(length);
    };
    EXPECT_EQ(name(1, 64, 0), L"Passport");  // not a variable name
    // The country is put in front once this flag is set, with a space before the English name and
    // none before the Chinese one.
    tpl.bVariableName = true;
    EXPECT_EQ(name(1, 64, 0), L"Utopia Passport");
    EXPECT_EQ(name(0, 64, 0), L"\u4e4c\u62a4\u7167");
    EXPECT_EQ(name(1, 15, 1), L"15");  // "Utopia Passport" needs 16
    EXPECT_EQ(name(1, 16, 0), L"Utopia Passport");
    // A code that the dictionary does not list is no error: the plain document name comes back
    // with code 0.
    tpl.vecOutPutResult[1].strResult = L"XXX";
    EXPECT_EQ(name(1, 64, 0), L"Passport");
    // Released, and a data directory without the dictionary: no country.
    post.FreeDicData();
    post.m_strDataPath = L"/nonexistent/";
    tpl.vecOutPutResult[1].strResult = L"UTO";
    // The names loaded earlier must be gone after the release; if they were still cached, UTO
    // would give Utopia again in spite of the new path.
    EXPECT_EQ(name(1, 64, 0), L"Passport");
    tpl.nMainDocumentID = -1;
    EXPECT_EQ(name(1, 64, -1), L"64");  // length untouched
}

TEST(ResultAccessors, AddressSplitIsTheAddressDictionarysSplitter) {
    CPostProcess post;
    wchar_t out[32] = L"x";
    EXPECT_EQ(post.SplitChnAddress(L"addr", out, 8), 0);  // no marks: unchanged
    EXPECT_EQ(std::wstring(out), L"addr");
    // Without the province tree, by the marks of province, city and district.
    libRURuzuKernal::CAddress::ResetDictionaries();
    EXPECT_EQ(post.SplitChnAddress(L"广东省深圳市南山区科技园", out, 32), 0);
    EXPECT_EQ(std::wstring(out), L"广东省|深圳市|南山区|科技园");
    // No room for the marked text and its terminator: 1, nothing written.
    std::fill(std::begin(out), std::end(out), L'#');
    // The address has 12 characters and gets three bars, which makes 15, so with the terminator it
    // needs 16 and a capacity of 15 is one short.
    EXPECT_EQ(post.SplitChnAddress(L"广东省深圳市南山区科技园", out, 15), 1);
    EXPECT_EQ(out[0], L'#');
}
