// The zone road's stages one at a time: how readings are ordered, which layouts a located zone
// fits, what the measures of a cut see and the steps they call for, the half turn of a cut and
// its map back, and how many template readings the road makes of a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MrzPages.h"
#include "MrzZones.h"
#include "PagePhoto.h"
#include "ZoneCorners.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "frontend/zone/ZoneRoad.h"
#include "frontend/zone/ZoneSecondReadings.h"
#include "kernel/dictionaries/MRZCheckDigit.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

namespace zonestages {
namespace {

using frontend::ZoneScore;
using testsupport::MakeMrzPage;
using testsupport::MrzPage;
using testsupport::MrzPageOptions;

ZoneScore Score(bool layout, int agreeing, int checks, int characters, double distance) {
    ZoneScore s;
    s.layout = layout;
    s.agreeing = agreeing;
    s.checks = checks;
    s.characters = characters;
    s.distance = distance;
    return s;
}

TEST(ZoneStages, BetterZoneScoreOrdersReadingsAsTheHeaderStates) {
    struct Case {
        const char* name;
        ZoneScore a, b;
        bool better;
    };
    const ZoneScore garbage = Score(false, 0, 0, 88, 120);
    const std::vector<Case> cases = {
        {"layout before none, however sure", Score(true, 0, 5, 88, 450), garbage, true},
        {"none after layout", garbage, Score(true, 0, 5, 88, 450), false},
        {"complete before incomplete read more surely", Score(true, 5, 5, 88, 300), Score(true, 4, 5, 88, 100), true},
        {"incomplete after complete", Score(true, 4, 5, 88, 100), Score(true, 5, 5, 88, 300), false},
        {"more agreeing read as surely", Score(true, 3, 5, 88, 150), Score(true, 1, 5, 88, 150), true},
        {"more agreeing read more surely", Score(true, 3, 5, 88, 100), Score(true, 1, 5, 88, 150), true},
        {"more agreeing read less surely", Score(true, 3, 5, 88, 200), Score(true, 1, 5, 88, 150), false},
        {"fewer agreeing read more surely", Score(true, 1, 5, 88, 150), Score(true, 3, 5, 88, 200), true},
        {"fewer agreeing read as surely", Score(true, 1, 5, 88, 150), Score(true, 3, 5, 88, 150), false},
        {"equal agreement, surer", Score(true, 2, 5, 88, 100), Score(true, 2, 5, 88, 101), true},
        {"equal agreement, less sure", Score(true, 2, 5, 88, 101), Score(true, 2, 5, 88, 100), false},
        {"equal agreement and distance", Score(true, 2, 5, 88, 100), Score(true, 2, 5, 90, 100), false},
        {"both complete, surer", Score(true, 5, 5, 88, 90), Score(true, 5, 5, 88, 95), true},
        {"no layout, more characters", Score(false, 0, 0, 70, 300), Score(false, 0, 0, 60, 100), true},
        {"no layout, fewer characters", Score(false, 0, 0, 60, 100), Score(false, 0, 0, 70, 300), false},
        {"no layout, as many characters", Score(false, 0, 0, 60, 100), Score(false, 0, 0, 60, 300), false},
        {"no layout, sure before unsure with one more (read half turned)", Score(false, 0, 0, 87, 261),
         Score(false, 0, 5, 88, 501), true},
        {"no layout, unsure after sure", Score(false, 0, 5, 88, 501), Score(false, 0, 0, 87, 261), false},
        {"no layout, both unsure, more characters", Score(false, 0, 0, 70, 480), Score(false, 0, 0, 60, 400), true},
    };
    std::vector<ZoneScore> all;
    for (const Case& c : cases) {
        EXPECT_EQ(frontend::BetterZoneScore(c.a, c.b), c.better) << c.name;
        all.push_back(c.a);
        all.push_back(c.b);
    }
    // Never both ways round, and no reading better than itself, over every pair of the table's scores.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = 0; j < all.size(); ++j)
            EXPECT_FALSE(frontend::BetterZoneScore(all[i], all[j]) && frontend::BetterZoneScore(all[j], all[i]))
                << i << " " << j;
}

// A reading of the layout's form that fails most of its check digits with its characters read
// unsurely, and that does not open as a zone does, is garbage, as the half-turned reading of a
// phone frame (O9DDDDDDDS5N2H..., 0 of 5, 496) is; a zone printed with failing check digits read
// surely or opening as a zone (a slanted page printed so), a reading agreeing at half its check
// digits, and a reading of no layout are not.  (Read surely, the half-turned reading is garbage
// too: it reads as no printed zone, which the next test shows.)
TEST(ZoneStages, ReadingsOfGarbageAreToldByFailingChecksAndUnsureCharacters) {
    const std::vector<std::wstring> garbage = {L"O9DDDDDDDS5N2H3N26L90S2JS60606SBZV5L6625ZZ00",
                                               L"DDDDDDDDDDDDD737030D<DDDDDD0I0VDDNII8VWJZV30"};
    const std::vector<std::wstring> zone = {L"P<UTOVVFLEQLOR<<YFVPNQQ<<<<<<<<<<<<<<<<<<<<<",
                                            L"FN24TQA5G9UTO5315160F9716592JMVUFQA18XEGZ491"};
    EXPECT_TRUE(frontend::ReadsGarbage(Score(true, 0, 5, 88, 496), garbage));
    EXPECT_TRUE(frontend::ReadsGarbage(Score(true, 1, 4, 90, 382), garbage));
    EXPECT_FALSE(frontend::ReadsGarbage(Score(true, 0, 5, 88, 496), zone));  // printed so, slanted
    std::vector<std::wstring> unopened = zone;
    unopened[0][0] = L'W';
    EXPECT_TRUE(frontend::ReadsGarbage(Score(true, 0, 5, 88, 496), unopened));
    EXPECT_FALSE(frontend::ReadsGarbage(Score(true, 0, 5, 88, 351), unopened));  // read surely
    EXPECT_FALSE(frontend::ReadsGarbage(Score(true, 2, 4, 90, 496), garbage));
    EXPECT_FALSE(frontend::ReadsGarbage(Score(true, 5, 5, 88, 496), garbage));
    EXPECT_FALSE(frontend::ReadsGarbage(Score(false, 0, 0, 87, 496), garbage));
    // The opening: a document code, a letter or filler, an issuing state of letters or fillers.
    EXPECT_TRUE(frontend::OpensAsZone({L"I<UTOD231458907<<<<<<<<<<<<<<<"}));
    EXPECT_TRUE(frontend::OpensAsZone({L"VCUTOERIKSSON<<ANNA"}));
    EXPECT_FALSE(frontend::OpensAsZone({L"W<UTOERIKSSON"}));
    EXPECT_FALSE(frontend::OpensAsZone({L"P<U7OERIKSSON"}));
    EXPECT_FALSE(frontend::OpensAsZone({L"P<U"}));
    EXPECT_FALSE(frontend::OpensAsZone({}));
}

// Lines of a layout read surely that fail most of their check digits are no zone unless they read
// as a zone is printed: runs of fillers, names of letters, the dates where the layout prints them
// (digits, the parts not known as fillers by whole pairs, one date's year known at least).  Zones
// printed with failing check digits (a national layout in a zone's lines, void specimens with
// unknown parts of their birth dates) keep them; random characters with runs of fillers, fillers
// alone where the dates stand, a notice opening as a zone, dates among a notice's words, prose
// without fillers do not.  A reading agreeing at half its check digits or more is a zone whatever
// it shows.
TEST(ZoneStages, LinesThatFailTheirChecksAreNoZoneUnlessTheyReadAsAPrintedZone) {
    const struct {
        const char* what;
        std::vector<std::wstring> lines;
        int agreeing, checks;
        bool printed, noZone;
    } cases[] = {
        {"a national layout in two lines of 36",
         {L"IDFRABERTHIER<<<<<<<<<<<<<<<<<<<<<<<", L"9409923102854CORINNE<<<<<<<6512068F4"}, 0, 4, true, false},
        {"a void card of three lines",
         {L"C1USA0000000392SRC0000000039<<", L"2001010F8001022SLV<<<<<<<<<<<0", L"VOID<<VOID<<<<<<<<<<<<<<<<<<<<"}, 0, 4,
         true, false},
        {"a specimen passport",
         {L"P<ASUMXHMWD<EBDALRXHYM<<<<<<<<<<<<<<<<<<<<<<", L"A2222222<0ASU7108211M04120401000146819<<<<33"}, 1, 5,
         true, false},
        {"random characters with fillers",
         {L"KJ3IHRT<<AI<<<<A5B<<<TU<<<BTDW9XH<<<UYTRTD<<", L"9S<<7FXXHA7<<<G7J<<<0NFS5C<<5VJ70P1<<GZSC6VQ"}, 0, 5,
         false, true},
        {"random characters, the names filled by the repairs",
         {L"KJ3IHRT<<AI<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<", L"9S<<7FXXHAZ<<<070<<<<0F550<<5VJ70P1<<GZSC6VQ"}, 0, 5,
         false, true},
        {"a notice opening as a zone",
         {L"P<UTOTHIS<CARD<REMAINS<<THE<PROPERTY<OF<THE<", L"ISSUER<<IF<FOUND<PLEASE<RETURN<IT<<TO<ANY<<<"}, 0, 5,
         false, true},
        {"names with a digit", {L"I<UTOOKONKW0<<DAVID<<<<<<<<<<<<<<<<<", L"X571209342UTO6501303M2907114<<<<<<<0"}, 1,
         4, false, true},
        {"prose without runs of fillers",
         {L"THIS CARD REMAINS THE PROPERTY", L"OF THE ISSUER 1974 0812 123456", L"BACK TO ANY OFFICE OF THE CITY"}, 0, 4,
         false, true},
        {"a void passport, the birth date's month and day unknown",
         {L"P<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<<<<<<<<<", L"X57A209B40UTO74<<<<2F3204153<<<<<<<<<<<<<<<7"}, 2, 5,
         true, false},
        {"a void card of two lines of 36, the birth date's day unknown",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO7401<<9F3204153<<<<<<<1"}, 1, 4, true, false},
        {"a void card of two lines of 36, the birth date's month unknown",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO74<<129F3204153<<<<<<<1"}, 1, 4, true, false},
        {"a date whose month is half fillers",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO740<129F3204153<<<<<<<1"}, 1, 4, false, true},
        {"a void card of three lines, the birth date unknown",
         {L"I<UTOX57A209B40<<<<<<<<<<<<<<<", L"<<<<<<1F3204153UTO<<<<<<<<<<<9", L"SPECIMEN<<VOID<<<<<<<<<<<<<<<<"}, 1, 4,
         true, false},
        {"a notice with dates among its words",
         {L"I<UTOVISITOR<PASS<<PARKING<ZONE<<<<<", L"ISSUED<240115<<VALID<UNTIL<340115<<<"}, 0, 4, false, true},
        {"a notice with dates out of a zone's places",
         {L"I<UTOVISITOR<PASS<<PARKING<ZONE<<<<<", L"ENTRY<240115<<EXIT<240415<<GATE<<<<<"}, 0, 4, false, true},
        {"a card of three lines with dates out of a zone's places",
         {L"I<UTOD231458907<<<<<<<<<<<<<<<", L"F<740812<120415<<UTO<<<<<<<<<6", L"ERIKSSON<<ANNA<MARIA<<<<<<<<<<"}, 0, 4,
         false, true},
        {"fillers alone where a zone prints its dates",
         {L"P<UTOKJIHRT<<AIAB<<<TU<<<BTDWXH<<<UYTRTD<<<<", L"9S<<7FXXHA7<<<<<<<<<<<<<<<<<J70P1<<GZSC6VQ<<"}, 0, 5,
         false, true},
        {"both dates not known",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO<<<<<<1F<<<<<<0<<<<<<<1"}, 1, 4, false, true},
        {"a date of an odd count of digits",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO74012<9F3204153<<<<<<<1"}, 1, 4, false, true},
        {"a date opening with fillers",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO<<01129F3204153<<<<<<<1"}, 1, 4, false, true},
        {"a date with a letter",
         {L"I<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<", L"X57A209B40UTO7401I29F3204153<<<<<<<1"}, 1, 4, false, true},
        {"the French card's layout with its birth date out of place",
         {L"IDFRABERTHIER<<<<<<<<<<<<<<<<<<<<<<<", L"9409923102854CORINNE<<<<<<<<<651206F"}, 0, 4, false, true},
        {"random characters agreeing at half their checks",
         {L"KJ3IHRT<<AI<<<<A5B<<<TU<<<BTDW9XH<<<UYTRTD<<", L"9S<<7FXXHA7<<<G7J<<<0NFS5C<<5VJ70P1<<GZSC6VQ"}, 2, 4,
         false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frontend::ReadsAsPrintedZone(c.lines), c.printed) << c.what;
        EXPECT_EQ(frontend::ReadsNoZone(Score(true, c.agreeing, c.checks, 72, 99), c.lines), c.noZone) << c.what;
        // Read surely or not, no zone is garbage.
        EXPECT_EQ(frontend::ReadsGarbage(Score(true, c.agreeing, c.checks, 72, 99), c.lines), c.noZone) << c.what;
    }
    // Lines of no layout are scored as such, never taken for no zone.
    EXPECT_FALSE(frontend::ReadsNoZone(Score(false, 0, 0, 44, 99), {L"KJ3IHRT<<AI", L"9S<<7FXXHA7"}));
}

// The layouts a candidate of those lines and characters fits ("30", "44", "36" in the
// classification's order).
std::string Fitting(int lines, int characters) {
    frontend::ZoneCandidate candidate;
    candidate.lines = lines;
    candidate.characters = characters;
    candidate.layouts = frontend::LayoutsFitting(lines, characters);
    std::string out;
    for (const frontend::ZoneLayout& layout : frontend::kZoneLayouts)
        if (frontend::FitsLayout(candidate, layout)) out += (out.empty() ? "" : " ") + std::to_string(layout.length);
    return out;
}

// A check over a field of fillers alone whose check character is a filler (an empty personal
// number, a date not known) agrees whatever was printed: it is no evidence that lines are a
// zone.  A stray OCR-B line paired with a visa's names line, read as a passport's zone, agrees in
// such fields and by chance elsewhere, its number and dates failing: no zone.  A passport whose
// personal number is empty stays a zone whether every check agrees or its number fails beside
// its agreeing dates, and a void specimen printed with failing checks reads as a printed zone.
TEST(ZoneStages, FieldsOfFillersAloneAreNoEvidenceOfAZone) {
    const struct {
        const char* what;
        std::vector<std::wstring> lines;
        bool noZone;
    } cases[] = {
        {"a stray line over a visa's names, a date by chance and the composite agreeing",
         {L"SILVA<JOAO<PEDRO<<<<<<<<<<<<<<<<<<<<<<<<<<<<", L"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"}, true},
        {"a stray line over a visa's short names, three fields of fillers agreeing",
         {L"SILVA<JOAO<PEDRO<<<<<<<<<<<<<<<<<<<<<<<<<<<<", L"V<UTOLI<<AN<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<"}, true},
        {"a passport with an empty personal number",
         {L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", L"L898902C36UTO7408122F1204159<<<<<<<<<<<<<<<8"}, false},
        {"its number misread beside its agreeing dates",
         {L"P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<", L"L898902C46UTO7408122F1204159<<<<<<<<<<<<<<<<"}, false},
        {"a void specimen, its number and dates failing",
         {L"P<UTOSPECIMEN<<VOID<<<<<<<<<<<<<<<<<<<<<<<<<", L"X57A209B41UTO7408123F3204154<<<<<<<<<<<<<<<7"}, false},
    };
    for (const auto& c : cases) {
        ZoneScore score = Score(true, 0, 0, 88, 99);
        score.agreeing = libRURuzuKernal::mrz::AgreeingChecks(c.lines, &score.checks);
        score.empty = libRURuzuKernal::mrz::EmptyAgreeingChecks(c.lines, &score.numberOrDates);
        EXPECT_EQ(frontend::ReadsNoZone(score, c.lines), c.noZone) << c.what;
        EXPECT_EQ(frontend::ReadsGarbage(score, c.lines), c.noZone) << c.what;
    }
}

TEST(ZoneStages, CandidatesFitTheLayoutsOfTheirLinesAndLength) {
    struct Case {
        int lines, characters;
        const char* fits;
    };
    for (const Case& c : {Case{3, 30, "30"}, Case{3, 25, "30"}, Case{3, 35, "30"}, Case{3, 24, ""}, Case{3, 36, ""},
                          Case{3, 44, ""}, Case{2, 30, ""}, Case{2, 36, "36"}, Case{2, 31, "36"}, Case{2, 39, "36"},
                          Case{2, 40, "44 36"}, Case{2, 41, "44 36"}, Case{2, 42, "44"}, Case{2, 44, "44"},
                          Case{2, 50, "44"}, Case{2, 51, ""}, Case{1, 44, ""}, Case{4, 30, ""}}) {
        EXPECT_EQ(Fitting(c.lines, c.characters), c.fits) << c.lines << "x" << c.characters;
    }
}

class ZoneStagesPages : public ::testing::Test {
protected:
    void SetUp() override {
        if (render::OcrBFontPath().empty()) GTEST_SKIP() << "OCR-B face not installed";
    }
    // A rendered page of the kind (3 two lines of 44, 2 two lines of 36, 1 three lines of 30):
    // turned a little, noised and through JPEG, field text above the zone.
    static MrzPage Page(int kind, unsigned seed) {
        std::mt19937 random(seed);
        return MakeMrzPage(random, kind);
    }
    // A visa's page (testsupport::MakeVisaPage) of the seed.
    static MrzPage VisaPage(double heights, unsigned seed, int speckles = 0) {
        std::mt19937 random(seed);
        return testsupport::MakeVisaPage(random, heights, speckles);
    }
    static frontend::ImageSet SetOf(const CRawImage& image, int lightType = 1) {
        frontend::ImageSet set(1);
        set[0].m_nLightType = lightType;
        set[0].m_nXResolution = set[0].m_nYResolution = 300;
        set[0].m_ColorImage = image;
        return set;
    }
    // The cut of the page's zone (as the road rectifies it: with bands where `stacked`) and of its
    // negative, turned half round and back: each pixel shows where the map sends it.
    static void HalfTurnedCutMapsAsItsPixels(const MrzPage& page, bool stacked) {
        frontend::ZoneCut cut;
        {
            const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(page.image);
            ASSERT_FALSE(zones.empty());
            // Two images of the set, the second the first in negative: each is turned.
            frontend::ImageSet set = SetOf(page.image);
            CRawImage negative = page.image;
            for (int y = 0; y < negative.m_nHeight; ++y)
                for (int x = 0; x < negative.m_nWidth; ++x) negative.m_ppRows[y][x] = static_cast<unsigned char>(255 - negative.m_ppRows[y][x]);
            set.push_back(SetOf(negative, 2).front());
            ASSERT_TRUE(frontend::RectifyZone(set, zones.front(), cut));
            ASSERT_EQ(cut.set.size(), 2u);
            ASSERT_EQ(cut.bands.empty(), !stacked);
        }
        const frontend::ZoneCut turned = frontend::HalfTurned(cut);
        const frontend::ZoneCut back = frontend::HalfTurned(turned);
        EXPECT_TRUE(turned.halfTurned);
        EXPECT_FALSE(back.halfTurned);
        const int w = cut.set[0].m_ColorImage.m_nWidth, h = cut.set[0].m_ColorImage.m_nHeight;
        for (size_t i = 0; i < cut.set.size(); ++i) {
            const CRawImage &a = cut.set[i].m_ColorImage, &t = turned.set[i].m_ColorImage, &b = back.set[i].m_ColorImage;
            ASSERT_EQ(t.m_nWidth, w);
            ASSERT_EQ(t.m_nHeight, h);
            ASSERT_EQ(b.m_nWidth, w);
            ASSERT_EQ(b.m_nHeight, h);
            int turnedWrong = 0, backWrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    turnedWrong += t.m_ppRows[y][x] != a.m_ppRows[h - 1 - y][w - 1 - x];
                    backWrong += b.m_ppRows[y][x] != a.m_ppRows[y][x];
                }
            EXPECT_EQ(turnedWrong, 0) << i;
            EXPECT_EQ(backWrong, 0) << i;
        }
        // A pixel of the turned cut maps onto the loaded image where the pixel it shows maps from the
        // cut; the corners onto the opposite corners; turned twice, every point maps as before.
        struct Point {
            double x, y;
        };
        for (const Point& p : {Point{0, 0}, Point{w - 1.0, 0}, Point{0, h - 1.0}, Point{w - 1.0, h - 1.0}, Point{17, 9},
                               Point{w / 2.0, h / 3.0}}) {
            double tx = p.x, ty = p.y, ox = w - 1 - p.x, oy = h - 1 - p.y, bx = p.x, by = p.y, cx = p.x, cy = p.y;
            ASSERT_TRUE(turned.ToLoaded(tx, ty));
            ASSERT_TRUE(cut.ToLoaded(ox, oy));
            ASSERT_TRUE(back.ToLoaded(bx, by));
            ASSERT_TRUE(cut.ToLoaded(cx, cy));
            EXPECT_NEAR(tx, ox, 1e-6) << p.x << "," << p.y;
            EXPECT_NEAR(ty, oy, 1e-6) << p.x << "," << p.y;
            EXPECT_NEAR(bx, cx, 1e-6) << p.x << "," << p.y;
            EXPECT_NEAR(by, cy, 1e-6) << p.x << "," << p.y;
        }
    }
    // The zone of a page located and cut at the templates' pitch; asserts there is one.
    static void CutOf(const MrzPage& page, frontend::ZoneCut& cut) {
        const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(page.image);
        ASSERT_FALSE(zones.empty());
        frontend::ImageSet set = SetOf(page.image);
        ASSERT_TRUE(frontend::RectifyZone(set, zones.front(), cut));
        ASSERT_EQ(cut.set.front().m_ColorImage.m_nBitCount, 8);
    }
};

TEST_F(ZoneStagesPages, EachLayoutsZoneIsLocatedAsOneCandidateOfThatLayout) {
    struct Case {
        int kind;
        const char* fits;
    };
    for (const Case& c : {Case{3, "44"}, Case{2, "36"}, Case{1, "30"}}) {
        for (unsigned seed : {1u, 2u}) {
            const MrzPage page = Page(c.kind, seed);
            std::vector<std::string> fitting;
            for (const frontend::ZoneCandidate& zone : frontend::LocateZones(page.image)) {
                const std::string fits = Fitting(zone.lines, zone.characters);
                if (!fits.empty()) fitting.push_back(fits);
            }
            EXPECT_EQ(fitting, std::vector<std::string>{c.fits}) << "kind " << c.kind << " seed " << seed;
        }
    }
    // The page without its zone: paper and the field text above it.
    MrzPageOptions options;
    std::mt19937 random(3);
    const MrzPage page = MakeMrzPage(random, 3, {std::string(44, ' ')}, options);
    ASSERT_FALSE(page.image.IsEmpty());
    int ink = 0;
    for (int y = 0; y < page.image.m_nHeight; ++y)
        for (int x = 0; x < page.image.m_nWidth; ++x) ink += page.image.m_ppRows[y][x] < 100;
    ASSERT_GT(ink, 10000);  // the field text and the portrait's frame
    EXPECT_TRUE(frontend::LocateZones(page.image).empty());
}

// The rows of an 8-bit cut that hold ink (darker than 128 over a twentieth of the width).
std::vector<bool> InkRows(const CRawImage& cut) {
    std::vector<bool> rows(static_cast<size_t>(cut.m_nHeight), false);
    for (int y = 0; y < cut.m_nHeight; ++y) {
        int dark = 0;
        for (int x = 0; x < cut.m_nWidth; ++x) dark += cut.m_ppRows[y][x] < 128;
        rows[static_cast<size_t>(y)] = 20 * dark >= cut.m_nWidth;
    }
    return rows;
}

// A glare over the cut's right part: from 60 % of its width on, each pixel gains a growing share
// (up to nine tenths at the end) of the light it lacks.
void AddGlare(CRawImage& cut) {
    const int from = cut.m_nWidth * 6 / 10;
    for (int y = 0; y < cut.m_nHeight; ++y)
        for (int x = from; x < cut.m_nWidth; ++x) {
            unsigned char& p = cut.m_ppRows[y][x];
            const double k = 0.9 * (x - from) / static_cast<double>(cut.m_nWidth - from);
            p = static_cast<unsigned char>(p + k * (255 - p));
        }
}

// The shadows of window blinds across the cut: slanting bands four pitches wide, one every nine,
// where the light falls to three fifths (ink and paper alike), their edges soft over four pixels.
void AddBlindShadows(CRawImage& cut) {
    constexpr double kPeriod = 9 * frontend::kZoneRoad.cutPitch, kBand = 4 * frontend::kZoneRoad.cutPitch, kSoft = 4;
    for (int y = 0; y < cut.m_nHeight; ++y)
        for (int x = 0; x < cut.m_nWidth; ++x) {
            const double at = std::fmod(x + 0.6 * y, kPeriod);
            const double inside = std::clamp(std::min(at, kBand - at) / kSoft + 0.5, 0.0, 1.0);
            unsigned char& p = cut.m_ppRows[y][x];
            p = static_cast<unsigned char>(std::lround(p * (1 - 0.4 * inside)));
        }
}

// A dark room's exposure: every grey a sixth of itself, the paper a few tens of levels.
void Darken(CRawImage& cut) {
    for (int y = 0; y < cut.m_nHeight; ++y)
        for (int x = 0; x < cut.m_nWidth; ++x) cut.m_ppRows[y][x] = static_cast<unsigned char>(cut.m_ppRows[y][x] / 6);
}

// Specks of a laminate between and round the lines: 2 x 2 dots of grey 150 (lighter than the ink), eight for every
// thousand pixels of the rows at least three rows away from the lines' ink, within a line's
// height of the lines.
void AddSpecks(CRawImage& cut) {
    const std::vector<bool> ink = InkRows(cut);
    const auto first = std::find(ink.begin(), ink.end(), true) - ink.begin();
    const auto last = ink.rend() - std::find(ink.rbegin(), ink.rend(), true) - 1;
    ASSERT_LT(first, last);
    std::vector<int> free;
    for (int y = std::max<int>(0, static_cast<int>(first) - 20); y < std::min<int>(cut.m_nHeight - 1, static_cast<int>(last) + 20); ++y) {
        bool clear = true;
        for (int d = -3; d <= 4; ++d) clear = clear && !(y + d >= 0 && y + d < cut.m_nHeight && ink[static_cast<size_t>(y + d)]);
        if (clear) free.push_back(y);
    }
    ASSERT_GT(free.size(), 10u);
    std::mt19937 random(7);
    const int count = static_cast<int>(free.size()) * cut.m_nWidth * 8 / 1000;
    for (int i = 0; i < count; ++i) {
        const int y = free[random() % free.size()];
        const int x = static_cast<int>(random() % static_cast<unsigned>(cut.m_nWidth - 1));
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) cut.m_ppRows[y + dy][x + dx] = 150;
    }
}

// A form's rules across the whole cut: a row of grey 150 every seven rows, under the ink.
void AddRules(CRawImage& cut) {
    for (int y = 3; y < cut.m_nHeight; y += 7)
        for (int x = 0; x < cut.m_nWidth; ++x) cut.m_ppRows[y][x] = std::min<unsigned char>(cut.m_ppRows[y][x], 150);
}

// Ink spread by two pixels every way (each pixel the darkest within two), as bold print shows.
void SpreadInk(CRawImage& cut) {
    const CRawImage before = cut;
    for (int y = 0; y < cut.m_nHeight; ++y)
        for (int x = 0; x < cut.m_nWidth; ++x) {
            unsigned char darkest = 255;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int yy = std::clamp(y + dy, 0, cut.m_nHeight - 1), xx = std::clamp(x + dx, 0, cut.m_nWidth - 1);
                    darkest = std::min(darkest, before.m_ppRows[yy][xx]);
                }
            cut.m_ppRows[y][x] = darkest;
        }
}

TEST_F(ZoneStagesPages, EachDisturbanceCallsForItsOwnStepAndACleanCutForNone) {
    for (int kind : {3, 1}) {
        frontend::ZoneCut zone;
        ASSERT_NO_FATAL_FAILURE(CutOf(Page(kind, 4), zone));
        const CRawImage& clean = zone.set.front().m_ColorImage;
        const frontend::ZoneMeasures m = frontend::MeasureZoneCut(clean);
        EXPECT_LT(m.texture, 0.5) << kind;
        EXPECT_GT(m.faintInk, 0.8) << kind;
        CRawImage untouched = clean;
        EXPECT_EQ(frontend::NormaliseZoneCut(untouched, m), std::vector<std::string>{}) << kind;

        struct Case {
            const char* name;
            std::function<void(CRawImage&)> disturb;
            const char* step;
            bool cleared;  // whether the step takes away what called for it (a gamma leaves spread ink as wide)
        };
        for (const Case& c : {Case{"glare", AddGlare, "level by contrast", true}, Case{"blinds", AddBlindShadows, "level shade", true},
                              Case{"specks", AddSpecks, "texture", true},
                              Case{"rules", AddRules, "rules", true}, Case{"spread ink", SpreadInk, "thin", false},
                              Case{"dark", Darken, "brighten", true}}) {
            CRawImage cut = clean;
            ASSERT_NO_FATAL_FAILURE(c.disturb(cut));
            const frontend::ZoneMeasures measured = frontend::MeasureZoneCut(cut);
            EXPECT_EQ(frontend::NormaliseZoneCut(cut, measured), std::vector<std::string>{c.step}) << c.name << " " << kind;
            // The step takes away what called for it: the normalised cut calls for it no more.
            if (!c.cleared) continue;
            CRawImage again = cut;
            const std::vector<std::string> steps = frontend::NormaliseZoneCut(again, frontend::MeasureZoneCut(cut));
            EXPECT_EQ(std::count(steps.begin(), steps.end(), c.step), 0) << c.name << " " << kind;
        }
    }
}

// The depth of the shallowest glyph cell of the lines' rows over the part of a cut from `from` to
// `to` (shares of its width): each pitch-wide cell's brightest grey (its 95th hundredth) less its
// darkest (its 5th).  The rows are the clean cut's (InkRows).
int ShallowestCell(const CRawImage& cut, const std::vector<bool>& rows, double from, double to) {
    const int pitch = frontend::kZoneRoad.cutPitch;
    int shallowest = 255;
    for (int left = static_cast<int>(cut.m_nWidth * from); left + pitch <= static_cast<int>(cut.m_nWidth * to); left += pitch) {
        std::vector<int> greys;
        for (int y = 0; y < cut.m_nHeight; ++y)
            if (rows[static_cast<size_t>(y)])
                for (int x = left; x < left + pitch; ++x) greys.push_back(cut.m_ppRows[y][x]);
        if (greys.empty()) continue;
        std::sort(greys.begin(), greys.end());
        shallowest = std::min(shallowest, greys[greys.size() * 95 / 100] - greys[greys.size() * 5 / 100]);
    }
    return shallowest;
}

// A dark room's cut with a glare over its right part, growing to nine tenths of the light the
// paper lacks: the glare lifts the ink there over the paper's level, and brightened as a whole
// (as the first reading takes it) the glyphs of its stronger part go white.  The other levelling
// a second reading asks for brightens by the paper round each pixel: levelled by the contrast,
// every glyph keeps a depth the binarising reads (40 levels and more); levelled as under a shade
// (which gives a glare's lost contrast no depth back), those under its milder part do.  A dark
// cut with no glare shows no cell over its paper: its brightening stays the one scale.
TEST_F(ZoneStagesPages, ADarkCutsGlyphsUnderAGlareKeepTheirInkWithTheOtherLevelling) {
    for (int kind : {3, 1}) {
        frontend::ZoneCut zone;
        ASSERT_NO_FATAL_FAILURE(CutOf(Page(kind, 4), zone));
        const CRawImage& clean = zone.set.front().m_ColorImage;
        const std::vector<bool> rows = InkRows(clean);
        CRawImage dark = clean;
        Darken(dark);
        EXPECT_EQ(frontend::MeasureZoneCut(dark).cellsOverPaper, 0) << kind;

        CRawImage glared = dark;
        AddGlare(glared);
        const frontend::ZoneMeasures m = frontend::MeasureZoneCut(glared);
        EXPECT_GT(m.cellsOverPaper, 0) << kind;
        CRawImage first = glared;
        const std::vector<std::string> steps = frontend::NormaliseZoneCut(first, m);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.front(), "brighten") << kind;
        EXPECT_LT(ShallowestCell(first, rows, 0.75, 0.95), 10) << kind;

        CRawImage byContrast = glared;
        frontend::NormaliseZoneCut(byContrast, m, frontend::ZoneLevelling::kByContrast);
        EXPECT_GE(ShallowestCell(byContrast, rows, 0.05, 0.95), 40) << kind;
        CRawImage inShade = glared;
        frontend::NormaliseZoneCut(inShade, m, frontend::ZoneLevelling::kShade);
        EXPECT_GE(ShallowestCell(inShade, rows, 0.05, 0.7), 40) << kind;
    }
}

// A cut turned half round shows each pixel where its map sends it: a zone cut straight, and a
// visa's whose lines printed 4.3 heights apart the cut lays nearer (its bands turn with it).
TEST_F(ZoneStagesPages, AHalfTurnedCutShowsEachPixelWhereItsMapSendsIt) {
    for (const bool visa : {false, true}) {
        SCOPED_TRACE(visa ? "a visa's lines wide apart" : "a passport's zone");
        HalfTurnedCutMapsAsItsPixels(visa ? VisaPage(4.3, 14) : Page(3, 5), visa);
    }
}

// A zone whose second line a photograph's slant leaves starting a little left of the first, and
// which a glare breaks into pieces (three character places blank after its ninth): the line's
// first piece is too short to be measured as a line, yet its first glyph stays whole in the cut.
TEST_F(ZoneStagesPages, ALineMeasuredInPartKeepsItsFirstGlyphInTheCut) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        MrzPageOptions options = testsupport::CleanPageOptions();
        options.width = 1400;
        options.height = 700;
        MrzPage page = MakeMrzPage(random, 3, options);
        ASSERT_FALSE(page.image.IsEmpty());
        CRawImage& image = page.image;
        const double pitch = static_cast<double>(page.zone.right - page.zone.left) / 44;
        const int middle = static_cast<int>((page.zone.top + page.zone.bottom) / 2);
        const int shift = static_cast<int>(std::lround(0.4 * pitch));
        const unsigned char paper = image.m_ppRows[middle][2];
        for (int y = middle; y < image.m_nHeight; ++y) {
            unsigned char* row = image.m_ppRows[y];
            std::copy(row + shift, row + image.m_nWidth, row);
            std::fill(row + image.m_nWidth - shift, row + image.m_nWidth, paper);
            const int from = static_cast<int>(page.zone.left - shift + 9 * pitch), to = static_cast<int>(from + 3 * pitch);
            std::fill(row + from, row + to, paper);
        }
        frontend::ZoneCut cut;
        CutOf(page, cut);
        const CRawImage& c = cut.set.front().m_ColorImage;
        // The cut's leftmost ink in each half of its rows: each line's first glyph stands clear of
        // the cut's left side.
        for (const bool lower : {false, true}) {
            int left = c.m_nWidth;
            for (int y = lower ? c.m_nHeight / 2 : 0; y < (lower ? c.m_nHeight : c.m_nHeight / 2); ++y)
                for (int x = 0; x < left; ++x)
                    if (c.m_ppRows[y][x] < 128) left = x;
            EXPECT_GE(left, 2) << (lower ? "line 2" : "line 1");
        }
    }
}

// A candidate the locator counted one character short, its corners' margin at one end cutting
// through the last (or the first) character: its zone is measured again on a first cut a pitch
// wider there, and the cut holds the character whole, as wide as the candidate counted whole
// gives it.  Every layout, either end.
TEST_F(ZoneStagesPages, ACandidateCountedShortCuttingThroughACharacterIsCutWhole) {
    for (const int kind : {3, 2, 1})
        for (const int side : {1, -1}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (side > 0 ? ", its end" : ", its start"));
            const MrzPage page = Page(kind, 3);
            const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(page.image);
            ASSERT_FALSE(zones.empty());
            const frontend::ZoneCandidate& whole = zones.front();
            // The corners at that end brought in a pitch and a half along the lines.
            frontend::ZoneCandidate shortened = testsupport::BroughtIn(whole, side, 1.5);
            shortened.characters = whole.characters - 1;
            frontend::ImageSet set = SetOf(page.image);
            frontend::ZoneCut wholeCut, shortCut;
            ASSERT_TRUE(frontend::RectifyZone(set, whole, wholeCut));
            ASSERT_TRUE(frontend::RectifyZone(set, shortened, shortCut));
            EXPECT_NEAR(shortCut.set.front().m_ColorImage.m_nWidth, wholeCut.set.front().m_ColorImage.m_nWidth, 4);
        }
}

// A zone reached over its layout's length (a glare band faded one end, the search found the rest)
// whose corners' margin at one end cuts through its outermost character (its reach laid a place
// off): its lines measured on that first cut leave the character out.  Measured on a first cut a
// pitch wider where the first shows ink at a side (ZoneFit::kLinesWidenedAtInk), the cut holds
// it whole, as wide as the whole zone's cut; a zone whose first cut shows no ink at its sides is
// not cut so.  Both layouts of two lines, either end.
TEST_F(ZoneStagesPages, AZoneReachedCuttingThroughACharacterIsCutWiderWhole) {
    for (const int kind : {3, 2})
        for (const int side : {1, -1}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (side > 0 ? ", its end" : ", its start"));
            const MrzPage page = Page(kind, 3);
            const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(page.image);
            ASSERT_FALSE(zones.empty());
            frontend::ZoneCandidate whole = zones.front();
            whole.reached = true;
            // The corners at that end brought in a pitch and a half along the lines.
            const frontend::ZoneCandidate off = testsupport::BroughtIn(whole, side, 1.5);
            frontend::ImageSet set = SetOf(page.image);
            frontend::ZoneCut wholeCut, plain, cut, none;
            ASSERT_TRUE(frontend::RectifyZone(set, whole, wholeCut));
            ASSERT_TRUE(frontend::RectifyZone(set, off, plain));
            ASSERT_TRUE(frontend::RectifyZone(set, off, cut, frontend::ZoneFit::kLinesWidenedAtInk));
            const auto width = [](const frontend::ZoneCut& z) { return z.set.front().m_ColorImage.m_nWidth; };
            const double pitch = frontend::kZoneRoad.cutPitch;
            EXPECT_GE(width(cut), width(plain) + 0.8 * pitch);
            EXPECT_NEAR(width(cut), width(wholeCut), 0.5 * pitch);
            EXPECT_FALSE(frontend::RectifyZone(set, whole, none, frontend::ZoneFit::kLinesWidenedAtInk));
        }
}

// The front end opened on the sample data directory (its zone templates and recogniser).
class ZoneStagesReadings : public ZoneStagesPages {
protected:
    void SetUp() override {
        ZoneStagesPages::SetUp();
        if (IsSkipped()) return;
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(CARDIVEX_VARISORT_LIBRARY);
        ASSERT_EQ(InitRURuzuANSI("", 1, CARDIVEX_SAMPLE_DATA), 0) << CARDIVEX_SAMPLE_DATA;
    }
    void TearDown() override {
        FreeRURuzu();
        libRURuzuKernal::CVarisortLinux::SetLibraryPath(std::string());
    }
};

// A passport zone of no filler but its second character, its names and personal number all
// Ls: an L's foot leans against the lines' direction as a filler leans along it, so the locator
// takes the zone for one turned half round.
std::vector<std::string> ZoneOfLs() {
    const std::string number = "L898902C3", birth = "740812", expiry = "120415", personal(14, 'L');
    auto digit = [](const std::string& field) { return std::to_string(testsupport::ReferenceDigit(field)); };
    const std::string line2 = number + digit(number) + "UTO" + birth + digit(birth) + "F" + expiry + digit(expiry) +
                              personal + digit(personal);
    const std::string composite = line2.substr(0, 10) + line2.substr(13, 7) + line2.substr(21, 22);
    return {"P<UTO" + std::string(39, 'L'), line2 + digit(composite)};
}

// The zone lines of the front end's reading.
std::vector<std::string> LinesRead(size_t lines) {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines && i < MainProcess.m_workTemplate.vecOutPutResult.size(); ++i) {
        const std::wstring text = MainProcess.m_workTemplate.vecOutPutResult[i].strResult.c_str();
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

TEST_F(ZoneStagesReadings, EachFittingCandidateIsReadOnceAndOnceMoreHalfTurnedWhereItSaysSo) {
    struct Case {
        const char* name;
        int kind;
        std::vector<std::string> lines;  // none: random lines
        int (CProcess::*entry)();
        frontend::ZoneLayout layout;
        int turns;  // half-turned re-readings
    };
    const std::vector<Case> cases = {
        {"two lines of 44", 3, {}, &CProcess::RecogMRZEx, frontend::kTwoLinesOf44, 0},
        {"two lines of 36", 2, {}, &CProcess::RecogTwoLines36MRZ, frontend::kTwoLinesOf36, 0},
        {"three lines of 30", 1, {}, &CProcess::RecogThreeLinesMRZ, frontend::kThreeLinesOf30, 0},
        {"located turned the wrong way round", 3, ZoneOfLs(), &CProcess::RecogMRZEx, frontend::kTwoLinesOf44, 1},
    };
    for (const Case& c : cases) {
        for (bool upsideDown : {false, true}) {
            const std::string name = std::string(c.name) + (upsideDown ? ", page upside down" : "");
            std::mt19937 random(6);
            MrzPage page = c.lines.empty() ? MakeMrzPage(random, c.kind) : MakeMrzPage(random, c.kind, c.lines);
            ASSERT_FALSE(page.image.IsEmpty()) << name;
            if (upsideDown) {
                ASSERT_EQ(page.image.Rotate(nullptr, 2, 0), 1);
            }
            CRawImage& image = page.image;
            size_t fitting = 0;
            for (const frontend::ZoneCandidate& zone : frontend::LocateZones(image)) fitting += frontend::FitsLayout(zone, c.layout);
            ASSERT_GE(fitting, 1u) << name;
            MainProcess.ResetImageData(0);
            ASSERT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
            const uint64_t before = MainProcess.m_nZoneReadings;
            EXPECT_EQ((MainProcess.*c.entry)(), c.layout.templateID) << name;
            EXPECT_EQ(MainProcess.m_nZoneReadings - before, fitting + static_cast<size_t>(c.turns)) << name;
            EXPECT_EQ(LinesRead(page.lines.size()), page.lines) << name;
        }
    }
}

// Each zone layout's page kind (as MakeMrzPage draws it), the road's entry that reads it and the
// template it answers.
struct LayoutEntry {
    int kind;
    int (CProcess::*entry)();
    int templateID;
};
const LayoutEntry kLayoutEntries[] = {{3, &CProcess::RecogMRZEx, frontend::kTwoLinesOf44.templateID},
                                      {2, &CProcess::RecogTwoLines36MRZ, frontend::kTwoLinesOf36.templateID},
                                      {1, &CProcess::RecogThreeLinesMRZ, frontend::kThreeLinesOf30.templateID}};

// A page photographed in a dark room (its paper a few tens of levels, the ink a few under it) is
// read as in even light: the cut is brightened before it is read, and a little smoothed, so that
// the sensor's noise a dark room leaves, brightened with the rest, prints no specks on the glyphs.
TEST_F(ZoneStagesReadings, APageInADarkRoomIsReadAsInEvenLight) {
    for (const LayoutEntry& c : kLayoutEntries) {
        for (double noise : {0.0, 9.0}) {
            const std::string name = std::to_string(c.kind) + (noise > 0 ? ", noised" : "");
            std::mt19937 random(8);
            MrzPage page = MakeMrzPage(random, c.kind);
            ASSERT_FALSE(page.image.IsEmpty()) << name;
            Darken(page.image);
            CRawImage& image = page.image;
            if (noise > 0) {
                std::normal_distribution<double> sensor(0, noise);
                for (int y = 0; y < image.m_nHeight; ++y)
                    for (int x = 0; x < image.m_nWidth; ++x)
                        image.m_ppRows[y][x] = static_cast<unsigned char>(std::clamp(std::lround(image.m_ppRows[y][x] + sensor(random)), 0L, 255L));
            }
            MainProcess.ResetImageData(0);
            ASSERT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
            EXPECT_EQ((MainProcess.*c.entry)(), c.templateID) << name;
            EXPECT_EQ(LinesRead(page.lines.size()), page.lines) << name;
        }
    }
}

// A page printed with many pairs of lines of a zone's shape and no zone: the road reads
// candidates until its bound of work (kZoneRoad.zoneReadings template readings; a candidate begun
// is read to its end, at most six readings in one layout), however many the page holds.
TEST_F(ZoneStagesReadings, APageOfManyZoneLikePairsIsReadABoundedNumberOfTimes) {
    std::mt19937 random(114);
    CRawImage page = testsupport::MakeZoneLikePairsPage(random, 1600, 1200, 12, 2);
    ASSERT_FALSE(page.IsEmpty());
    size_t fitting = 0;
    for (const frontend::ZoneCandidate& zone : frontend::LocateZones(page)) fitting += frontend::FitsLayout(zone, frontend::kTwoLinesOf44);
    ASSERT_GT(fitting, frontend::kZoneRoad.zoneReadings / 2);
    MainProcess.ResetImageData(0);
    ASSERT_EQ(MainProcess.LoadImageData(page.m_pBits, page.m_nWidth, page.m_nHeight, 8, 1, 300, 300, 0), 0);
    const uint64_t before = MainProcess.m_nZoneReadings;
    MainProcess.RecogMRZEx();
    const uint64_t readings = MainProcess.m_nZoneReadings - before;
    EXPECT_GE(readings, frontend::kZoneRoad.zoneReadings);
    EXPECT_LT(readings, frontend::kZoneRoad.zoneReadings + 6);
}

// A row of dark marks between a zone's first two lines (the edges of a blind's shadows, a
// laminate's specks), spanning the zone's width: the template's line locator finds it as a row
// of its own between the lines.  The lines are read from the rows that hold them; that row, which
// holds no line of characters, takes no line's place.
TEST_F(ZoneStagesReadings, ARowOfMarksBetweenTheLinesTakesNoLinesPlace) {
    for (const LayoutEntry& c : kLayoutEntries) {
        // Lines 6 mm apart: a gap over a glyph's height between them.
        MrzPageOptions options;
        options.maxAngleDegrees = 0;
        options.pageWidthMm = 125;
        options.zoneLeftMm = 5;
        options.lineCentresMm = c.kind == 1 ? std::vector<double>{26, 20, 14} : std::vector<double>{20, 14};
        std::mt19937 random(11);
        MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty()) << c.kind;
        CRawImage& image = page.image;
        // The zone's first two lines' ink rows, and the gap between them.
        const tagRECT& zone = page.zone;
        std::vector<int> inkRows;
        for (int y = static_cast<int>(zone.top); y < zone.bottom && y < image.m_nHeight; ++y) {
            int dark = 0;
            for (int x = static_cast<int>(zone.left); x < zone.right; ++x) dark += image.m_ppRows[y][x] < 128;
            if (20 * dark >= zone.right - zone.left) inkRows.push_back(y);
        }
        ASSERT_FALSE(inkRows.empty()) << c.kind;
        int gapTop = inkRows.front(), gapBottom = gapTop;
        for (size_t i = 1; i < inkRows.size() && gapBottom == gapTop; ++i)
            if (inkRows[i] > inkRows[i - 1] + 1) gapTop = inkRows[i - 1], gapBottom = inkRows[i];
        ASSERT_GT(gapBottom - gapTop, 10) << c.kind;
        // Slanted bars over the gap's middle three fifths, a third of a pitch wide, one every one
        // to three pitches across the zone.
        const double pitch = static_cast<double>(zone.right - zone.left) / static_cast<double>(page.lines.front().size());
        const int top = gapTop + (gapBottom - gapTop) / 5, bottom = gapBottom - (gapBottom - gapTop) / 5;
        std::uniform_real_distribution<double> step(pitch, 3 * pitch);
        for (double x = static_cast<double>(zone.left); x < static_cast<double>(zone.right); x += step(random))
            for (int y = top; y < bottom; ++y)
                for (int dx = 0; dx < pitch / 3; ++dx) {
                    const int at = static_cast<int>(x + 0.3 * (bottom - y)) + dx;
                    if (at >= 0 && at < image.m_nWidth) image.m_ppRows[y][at] = 50;
                }
        MainProcess.ResetImageData(0);
        ASSERT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
        EXPECT_EQ((MainProcess.*c.entry)(), c.templateID) << c.kind;
        EXPECT_EQ(LinesRead(page.lines.size()), page.lines) << c.kind;
    }
}

// A visa's two lines printed 4.3 of their heights apart over a speckled print, on a page and
// photographed: the templates take a line for a row of ink a sixth of the cut's height or more,
// and in a cut of the lines as printed (6 line heights tall) the glyphs whose speckles the
// Normalise stage cleared fall short of it: every line would read empty.  The cut lays the lines
// at the usual spacing; the reading's characters are placed on the page where each line is
// printed.
TEST_F(ZoneStagesReadings, AVisasLinesPrintedWideApartAreReadAndPlacedWhereEachIsPrinted) {
    const MrzPage page = VisaPage(4.3, 14, 20);
    ASSERT_FALSE(page.image.IsEmpty());
    for (const bool photographed : {false, true}) {
        SCOPED_TRACE(photographed ? "photographed" : "the page");
        const CRawImage image = photographed ? testsupport::PagePhoto(page.image, testsupport::TurnedHalfFramePhoto()) : page.image;
        ASSERT_FALSE(image.IsEmpty());
        MainProcess.ResetImageData(0);
        ASSERT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
        EXPECT_EQ(MainProcess.RecogTwoLines36MRZ(), frontend::kTwoLinesOf36.templateID);
        EXPECT_EQ(LinesRead(2), page.lines);
        if (photographed) continue;
        // Each line's characters stand on its printed centre line, within half a character's
        // height, not in the rows between the lines.
        const double centres[2] = {testsupport::VisaLineCentre(page, 4.3, 0), testsupport::VisaLineCentre(page, 4.3, 1)};
        const double height = (centres[1] - centres[0]) / 4.3;
        ASSERT_GE(MainProcess.m_workTemplate.vecOutPutResult.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            int placed = 0;
            for (const libRURuzuKernal::CRecogUnit& unit : MainProcess.m_workTemplate.vecOutPutResult[i].vecFieldUnit)
                for (const _OCR_RESULT& r : unit.recogInfo.vecResult) {
                    EXPECT_NEAR((r.rcChar.top + r.rcChar.bottom) / 2.0, centres[i], height / 2) << "line " << i + 1;
                    ++placed;
                }
            EXPECT_EQ(placed, 36) << "line " << i + 1;
        }
    }
}

// The zone classification's reading answers the whole flow's choice for the set it read, and
// for no other: a page loaded into the set in its place (LoadImageData replaces the image of its
// light type without resetting the front end) is read anew.
TEST_F(ZoneStagesReadings, TheZoneClassificationsReadingAnswersOnlyForTheSetItRead) {
    std::mt19937 random(9);
    const MrzPage first = MakeMrzPage(random, 3), second = MakeMrzPage(random, 3);
    ASSERT_FALSE(first.image.IsEmpty());
    ASSERT_FALSE(second.image.IsEmpty());
    ASSERT_NE(first.lines, second.lines);
    const auto load = [](const MrzPage& page) {
        const CRawImage& image = page.image;
        return MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0);
    };
    MainProcess.ResetImageData(0);
    ASSERT_EQ(load(first), 0);
    ASSERT_EQ(MainProcess.RecogZoneClass(), frontend::kTwoLinesOf44.templateID);

    // A card's reading with no zone (refused) gives way to the kept reading, read no more.
    uint64_t before = MainProcess.m_nZoneReadings;
    EXPECT_EQ(MainProcess.KeepBetterZoneReading(-6, MainProcess.m_nImageSerial), frontend::kTwoLinesOf44.templateID);
    EXPECT_EQ(MainProcess.m_nZoneReadings, before);
    EXPECT_EQ(LinesRead(2), first.lines);

    ASSERT_EQ(load(second), 0);
    before = MainProcess.m_nZoneReadings;
    EXPECT_EQ(MainProcess.KeepBetterZoneReading(-6, MainProcess.m_nImageSerial), frontend::kTwoLinesOf44.templateID);
    EXPECT_GT(MainProcess.m_nZoneReadings, before);
    EXPECT_EQ(LinesRead(2), second.lines);
}

// Embossed print (glyphs drawn as outlines round a light inside) breaks into pieces in a
// binarisation, so the first cut's lines are measured only in part and the cut keeps the
// locator's margins; grown to two line heights above and below, the template finds no line in
// it and every line reads empty.  Such a candidate is cut again to the rows of its lines and read
// from that cut; one whose first cut reads is read once, as before.
TEST_F(ZoneStagesReadings, ACutReadEmptyIsCutAgainToItsLinesRows) {
    struct Case {
        int kind;
        frontend::ZoneLayout layout;
        unsigned seed;
        double grown;  // line heights added above and below the located zone
        int readings;  // template readings: 2 of the first cut (as measured, half turned), 1 of the second
    };
    for (const Case& c : {Case{3, frontend::kTwoLinesOf44, 1, 1.5, 3}, Case{3, frontend::kTwoLinesOf44, 3, 2.0, 3},
                          Case{3, frontend::kTwoLinesOf44, 1, 0.5, 1}}) {
        const std::string name = std::to_string(c.kind) + " grown " + std::to_string(c.grown);
        MrzPageOptions options;
        options.hollowOutline = 1;
        std::mt19937 random(c.seed);
        MrzPage page = MakeMrzPage(random, c.kind, options);
        ASSERT_FALSE(page.image.IsEmpty()) << name;
        const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(page.image);
        ASSERT_FALSE(zones.empty()) << name;
        frontend::ZoneCandidate zone = zones.front();
        const double grow = (zone.upright ? 1 : -1) * c.grown * zone.height;
        for (int i = 0; i < 2; ++i) {
            zone.corners[i][1] -= grow;
            zone.corners[i + 2][1] += grow;
        }
        CRawImage& image = page.image;
        MainProcess.ResetImageData(0);
        ASSERT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
        int readings = 0;
        frontend::ImageSet set = SetOf(image);
        const frontend::ZoneReading reading = frontend::ReadCandidateByMeasure(set, zone, [&](frontend::ZoneCut&& cut, frontend::ZoneLevelling levelling, frontend::ZoneTexture texture) {
            frontend::NormaliseZoneSet(cut.set, levelling, texture);
            ++readings;
            return frontend::ReadZoneCut(std::move(cut), c.layout, [](int id, frontend::ImageSet& images, libRURuzuKernal::CRURuzuTemplate& into) {
                return MainProcess.RecogTemplateOver(id, 1, images, into);
            });
        });
        EXPECT_EQ(reading.answer, c.layout.templateID) << name;
        std::vector<std::string> lines;
        for (size_t i = 0; i < page.lines.size() && i < reading.reading.vecOutPutResult.size(); ++i) {
            const std::wstring text = reading.reading.vecOutPutResult[i].strResult.c_str();
            lines.emplace_back(text.begin(), text.end());
        }
        // A number's O read as 0 stays so, failing (see AsPrintedOrFailingWithZerosForOs).
        EXPECT_TRUE(testsupport::AsPrintedOrFailingWithZerosForOs(lines, page.lines)) << name;
        EXPECT_EQ(readings, c.readings) << name;
    }
}

}  // namespace
}  // namespace zonestages
