// What the zone road keeps of a loaded page (the zones found in it, its copy at a fitted
// resolution) belongs to that load: a page handed over after another whose pixels a sample could
// not tell apart (two document-number glyphs swapped, the sampled pixels alike) is read as itself,
// whichever loader hands it over.  So does the zone a classification by the zone carried into the
// card's template: a page loaded after the classification (by a loader that keeps it) is read as
// itself, never given the classified page's zone.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "foundation/image/RawImage.h"
#include "read_road.h"

namespace {

class ZoneMemo : public SampleDataZoneTest {};

// The zone lines of the current results ("Machine-readable line N"), in order.
std::vector<std::string> ZoneLinesRead() {
    std::vector<std::string> lines;
    for (int i = 0;; ++i) {
        wchar_t name[256], value[256];
        int nameCapacity = 256, valueCapacity = 256;
        if (GetFieldName(i, name, &nameCapacity) != 0) break;
        if (std::wstring(name).rfind(L"Machine-readable line ", 0) != 0) continue;
        const std::wstring read = GetRecogResult(i, value, &valueCapacity) == 0 ? value : L"";
        lines.emplace_back(read.begin(), read.end());
    }
    return lines;
}

// The pixels of a grid of 64 x 64 points over the page (8 bits) copied from `from` into `to`, a
// page of the same size: a sample of them cannot tell the pages apart.
void CopyGrid(const CRawImage& from, CRawImage& to) {
    for (int j = 0; j < 64; ++j) {
        const int y = static_cast<int>(static_cast<int64_t>(j) * from.m_nHeight / 64);
        for (int i = 0; i < 64; ++i) {
            const int x = static_cast<int>(static_cast<int64_t>(i) * from.m_nWidth / 64);
            to.m_ppRows[y][x] = from.m_ppRows[y][x];
        }
    }
}

TEST_F(ZoneMemo, APageHandedOverAfterAnotherIsReadAsItself) {
    // A card's three lines of 30 whose document number (line 1, 5-13) holds two different
    // characters at 5 and 8: they weigh alike (7) in the number's check digit and in the
    // composite, so the number with them swapped agrees with both as well.
    std::mt19937 random(11);
    std::vector<std::string> first;
    do {
        first = testsupport::RandomZoneLines(random, 1);
    } while (first[0][5] == first[0][8]);
    std::vector<std::string> second = first;
    std::swap(second[0][5], second[0][8]);

    // Large frames (the zone's characters some 75 pixels apart), read from a copy reduced to fit.
    testsupport::MrzPageOptions options;
    options.width = 2600;
    options.height = 1700;
    options.maxAngleDegrees = 0;
    options.noise = 3;
    options.jpegQuality = 85;
    std::mt19937 randomA(5), randomB(5);
    const testsupport::MrzPage a = testsupport::MakeMrzPage(randomA, 1, first, options);
    testsupport::MrzPage b = testsupport::MakeMrzPage(randomB, 1, second, options);
    ASSERT_FALSE(a.image.IsEmpty());
    ASSERT_EQ(a.image.m_nBitCount, 8);
    CopyGrid(a.image, b.image);
    ASSERT_FALSE(testsupport::SamePixels(a.image, b.image));
    const struct {
        const testsupport::MrzPage* page;
        std::string path;
    } pages[] = {{&a, testsupport::TempDir() + "/zone-memo-a.png"}, {&b, testsupport::TempDir() + "/zone-memo-b.png"}};
    for (const auto& p : pages) {
        CRawImage copy(p.page->image);
        ASSERT_EQ(copy.Save(p.path.c_str(), 2), 1) << p.path;  // lossless: the grid stays alike
    }

    // The region types every replacing loader sets; pixel rows keep the list as it stands.
    ASSERT_EQ(SetCurrentRegionType(0xffff), 0);
    const struct {
        const char* name;
        std::function<int(const testsupport::MrzPage&, const std::string&)> load;
    } loaders[] = {
        {"LoadImageData",
         [](const testsupport::MrzPage& page, const std::string&) {
             CRawImage rows(page.image);
             return LoadImageData(rows.m_pBits, rows.m_nWidth, rows.m_nHeight, 8, 1, 300, 300, 0);
         }},
        {"LoadImagePath",
         [](const testsupport::MrzPage&, const std::string& path) {
             return LoadImagePath(testsupport::Wide(path).c_str(), 1);
         }},
        {"LoadImageToMemory",
         [](const testsupport::MrzPage&, const std::string& path) {
             return LoadImageToMemory(testsupport::Wide(path).c_str(), 1);
         }},
    };
    for (const auto& loader : loaders) {
        for (const auto& p : pages) {
            SCOPED_TRACE(std::string(loader.name) + " " + p.path);
            ASSERT_EQ(loader.load(*p.page, p.path), 0);
            ASSERT_EQ(RecogThreeLinesMRZ(), 1033);
            EXPECT_EQ(ZoneLinesRead(), p.page->lines);
        }
    }
}

TEST_F(ZoneMemo, APageLoadedAfterAClassificationByTheZoneIsReadAsItself) {
    // Page A: the sample passport (its zone L898902C3...); page B: a rendered passport page.
    const std::string a = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/td3-flat.jpg";
    std::mt19937 random(23);
    testsupport::MrzPageOptions options;
    options.maxAngleDegrees = 0;
    const testsupport::MrzPage b = testsupport::MakeMrzPage(random, 3, options);
    ASSERT_FALSE(b.image.IsEmpty());
    ASSERT_EQ(b.image.m_nBitCount, 8);
    const std::string bPath = testsupport::TempDir() + "/zone-memo-classified-b.png";
    CRawImage copy(b.image);
    ASSERT_EQ(copy.Save(bPath.c_str(), 2), 1) << bPath;
    ASSERT_EQ(SetRURuzuRecogID(kRoadKinds, 6), 0);

    // B read alone gives its own zone.
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(bPath).c_str(), 1), 0);
    ASSERT_EQ(RecogRURuzuEX(13, 1), 13);
    const std::vector<std::string> alone = ZoneLinesRead();
    ASSERT_EQ(alone, b.lines);

    const struct {
        const char* name;
        std::function<int()> readB;  // loads B and reads it as a passport (sub 1)
    } roads[] = {
        {"LoadImageData",
         [&] {
             CRawImage rows(b.image);
             const int loaded = LoadImageData(rows.m_pBits, rows.m_nWidth, rows.m_nHeight, 8, 1, 300, 300, 0);
             return loaded != 0 ? -1000 - loaded : RecogRURuzuEX(13, 1);
         }},
        {"LoadImagePath",
         [&] {
             const int loaded = LoadImagePath(testsupport::Wide(bPath).c_str(), 1);
             return loaded != 0 ? -1000 - loaded : RecogRURuzuEX(13, 1);
         }},
        {"RecogNV21ImageEx",
         [&] {
             CRawImage grey(b.image);
             return RecogNV21ImageEx(grey.m_pBits, grey.m_nRowBytes, grey.m_nHeight, 0, grey.m_nWidth, 0, grey.m_nHeight, 0,
                                     13, 1);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(a).c_str(), 1), 0);
        int mainID = 0, subID = 0, orientation = 0;
        ASSERT_EQ(ClassifyRURuzu(1, &mainID, &subID, &orientation), 0);
        ASSERT_EQ(mainID, 13);
        EXPECT_EQ(road.readB(), 13);
        EXPECT_EQ(ZoneLinesRead(), alone);
    }
}

}  // namespace
