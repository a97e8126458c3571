// End to end: the sample data directory (scripts/make-data.sh, written into the build tree by the
// build) and the committed specimens (samples/documents/, truth in truth.tsv) read through the
// recognition C interface, as the example program reads them.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MrzZones.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/Dib.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/sampledata/Truth.h"

namespace {

using Specimen = sampledata::TruthRecord;

const std::string kSpecimens = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/";

std::vector<Specimen> Truth() { return sampledata::ReadTruth(kSpecimens + "truth.tsv"); }

Specimen Find(const std::string& file) {
    for (const Specimen& s : Truth())
        if (s.file == file) return s;
    ADD_FAILURE() << file << " is not in truth.tsv";
    return {};
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string Text(int (*getter)(int, wchar_t*, int*), int field) {
    wchar_t buffer[512];
    int capacity = 512;
    return getter(field, buffer, &capacity) == 0 ? Narrow(buffer) : std::string("<not copied>");
}

std::string WithoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

class EndToEnd : public ::testing::Test {
protected:
    // The classifiers open the image classifier library of this build (the data directory's
    // classifier descriptions use it).
    void SetUp() override {
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
        ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0) << CARDIVEX_SAMPLE_DATA;
    }
    void TearDown() override {
        FreeRURuzu();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    }

    // Loads the specimen and recognises it as its kind; the recognition's answer.
    int Read(const Specimen& s) {
        const std::wstring path = testsupport::Wide(kSpecimens + s.file);
        EXPECT_EQ(LoadImageToMemory(path.c_str(), 1), 0) << s.file;
        return RecogRURuzuEX(s.mainID, 0);
    }
    // The output fields as (name, value).
    static std::vector<std::pair<std::string, std::string>> Fields() {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 0; i < 64; ++i) {
            wchar_t name[256];
            int capacity = 256;
            if (GetFieldName(i, name, &capacity) != 0) break;
            out.emplace_back(Narrow(name), Text(GetRecogResult, i));
        }
        return out;
    }
};

// Every kind of the sample data directory loads its template and answers with its fields, named
// and ordered as the truth names them, whether or not the characters are read yet.
TEST_F(EndToEnd, EveryKindLoadsItsTemplateWithItsFields) {
    std::map<int, bool> seen;
    for (const Specimen& s : Truth()) {
        if (seen[s.mainID] || s.condition != "flat") continue;
        seen[s.mainID] = true;
        SCOPED_TRACE(s.file);
        EXPECT_EQ(Read(s), s.mainID);
        const auto fields = Fields();
        ASSERT_EQ(fields.size(), s.fields.size());
        for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].first, s.fields[i].first);
    }
    EXPECT_EQ(seen.size(), 6u);  // passport, two identity cards with zones, two visas, the zone-less card
}

// The rendered zones carry right check digits (checked independently of the library).
TEST(EndToEndSpecimens, ZonesCarryValidCheckDigits) {
    for (const Specimen& s : Truth()) {
        std::vector<std::string> zone;
        for (const auto& [name, value] : s.fields)
            if (name.rfind("Machine-readable line", 0) == 0) zone.push_back(value);
        if (zone.empty()) continue;
        SCOPED_TRACE(s.file);
        const auto digit = [](const std::string& field) { return static_cast<char>('0' + testsupport::ReferenceDigit(field)); };
        const std::string& l2 = zone[1];
        if (s.kind == "td1") {
            const std::string& l1 = zone[0];
            EXPECT_EQ(l1[14], digit(l1.substr(5, 9)));
            EXPECT_EQ(l2[6], digit(l2.substr(0, 6)));
            EXPECT_EQ(l2[14], digit(l2.substr(8, 6)));
            EXPECT_EQ(l2[29], digit(l1.substr(5, 25) + l2.substr(0, 7) + l2.substr(8, 7) + l2.substr(18, 11)));
            continue;
        }
        EXPECT_EQ(l2[9], digit(l2.substr(0, 9)));
        EXPECT_EQ(l2[19], digit(l2.substr(13, 6)));
        EXPECT_EQ(l2[27], digit(l2.substr(21, 6)));
        if (s.kind == "td3") {
            EXPECT_EQ(CheckMRZ(testsupport::Wide(l2).c_str()), 0);
        } else if (s.kind == "td2") {
            EXPECT_EQ(l2[35], digit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 14)));
        }
    }
}

class EndToEndReading : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

// The passport, the card with a three-line zone and the zone-less card are read field by field.
// Words are compared without their spaces: the templates read characters and insert no spaces.
TEST_P(EndToEndReading, ReadsEveryField) {
    const Specimen s = Find(GetParam());
    ASSERT_EQ(Read(s), s.mainID);
    const auto fields = Fields();
    ASSERT_EQ(fields.size(), s.fields.size());
    bool anyRead = false;
    for (const auto& field : fields) anyRead |= !field.second.empty();
    ASSERT_TRUE(anyRead) << "the kind is recognised but no field holds text: the data directory does not "
                            "reach the character reader, or reading is not connected to the flow";
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(WithoutSpaces(fields[i].second), WithoutSpaces(s.fields[i].second)) << fields[i].first;
        // Names cut out of a zone come back with blanks, not fillers, between their parts.
        if (fields[i].first == "Surname" || fields[i].first == "Given names") {
            EXPECT_EQ(fields[i].second, s.fields[i].second) << fields[i].first;
        }
        EXPECT_GT(GetFieldConf(static_cast<int>(i)), 0) << fields[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Specimens, EndToEndReading, ::testing::Values("td3-flat.jpg", "td1-flat.jpg", "card-flat.jpg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('-'));
                         });

class EndToEndClassifying : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

// With every sample kind requested, the image classifier (trained by the data script on rendered
// specimens) names the specimen's kind, on the road a single white-light image takes and on the
// card classifier's road.
TEST_P(EndToEndClassifying, PicksTheKind) {
    const Specimen s = Find(GetParam());
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + s.file).c_str(), 1), 0);
    int mainID = -1, subID = -1, orientation = -1;
    ASSERT_EQ(AutoClassifyRURuzu(&mainID, &subID, &orientation), 0);
    EXPECT_EQ(mainID, s.mainID);
    EXPECT_EQ(subID, 1);
    mainID = subID = -1;
    ASSERT_EQ(ClassifyRURuzu(2, &mainID, &subID, &orientation), 0);
    EXPECT_EQ(mainID, s.mainID);
    EXPECT_EQ(orientation, 0);
}

INSTANTIATE_TEST_SUITE_P(Specimens, EndToEndClassifying, ::testing::Values("td3-flat.jpg", "td1-flat.jpg", "card-flat.jpg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('-'));
                         });

}  // namespace

namespace {

// The whole flow over every specimen with every sample kind requested and no automatic processing
// asked for (a whole-flow reading without a corner finder leaves the first requested kind's
// behind, so the request is made each time): the classifier names the kind, the photograph is
// recognised as one card and is neither cropped nor straightened.  Prints the share of fields
// read right; every specimen but the photograph (a card on a desk) is read completely.
TEST_F(EndToEnd, WholeFlowReadsTheSpecimens) {
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    int right = 0, total = 0;
    for (const Specimen& s : Truth()) {
        ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + s.file).c_str(), 1), 0) << s.file;
        SetParameter(-1, 0);
        const int answer = RecogRURuzuID();
        int read = 0;
        if (answer == s.mainID) {
            const auto fields = Fields();
            for (size_t i = 0; i < s.fields.size() && i < fields.size(); ++i)
                read += WithoutSpaces(fields[i].second) == WithoutSpaces(s.fields[i].second) ? 1 : 0;
        }
        std::printf("whole flow %-14s kind %5d (answer %5d) fields %2d of %2zu\n", s.file.c_str(), s.mainID, answer,
                    read, s.fields.size());
        if (s.condition != "photo") {
            EXPECT_EQ(answer, s.mainID) << s.file;
            EXPECT_EQ(read, static_cast<int>(s.fields.size())) << s.file;
        }
        right += read;
        total += static_cast<int>(s.fields.size());
    }
    std::printf("whole flow: %d of %d fields read right\n", right, total);
}

// The photographed passport with the passport template's automatic processing selected
// (SetParameter(1, 13), as a caller asks for it): the corner finder crops and straightens the
// page to the template's page size, the classifier names the crop a passport and every field is
// read.  The finder places this page from the zone's character height, which cuts its top and
// leaves the desk's edge beside the zone lines in the crop; the zone lines' characters are read
// without it.
TEST_F(EndToEnd, WholeFlowCropsThePhotographedPassport) {
    const Specimen s = Find("td3-photo.jpg");
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + s.file).c_str(), 1), 0);
    SetParameter(1, 13);
    ASSERT_EQ(RecogRURuzuID(), 13);
    const std::string kept = testsupport::TempDir() + "/kept.jpg";
    ASSERT_EQ(SaveImage(testsupport::Wide(kept).c_str()), 0);
    CDib page;
    ASSERT_EQ(page.Load(kept.c_str()), 0);
    EXPECT_EQ(page.m_nWidth, 1250);
    EXPECT_EQ(page.m_nHeight, 880);
    const auto fields = Fields();
    ASSERT_EQ(fields.size(), s.fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(WithoutSpaces(fields[i].second), WithoutSpaces(s.fields[i].second)) << fields[i].first;
}

}  // namespace
