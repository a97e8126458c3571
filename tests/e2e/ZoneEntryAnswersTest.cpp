// The zone entries' answers through the C interface on a photographed card: an entry answers its
// zone's main identifier only for a reading that holds every line of its zone.  A reading that
// leaves a line without text (the card's three lines of 30 read by the entry of two lines of 36:
// its first line finds nothing, its second reads the names, cut short) is no zone read and fails
// as a reading judged not credible does (-6); the card's own entry reads it.  A passport page
// with a row of other print in two pieces a line spacing beside its zone is read by the passport
// entries: the row is no line of the zone.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "PagePhoto.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

namespace {

class ZoneEntryAnswers : public SampleDataZoneTest {
protected:
};

// The zone lines of the current results ("Machine-readable line N"), in order.
std::vector<std::wstring> ZoneLinesRead() {
    std::vector<std::wstring> lines;
    for (int i = 0;; ++i) {
        wchar_t name[256], value[256];
        int nameCapacity = 256, valueCapacity = 256;
        if (GetFieldName(i, name, &nameCapacity) != 0) break;
        if (std::wstring(name).rfind(L"Machine-readable line ", 0) != 0) continue;
        lines.emplace_back(GetRecogResult(i, value, &valueCapacity) == 0 ? value : L"");
    }
    return lines;
}

TEST_F(ZoneEntryAnswers, EveryLineOfTheZoneIsReadOrTheEntryFails) {
    std::mt19937 random(3);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    testsupport::PagePhotoOptions photo;
    photo.frameWidth = 800;
    photo.frameHeight = 600;
    photo.cover = 0.4;
    photo.angleDegrees = 2;
    photo.keystone = 0.07;
    photo.blur = 0.8;
    CRawImage image = testsupport::PagePhoto(page.image, photo);
    ASSERT_FALSE(image.IsEmpty());
    const std::string path = testsupport::TempDir() + "/zone-entry-answers-card.jpg";
    ASSERT_EQ(image.Save(path.c_str(), 0), 1) << path;
    const struct {
        const char* name;
        int (*entry)();
        int read;  // the answer of the card's own entry; 0 for the others
    } entries[] = {{"three lines of 30", RecogThreeLinesMRZ, 1033}, {"two lines of 44", RecogMRZEx, 0},
                   {"two lines of 36", RecogTwoLines36MRZ, 0}};
    for (const auto& e : entries) {
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0);
        const int answer = e.entry();
        if (e.read) {
            EXPECT_EQ(answer, e.read) << e.name;
        }
        if (answer <= 0) {
            EXPECT_TRUE(answer == -6 || answer == -10) << e.name << " answers " << answer;
            continue;
        }
        const std::vector<std::wstring> lines = ZoneLinesRead();
        EXPECT_FALSE(lines.empty()) << e.name;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_FALSE(lines[i].empty()) << e.name << " answers " << answer << " with line " << i + 1 << " empty";
    }
}

// A scanned card whose zone shows two of its three lines (the first worn away): the road locates a
// zone of two lines of 30, which fits no layout, and the three-line entry finds no zone (-10),
// never answering the card's identifier with a line empty.
TEST_F(ZoneEntryAnswers, APassportZoneBesideARowOfPrintInTwoPiecesIsRead) {
    struct Case {
        bool below;       // the row below the zone's last line, else above its first
        int at, places;   // its first character place and the places it spans
    };
    for (const Case& c : {Case{false, 0, 46}, Case{true, -1, 46}}) {
        const std::string name = c.below ? "below" : "above";
        std::mt19937 random(41);
        testsupport::MrzPageOptions options;
        options.otherRow = "SIGNATURE<OF<BEARER" + std::string(static_cast<size_t>(c.places) - 27, ' ') + "UTO<2024";
        options.otherRowBelow = c.below;
        options.otherRowAt = c.at;
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
        ASSERT_FALSE(page.image.IsEmpty()) << name;
        const std::string path = testsupport::TempDir() + "/zone-entry-answers-row-" + name + ".png";
        CRawImage copy(page.image);
        ASSERT_EQ(copy.Save(path.c_str(), 2), 1) << path;
        std::vector<std::wstring> lines;
        for (const std::string& line : page.lines) lines.emplace_back(line.begin(), line.end());
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
        EXPECT_GT(RecogMRZEx(), 0) << name;
        EXPECT_EQ(ZoneLinesRead(), lines) << name << ", RecogMRZEx";
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
        EXPECT_GT(RecogMRZ(0, 0, 0, 0, true), 0) << name;
        EXPECT_EQ(ZoneLinesRead(), lines) << name << ", RecogMRZ";
    }
}

TEST_F(ZoneEntryAnswers, ThreeLineEntryOnTwoLinesOfACardFails) {
    std::mt19937 random(2);
    testsupport::MrzPageOptions options = testsupport::CleanPageOptions();
    testsupport::MrzPage page = testsupport::MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    const tagRECT& zone = page.zone;
    const int line = static_cast<int>(zone.bottom - zone.top) / 3;
    for (int y = std::max(0, static_cast<int>(zone.top) - 3); y <= zone.top + line; ++y)
        for (int x = std::max(0, static_cast<int>(zone.left) - 3); x < page.image.m_nWidth; ++x) page.image.m_ppRows[y][x] = 255;
    const std::string path = testsupport::TempDir() + "/zone-entry-answers-two-of-three.jpg";
    ASSERT_EQ(page.image.Save(path.c_str(), 0), 1) << path;
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0);
    const int answer = RecogThreeLinesMRZ();
    EXPECT_EQ(answer, -10);
    if (answer > 0) {
        for (const std::wstring& read : ZoneLinesRead()) EXPECT_FALSE(read.empty());
    }
}

}  // namespace
