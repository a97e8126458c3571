// What the zone roads hand out when the print they read is no zone, or a damaged one, through the
// C interface on rendered pages: a card with no zone keeps its reading against a notice printed in
// OCR-B along its edge; the fields cut from a line read a character short come back empty while
// the lines stay as read; a number printed with a failing check digit is not made to agree; a
// long document number of a two-line zone comes back whole.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "MrzPages.h"
#include "MrzZones.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "cardivex/cardivex.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "foundation/image/RawImage.h"
#include "tools/sampledata/DocumentLayout.h"
#include "tools/sampledata/PageRender.h"

namespace zonetrust {
namespace {

int gKinds[] = {13, 2001, 2002, 2003, 2004, 2005};

// Writes the image as a JPEG and loads it.
void Load(const CRawImage& image, const std::string& name) {
    const std::string path = testsupport::TempDir() + "/zone-trust-" + name + ".jpg";
    CRawImage copy(image);
    ASSERT_EQ(copy.Save(path.c_str(), 0), 1) << path;
    ASSERT_EQ(LoadImageToMemory(testsupport::Wide(path).c_str(), 1), 0) << name;
}

class ZoneTrust : public SampleDataZoneTest {
protected:
    void TearDown() override {
        for (int kind : gKinds) SetRURuzuRejectType(kind, false);
        SampleDataZoneTest::TearDown();
    }

    // Reads the image as read_card does: the whole flow, every sample kind requested with its
    // credibility check.  The answer.
    static int ReadWhole(const CRawImage& image, const std::string& name) {
        Load(image, name);
        EXPECT_EQ(SetRURuzuRecogID(gKinds, 6), 0);
        for (int kind : gKinds) EXPECT_EQ(SetRURuzuRejectType(kind, true), 0);
        SetParameter(-1, 0);
        return RecogRURuzuID();
    }
};

// ---- A card with no zone and a notice in OCR-B ----------------------------------------------------

// The sample zone-less card (its name, number, date of birth and address read by its template)
// with a notice printed in OCR-B capitals across its foot, in lines of a zone's length and
// pitch, none of which is a zone: no check digit of any layout agrees.
CRawImage CardWithNotice(const std::vector<std::string>& notice, int pitch, int pixelSize, int lineGap) {
    sampledata::Fonts fonts;
    if (!fonts.Open()) return CRawImage();
    const sampledata::Kind& card = *sampledata::FindKind("card");
    sampledata::Document doc = sampledata::MakeDocument(card, sampledata::SamplePerson(card));
    const int width = static_cast<int>(notice.front().size()) * pitch;
    const int bottom = card.height - 12;
    const int top = bottom - static_cast<int>(notice.size()) * lineGap;
    for (size_t i = 0; i < notice.size(); ++i) {
        sampledata::PrintedLine line;
        line.face = sampledata::Face::OcrB;
        line.x = (card.width - width) / 2 * 10000 / card.width;
        line.y = (top + static_cast<int>(i) * lineGap) * 10000 / card.height;
        line.pixelSize = pixelSize;
        line.pitch = pitch;
        line.text = notice[i];
        doc.lines.push_back(line);
    }
    CRawImage page;
    if (!sampledata::RenderPage(doc, fonts, page)) return CRawImage();
    return page;
}

TEST_F(ZoneTrust, ACardWithNoZoneKeepsItsReadingAgainstANoticeInOcrB) {
    const struct {
        const char* what;
        std::vector<std::string> notice;
        int pitch, pixelSize, lineGap;
    } cases[] = {
        {"two lines of 44",
         {"THIS CARD REMAINS THE PROPERTY OF THE ISSUER", "IF FOUND PLEASE RETURN IT TO ANY POST OFFICE"},
         18, 28, 34},
        {"three lines of 30",
         {"THIS CARD REMAINS THE PROPERTY", "OF THE ISSUER AND MUST BE SENT", "BACK TO ANY OFFICE OF THE CITY"},
         18, 28, 30},
    };
    for (const auto& c : cases) {
        CRawImage page = CardWithNotice(c.notice, c.pitch, c.pixelSize, c.lineGap);
        if (page.IsEmpty()) GTEST_SKIP() << "the sample kinds' fonts are not installed";
        for (int turn = 0; turn < 4; ++turn) {
            const std::string what = std::string(c.what) + ", turned " + std::to_string(turn) + " quarters";
            CRawImage turned;
            if (turn == 0) {
                turned = page;
            } else {
                CRawImage source(page);
                ASSERT_NE(source.Rotate(&turned, static_cast<unsigned long>(turn), 0), 0) << what;
            }
            const int answer = ReadWhole(turned, "notice");
            // The notice is never answered as a zone, nor as a kind with a zone, whichever way
            // the card lies; upright the card is read as itself.
            for (const int zoneKind : {1033, 1034, 1036, 13, 2001, 2002, 2003, 2004}) EXPECT_NE(answer, zoneKind) << what;
            if (turn != 0) continue;
            EXPECT_EQ(answer, 2005) << what;
            EXPECT_EQ(OutputFieldText("Name"), "SARA LINDQVIST") << what;
            EXPECT_EQ(OutputFieldText("Document number"), "K4829157") << what;
        }
    }
}

// ---- Lines of a zone's shape that are no zone -------------------------------------------------------

// Random OCR-B characters in runs of two to seven with runs of two to four fillers between them,
// `length` characters; the line opens with `opening`, or where that is empty with no document
// code's letter nor a filler.
std::string RandomRunsLine(std::mt19937& random, size_t length, const std::string& opening) {
    std::uniform_int_distribution<int> run(2, 7), fillers(2, 4);
    std::string line = opening;
    while (line.size() < length) {
        line += testsupport::RandomZoneChars(random, run(random));
        line += std::string(static_cast<size_t>(fillers(random)), '<');
    }
    line.resize(length);
    if (opening.empty())
        while (std::string("PVIAC<").find(line[0]) != std::string::npos) line[0] = testsupport::RandomZoneChars(random, 1)[0];
    return line;
}

// Lines of `count` by `length` made of runs (RandomRunsLine) of which no check digit of the layout
// agrees.
std::vector<std::string> NoZoneLines(std::mt19937& random, int count, size_t length, const std::string& opening) {
    for (;;) {
        std::vector<std::string> lines;
        std::vector<std::wstring> wide;
        for (int i = 0; i < count; ++i) {
            lines.push_back(RandomRunsLine(random, length, i == 0 ? opening : std::string()));
            wide.emplace_back(lines.back().begin(), lines.back().end());
        }
        if (libRURuzuKernal::mrz::AgreeingChecks(wide) == 0) return lines;
    }
}

// Plain pages of two lines of 36, two of 44 or three of 30 random OCR-B characters with runs of
// fillers, not opening as a zone, no check digit agreeing: clean glyphs, read surely.  The whole
// flow answers no kind, and the zone entry of that layout no zone (-10).
TEST_F(ZoneTrust, LinesOfAZoneShapeThatAreNoZoneAreAnsweredAsNoKind) {
    std::mt19937 random(114);
    const struct {
        int kind, lines;
        size_t length;
    } layouts[] = {{2, 2, 36}, {3, 2, 44}, {1, 3, 30}};
    for (int round = 0; round < 2; ++round)
        for (const auto& layout : layouts) {
            const std::vector<std::string> lines = NoZoneLines(random, layout.lines, layout.length, "");
            testsupport::MrzPageOptions o;
            o.width = layout.length == 44 ? 900 : 740;
            o.height = 560;
            o.maxAngleDegrees = 0;
            o.noise = 3;
            o.jpegQuality = 85;
            o.otherText = false;
            const testsupport::MrzPage page = testsupport::MakeMrzPage(random, layout.kind, lines, o);
            ASSERT_FALSE(page.image.IsEmpty());
            std::string what = lines[0];
            for (size_t i = 1; i < lines.size(); ++i) what += " / " + lines[i];
            const auto read = [] { return OutputFieldText("Machine-readable line 1") + " / " + OutputFieldText("Machine-readable line 2"); };
            EXPECT_LE(ReadWhole(page.image, "no-zone"), 0) << what << ", read " << read();
            Load(page.image, "no-zone-entry");
            const int entry = layout.lines == 3 ? RecogThreeLinesMRZ() : layout.length == 44 ? RecogMRZEx() : RecogTwoLines36MRZ();
            EXPECT_EQ(entry, -10) << what << ", read " << read();
        }
}

// The sample zone-less card under a notice in a zone's shape that opens as a zone does, with runs
// of fillers, none of whose check digits agrees: random characters, or words joined by fillers.
// The card keeps its reading.
TEST_F(ZoneTrust, ACardKeepsItsReadingAgainstANoticeOpeningAsAZone) {
    std::mt19937 random(1140);
    std::vector<std::vector<std::string>> notices;
    for (const std::string opening : {"P<UTO", "V<UTO", "I<UTO"})
        for (const size_t length : {size_t{44}, size_t{36}}) notices.push_back(NoZoneLines(random, 2, length, opening));
    notices.push_back({"P<UTOTHIS<CARD<REMAINS<<THE<PROPERTY<OF<THE<", "ISSUER<<IF<FOUND<PLEASE<RETURN<IT<<TO<ANY<<<"});
    for (const std::vector<std::string>& notice : notices) {
        CRawImage page = CardWithNotice(notice, 18, 28, 34);
        if (page.IsEmpty()) GTEST_SKIP() << "the sample kinds' fonts are not installed";
        const std::string what = notice[0] + " / " + notice[1];
        EXPECT_EQ(ReadWhole(page, "notice-zone"), 2005) << what;
        EXPECT_EQ(OutputFieldText("Name"), "SARA LINDQVIST") << what;
        EXPECT_EQ(OutputFieldText("Document number"), "K4829157") << what;
    }
}

// ---- A void zone with unknown parts of its birth date --------------------------------------------

// A digit other than the field's check digit (the next one).
char FailingDigit(const std::string& field) {
    return static_cast<char>('0' + (testsupport::ReferenceDigit(field) + 1) % 10);
}

// A void specimen's zone of two lines of 44 (a passport), two of 36 or three of 30 (cards): a
// number of letters and digits, a birth date with the unknown parts printed as fillers (`birth`);
// the number's, the birth date's and the composite check digits fail, the expiry date's agrees.
std::vector<std::string> VoidZone(size_t length, const std::string& birth) {
    const std::string number = "X57A209B4", expiry = "320415";
    const std::string dates =
        birth + FailingDigit(birth) + "F" + expiry + std::to_string(testsupport::ReferenceDigit(expiry));
    if (length == 30) {
        const std::string line1 = "I<UTO" + number + FailingDigit(number) + std::string(15, '<');
        std::string line2 = dates + "UTO" + std::string(11, '<');
        line2 += FailingDigit(line1.substr(5) + line2.substr(0, 7) + line2.substr(8, 7) + line2.substr(18));
        return {line1, line2, "SPECIMEN<<VOID<<<<<<<<<<<<<<<<"};
    }
    std::string line2 = number + FailingDigit(number) + "UTO" + dates + std::string(length == 44 ? 15 : 7, '<');
    line2 += FailingDigit(line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21));
    std::string line1 = (length == 44 ? "P<UTO" : "I<UTO") + std::string("SPECIMEN<<VOID");
    line1.resize(length, '<');
    return {line1, line2};
}

// Void specimens whose birth dates print their unknown parts as fillers (the day, the month and
// day, the whole date), on zones of two lines of 44, two of 36 and three of 30, their number's,
// birth date's and composite check digits failing: the zone entries read them as printed, the
// checks failing, and so does the main road.
TEST_F(ZoneTrust, AVoidZoneWithUnknownDatePartsIsReadAsPrinted) {
    const struct {
        size_t length;
        const char* birth;
    } cases[] = {{44, "74<<<<"}, {44, "7401<<"}, {44, "<<<<<<"}, {44, "740112"}, {36, "74<<<<"},
                 {36, "7401<<"}, {36, "<<<<<<"}, {36, "740112"}, {30, "74<<<<"}, {30, "<<<<<<"}};
    unsigned seed = 5;
    for (const auto& c : cases) {
        const std::vector<std::string> lines = VoidZone(c.length, c.birth);
        std::vector<std::wstring> wide;
        std::string what;
        for (const std::string& line : lines) {
            wide.emplace_back(line.begin(), line.end());
            what += (what.empty() ? "" : " / ") + line;
        }
        // The expiry date's check digit agrees (and a passport's empty personal number's).
        ASSERT_EQ(libRURuzuKernal::mrz::AgreeingChecks(wide), c.length == 44 ? 2 : 1) << what;
        const int kind = c.length == 44 ? 3 : c.length == 36 ? 2 : 1;
        std::mt19937 random(seed++);
        testsupport::MrzPageOptions o;
        o.width = kind == 3 ? 900 : kind == 2 ? 740 : 640;
        o.height = kind == 3 ? 630 : kind == 2 ? 520 : 404;
        o.maxAngleDegrees = 0;
        o.noise = 4;
        o.jpegQuality = 85;
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, lines, o);
        ASSERT_FALSE(page.image.IsEmpty()) << what;
        Load(page.image, "void-zone");
        const int entry = kind == 3 ? RecogMRZEx() : kind == 2 ? RecogTwoLines36MRZ() : RecogThreeLinesMRZ();
        EXPECT_EQ(entry, kind == 3 ? 1034 : kind == 2 ? 1036 : 1033) << what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(OutputFieldText("Machine-readable line " + std::to_string(i + 1)), lines[i]) << what;
        const int whole = ReadWhole(page.image, "void-zone-whole");
        EXPECT_GT(whole, 0) << what;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(OutputFieldText("Machine-readable line " + std::to_string(i + 1)), lines[i])
                << what << ", main road " << whole;
    }
}

// ---- A notice with dates over a card --------------------------------------------------------------

// The sample zone-less card under notices of two lines of 36 that open as a zone does, with runs
// of fillers and names of letters, their second lines holding dates among words (never where a
// zone prints its dates), none of their check digits agreeing.  The card keeps its reading.
TEST_F(ZoneTrust, ACardKeepsItsReadingAgainstANoticeWithDates) {
    const std::vector<std::vector<std::string>> notices = {
        {"I<UTOVISITOR<PASS<<PARKING<ZONE<<<<<", "ISSUED<240115<<VALID<UNTIL<340115<<<"},
        {"I<UTOVISITOR<PASS<<PARKING<ZONE<<<<<", "ENTRY<240115<<EXIT<240415<<GATE<<<<<"},
        {"P<UTOTHIS<CARD<REMAINS<<PROPERTY<<<<", "ISSUED<240115<<VALID<UNTIL<340115<<<"},
        {"V<UTOGUEST<<ADMIT<ONE<<ONLY<<<<<<<<<", "ENTRY<240115<<EXIT<240415<<GATE<<<<<"},
        {"I<UTOLIBRARY<CARD<<MEMBER<<<<<<<<<<<", "SINCE<<240115<<RENEW<BY<<260115<<<<<"},
        {"A<UTOSEASON<TICKET<<ZONE<ONE<<<<<<<<", "FROM<240115<TO<250115<<NOT<VALID<<<<"},
        {"C<UTOPARKING<PERMIT<<STAFF<<<<<<<<<<", "DATED<<<240115<<<<240415<<<<<<<<<<<<"},
    };
    for (const std::vector<std::string>& notice : notices) {
        const std::string what = notice[0] + " / " + notice[1];
        ASSERT_EQ(notice[0].size(), 36u) << what;
        ASSERT_EQ(notice[1].size(), 36u) << what;
        ASSERT_EQ(libRURuzuKernal::mrz::AgreeingChecks({std::wstring(notice[0].begin(), notice[0].end()),
                                                        std::wstring(notice[1].begin(), notice[1].end())}),
                  0)
            << what;
        CRawImage page = CardWithNotice(notice, 18, 28, 34);
        if (page.IsEmpty()) GTEST_SKIP() << "the sample kinds' fonts are not installed";
        EXPECT_EQ(ReadWhole(page, "notice-dates"), 2005) << what;
        EXPECT_EQ(OutputFieldText("Name"), "SARA LINDQVIST") << what;
        EXPECT_EQ(OutputFieldText("Document number"), "K4829157") << what;
    }
}

// ---- A zone line read a character short ----------------------------------------------------------

// Paints the glyph `glyph` (counted from the left, by the columns of ink) of zone line `line` of
// `lines` over with the paper's grey, as a stain or a glare hides one character.
void PaintOverGlyph(CRawImage& image, const tagRECT& zone, int line, int lines, int glyph) {
    const int height = static_cast<int>(zone.bottom - zone.top);
    const int top = static_cast<int>(zone.top) + height * line / lines - 2;
    const int bottom = static_cast<int>(zone.top) + height * (line + 1) / lines + 2;
    const int left = static_cast<int>(zone.left) - 2, right = static_cast<int>(zone.right) + 2;
    const unsigned char paper = image.m_ppRows[(top + bottom) / 2][left - 6];
    const auto inked = [&](int x) {
        for (int y = top; y < bottom; ++y)
            if (image.m_ppRows[y][x] < 128) return true;
        return false;
    };
    int seen = -1;
    for (int x = left; x < right; ++x) {
        if (!inked(x) || (x > left && inked(x - 1))) continue;
        if (++seen != glyph) continue;
        int end = x;
        while (end < right && inked(end)) ++end;
        for (int y = top; y < bottom; ++y)
            for (int px = x - 1; px <= end; ++px) image.m_ppRows[y][px] = paper;
        return;
    }
    ADD_FAILURE() << "no glyph " << glyph << " in line " << line;
}

// The fields cut out of the line after the glyph lost: empty.
void ExpectNoCutFields(const std::vector<std::string>& fields, const std::string& what) {
    for (const std::string& field : fields) EXPECT_EQ(OutputFieldText(field), "") << what << ", " << field;
}

// One glyph of a zone line painted over: the line is read one character short, and every field cut
// after the gap would be cut one place early (a sex "3", a nationality cut across the date of
// birth).  The lines come back as read, the fields cut from them empty; the zone entries and the
// card read with its credibility check answer as for a line missing (-6).
TEST_F(ZoneTrust, FieldsOfALineReadShortComeBackEmpty) {
    std::mt19937 random(109);
    const std::vector<std::string> cut = {"Document number", "Nationality", "Date of birth", "Sex", "Date of expiry"};
    {
        testsupport::MrzPageOptions o;
        o.width = 900;
        o.height = 630;
        o.maxAngleDegrees = 0;
        o.noise = 3;
        o.jpegQuality = 0;
        testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, o);
        ASSERT_FALSE(page.image.IsEmpty());
        PaintOverGlyph(page.image, page.zone, 1, 2, 3);  // the document number's fourth character

        Load(page.image, "td3-short");
        EXPECT_EQ(RecogMRZEx(), -6);
        EXPECT_EQ(OutputFieldText("Machine-readable line 1"), page.lines[0]);
        EXPECT_EQ(OutputFieldText("Machine-readable line 2").size(), 43u);
        ExpectNoCutFields(cut, "passport, zone entry");

        // The whole flow refuses the reading, or hands out the lines as read without the fields.
        const int whole = ReadWhole(page.image, "td3-short-whole");
        EXPECT_TRUE(whole == 13 || whole < 0) << whole;
        if (whole == 13) {
            EXPECT_EQ(OutputFieldText("Machine-readable line 2").size(), 43u);
            ExpectNoCutFields(cut, "passport, whole flow");
        }
    }
    {
        testsupport::MrzPageOptions o;
        o.width = 640;
        o.height = 404;
        o.maxAngleDegrees = 0;
        o.noise = 3;
        o.jpegQuality = 0;
        testsupport::MrzPage page = testsupport::MakeMrzPage(random, 1, o);
        ASSERT_FALSE(page.image.IsEmpty());
        PaintOverGlyph(page.image, page.zone, 1, 3, 2);  // the date of birth's third digit

        Load(page.image, "td1-short");
        EXPECT_EQ(RecogThreeLinesMRZ(), -6);
        EXPECT_EQ(OutputFieldText("Machine-readable line 2").size(), 29u);
        ExpectNoCutFields(cut, "card, zone entry");

        Load(page.image, "td1-short-card");
        ASSERT_EQ(SetRURuzuRejectType(2001, true), 0);
        EXPECT_EQ(RecogRURuzuEX(2001, 0), -6);
        EXPECT_EQ(OutputFieldText("Machine-readable line 2").size(), 29u);
        ExpectNoCutFields(cut, "card, its template");
    }
}

// The sample card of three lines of 30 with its sex (line 2, position 7) not printed, as a glyph
// worn away leaves it: read by its own template, line 2 is read far short (the piece after the gap),
// and no field is cut from the lines (a date of birth out of the date of expiry, a nationality out
// of fillers); the lines stay as read.
TEST_F(ZoneTrust, NoFieldIsCutFromALineOfTheCardsTemplateReadShort) {
    sampledata::Fonts fonts;
    if (!fonts.Open()) GTEST_SKIP() << "the sample kinds' fonts are not installed";
    const sampledata::Kind& td1 = *sampledata::FindKind("td1");
    sampledata::Document doc = sampledata::MakeDocument(td1, sampledata::SamplePerson(td1));
    ASSERT_EQ(doc.zone.size(), 3u);
    const std::string line2 = doc.zone[1];
    bool erased = false;
    for (sampledata::PrintedLine& line : doc.lines)
        if (line.text == line2) {
            line.text[7] = ' ';
            erased = true;
        }
    ASSERT_TRUE(erased);
    CRawImage page;
    ASSERT_TRUE(sampledata::RenderPage(doc, fonts, page));
    Load(page, "td1-no-sex");
    const int answer = RecogRURuzuEX(2001, 0);
    const std::string read = OutputFieldText("Machine-readable line 2");
    EXPECT_NE(read.size(), 30u) << read;
    EXPECT_GT(answer, 0) << read;
    ExpectNoCutFields({"Document number", "Nationality", "Date of birth", "Sex", "Date of expiry"}, "line 2 read " + read);
    EXPECT_EQ(OutputFieldText("Machine-readable line 1"), doc.zone[0]);
    EXPECT_EQ(OutputFieldText("Machine-readable line 3"), doc.zone[2]);
    // The whole flow refuses the reading, or hands out no field cut from a line read short.
    const int whole = ReadWhole(page, "td1-no-sex-whole");
    const std::string wholeLine2 = OutputFieldText("Machine-readable line 2");
    if (whole > 0 && wholeLine2.size() != 30u)
        ExpectNoCutFields({"Nationality", "Date of birth", "Sex", "Date of expiry"}, "whole flow, line 2 read " + wholeLine2);
}

// ---- A number printed with a failing check digit --------------------------------------------------

// A void specimen's card whose number 000000039 is printed with a failing check digit (2 for 8),
// the number's zeros printed a third of the way toward O's rounder glyph and read under mild noise:
// some zeros read about as much an O, and one of them taken for O (00O000039, 00000O039) would
// make the number agree.  The card is read as printed, its number failing; and so is the specimen
// passport page printed with an A for the number's first 8 (LA98902C3), whose zero between digits
// read as O (LA989O2C3) would agree.
TEST_F(ZoneTrust, ANumberPrintedFailingIsNotMadeToAgreeByAnO) {
    const std::vector<std::string> lines = {"C1USA0000000392SRC0000000039<<", "2001010F8001022SLV<<<<<<<<<<<0",
                                            "VOID<<VOID<<<<<<<<<<<<<<<<<<<<"};
    std::vector<std::string> rounder = lines;
    for (size_t p = 5; p <= 11; ++p) rounder[0][p] = 'O';
    for (const double noise : {6.0, 10.0})
        for (const unsigned seed : {3u, 4u}) {
            testsupport::MrzPageOptions options;
            options.noise = noise;
            const testsupport::MrzPage page = testsupport::MakeFadedStrokesPage(seed, 1, rounder, lines, 0.35, options);
            ASSERT_FALSE(page.image.IsEmpty());
            const std::string what = "noise " + std::to_string(noise) + ", seed " + std::to_string(seed);
            EXPECT_EQ(ReadWhole(page.image, "failing-number"), 2001) << what;
            EXPECT_EQ(OutputFieldText("Machine-readable line 1"), lines[0]) << what;
        }
    const std::vector<std::string> passport = {"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                               "LA98902C36UTO7408122F1204159ZE184226B<<<<<10"};
    std::vector<std::string> rounderZero = passport;
    rounderZero[1][5] = 'O';
    for (const double noise : {6.0, 10.0}) {
        testsupport::MrzPageOptions options;
        options.noise = noise;
        const testsupport::MrzPage page = testsupport::MakeFadedStrokesPage(51, 3, rounderZero, passport, 0.35, options);
        ASSERT_FALSE(page.image.IsEmpty());
        EXPECT_GT(ReadWhole(page.image, "failing-passport-number"), 0) << noise;
        EXPECT_EQ(OutputFieldText("Machine-readable line 2"), passport[1]) << noise;
    }
}

// ---- A long document number on a zone of two lines of 36 -----------------------------------------

// A card (TD2) or visa (MRV-B) numbered X5712093434: the number's first nine characters, a filler
// where its check digit would stand, the other two at the start of the optional data with the
// check digit of the whole number after them.  Read by the whole flow (classified by its zone) and
// by the zone entry of two lines of 36, the number comes back whole.
TEST_F(ZoneTrust, ALongNumberOfATwoLineZoneComesBackWhole) {
    const auto digit = [](const std::string& field) { return std::to_string(testsupport::ReferenceDigit(field)); };
    const std::string number = "X5712093434";
    std::mt19937 random(9303);
    for (const bool visa : {false, true}) {
        std::vector<std::string> lines = testsupport::RandomZoneLines(random, 2);
        std::string& l2 = lines[1];
        l2.replace(0, 10, number.substr(0, 9) + "<");
        const std::string optional = number.substr(9) + digit(number);
        if (visa) {
            lines[0][0] = 'V';
            l2 = l2.substr(0, 28) + optional + std::string(8 - optional.size(), '<');
        } else {
            l2 = l2.substr(0, 28) + optional + std::string(7 - optional.size(), '<');
            l2 += digit(l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 14));
        }
        ASSERT_EQ(l2.size(), 36u);
        const std::string what = visa ? "visa (MRV-B)" : "card (TD2)";
        testsupport::MrzPageOptions o;
        o.width = 740;
        o.height = visa ? 560 : 520;
        o.maxAngleDegrees = 0;
        o.noise = 3;
        o.jpegQuality = 85;
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 2, lines, o);
        ASSERT_FALSE(page.image.IsEmpty()) << what;
        EXPECT_EQ(ReadWhole(page.image, "long-number"), visa ? 2004 : 2002) << what;
        EXPECT_EQ(OutputFieldText("Machine-readable line 2"), l2) << what;
        EXPECT_EQ(OutputFieldText("Document number"), number) << what << ", whole flow";
        Load(page.image, "long-number-entry");
        EXPECT_GT(RecogTwoLines36MRZ(), 0) << what;
        EXPECT_EQ(OutputFieldText("Document number"), number) << what << ", zone entry";
    }
}

}  // namespace
}  // namespace zonetrust
