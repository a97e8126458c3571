// End to end: the sample data directory (scripts/make-data.sh, written into the build tree by the
// build) and the committed specimens (samples/documents/, truth in truth.tsv) read through the
// recognition C interface, as the example program reads them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostileCost.h"
#include "MrzZones.h"
#include "PrintedPage.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/Dib.h"
#include "foundation/image/PixelBlocks.h"
#include "frontend/Process.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "XmlSupport.h"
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

// The passport, the card with a three-line zone and the zone-less card are read field by field,
// the blanks between words included (the zone-less card's templates put them into the gaps
// between words; names cut out of a zone hold them where the zone has fillers).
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
        EXPECT_EQ(fields[i].second, s.fields[i].second) << fields[i].first;
        EXPECT_GT(GetFieldConf(static_cast<int>(i)), 0) << fields[i].first;
    }
}

INSTANTIATE_TEST_SUITE_P(Specimens, EndToEndReading, ::testing::Values("td3-flat.jpg", "td1-flat.jpg", "card-flat.jpg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('-'));
                         });

class EndToEndClassifying : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

// With every sample kind requested, the road a single white-light image takes (the zone
// classifier's) names a specimen with a zone by its zone and leaves the card without one
// unclassified; the card classifier's road (the image classifier trained by the data script on
// rendered specimens) names every specimen's kind.
TEST_P(EndToEndClassifying, PicksTheKind) {
    const Specimen s = Find(GetParam());
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + s.file).c_str(), 1), 0);
    int mainID = -1, subID = -1, orientation = -1;
    if (s.mainID == 2005) {
        EXPECT_EQ(AutoClassifyRURuzu(&mainID, &subID, &orientation), -6);
    } else {
        ASSERT_EQ(AutoClassifyRURuzu(&mainID, &subID, &orientation), 0);
        EXPECT_EQ(mainID, s.mainID);
        EXPECT_EQ(subID, 1);
    }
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

// FreeRURuzu releases everything, the pictures with the rest: the image as loaded (and the
// decoding kept of its file), and the last card's image set, which the whole flow leaves loaded
// and the card's record names.  No pixel block of theirs outlives it, held by an image or kept
// for reuse.
TEST_F(EndToEnd, ReleaseLetsEveryPictureGo) {
    const std::wstring photo = testsupport::Wide(kSpecimens + "td3-photo.jpg");
    const size_t initialised = foundation::PixelBytesInUse();
    ASSERT_EQ(LoadImageToMemory(photo.c_str(), 1), 0);
    EXPECT_GT(foundation::PixelBytesInUse(), initialised);
    FreeRURuzu();
    EXPECT_EQ(foundation::PixelBytesInUse(), initialised) << "after a load";
    EXPECT_EQ(foundation::KeptPixelBytes(), 0u) << "after a load";

    ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0);
    int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
    ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
    ASSERT_EQ(LoadImageToMemory(photo.c_str(), 1), 0);
    SetParameter(-1, 0);
    ASSERT_EQ(RecogRURuzuID(), 13);
    const std::wstring saved = testsupport::Wide(testsupport::TempDir() + "/released-record.jpg");
    ASSERT_EQ(SaveRecImg4Cloud(13, saved.c_str()), 0);
    FreeRURuzu();
    EXPECT_EQ(foundation::KeptPixelBytes(), 0u) << "after a whole flow";
    EXPECT_EQ(SaveRecImg4Cloud(13, saved.c_str()), 1);  // no card's record is left
    // The release keeps the last reading's templates, whose results stay readable, with the line
    // cuts they were read from; no other picture.
    MainProcess.m_workTemplate = {};
    MainProcess.m_classTemplate = {};
    EXPECT_EQ(foundation::PixelBytesInUse(), initialised) << "after a whole flow";
}

}  // namespace

namespace {

// The whole flow over every specimen with every sample kind requested and no automatic processing
// asked for (a whole-flow reading without a corner finder leaves the first requested kind's
// behind, so the request is made each time): the zone or, for the card without one, the image
// classifier names the kind, and the photograph is recognised as one card, neither cropped nor
// straightened (its zone is read where the zone entries find it).  Prints the share of fields
// read right; every specimen is read completely.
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
                read += fields[i].second == s.fields[i].second ? 1 : 0;
        }
        std::printf("whole flow %-14s kind %5d (answer %5d) fields %2d of %2zu\n", s.file.c_str(), s.mainID, answer,
                    read, s.fields.size());
        EXPECT_EQ(answer, s.mainID) << s.file;
        EXPECT_EQ(read, static_cast<int>(s.fields.size())) << s.file;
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
        EXPECT_EQ(fields[i].second, s.fields[i].second) << fields[i].first;
}

}  // namespace

namespace {

// The kinds of the sample data directory and the zone-only templates the zone entries read.
constexpr int kKinds[] = {13, 2001, 2002, 2003, 2004, 2005};
constexpr int kZoneTemplates[] = {1020, 1033, 1034, 1036};

// A caller that wants only credible readings asks for the check on every kind it reads; the
// settings outlive a release, so the check is switched off again when the test ends.
class RejectUncredibleReadings {
public:
    RejectUncredibleReadings() { Set(true); }
    ~RejectUncredibleReadings() { Set(false); }

private:
    static void Set(bool on) {
        for (int id : kKinds) EXPECT_EQ(SetRURuzuRejectType(id, on), 0);
        for (int id : kZoneTemplates) EXPECT_EQ(SetRURuzuRejectType(id, on), 0);
    }
};

// Pages that hold no document, at a passport page's size.
std::vector<std::pair<std::string, CRawImage>> PagesWithoutADocument() {
    auto flat = [](int level) {
        return testsupport::MakeImage(1250, 880, 24, [level](int, int, int) { return level; });
    };
    return {{"blank white page", flat(255)},
            {"black page", flat(0)},
            {"random noise", testsupport::MakeImage(1250, 880, 24, [](int x, int y, int c) {
                 uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                              static_cast<uint32_t>(c) * 83492791u;
                 h ^= h >> 13;
                 h *= 0x5bd1e995u;
                 return static_cast<int>((h ^ (h >> 15)) & 0xFF);
             })},
            {"page of unrelated text", testsupport::MakePrintedPage(1250, 880, 7, 40)}};
}

void LoadPage(const std::string& name, const CRawImage& page) {
    const std::string path = testsupport::TempDir() + "/page.jpg";
    CRawImage copy = page;
    ASSERT_NE(copy.Save(path.c_str(), 0), 0) << name;
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
}

// A page without a document is not recognised as one: the templates mark the fields a reading
// needs (the zone lines with their checks, the card's name and number), so with the credibility
// check asked for, reading one as any kind, by any road, answers -6 (or finds no zone).
TEST_F(EndToEnd, PagesWithoutADocumentAreNotRecognised) {
    const RejectUncredibleReadings rejection;
    for (const auto& [name, page] : PagesWithoutADocument()) {
        SCOPED_TRACE(name);
        for (int kind : kKinds) {
            LoadPage(name, page);
            EXPECT_EQ(RecogRURuzuEX(kind, 0), -6) << "as kind " << kind;
        }
        int kinds[] = {13, 2001, 2002, 2003, 2004, 2005};
        ASSERT_EQ(SetRURuzuRecogID(kinds, 6), 0);
        LoadPage(name, page);
        SetParameter(-1, 0);
        EXPECT_LT(RecogRURuzuID(), 0) << "whole flow";
        // The zone entry with a region given the wrong way round.
        LoadPage(name, page);
        EXPECT_LT(RecogMRZ(1200, 800, 50, 50, false), 0) << "inverted zone region";
        // The page as a grey camera frame, read as a passport.
        CRawImage grey = page;
        grey.TrueColorToGray(nullptr, 0);
        std::vector<unsigned char> frame(static_cast<size_t>(grey.m_nWidth) * grey.m_nHeight);
        for (int y = 0; y < grey.m_nHeight; ++y)
            std::copy(grey.m_ppRows[y], grey.m_ppRows[y] + grey.m_nWidth, frame.begin() + static_cast<long>(y) * grey.m_nWidth);
        EXPECT_EQ(RecogNV21ImageEx(frame.data(), grey.m_nWidth, grey.m_nHeight, 0, grey.m_nWidth, 0, grey.m_nHeight, 0,
                                   13, 0),
                  -6)
            << "grey frame";
    }
}

// The checks judge the specimens credible: every flat specimen still reads as its kind, and a
// two-line passport zone is no three-line zone.
TEST_F(EndToEnd, SpecimensPassTheCredibilityCheck) {
    const RejectUncredibleReadings rejection;
    for (const Specimen& s : Truth()) {
        if (s.condition != "flat") continue;
        EXPECT_EQ(Read(s), s.mainID) << s.file;
    }
    const Specimen passport = Find("td3-flat.jpg");
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + passport.file).c_str(), 1), 0);
    const int threeLines = RecogThreeLinesMRZ();
    EXPECT_TRUE(threeLines == -6 || threeLines == -10) << threeLines;
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + passport.file).c_str(), 1), 0);
    EXPECT_EQ(RecogMRZEx(), 1034);
}

// A copy of the sample data directory that a test may damage.
std::string CopyOfSampleData() {
    const std::string copy = testsupport::TempDir() + "/data";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(CARDIVEX_SAMPLE_DATA, copy, std::filesystem::copy_options::recursive);
    return copy + "/";
}

}  // namespace

// A data directory whose recogniser dictionaries do not load is no ready data directory: the
// zone recogniser's dictionary missing, damaged, linked to an endless stream or a FIFO fails the
// initialisation with 4 (its fixed zone templates cannot read), quickly, and leaves the front end
// not initialised; a card template whose dictionary does not load is not read (4) either.
TEST(EndToEndDataDirectory, DictionariesThatDoNotLoadFailTheInitialisation) {
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    const std::string data = CopyOfSampleData();
    ASSERT_EQ(InitRURuzuANSI("", 1, data.c_str()), 0);
    FreeRURuzu();
    const std::string zone = data + "KAVEL_ocrb.lib";
    const std::string kept = data + "kept.lib";
    std::filesystem::rename(zone, kept);
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"missing", [] {}},
        {"damaged", [&] { testsupport::WriteBytes(zone, std::string(4096, '\x5a')); }},
        {"cut short", [&] { testsupport::WriteBytes(zone, testsupport::ReadBytes(kept).substr(0, 100)); }},
        {"linked to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", zone.c_str()), 0); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(zone.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(zone);
        c.make();
        testsupport::RunBounded(c.name, testsupport::CostBound{}, [&] {
            EXPECT_EQ(InitRURuzuANSI("", 1, data.c_str()), 4);
            EXPECT_FALSE(bInitRURuzu);
        });
        FreeRURuzu();
    }
    std::filesystem::remove(zone);
    std::filesystem::rename(kept, zone);
    // The zone-less card reads with its own dictionary: without it that kind is not read.
    const std::string card = data + "KAVEL_Num_Char.lib";
    std::filesystem::rename(card, kept);
    ASSERT_EQ(InitRURuzuANSI("", 1, data.c_str()), 0);
    const Specimen s = Find("card-flat.jpg");
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(kSpecimens + s.file).c_str(), 1), 0);
    EXPECT_EQ(RecogRURuzuEX(s.mainID, 0), 4);
    FreeRURuzu();
    std::filesystem::rename(kept, card);
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
}

// The image classifier's model present but damaged (cut short, a link to an endless stream, its
// PCA file garbage) fails the initialisation with 3 at once, instead of every classification
// failing after a "ready" answer.
TEST(EndToEndDataDirectory, DamagedClassifierModelsFailTheInitialisation) {
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    const std::string data = CopyOfSampleData();
    const std::string folder = data + "IDCDF/Varisort/";
    const std::string svm = testsupport::ReadBytes(folder + "SVM_DATA.xml");
    const std::string pca = testsupport::ReadBytes(folder + "pcaconfig.yml");
    ASSERT_FALSE(svm.empty());
    ASSERT_FALSE(pca.empty());
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"SVM model cut short", "SVM_DATA.xml", [&](const std::string& p) { testsupport::WriteBytes(p, svm.substr(0, svm.size() / 2)); }},
        {"SVM model linked to /dev/zero", "SVM_DATA.xml", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
        {"PCA model of garbage", "pcaconfig.yml", [](const std::string& p) { testsupport::WriteBytes(p, "mean:\nrows: x\n"); }},
        {"PCA model linked to /dev/zero", "pcaconfig.yml", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(folder + "SVM_DATA.xml", svm);
        testsupport::WriteBytes(folder + "pcaconfig.yml", pca);
        ASSERT_EQ(InitRURuzuANSI("", 1, data.c_str()), 0);
        FreeRURuzu();
        const std::string path = folder + c.file;
        std::filesystem::remove(path);
        c.damage(path);
        testsupport::RunBounded(c.name, testsupport::CostBound{}, [&] {
            EXPECT_EQ(InitRURuzuANSI("", 1, data.c_str()), 3);
            EXPECT_FALSE(bInitRURuzu);
        });
        FreeRURuzu();
        std::filesystem::remove(path);
    }
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
}
