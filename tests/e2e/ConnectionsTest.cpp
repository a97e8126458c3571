// The corrections and checks below the front end, met through the recognition C interface on the
// library as it is built, with nothing of a test's own installed: rendered pages of the sample
// kinds read by copies of the sample data directory whose templates ask for the check.  Each
// case fails when the check is not reached from the reading.
#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DictionaryFiles.h"
#include "TestSupport.h"
#include "XmlSupport.h"
#include "TemplateXml.h"
#include "cardivex/cardivex.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/sampledata/DocumentLayout.h"
#include "tools/render/GlyphRender.h"
#include "tools/sampledata/PageRender.h"

namespace {

namespace fs = std::filesystem;
using sampledata::Document;

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets attribute attr of the first start tag <element ...> that follows the text `after` in a
// generated template (the writer puts every attribute it uses on the tag).
bool SetAttribute(std::string& xml, const std::string& after, const std::string& element, const std::string& attr,
                  const std::string& value) {
    const size_t anchor = xml.find(after);
    if (anchor == std::string::npos) return false;
    const size_t tag = xml.find("<" + element + " ", anchor);
    if (tag == std::string::npos) return false;
    const size_t end = xml.find('>', tag);
    const size_t at = xml.find(" " + attr + "=\"", tag);
    if (at == std::string::npos || at > end) return false;
    const size_t from = at + attr.size() + 3;
    xml.replace(from, xml.find('"', from) - from, value);
    return true;
}

// Gives the element that starts with `tag` (written empty, "<... />") the extra attributes and the
// child element.
bool AddToEmptyElement(std::string& xml, const std::string& tag, const std::string& attributes,
                       const std::string& child) {
    const size_t at = xml.find(tag);
    if (at == std::string::npos) return false;
    const size_t end = xml.find("/>", at);
    if (end == std::string::npos || xml.find('>', at) < end) return false;
    const std::string name = tag.substr(1, tag.find(' ') - 1);
    xml.replace(end, 2, " " + attributes + ">" + child + "</" + name + ">");
    return true;
}

// An output field's tag, as the template writer starts it.
std::string FieldTag(int index) { return "<COutPutResult nIndex=\"" + std::to_string(index) + "\""; }
// The character locating of a read line (the line locating of its region comes first).
const char* const kCharLocate = "CLocateInfo nNumType=\"0\"";
// A read line's region (the template writer numbers them from 1 in reading order).
std::string RegionTag(int index) { return "<CRegion nIndex=\"" + std::to_string(index) + "\""; }

// A copy of the sample data directory in the test's folder, whose templates the test may change.
class DataCopy {
public:
    explicit DataCopy(const std::string& folder) : m_dir(folder + "/data/") {
        fs::copy(CARDIVEX_SAMPLE_DATA, m_dir, fs::copy_options::recursive);
    }
    std::string Template(int mainID) const { return m_dir + "IDCDF/" + std::to_string(mainID) + ".xml"; }
    // Applies the attribute edits (after, element, attribute, value) to the template of mainID;
    // false when one of them finds nothing to change.
    bool Edit(int mainID, const std::vector<std::vector<std::string>>& edits) const {
        std::string xml = ReadText(Template(mainID));
        for (const std::vector<std::string>& e : edits)
            if (!SetAttribute(xml, e[0], e[1], e[2], e[3])) return false;
        std::ofstream(Template(mainID), std::ios::binary) << xml;
        return true;
    }
    bool AddToElement(int mainID, const std::string& tag, const std::string& attributes, const std::string& child) const {
        std::string xml = ReadText(Template(mainID));
        if (!AddToEmptyElement(xml, tag, attributes, child)) return false;
        std::ofstream(Template(mainID), std::ios::binary) << xml;
        return true;
    }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
};

class Connections : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fonts.Open()) GTEST_SKIP() << "the sample kinds' fonts are not installed";
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
        folder = testsupport::TempDir();
    }
    void TearDown() override {
        FreeRURuzu();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    }

    static const sampledata::Kind& Kind(const std::string& code) { return *sampledata::FindKind(code); }

    // Initialises the library from the data directory.
    static void Init(const DataCopy& data) { ASSERT_EQ(InitRURuzuANSI("", 1, data.Path().c_str()), 0); }

    // Renders the document and loads the page as a JPEG file, turned by half a turn when asked.
    void Load(const Document& doc, bool upsideDown = false) {
        CRawImage page;
        ASSERT_TRUE(sampledata::RenderPage(doc, fonts, page));
        if (upsideDown) page.Rotate(nullptr, 2, 0);
        const std::string path = folder + "/page.jpg";
        ASSERT_EQ(page.Save(path.c_str(), 0), 1) << path;
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0);
    }

    // The text of the output field named `name`, as it reads.
    static std::wstring FieldWide(const std::string& name) {
        for (int i = 0; i < 64; ++i) {
            wchar_t field[256];
            int capacity = 256;
            if (GetFieldName(i, field, &capacity) != 0) break;
            if (Narrow(field) != name) continue;
            wchar_t text[512];
            capacity = 512;
            return GetRecogResult(i, text, &capacity) == 0 ? std::wstring(text) : L"<not copied>";
        }
        return L"<no field " + std::wstring(name.begin(), name.end()) + L">";
    }
    // The same with the characters beyond ASCII as '?'.
    static std::string Field(const std::string& name) { return Narrow(FieldWide(name)); }

    sampledata::Fonts fonts;
    std::string folder;  // the test's own
};

// ---- Field checks of the post-processing, by recognition type -----------------------------------

struct FieldCase {
    const char* what;
    int field;                // output field of the zone-less card: 0 name, 1 document number
    const char* recogType;
    const char* printed;      // the value printed there
    const char* expected;     // as read
};

void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.what; }

class FieldChecks : public Connections, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldChecks, ReadingReachesTheFieldsCheck) {
    const FieldCase& c = GetParam();
    const sampledata::Kind& card = Kind("card");
    sampledata::Person person = sampledata::SamplePerson(card);
    if (c.field == 0) {
        person.givenNames = c.printed;
        person.surname.clear();
    } else {
        person.number = c.printed;
    }
    DataCopy data(folder);
    // The field's type, and room for a number of 19 characters (or a name of two).
    ASSERT_TRUE(data.Edit(card.mainID, {{FieldTag(c.field), "COutPutResult", "cellRecogType", c.recogType},
                                        {RegionTag(c.field + 1), kCharLocate, "nMaxElementNum", "24"},
                                        {RegionTag(c.field + 1), kCharLocate, "nMinElementNum", "2"}}));
    Init(data);
    Load(sampledata::MakeDocument(card, person));
    ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID);
    EXPECT_EQ(Field(c.field == 0 ? "Name" : "Document number"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Card, FieldChecks,
    ::testing::Values(
        // The identity and residence-permit number checks drop a stray digit before 18 that check.
        FieldCase{"IdentityNumber", 1, "7", "911010519491231002X", "11010519491231002X"},
        FieldCase{"ResidencePermitNumber", 1, "29", "911010519491231002X", "11010519491231002X"},
        FieldCase{"PlainNumber", 1, "20", "911010519491231002X", "911010519491231002X"},
        // The strict name check keeps Chinese characters only (a name of one word: a blank the
        // template inserts leaves the unit's characters and boxes of different counts, which the
        // check refuses without looking at them); the extended check only looks at names of at
        // most four characters.
        FieldCase{"StrictName", 0, "0", "LINDQVIST", ""},
        FieldCase{"ExtendedShortName", 0, "17", "ANNA", ""},
        FieldCase{"ExtendedLongName", 0, "17", "SARA LINDQVIST", "SARA LINDQVIST"},
        FieldCase{"PlainName", 0, "20", "ANNA", "ANNA"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.what); });

// The zone-less card's words come back with the blanks between them, letters and digits with the
// widest gaps of the face beside each other (I, L, J, 1) included: the card's template puts a
// blank into every gap between characters as wide as the one between two words.
TEST_F(Connections, CardWordsComeBackWithTheirBlanks) {
    const sampledata::Kind& card = Kind("card");
    DataCopy data(folder);
    Init(data);
    const struct {
        const char *given, *surname, *birth, *address;
    } people[] = {
        {"LILI", "JILLIAN", "710111", "11 MILL LANE WESTHAM"},
        {"PETER JOHN", "KOWALCZYK", "851230", "7 ELM AVENUE ASHFORD"},
    };
    for (const auto& p : people) {
        sampledata::Person person = sampledata::SamplePerson(card);
        person.givenNames = p.given;
        person.surname = p.surname;
        person.birth = p.birth;
        person.address = p.address;
        const Document doc = sampledata::MakeDocument(card, person);
        Load(doc);
        ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID) << p.surname;
        for (const sampledata::Field& f : doc.fields) EXPECT_EQ(Field(f.name), f.value) << p.surname;
    }
}

// ---- The zone corrections and checks -------------------------------------------------------------

// A stray 'K' printed in the filler run of a passport's first zone line is corrected back to '<'.
TEST_F(Connections, PassportZoneFillerIsCorrected) {
    const sampledata::Kind& td3 = Kind("td3");
    Document doc = sampledata::MakeDocument(td3, sampledata::SamplePerson(td3));
    const std::string line1 = doc.zone[0];
    ASSERT_EQ(line1.substr(38), "<<<<<<");
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.text == line1) line.text[40] = 'K';
    DataCopy data(folder);
    Init(data);
    Load(doc);
    ASSERT_EQ(RecogRURuzuEX(td3.mainID, 0), td3.mainID);
    EXPECT_EQ(Field("Machine-readable line 1"), line1);
}

// A Taiwan permit's first line of 30 characters: its three check digits agree, or the last is
// off by one.
std::string TaiwanLine(bool valid) {
    std::string text = "CTA123456789ZZ0101019<<A1B2C3<";
    for (auto [first, check] : {std::pair<size_t, size_t>{2, 11}, {15, 21}, {23, 29}})
        text[check] = sampledata::CheckDigit(text.substr(first, check - first));
    if (!valid) text[29] = text[29] == '9' ? '0' : static_cast<char>(text[29] + 1);
    return text;
}

class PermitLines : public Connections, public ::testing::WithParamInterface<bool> {};

// A permit's zone line is judged by the permit check: credible when its check digits agree.
TEST_P(PermitLines, AreJudgedByTheirCheckDigits) {
    const bool valid = GetParam();
    const sampledata::Kind& td1 = Kind("td1");
    Document doc = sampledata::MakeDocument(td1, sampledata::SamplePerson(td1));
    const std::string line1 = TaiwanLine(valid);
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.text == doc.zone[0]) line.text = line1;
    DataCopy data(folder);
    // Line 1 a permit line read without the identity card's character order; line 2 judged by
    // its text alone (its composite digit covers the identity card's line 1).
    ASSERT_TRUE(data.Edit(td1.mainID, {{FieldTag(0), "COutPutResult", "cellRecogType", "37"},
                                       {FieldTag(1), "COutPutResult", "cellRecogType", "20"},
                                       {RegionTag(4), "CRecogInfo", "bMatchRegExp", "0"}}));
    Init(data);
    ASSERT_EQ(SetRURuzuRejectType(td1.mainID, true), 0);
    Load(doc);
    if (valid) {
        ASSERT_EQ(RecogRURuzuEX(td1.mainID, 0), td1.mainID);
        EXPECT_EQ(Field("Machine-readable line 1"), line1);
    } else {
        EXPECT_EQ(RecogRURuzuEX(td1.mainID, 0), -6);
    }
}

INSTANTIATE_TEST_SUITE_P(Taiwan, PermitLines, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Valid" : "WrongCheckDigit");
                         });

// The address split of the result accessors reaches the address dictionary's splitter.
TEST_F(Connections, ChineseAddressIsSplitAtItsAdministrativeLevels) {
    DataCopy data(folder);
    Init(data);
    wchar_t out[64];
    ASSERT_EQ(SplitChineseAddress(L"广东省深圳市南山区科技园", out, 64), 0);
    EXPECT_EQ(std::wstring(out), L"广东省|深圳市|南山区|科技园");
}

// ---- Chinese fields, read by the general recogniser -------------------------------------------

// What a read line of the zone-less card prints instead of its value: runs of text one after
// another, each in its face (the general recogniser knows the Latin letters and digits in DejaVu
// and the Chinese characters in Noto Sans CJK); a run with a pitch prints its characters that far
// apart, so that narrow ones touch.
struct Run {
    sampledata::Face face;
    std::string text;
    int pitch = 0;
};

// Prints the runs in place of the card's read line that printed `value`, their ink bottoms on
// the old line's bottom and a fifth of the size apart.
void PrintRuns(Document& doc, const std::string& value, const std::vector<Run>& runs, const sampledata::Fonts& fonts) {
    auto at = std::find_if(doc.lines.begin(), doc.lines.end(),
                           [&](const sampledata::PrintedLine& line) { return line.read && line.text == value; });
    ASSERT_NE(at, doc.lines.end());
    const sampledata::PrintedLine old = *at;
    doc.lines.erase(at);
    const sampledata::Kind& kind = *doc.kind;
    int x = static_cast<int>(static_cast<long long>(old.x) * kind.width / 10000);
    const int bottom = static_cast<int>(static_cast<long long>(old.y) * kind.height / 10000) + old.pixelSize * 3 / 4;
    for (const Run& run : runs) {
        render::LineOptions options;
        options.pixelSize = old.pixelSize;
        render::RenderedLine rendered;
        ASSERT_TRUE(render::RenderLine(*fonts.Get(run.face), render::FromUtf8(run.text), options, rendered));
        int left = 1 << 20, right = 0, top = 1 << 20, low = 0;
        for (const render::InkBox& box : rendered.boxes) {
            if (box.Empty()) continue;
            left = std::min(left, box.left), right = std::max(right, box.right);
            top = std::min(top, box.top), low = std::max(low, box.bottom);
        }
        const int width = run.pitch > 0 ? run.pitch * static_cast<int>(rendered.boxes.size()) : right - left;
        sampledata::PrintedLine line = old;
        line.face = run.face;
        line.text = run.text;
        line.pitch = run.pitch;
        line.read = false;
        line.x = x * 10000 / kind.width;
        line.y = (bottom - (low - top)) * 10000 / kind.height;
        doc.lines.push_back(line);
        x += width + old.pixelSize / 5;
    }
}

// Template edits that read the card's line of output field `field` with the general recogniser
// (digits, capitals and Chinese characters), without a character order, as recognition type
// `type`, finding between `fewest` and `most` characters as wide as the line is high.
std::vector<std::vector<std::string>> ReadInChinese(int field, const char* type, int fewest, int most) {
    const std::string region = RegionTag(field + 1);
    return {{FieldTag(field), "COutPutResult", "cellRecogType", type},
            {region, "CKernalInfo", "nKernalSubType", "7"},
            {region, "CKernalInfo", "nFilterType", "19"},
            {region, "CRecogInfo", "bMatchRegExp", "0"},
            {region, kCharLocate, "nMinElementNum", std::to_string(fewest)},
            {region, kCharLocate, "nMaxElementNum", std::to_string(most)},
            {region, kCharLocate, "nMaxWidth", "600"},
            {region, "CCharRatio", "nWHRatio", "100"}};
}

struct PlateCase {
    const char* what;
    const char* recogType;
    const char* expected;
};

class PlateNumbers : public Connections, public ::testing::WithParamInterface<PlateCase> {};

// A plate number read with a stray character before it: the plate check keeps the plate (a
// province character, a letter and five letters or digits).
TEST_P(PlateNumbers, StrayCharacterBeforeThePlateIsDropped) {
    const PlateCase& c = GetParam();
    const sampledata::Kind& card = Kind("card");
    const sampledata::Person person = sampledata::SamplePerson(card);
    Document doc = sampledata::MakeDocument(card, person);
    PrintRuns(doc, person.number,
              {{sampledata::Face::DejaVuMono, "9"}, {sampledata::Face::NotoCjk, "京"}, {sampledata::Face::DejaVuMono, "A12345"}},
              fonts);
    DataCopy data(folder);
    ASSERT_TRUE(data.Edit(card.mainID, ReadInChinese(1, c.recogType, 6, 12)));
    Init(data);
    Load(doc);
    ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID);
    EXPECT_EQ(FieldWide("Document number"), testsupport::WideFromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Card, PlateNumbers,
                         ::testing::Values(PlateCase{"Plate", "15", "京A12345"},
                                           PlateCase{"PlainText", "20", "9京A12345"}),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.what); });

class AddressNumbers : public Connections, public ::testing::WithParamInterface<const char*> {};

// Two digits printed so close that they touch are located as one box, as wide as a Chinese
// character and read as one; the address check cuts that box in two before the house-number
// suffix and reads the pieces again.  (Without the re-reading every one of these reads as one
// Chinese character.)
TEST_P(AddressNumbers, TouchingDigitsAreReadAgainAsTwo) {
    const std::string number = GetParam();
    const sampledata::Kind& card = Kind("card");
    const sampledata::Person person = sampledata::SamplePerson(card);
    Document doc = sampledata::MakeDocument(card, person);
    PrintRuns(doc, person.address,
              {{sampledata::Face::NotoCjk, "北京市朝阳区建国路"}, {sampledata::Face::DejaVuMono, number, 14},
               {sampledata::Face::NotoCjk, "号"}},
              fonts);
    DataCopy data(folder);
    ASSERT_TRUE(data.Edit(card.mainID, ReadInChinese(3, "6", 8, 24)));
    std::ofstream(data.Path() + "IDCDF/ProvName.dat", std::ios::binary)
        << testsupport::Utf16LeLines({L"$京", L"#北京", L"#北京市", L"$end", L"北京市:", L"朝阳区"});
    std::ofstream(data.Path() + "IDCDF/Special.dat", std::ios::binary) << testsupport::Utf16LeLines({L"朝扬-朝阳"});
    Init(data);
    Load(doc);
    ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID);
    EXPECT_EQ(FieldWide("Address"), L"北京市朝阳区建国路" + testsupport::WideFromUtf8(number) + L"号");
}

INSTANTIATE_TEST_SUITE_P(Card, AddressNumbers, ::testing::Values("12", "00", "60", "29", "90"));

// ---- The recognition flow ----------------------------------------------------------------------

// A unit read by a recogniser that knows only digits reads a printed letter O as 0; the template
// hands that position to the O/0 decision, whose model looks at the character again.
TEST_F(Connections, OAnd0DecisionInsideAUnit) {
    const sampledata::Kind& card = Kind("card");
    sampledata::Person person = sampledata::SamplePerson(card);
    person.number = "48O29157";
    DataCopy data(folder);
    ASSERT_TRUE(data.Edit(card.mainID, {{RegionTag(2), "CKernalInfo", "nFilterType", "1"}}));
    ASSERT_TRUE(data.AddToElement(card.mainID, FieldTag(1), "bRecogOand0=\"1\"",
                                  "<COand0Classify strAllIndex=\"2\"/>"));
    Init(data);
    // Printed in the zone face, whose letters and digits the O/0 model knows.
    Document doc = sampledata::MakeDocument(card, person);
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.text == person.number) line.face = sampledata::Face::OcrB;
    Load(doc);
    ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID);
    EXPECT_EQ(Field("Document number"), "48O29157");
}

// The automatic rotation turns an upside-down page with the orientation reader the library ships
// (the general recogniser's dictionary of the data directory); the page then reads.
TEST_F(Connections, UpsideDownPageIsTurnedByTheAutomaticRotation) {
    const sampledata::Kind& card = Kind("card");
    const sampledata::Person person = sampledata::SamplePerson(card);
    DataCopy data(folder);
    Init(data);
    Load(sampledata::MakeDocument(card, person), true);
    ASSERT_EQ(AutoRotateImage(2), 1);
    ASSERT_EQ(RecogRURuzuEX(card.mainID, 0), card.mainID);
    EXPECT_EQ(Field("Document number"), person.number);
}

}  // namespace
