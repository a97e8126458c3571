// Print as a phone photographs it, read by the main command's road: the capture model's light
// print (thin strokes) under a phone's sharpening and JPEG blocks, its embossed print, and
// captures whose zone the first cut or reading leaves a glyph or more short.
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SampleDataZoneTest.h"

#include "ImageFixtures.h"
#include "TemplateXml.h"
#include "TestSupport.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "read_road.h"
#include "tools/capture/CaptureModel.h"

namespace {

using ZoneLightPrint = SampleDataZoneTest;

// A capture of a seed of the learning range, made of the conditions `only` alone, written as its
// JPEG (as PNG without one) and read by the main command's road: its printed lines and the zone
// read (empty where the capture could not be made or written).
struct CaptureReading {
    std::vector<std::string> printed;
    std::string read;
    std::string kind;
};

CaptureReading ReadCapture(const std::vector<std::string>& only, uint64_t seed) {
    capture::CaptureOptions options;
    options.only = only;
    const capture::Capture shot = capture::MakeCapture(capture::kLearnSeeds.first + seed, options);
    CaptureReading out{shot.lines, std::string(), shot.kind};
    if (shot.image.IsEmpty()) return out;
    const std::string path =
        testsupport::TempDir() + "/zone-capture-" + std::to_string(seed) + (shot.jpeg.empty() ? ".png" : ".jpg");
    if (shot.jpeg.empty()) {
        CRawImage copy(shot.image);
        if (copy.Save(path.c_str(), 2) != 1) return out;
    } else if (!fixtures::WriteFile(path, shot.jpeg)) {
        return out;
    }
    wchar_t zone[512];
    ReadZoneOf(testsupport::Wide(path).c_str(), zone, 512);
    out.read.assign(zone, zone + std::wcslen(zone));
    return out;
}

// Each capture of the seeds given, made of the conditions `only` alone, reads as printed.
void ExpectCapturesReadAsPrinted(const std::vector<std::string>& only, const std::vector<uint64_t>& seeds) {
    for (const uint64_t seed : seeds) {
        const CaptureReading reading = ReadCapture(only, seed);
        std::string printed;
        for (const std::string& line : reading.printed) printed += line;
        EXPECT_EQ(reading.read, printed) << seed << " " << reading.kind;
    }
}

// A thin stroke is spread by the lens into a wider, paler one, and the sharpening rings it with
// paper brighter than the page's: such a glyph matches the clean renderings' strokes poorly, and a
// Q of the names is read unsurely as an O or an I.  Read again with its ink drawn at full weight
// from half the strongest on, its strokes stand about as wide as they printed, and it is the Q
// again.
TEST_F(ZoneLightPrint, ThinStrokesSharpenedAndCompressedReadAsPrinted) {
    ExpectCapturesReadAsPrinted({"light", "sharpen", "jpeg"}, {7000024u, 7000049u, 7000117u});
}

// A light Q whose tail cuts its counter into a thin band ringed by a stroke a pixel thick: the
// glyph's preparation takes the band for an embossed stroke's highlight and fills the counter, and
// the Q is read I, H or O, far from every glyph, however its ink is drawn.  Read again with its
// holes left, it is the Q.  A TD3 whose Q is read I, a TD3 and a TD1 whose Q is read H, a TD2
// whose Q is read O.
TEST_F(ZoneLightPrint, QWhoseCounterTheFillTookForAHighlightReadAsPrinted) {
    ExpectCapturesReadAsPrinted({"light", "sharpen", "jpeg"}, {8100034u, 8100088u, 8100219u, 8100090u});
}

using ZoneEmbossedPrint = SampleDataZoneTest;

// Embossed print whose highlights the lens dimmed to mid-grey: the glyph's preparation leaves them
// (they stand more than two fifths of the way from the paper to the outline's ink), and an M of
// the names, each stroke drawn twice, is read unsurely as an H or an A.  Read again with its dim
// highlights filled, it is the M.  A TD1, an MRV-A and a TD3 whose M's are read H (two of them in
// the TD3), an MRV-A whose M is read A.
TEST_F(ZoneEmbossedPrint, MWhoseHighlightsTheLensDimmedReadAsPrinted) {
    ExpectCapturesReadAsPrinted({"embossed"}, {8300026u, 8300110u, 8300168u, 8300135u});
}

// An embossed Z of a card's document number read surely as a 2: the number's check digit and the
// composite fail.  Looked at again as a character read unsurely is, the Z is read where both then
// agree.
TEST_F(ZoneEmbossedPrint, ZReadSurelyAsATwoUnderFailingChecksReadAsPrinted) {
    ExpectCapturesReadAsPrinted({"embossed"}, {8300083u});
}

// Embossed print whose highlights the usual levelling leaves in a stroke or two: an M of the names
// is read H (or B), far from every glyph, by the reading kept, while the reading with the other
// levelling, not kept as a whole, reads it M surely.  The M is taken from that reading.  A TD3's
// M read H; bold embossing: a TD1's M read H, an MRV-B's two M's read H; sharpened and compressed:
// a TD3's W read H.
TEST_F(ZoneEmbossedPrint, AnMReadUnsurelySettledByTheOtherLevellingsReading) {
    ExpectCapturesReadAsPrinted({"embossed"}, {8300046u});
    ExpectCapturesReadAsPrinted({"embossed", "bold"}, {8900007u, 8900293u});
    ExpectCapturesReadAsPrinted({"embossed", "sharpen", "jpeg"}, {8500183u});
}

// Bold embossed print whose 8's are read surely as 0's: a visa's number read with three of them
// agrees with its check digit as misread, and its birth date fails.  The date's one check digit
// alone does not take a look at its sure 0 (a look there agreeing would hand the zone over as
// checked, its number not printed): the reading still fails.
TEST_F(ZoneEmbossedPrint, AVisaDateReadSurelyUnderItsOneFailingCheckStaysFailing) {
    const CaptureReading reading = ReadCapture({"embossed", "bold"}, 8900015u);
    ASSERT_EQ(reading.printed.size(), 2u);
    const size_t width = reading.printed[0].size();
    ASSERT_EQ(reading.read.size(), 2 * width) << reading.read;
    std::vector<std::wstring> lines;
    for (size_t l = 0; l < 2; ++l) lines.push_back(testsupport::Wide(reading.read.substr(l * width, width)));
    int checks = 0;
    const int agreeing = libRURuzuKernal::mrz::AgreeingChecks(lines, &checks);
    EXPECT_NE(reading.read, reading.printed[0] + reading.printed[1]);
    EXPECT_LT(agreeing, checks) << reading.read;
}

using ZoneCaptureCut = SampleDataZoneTest;

// A capture whose first reading has a line a glyph long or short (a mark read before the line, a
// filler lost at its end), its characters read as a zone's are: lines of no layout, which call
// for the cut read half turned.  Half turned, the lines have their layout's lengths whatever they
// read, and read far from every glyph with every check digit failing they took the zone and it
// was lost.  The first way round is kept, read again with its texture left, and read as printed.
// An MRV-A under a glare, an embossed MRV-B under a lamp.
TEST_F(ZoneCaptureCut, ALineReadAGlyphLongIsNotTakenForAZoneUpsideDown) {
    ExpectCapturesReadAsPrinted({}, {9904540u, 9906635u});
}

// Captures whose first reading reads a line a glyph or more short or long, its characters read as
// a zone's are, its levelling having lost a glyph in a shade or under a glare or split one: read
// again with the other levelling, every check digit agrees and every character is read surely, and
// that reading is kept.  A light-print MRV-A under a glare, an embossed TD1 under a lamp and a
// glare, a bold MRV-A behind blinds.
TEST_F(ZoneCaptureCut, LinesOfNoLayoutReadWholeWithTheOtherLevelling) {
    ExpectCapturesReadAsPrinted({}, {9900064u, 9904032u, 9905457u});
}

// A TD3 in low light whose first four glyphs of each line the locator lost: counted 40 a line,
// which a line of 36 fits too, it was not cut wider and its lines read four short.  Cut wider by
// the shortfall of 44, it reads as printed.
TEST_F(ZoneCaptureCut, LinesOf44CountedFortyAreCutWiderByTheirShortfall) {
    ExpectCapturesReadAsPrinted({}, {9905077u});
}

// Captures in low light with a glare over part of the zone: the glare lifted the glyphs there
// over the paper's level, and the first reading, its cut brightened as a whole, lost them (lines
// short, check digits failing).  The other levelling brightens by the paper round each pixel, and
// reads them as printed.  A TD1 of laser print, a TD2 of inkjet print in perspective, a TD1 turned
// and compressed.
TEST_F(ZoneCaptureCut, GlyphsUnderAGlareInADarkRoomReadWithTheOtherLevelling) {
    ExpectCapturesReadAsPrinted({}, {9903124u, 9906988u, 9902189u});
}

}  // namespace
