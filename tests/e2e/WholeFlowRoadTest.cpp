// The one-call roads on rendered documents of real layouts, unlike the sample ones (a portrait box
// and field text above the zone, the zone wherever the page puts it, other page sizes), scanned
// and photographed: the whole flow (RecogRURuzuID with every sample kind requested and the
// credibility check of each asked for, as `read_card --whole` reads) classifies the document by
// its zone and reads the zone and the fields cut from it; the passport template's page road
// (`read_card --photo 13`) finds and straightens a passport page first.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "Homography.h"
#include "MrzPages.h"
#include "MrzZones.h"
#include "PagePhoto.h"
#include "PrintedPage.h"
#include "SyntheticCard.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "cardivex/image_process.h"
#include "foundation/image/RawImage.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"
#include "tools/sampledata/Truth.h"

namespace {

using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;

int gKinds[] = {13, 2001, 2002, 2003, 2004, 2005};

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// The index of the output field of that name, or -1.
int FieldIndex(const std::string& wanted) {
    for (int i = 0;; ++i) {
        wchar_t name[256];
        int capacity = 256;
        if (GetFieldName(i, name, &capacity) != 0) return -1;
        if (Narrow(name) == wanted) return i;
    }
}

// A document of a layout: the page maker's zone kind (3 two lines of 44, 2 two of 36, 1 three of
// 30), whether it is a visa (line 1 opens with V, line 2 has optional data from position 28 on),
// the sample kind that reads it and the page size.
struct DocumentCase {
    const char* name;
    int zoneKind;
    bool visa;
    int mainID;
    int width, height;
};

const DocumentCase kDocuments[] = {
    {"passport", 3, false, 13, 900, 630}, {"card_td1", 1, false, 2001, 640, 404},
    {"card_td2", 2, false, 2002, 740, 520}, {"visa_mrva", 3, true, 2003, 880, 600},
    {"visa_mrvb", 2, true, 2004, 740, 560},
};

std::vector<std::string> ZoneOf(std::mt19937& random, const DocumentCase& c) {
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, c.zoneKind);
    if (c.visa) {
        lines[0][0] = 'V';
        lines[1] = lines[1].substr(0, 28) + std::string(lines[1].size() - 28, '<');
    }
    return lines;
}

// The document number a zone holds (without its fillers).
std::string DocumentNumber(const std::vector<std::string>& lines) {
    std::string number = lines.size() == 3 ? lines[0].substr(5, 9) : lines[1].substr(0, 9);
    while (!number.empty() && number.back() == '<') number.pop_back();
    return number;
}

// The page photographed on a dark desk, tilted away from the camera and turned a little.
CRawImage Photographed(const CRawImage& page) {
    const int W = page.m_nWidth * 3 / 2, H = page.m_nHeight * 3 / 2;
    const double w = page.m_nWidth, h = page.m_nHeight;
    const double corners[4][2] = {{0.22 * w, 0.27 * h}, {1.30 * w, 0.21 * h}, {0.17 * w, 1.22 * h}, {1.33 * w, 1.27 * h}};
    return testsupport::WarpCardPhoto(page, W, H, 8, corners, 70);
}

class WholeFlowRoads : public SampleDataZoneTest {
protected:
    void TearDown() override {
        for (int kind : gKinds) SetRURuzuRejectType(kind, false);
        SampleDataZoneTest::TearDown();
    }

    // Writes the image as a JPEG and reads it as read_card does: every sample kind requested with
    // its credibility check, the page road of `pageKind` asked for (0 none).  The answer.
    static int ReadWhole(const CRawImage& image, const std::string& name, int pageKind) {
        const std::string path = testsupport::TempDir() + "/whole-road-" + name + ".jpg";
        CRawImage copy(image);
        EXPECT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        EXPECT_EQ(SetRURuzuRecogID(gKinds, 6), 0);
        for (int kind : gKinds) EXPECT_EQ(SetRURuzuRejectType(kind, true), 0);
        EXPECT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
        SetParameter(pageKind > 0 ? 1 : -1, pageKind);
        return RecogRURuzuID();
    }

    // The zone lines as printed, and the document number cut from them; a number whose check
    // digit fails (numberAgrees false) is not handed out (the field's text is empty).
    static void ExpectZone(const std::vector<std::string>& lines, const std::string& what,
                           bool numberAgrees = true) {
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(OutputFieldText("Machine-readable line " + std::to_string(i + 1)), lines[i]) << what;
        EXPECT_EQ(OutputFieldText("Document number"), numberAgrees ? DocumentNumber(lines) : "") << what;
    }
};

// The zone's fields stand on the image as loaded, where the zone is printed, however the zone
// entries cut, turned and enlarged it to read it: a small zone scanned upright and a quarter
// turned, and photographed on a desk (cut out by a perspective transform); the whole flow and the
// zone entry alike.
TEST_F(WholeFlowRoads, ZoneFieldsStandWhereTheZoneIsOnTheLoadedImage) {
    std::mt19937 random(71);
    MrzPageOptions options;
    options.width = 700;
    options.height = 490;
    options.maxAngleDegrees = 0;
    options.noise = 3;
    options.jpegQuality = 85;
    const MrzPage page = MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    const double w = page.image.m_nWidth, h = page.image.m_nHeight;
    const double pageCorners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    // Each view of the page with the map of a page point onto it.
    struct View {
        const char* name;
        CRawImage image;
        double corners[4][2];
    };
    std::vector<View> views;
    views.push_back({"scanned", page.image, {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}});
    CRawImage turned;
    CRawImage source(page.image);
    ASSERT_NE(source.Rotate(&turned, 1, 0), 0);  // a quarter clockwise: (x, y) to (h - 1 - y, x)
    views.push_back({"turned a quarter", turned, {{h - 1, 0}, {h - 1, w - 1}, {0, 0}, {0, w - 1}}});
    const double photo[4][2] = {{0.22 * w, 0.27 * h}, {1.30 * w, 0.21 * h}, {0.17 * w, 1.22 * h}, {1.33 * w, 1.27 * h}};
    views.push_back({"photographed", Photographed(page.image), {}});
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 2; ++k) views.back().corners[i][k] = photo[i][k];
    const double margin = 0.6 * static_cast<double>(page.zone.bottom - page.zone.top) / 2;
    for (const View& view : views) {
        const testsupport::Homography onto = testsupport::SolveHomography(pageCorners, view.corners);
        // The zone's box on the view, grown by a third of a line's height.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const double x : {static_cast<double>(page.zone.left), static_cast<double>(page.zone.right)})
            for (const double y : {static_cast<double>(page.zone.top), static_cast<double>(page.zone.bottom)}) {
                double vx = 0, vy = 0;
                testsupport::MapPoint(onto, x, y, vx, vy);
                x0 = std::min(x0, vx), x1 = std::max(x1, vx), y0 = std::min(y0, vy), y1 = std::max(y1, vy);
            }
        auto expectInZone = [&](const std::string& field, const std::string& road) {
            const std::string what = std::string(view.name) + ", " + road + ", " + field;
            const int index = FieldIndex(field);
            ASSERT_GE(index, 0) << what;
            int left = 0, top = 0, right = 0, bottom = 0;
            ASSERT_EQ(GetRecogFieldPos(index, &left, &top, &right, &bottom), 0) << what;
            EXPECT_GE(left, x0 - margin) << what;
            EXPECT_GE(top, y0 - margin) << what;
            EXPECT_LE(right, x1 + margin) << what;
            EXPECT_LE(bottom, y1 + margin) << what;
            // A whole line spans most of the zone's length (across or down the view), and its
            // characters stand in the zone.
            if (field.rfind("Machine-readable", 0) != 0) return;
            EXPECT_GT(std::max(right - left, bottom - top), 0.8 * std::max(x1 - x0, y1 - y0)) << what;
            for (const int c : {0, 20, 43}) {
                int l = 0, t = 0, r = 0, b = 0;
                ASSERT_EQ(GetFieldRecogUnitCharsPos(index, 0, c, &l, &t, &r, &b), 0) << what << " character " << c;
                EXPECT_TRUE(l >= x0 - margin && r <= x1 + margin && t >= y0 - margin && b <= y1 + margin && l < r && t < b)
                    << what << " character " << c << ": " << l << " " << t << " " << r << " " << b;
            }
        };
        ASSERT_EQ(ReadWhole(view.image, std::string("positions-") + view.name, 0), 13) << view.name;
        ExpectZone(page.lines, view.name);
        for (const char* field : {"Machine-readable line 1", "Machine-readable line 2", "Document number"})
            expectInZone(field, "whole flow");
        const std::string path = testsupport::TempDir() + "/zone-entry-positions.jpg";
        CRawImage copy(view.image);
        ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << view.name;
        ASSERT_GT(RecogMRZEx(), 0) << view.name;
        for (const char* field : {"Machine-readable line 1", "Machine-readable line 2"}) expectInZone(field, "zone entry");
    }
}

// Every zone layout, scanned and photographed: the zone names the kind, and the zone and the
// fields cut from it come back as printed.
TEST_F(WholeFlowRoads, WholeFlowReadsEveryZoneKindByItsZone) {
    std::mt19937 random(23);
    for (const DocumentCase& c : kDocuments) {
        MrzPageOptions options;
        options.width = c.width;
        options.height = c.height;
        options.maxAngleDegrees = 0;
        options.noise = 3;
        options.jpegQuality = 85;
        const std::vector<std::string> lines = ZoneOf(random, c);
        const MrzPage page = MakeMrzPage(random, c.zoneKind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.name;
        for (const bool photo : {false, true}) {
            const std::string what = std::string(c.name) + (photo ? " photographed" : " scanned");
            EXPECT_EQ(ReadWhole(photo ? Photographed(page.image) : page.image, what, 0), c.mainID) << what;
            ExpectZone(lines, what);
        }
    }
}

// Where ICAO Doc 9303 prints the zone on a document of each size, in millimetres: the document's
// width and height, the first character's left edge from the left edge, and each line's centre
// line above the bottom edge (line 1 first).
struct IcaoZone {
    const char* name;  // also the specimen's file name before "-flat.jpg"
    int zoneKind;      // the page maker's: 3 two lines of 44, 2 two of 36, 1 three of 30
    bool visa;
    int mainID;
    double width, height, left;
    std::vector<double> centres;
};

const IcaoZone kIcaoZones[] = {
    {"td3", 3, false, 13, 125.0, 88.0, 6.0, {15.8, 9.5}},
    {"td2", 2, false, 2002, 105.0, 74.0, 7.0, {12.8, 7.9}},
    {"td1", 1, false, 2001, 85.6, 54.0, 4.5, {13.8, 9.5, 5.2}},
    {"mrva", 3, true, 2003, 120.0, 80.0, 4.0, {13.3, 7.0}},
    {"mrvb", 2, true, 2004, 105.0, 80.0, 7.0, {13.3, 7.0}},
};

// Each zone line of the reading stands at the zone's place on a page of `pixelsPerMm`: its
// first and last characters centred on the line's centre line, the first at the zone's left
// edge, the last ending at `right` (pixels), within a millimetre.
void ExpectZoneAtIcaoPlace(const IcaoZone& z, double pixelsPerMm, int right, size_t lineCount, const std::string& what) {
    const double height = z.height * pixelsPerMm;
    for (size_t i = 0; i < lineCount; ++i) {
        const std::string field = "Machine-readable line " + std::to_string(i + 1);
        const int index = FieldIndex(field);
        ASSERT_GE(index, 0) << what << ", " << field;
        wchar_t text[256];
        int capacity = 256;
        ASSERT_EQ(GetRecogResult(index, text, &capacity), 0) << what << ", " << field;
        const int last = static_cast<int>(wcslen(text)) - 1;
        int l0 = 0, t0 = 0, r0 = 0, b0 = 0, l1 = 0, t1 = 0, r1 = 0, b1 = 0;
        ASSERT_EQ(GetFieldRecogUnitCharsPos(index, 0, 0, &l0, &t0, &r0, &b0), 0) << what << ", " << field;
        ASSERT_EQ(GetFieldRecogUnitCharsPos(index, 0, last, &l1, &t1, &r1, &b1), 0) << what << ", " << field;
        const double centre = height - z.centres[i] * pixelsPerMm;
        EXPECT_NEAR((t0 + b0) / 2.0, centre, pixelsPerMm) << what << ", " << field;
        EXPECT_NEAR((t1 + b1) / 2.0, centre, pixelsPerMm) << what << ", " << field;
        EXPECT_NEAR(l0, z.left * pixelsPerMm, pixelsPerMm) << what << ", " << field;
        EXPECT_NEAR(r1, right, pixelsPerMm) << what << ", " << field;
    }
}

// A passport or card of a real layout (portrait and fields above the zone) scanned at 8 pixels a
// millimetre, its zone where ICAO places it: read by the whole flow (classified by its zone) and
// by its kind's template alone (which reads the zone in its zone region), the zone and its fields
// come back as printed and each line stands at its place on the page.  The specimens of every
// sample kind with a zone print it at that place too.
TEST_F(WholeFlowRoads, TheZoneIsReadAtItsIcaoPlace) {
    std::mt19937 random(9303);
    constexpr double kPixelsPerMm = 8.0;
    for (const IcaoZone& z : kIcaoZones) {
        if (z.visa) continue;  // read in the same way as the passport and the TD2 card
        MrzPageOptions options;
        options.width = static_cast<int>(z.width * kPixelsPerMm);
        options.height = static_cast<int>(z.height * kPixelsPerMm);
        options.maxAngleDegrees = 0;
        options.noise = 3;
        options.jpegQuality = 85;
        options.pageWidthMm = z.width;
        options.zoneLeftMm = z.left;
        options.lineCentresMm = z.centres;
        const std::vector<std::string> lines = testsupport::RandomZoneLines(random, z.zoneKind);
        const MrzPage page = MakeMrzPage(random, z.zoneKind, lines, options);
        ASSERT_FALSE(page.image.IsEmpty()) << z.name;
        ASSERT_EQ(ReadWhole(page.image, std::string("icao-") + z.name, 0), z.mainID) << z.name;
        ExpectZone(lines, std::string(z.name) + ", whole flow");
        ExpectZoneAtIcaoPlace(z, kPixelsPerMm, page.zone.right, lines.size(), std::string(z.name) + ", whole flow");
        const std::string path = testsupport::TempDir() + "/icao-template-" + z.name + ".jpg";
        CRawImage copy(page.image);
        ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << z.name;
        ASSERT_EQ(RecogRURuzuEX(z.mainID, 0), z.mainID) << z.name;
        ExpectZone(lines, std::string(z.name) + ", its template");
        ExpectZoneAtIcaoPlace(z, kPixelsPerMm, page.zone.right, lines.size(), std::string(z.name) + ", its template");
    }
    // The sample kinds' specimens (10 pixels a millimetre) print their zone there too, 2.5 mm a
    // character, and their templates read it there.
    const std::string specimens = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/";
    for (const IcaoZone& z : kIcaoZones) {
        const std::string file = specimens + z.name + "-flat.jpg";
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(file).c_str(), 1), 0) << file;
        ASSERT_EQ(RecogRURuzuEX(z.mainID, 0), z.mainID) << file;
        const size_t length = z.zoneKind == 3 ? 44 : z.zoneKind == 2 ? 36 : 30;
        const int right = static_cast<int>((z.left + 2.5 * static_cast<double>(length)) * 10.0);
        ExpectZoneAtIcaoPlace(z, 10.0, right, z.zoneKind == 1 ? 3 : 2, file);
    }
}

// A zone printed with a failing check digit is read as printed, not refused and not turned into
// another valid zone.
TEST_F(WholeFlowRoads, WholeFlowKeepsAZonePrintedWithAFailingCheckDigit) {
    std::mt19937 random(41);
    std::vector<std::string> lines = testsupport::RandomZoneLines(random, 1);
    lines[0][14] = lines[0][14] == '9' ? '0' : static_cast<char>(lines[0][14] + 1);  // document number's digit
    MrzPageOptions options;
    options.width = 640;
    options.height = 404;
    options.maxAngleDegrees = 0;
    const MrzPage page = MakeMrzPage(random, 1, lines, options);
    ASSERT_FALSE(page.image.IsEmpty());
    EXPECT_EQ(ReadWhole(page.image, "failing-check", 0), 2001);
    ExpectZone(lines, "failing check digit", false);
}

// The last card's record keeps its image set whatever is read after it: among the readings, those
// of a large photograph from a copy reduced to fit its zone, which set the loaded set aside
// meanwhile and put it back as it was.  The record saves the page as the whole flow read it.
TEST_F(WholeFlowRoads, TheLastCardKeepsItsImagesThroughTheReadingsOfAReducedCopy) {
    // A card's three lines of 30 on a page of 4.4 megapixels, the characters some 75 pixels
    // apart: read from a copy at half its resolution.
    std::mt19937 random(43);
    MrzPageOptions options;
    options.width = 2600;
    options.height = 1700;
    options.maxAngleDegrees = 0;
    options.noise = 3;
    options.jpegQuality = 85;
    const MrzPage page = MakeMrzPage(random, 1, options);
    ASSERT_FALSE(page.image.IsEmpty());
    ASSERT_EQ(ReadWhole(page.image, "kept-set", 0), 2001);
    const std::string saved = testsupport::TempDir() + "/kept-set-record.jpg";
    ASSERT_EQ(SaveRecImg4Cloud(2001, testsupport::Wide(saved).c_str()), 0);
    CRawImage first;
    ASSERT_EQ(first.Load(saved.c_str()), 0);
    EXPECT_EQ(first.m_nWidth, 2600);
    EXPECT_EQ(first.m_nHeight, 1700);

    const struct {
        const char* name;
        std::function<void()> read;
    } readings[] = {
        {"read as a passport", [] { RecogRURuzuEX(13, 1); }},
        {"read as a zone of two lines of 36", [] { RecogRURuzuEX(1034, 0); }},
        {"classified", [] {
             int mainID = 0, subID = 0, orientation = 0;
             ClassifyRURuzu(2, &mainID, &subID, &orientation);
         }},
        {"read as a card", [] { RecogRURuzuEX(2001, 1); }},
    };
    for (const auto& reading : readings) {
        SetParameter(-1, 0);
        reading.read();
        std::remove(saved.c_str());
        ASSERT_EQ(SaveRecImg4Cloud(2001, testsupport::Wide(saved).c_str()), 0) << reading.name;
        CRawImage again;
        ASSERT_EQ(again.Load(saved.c_str()), 0) << reading.name;
        EXPECT_TRUE(testsupport::SamePixels(again, first)) << reading.name;
    }
}

// A document number shorter than its field drops its fillers (a passport's, as the names drop
// theirs), and a card's number of more than nine characters, continued in the optional data after
// a filler with its check digit after the continuation, comes whole.
TEST_F(WholeFlowRoads, DocumentNumbersDropTheirFillers) {
    const auto digit = [](const std::string& field) { return std::to_string(testsupport::ReferenceDigit(field)); };
    std::mt19937 random(83);
    std::vector<std::string> passport = testsupport::RandomZoneLines(random, 3);
    std::string& p2 = passport[1];
    p2.replace(0, 10, "ZE000509<" + digit("ZE000509<"));
    p2[43] = digit(p2.substr(0, 10) + p2.substr(13, 7) + p2.substr(21, 22))[0];
    std::vector<std::string> card = testsupport::RandomZoneLines(random, 1);
    const std::string number = "D23145890734";
    card[0] = "I<UTO" + number.substr(0, 9) + "<" + number.substr(9) + digit(number);
    card[0].append(30 - card[0].size(), '<');
    const std::string& c2 = card[1];
    card[1][29] = digit(card[0].substr(5, 25) + c2.substr(0, 7) + c2.substr(8, 7) + c2.substr(18, 11))[0];
    struct Case {
        const char* what;
        int zoneKind, mainID, width, height;
        std::vector<std::string> lines;
        const char* number;
    };
    for (const Case& c : {Case{"passport", 3, 13, 900, 630, passport, "ZE000509"},
                          Case{"card", 1, 2001, 640, 404, card, "D23145890734"}}) {
        MrzPageOptions options;
        options.width = c.width;
        options.height = c.height;
        options.maxAngleDegrees = 0;
        const MrzPage page = MakeMrzPage(random, c.zoneKind, c.lines, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.what;
        EXPECT_EQ(ReadWhole(page.image, std::string("number-") + c.what, 0), c.mainID) << c.what;
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(OutputFieldText("Machine-readable line " + std::to_string(i + 1)), c.lines[i]) << c.what;
        EXPECT_EQ(OutputFieldText("Document number"), c.number) << c.what;
    }
}

// A page with text and no zone is none of the zone kinds and not the sample card: the card's
// credibility check refuses the reading the image classifier gives it.
TEST_F(WholeFlowRoads, WholeFlowRefusesAPageOfOtherText) {
    const CRawImage page = testsupport::MakePrintedPage(856, 540, 11, 14);
    EXPECT_LT(ReadWhole(page, "other-text", 0), 0);
}

// The passport page road: the template's page finder finds the page, scanned alone or
// photographed on a desk, and straightens it; the page is read as a passport.
TEST_F(WholeFlowRoads, PassportPageRoadReadsScannedAndPhotographedPages) {
    std::mt19937 random(57);
    for (const int width : {600, 1000}) {
        MrzPageOptions options;
        options.width = width;
        options.height = width * 88 / 125;
        options.maxAngleDegrees = 0;
        options.noise = 3;
        const MrzPage page = MakeMrzPage(random, 3, options);
        ASSERT_FALSE(page.image.IsEmpty());
        for (const bool photo : {false, true}) {
            const std::string what = "passport " + std::to_string(width) + (photo ? " photographed" : " scanned");
            EXPECT_EQ(ReadWhole(photo ? Photographed(page.image) : page.image, what, 13), 13) << what;
            ExpectZone(page.lines, what);
        }
    }
}

// The passport page road on a photograph: a page with a title band above its fields, lying
// well inside the frame and tilted so that its zone is the far side (the zone's characters are
// then smaller than the rest of the page, and the page they measure comes out short).  The crop
// holds the whole page, straightened: the title on its first rows and paper, not desk, in its
// four corners.
TEST(PassportPageRoad, PhotographedPageKeepsItsTitleAndLosesTheDesk) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(91);
    MrzPageOptions options;
    options.width = 1000;
    options.height = 704;
    options.maxAngleDegrees = 0;
    options.noise = 3;
    options.jpegQuality = 0;
    MrzPage page = MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    // The title: six letter-sized blocks across the middle, rows 28 to 56.
    const auto fill = [](CRawImage& image, int left, int top, int right, int bottom, unsigned char grey) {
        for (int y = top; y < bottom; ++y) std::fill(image.m_ppRows[y] + left, image.m_ppRows[y] + right, grey);
    };
    for (int i = 0; i < 6; ++i) fill(page.image, 360 + 48 * i, 28, 360 + 48 * i + 30, 56, 40);
    const double corners[4][2] = {{300, 260}, {1330, 230}, {360, 1000}, {1270, 1020}};
    CRawImage photo = testsupport::WarpCardPhoto(page.image, 1600, 1130, 8, corners, 60);

    std::vector<CRawImage> crops;
    ASSERT_GE(IPPTFindFourCorners(&crops, &photo, 13, 1000, 704), 1);
    const CRawImage& crop = crops.front();
    ASSERT_EQ(crop.m_nBitCount, 8);
    const int W = crop.m_nWidth, H = crop.m_nHeight;
    ASSERT_GT(W, 500);
    ASSERT_GT(H, 350);
    const auto mean = [&](int left, int top, int right, int bottom) {
        double sum = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) sum += crop.m_ppRows[y][x];
        return sum / ((right - left) * double(bottom - top));
    };
    // The title's rows (4 to 8 per cent of the page) in the middle columns are half ink.
    EXPECT_LT(mean(W * 36 / 100, H * 4 / 100, W * 64 / 100, H * 8 / 100), 160);
    const int s = std::max(8, W / 40), m = 3;
    for (const auto& [x, y] : {std::pair{m, m}, {W - m - s, m}, {m, H - m - s}, {W - m - s, H - m - s}})
        EXPECT_GT(mean(x, y, x + s, y + s), 150) << "corner at " << x << "," << y << " of " << W << "x" << H;
}

// A passport page of the real layout (portrait box and field text above the zone, a title band
// across its top) photographed on a desk turned by 15 to 35 degrees either way, once also a half
// turn further: text lines that slant so far are not measured, so the page is straightened
// before its zone and edges are sought.  The crop holds the whole page, upright: the title on
// its first rows, the zone's two lines on its last fifth, paper, not desk, in its four corners.
TEST(PassportPageRoad, TurnedPhotographedPageIsCutWholeAndUpright) {
    if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    std::mt19937 random(23);
    MrzPageOptions options;
    options.width = 1000;
    options.height = 704;
    options.maxAngleDegrees = 0;
    options.noise = 3;
    options.jpegQuality = 0;
    MrzPage page = MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    for (int i = 0; i < 6; ++i)
        for (int y = 28; y < 56; ++y) std::fill(page.image.m_ppRows[y] + 360 + 48 * i, page.image.m_ppRows[y] + 390 + 48 * i, 40);
    for (const double angle : {17.0, -31.0, 205.0}) {
        testsupport::PagePhotoOptions photo;
        photo.frameWidth = 1600;
        photo.frameHeight = 1200;
        photo.cover = 0.4;
        photo.angleDegrees = angle;
        photo.keystone = 0.04;
        photo.light = 0.8;
        photo.noise = 3;
        photo.jpegQuality = 85;
        CRawImage image = testsupport::PagePhoto(page.image, photo);
        ASSERT_FALSE(image.IsEmpty());
        const std::string what = "turned " + std::to_string(int(angle));
        std::vector<CRawImage> crops;
        ASSERT_GE(IPPTFindFourCorners(&crops, &image, 13, 1000, 704), 1) << what;
        const CRawImage& crop = crops.front();
        ASSERT_EQ(crop.m_nBitCount, 8) << what;
        const int W = crop.m_nWidth, H = crop.m_nHeight;
        ASSERT_GT(W, 500) << what;
        ASSERT_GT(H, 350) << what;
        const auto mean = [&](int left, int top, int right, int bottom) {
            double sum = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) sum += crop.m_ppRows[y][x];
            return sum / ((right - left) * double(bottom - top));
        };
        EXPECT_LT(mean(W * 36 / 100, H * 4 / 100, W * 64 / 100, H * 8 / 100), 160) << what;
        // Two zone lines of dark characters cross the last fifth's middle: some rows of it dark.
        int inkRows = 0;
        for (int y = H * 80 / 100; y < H * 97 / 100; ++y) inkRows += mean(W * 20 / 100, y, W * 80 / 100, y + 1) < 200;
        EXPECT_GT(inkRows, H / 25) << what;
        const int s = std::max(8, W / 40), m = 3;
        for (const auto& [x, y] : {std::pair{m, m}, {W - m - s, m}, {m, H - m - s}, {W - m - s, H - m - s}})
            EXPECT_GT(mean(x, y, x + s, y + s), 150) << what << ": corner at " << x << "," << y << " of " << W << "x" << H;
    }
}

// A visa read with the layout of a passport or card of its line length keeps the fillers its
// line 2 prints where those documents print check digits (neither the zone repairs nor the
// template's character order write one there).
TEST(ZoneTemplates, AVisaReadAsAPassportOrCardKeepsItsFillers) {
    const std::string specimens = std::string(CARDIVEX_SOURCE_DIR) + "/samples/documents/";
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
    ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0);
    const struct {
        const char* file;
        int readAs;
    } cases[] = {{"mrva-flat.jpg", 13}, {"mrvb-flat.jpg", 2002}};
    for (const auto& c : cases) {
        std::string line2;
        for (const sampledata::TruthRecord& record : sampledata::ReadTruth(specimens + "truth.tsv"))
            if (record.file == c.file)
                for (const auto& [name, value] : record.fields)
                    if (name == "Machine-readable line 2") line2 = value;
        ASSERT_FALSE(line2.empty()) << c.file;
        ASSERT_EQ(LoadImageToMemory(testsupport::Wide(specimens + c.file).c_str(), 1), 0) << c.file;
        EXPECT_EQ(RecogRURuzuEX(c.readAs, 0), c.readAs) << c.file;
        EXPECT_EQ(OutputFieldText("Machine-readable line 2"), line2) << c.file << " read as " << c.readAs;
    }
    FreeRURuzu();
    libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
}

}  // namespace
