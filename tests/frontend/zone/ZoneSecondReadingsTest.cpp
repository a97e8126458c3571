// The second readings of a zone candidate by measure: which reading calls for which re-read (none
// for a reading that scores as sure), which is kept, that no candidate and layout is read more than
// three times, that no other candidate is read after one read complete and sure, and a rendered
// page whose first reading calls for the other levelling and is read right by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MrzPages.h"
#include "SampleDataZoneTest.h"
#include "ZoneCorners.h"
#include "cardivex/cardivex.h"
#include "frontend/Process.h"
#include "frontend/zone/PhotoZone.h"
#include "frontend/zone/ZoneSecondReadings.h"
#include "kernel/engines/ClassifierVarisort.h"
#include "tools/render/GlyphRender.h"

namespace zonesecondreadings {
namespace {

using frontend::ZoneLevelling;
using frontend::ZoneScore;
using frontend::ZoneTexture;

ZoneScore Score(bool layout, int agreeing, int unsure, double distance) {
    ZoneScore s;
    s.layout = layout;
    s.agreeing = agreeing;
    s.checks = 5;
    s.characters = 88;
    s.unsure = unsure;
    s.distance = distance;
    return s;
}

const ZoneScore kSure = Score(true, 5, 0, 250);

// One call of the cut reader: the cut turned or not, the levelling and the texture asked.
struct Call {
    bool turned;
    ZoneLevelling levelling;
    ZoneTexture texture = ZoneTexture::kAsMeasured;
    bool operator==(const Call& o) const {
        return turned == o.turned && levelling == o.levelling && texture == o.texture;
    }
};

// A cut reader that gives each way of reading a score and records the calls; a reading answers the
// number of the call that made it.  The first reading's Normalise steps are `firstSteps`, a
// levelling asked for names its own; where the first cleared the texture, every reading with the
// texture as measured clears it too.  A reading with the texture left scores `textureLeft`.
struct FakeReader {
    ZoneScore first, turned, levelled, turnedLevelled;
    std::vector<std::string> firstSteps;
    std::vector<Call> calls;
    ZoneScore textureLeft{};

    frontend::ZoneReading operator()(frontend::ZoneCut&& cut, ZoneLevelling levelling, ZoneTexture texture) {
        calls.push_back(Call{cut.halfTurned, levelling, texture});
        frontend::ZoneReading out;
        out.answer = static_cast<int>(calls.size());  // which call made it
        const bool asMeasured = levelling == ZoneLevelling::kAsMeasured;
        out.score = cut.halfTurned ? (asMeasured ? turned : turnedLevelled) : (asMeasured ? first : levelled);
        if (asMeasured && !cut.halfTurned) out.steps = firstSteps;
        if (levelling == ZoneLevelling::kShade) out.steps = {frontend::kLevelShadeStep};
        if (levelling == ZoneLevelling::kByContrast) out.steps = {frontend::kLevelByContrastStep};
        const bool cleared = std::count(firstSteps.begin(), firstSteps.end(), frontend::kClearTextureStep) > 0;
        if (texture == ZoneTexture::kLeft) {
            out.score = textureLeft;
            out.steps.erase(std::remove(out.steps.begin(), out.steps.end(), frontend::kClearTextureStep), out.steps.end());
        } else if (cleared && std::count(out.steps.begin(), out.steps.end(), frontend::kClearTextureStep) == 0) {
            out.steps.push_back(frontend::kClearTextureStep);
        }
        out.cut = std::move(cut);
        return out;
    }
};

frontend::ZoneReading ReadByMeasure(FakeReader& fake) {
    return frontend::ReadCutByMeasure(frontend::ZoneCut(),
                                      [&fake](frontend::ZoneCut&& cut, ZoneLevelling levelling, ZoneTexture texture) {
                                          return fake(std::move(cut), levelling, texture);
                                      });
}

TEST(ZoneSecondReadings, EachMeasureCallsForItsReReadAndTheReadingThatSettlesItIsKept) {
    constexpr ZoneLevelling kAs = ZoneLevelling::kAsMeasured, kShade = ZoneLevelling::kShade,
                            kContrast = ZoneLevelling::kByContrast;
    constexpr ZoneTexture kLeft = ZoneTexture::kLeft;
    const std::string kTexture = frontend::kClearTextureStep;
    struct Case {
        const char* name;
        FakeReader fake;
        std::vector<Call> calls;
        int kept;  // the call whose reading is kept
    };
    const std::vector<Case> cases = {
        {"every check digit agrees, every character sure", {kSure, {}, {}, {}, {}, {}}, {{false, kAs}}, 1},
        {"a check digit fails, every character sure: read once", {Score(true, 4, 0, 260), {}, kSure, {}, {}, {}},
         {{false, kAs}}, 1},
        {"most check digits fail, every character sure (printed so): read once",
         {Score(true, 1, 0, 230), kSure, kSure, {}, {}, {}}, {{false, kAs}}, 1},
        {"a check digit fails, a character unsure: levelled in shade, which agrees",
         {Score(true, 4, 1, 260), {}, kSure, {}, {}, {}}, {{false, kAs}, {false, kShade}}, 2},
        {"a check digit fails and fails again, read less surely",
         {Score(true, 4, 1, 260), {}, Score(true, 4, 1, 270), {}, {}, {}}, {{false, kAs}, {false, kShade}}, 1},
        {"levelled in shade first: levelled by the contrast again",
         {Score(true, 3, 2, 290), {}, Score(true, 5, 4, 280), {}, {frontend::kLevelShadeStep}, {}},
         {{false, kAs}, {false, kContrast}}, 2},
        {"a character unsure, read surely levelled",
         {Score(true, 5, 1, 233), {}, Score(true, 5, 0, 226), {}, {}, {}}, {{false, kAs}, {false, kShade}}, 2},
        {"a character unsure, as unsure levelled though surer on the whole",
         {Score(true, 5, 1, 233), {}, Score(true, 5, 1, 226), {}, {}, {}}, {{false, kAs}, {false, kShade}}, 1},
        {"most check digits fail: half turned, which agrees",
         {Score(true, 1, 9, 420), kSure, {}, {}, {}, {}}, {{false, kAs}, {true, kAs}}, 2},
        {"most fail, half turned some fail: that way round levelled",
         {Score(true, 1, 9, 420), Score(true, 4, 1, 300), {}, kSure, {}, {}},
         {{false, kAs}, {true, kAs}, {true, kShade}}, 3},
        {"lines of no layout either way round, read far: no levelling",
         {Score(false, 0, 30, 420), Score(false, 0, 3, 400), {}, {}, {}, {}}, {{false, kAs}, {true, kAs}}, 1},
        // Lines of no layout read as a zone's (a glyph lost or split): the other levelling, kept
        // only where it reads every check digit agreeing, every character surely.
        {"lines of no layout either way round, read as a zone's: levelled in shade, which reads no layout",
         {Score(false, 0, 3, 300), Score(false, 0, 3, 400), {}, {}, {}, {}},
         {{false, kAs}, {true, kAs}, {false, kShade}}, 1},
        {"a line short, levelled in shade: whole and sure, kept",
         {Score(false, 0, 3, 300), Score(true, 0, 50, 460), kSure, {}, {}, {}},
         {{false, kAs}, {true, kAs}, {false, kShade}}, 3},
        {"a line short, levelled in shade: a check digit failing, the first kept",
         {Score(false, 0, 3, 300), Score(true, 0, 50, 460), Score(true, 4, 0, 250), {}, {}, {}},
         {{false, kAs}, {true, kAs}, {false, kShade}}, 1},
        {"a line short, levelled in shade: every check digit agreeing, a character unsure, the first kept",
         {Score(false, 0, 3, 300), Score(true, 0, 50, 460), Score(true, 5, 1, 250), {}, {}, {}},
         {{false, kAs}, {true, kAs}, {false, kShade}}, 1},
        // A line a glyph short leaves the reading of no layout; half turned, the lines have the
        // layout's lengths whatever they read.
        {"a line short, read as a zone's; half turned read far, every check failing: the first kept",
         {Score(false, 0, 3, 300), Score(true, 0, 50, 460), {}, {}, {}, {}},
         {{false, kAs}, {true, kAs}, {false, kShade}}, 1},
        {"a line short, read far; half turned read far too: half turned kept",
         {Score(false, 0, 30, 420), Score(true, 0, 50, 460), {}, {}, {}, {}}, {{false, kAs}, {true, kAs}}, 2},
        {"a line short, read as a zone's; half turned read far, most check digits agreeing: half turned kept",
         {Score(false, 0, 3, 300), Score(true, 3, 20, 400), {}, {}, {}, {}},
         {{false, kAs}, {true, kAs}, {true, kShade}}, 2},
        // The texture cleared: a reading still unsure is read with the texture left.
        {"texture cleared, every character sure: read once", {kSure, {}, {}, {}, {kTexture}, {}, kSure}, {{false, kAs}}, 1},
        {"texture cleared, every character sure, a check digit failing: the texture left, which agrees",
         {Score(true, 4, 0, 250), {}, {}, {}, {kTexture}, {}, kSure}, {{false, kAs}, {false, kAs, kLeft}}, 2},
        {"texture cleared, every character sure, a check digit failing as printed: the first kept",
         {Score(true, 4, 0, 250), {}, {}, {}, {kTexture}, {}, Score(true, 4, 0, 260)}, {{false, kAs}, {false, kAs, kLeft}}, 1},
        {"texture cleared, a character unsure, levelling no help: the texture left, which agrees",
         {Score(true, 4, 1, 260), {}, Score(true, 4, 1, 270), {}, {kTexture}, {}, kSure},
         {{false, kAs}, {false, kShade}, {false, kAs, kLeft}}, 3},
        {"texture cleared, levelled in shade and kept, still unsure: the texture left, levelled in shade",
         {Score(true, 3, 2, 290), {}, Score(true, 4, 1, 270), {}, {kTexture}, {}, Score(true, 5, 0, 250)},
         {{false, kAs}, {false, kShade}, {false, kShade, kLeft}}, 3},
        {"texture cleared, lines of no layout either way round (the print cleared away): the texture left",
         {Score(false, 0, 3, 300), Score(false, 0, 3, 400), {}, {}, {kTexture}, {}, Score(true, 3, 2, 300)},
         {{false, kAs}, {true, kAs}, {false, kShade}, {false, kAs, kLeft}}, 4},
        {"texture cleared, a line short, half turned read far: the texture left, the first way round",
         {Score(false, 0, 3, 300), Score(true, 0, 50, 460), {}, {}, {kTexture}, {}, kSure},
         {{false, kAs}, {true, kAs}, {false, kShade}, {false, kAs, kLeft}}, 4},
        {"half turned and kept, the texture cleared: the texture left, half turned",
         {Score(true, 1, 9, 420), Score(true, 3, 2, 300), {}, Score(true, 3, 3, 310), {kTexture}, {}, kSure},
         {{false, kAs}, {true, kAs}, {true, kShade}, {true, kAs, kLeft}}, 4},
        {"the texture left reads no better: the first kept",
         {Score(true, 4, 1, 260), {}, Score(true, 4, 1, 270), {}, {kTexture}, {}, Score(true, 4, 2, 280)},
         {{false, kAs}, {false, kShade}, {false, kAs, kLeft}}, 1},
        {"no texture cleared: never read with it left",
         {Score(true, 4, 1, 260), {}, Score(true, 4, 1, 270), {}, {}, {}, kSure}, {{false, kAs}, {false, kShade}}, 1},
    };
    for (const Case& c : cases) {
        FakeReader fake = c.fake;
        const frontend::ZoneReading kept = ReadByMeasure(fake);
        EXPECT_EQ(fake.calls, c.calls) << c.name;
        EXPECT_EQ(kept.answer, c.kept) << c.name;
    }
}

// A zone reading of lines `texts`, character i of a line boxed at 28 i (20 wide, 30 high), or as
// `boxes` gives for the line where given.
frontend::ZoneReading LinesRead(const std::vector<std::string>& texts, const std::vector<std::vector<tagRECT>>& boxes = {}) {
    frontend::ZoneReading reading;
    for (size_t l = 0; l < texts.size(); ++l) {
        libRURuzuKernal::COutPutResult line;
        line.strResult = std::wstring(texts[l].begin(), texts[l].end()).c_str();
        libRURuzuKernal::CRecogUnit unit;
        for (size_t i = 0; i < texts[l].size(); ++i) {
            _OCR_RESULT r{};
            r.wCandidate[0] = static_cast<uint16_t>(texts[l][i]);
            r.rcChar = l < boxes.size() && i < boxes[l].size()
                           ? boxes[l][i]
                           : tagRECT{static_cast<long>(28 * i), 0, static_cast<long>(28 * i + 20), 30};
            unit.recogInfo.vecResult.push_back(r);
        }
        line.vecFieldUnit.push_back(std::move(unit));
        reading.reading.vecOutPutResult.push_back(std::move(line));
    }
    return reading;
}

// The boxes of a line of `length` at 28 a place, the one at `out` left out and the line closed up
// over it: the places after it boxed a place to the right, one more at the end.
std::vector<tagRECT> ClosedUp(size_t length, size_t out) {
    std::vector<tagRECT> boxes;
    for (size_t i = 0; i < length; ++i) {
        const size_t at = i < out ? i : i + 1;
        boxes.push_back(tagRECT{static_cast<long>(28 * at), 0, static_cast<long>(28 * at + 20), 30});
    }
    return boxes;
}

// A second reading of the same cut that scores better but closed its line up over a glyph the first
// read (a narrow I its levelling took to paper), a filler more at the line's end, is not kept; one
// that leaves out a speck, reads the line otherwise, or leaves out a filler or a glyph past the
// line's ends, is.
TEST(ZoneSecondReadings, ASecondReadingClosingUpOverAGlyphTheFirstReadIsNotKept) {
    const std::string first = "P<UTOGNIO<<<", closed = "P<UTOGNO<<<<";
    std::vector<tagRECT> speck;
    for (size_t i = 0; i < first.size(); ++i) speck.push_back(tagRECT{static_cast<long>(28 * i), 0, static_cast<long>(28 * i + 20), 30});
    speck[7] = tagRECT{198, 12, 204, 18};
    const struct {
        const char* name;
        frontend::ZoneReading second, first;
        bool leavesOut;
    } cases[] = {
        {"an I left out, the line closed up", LinesRead({"<<<", closed}, {{}, ClosedUp(12, 7)}), LinesRead({"<<<", first}), true},
        {"a speck read I left out", LinesRead({"<<<", closed}, {{}, ClosedUp(12, 7)}), LinesRead({"<<<", first}, {{}, speck}), false},
        {"the I left out, the line read otherwise", LinesRead({"<<<", "P<UTOGNO<<<K"}, {{}, ClosedUp(12, 7)}),
         LinesRead({"<<<", first}), false},
        {"a filler left out", LinesRead({"<<<", "P<UTOGNIO<<<"}, {{}, ClosedUp(12, 10)}), LinesRead({"<<<", first}), false},
        {"every glyph boxed again", LinesRead({"<<<", first}), LinesRead({"<<<", first}), false},
        {"the first's line boxed in part", LinesRead({"<<<", closed}, {{}, ClosedUp(12, 7)}),
         [&] {
             frontend::ZoneReading r = LinesRead({"<<<", first});
             r.reading.vecOutPutResult[1].vecFieldUnit[0].recogInfo.vecResult.pop_back();
             return r;
         }(),
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(frontend::LeavesOutAGlyph(c.second, c.first), c.leavesOut) << c.name;

    // Through the readings by measure: a character unsure, the levelled reading surer with the I
    // left out is not kept; levelled reading every glyph, it is.
    for (const bool leftOut : {true, false}) {
        FakeReader fake{Score(true, 5, 1, 233), {}, Score(true, 5, 0, 226), {}, {}, {}};
        const frontend::ZoneReading kept = frontend::ReadCutByMeasure(
            frontend::ZoneCut(), [&](frontend::ZoneCut&& cut, ZoneLevelling levelling, ZoneTexture texture) {
                frontend::ZoneReading read = fake(std::move(cut), levelling, texture);
                const frontend::ZoneReading lines = levelling == ZoneLevelling::kAsMeasured || !leftOut
                                                        ? LinesRead({"<<<", first})
                                                        : LinesRead({"<<<", closed}, {{}, ClosedUp(12, 7)});
                read.reading = lines.reading;
                return read;
            });
        EXPECT_EQ(kept.answer, leftOut ? 1 : 2) << (leftOut ? "the I left out" : "every glyph read");
    }
}

TEST(ZoneSecondReadings, NoCandidateAndLayoutIsReadMoreThanFourTimes) {
    // Every way a reading can stand: of no layout; most, some or no check digits failing; sure or not.
    const std::vector<ZoneScore> scores = {Score(false, 0, 0, 300), Score(false, 0, 4, 450), Score(true, 0, 9, 450),
                                           Score(true, 2, 3, 380),  Score(true, 3, 0, 300),  Score(true, 4, 1, 280),
                                           Score(true, 5, 2, 260),  kSure};
    for (const std::vector<std::string>& steps :
         {std::vector<std::string>{}, std::vector<std::string>{frontend::kLevelShadeStep},
          std::vector<std::string>{frontend::kLevelByContrastStep}, std::vector<std::string>{frontend::kClearTextureStep},
          std::vector<std::string>{frontend::kLevelShadeStep, frontend::kClearTextureStep}})
        for (const ZoneScore& first : scores)
            for (const ZoneScore& turned : scores)
                for (const ZoneScore& levelled : scores)
                    for (const ZoneScore& turnedLevelled : scores) {
                        FakeReader fake{first, turned, levelled, turnedLevelled, steps, {}, first};
                        ReadByMeasure(fake);
                        ASSERT_LE(fake.calls.size(), 4u);
                        // No way of reading is taken twice.
                        for (size_t i = 0; i < fake.calls.size(); ++i)
                            for (size_t j = i + 1; j < fake.calls.size(); ++j) ASSERT_FALSE(fake.calls[i] == fake.calls[j]);
                    }
}

// A cut of two lines of ink `depth` levels under a paper of grey 165 (a cut lit flat where the
// depth is under 60).
frontend::ZoneCut CutOfInkDepth(int depth) {
    frontend::ZoneCut cut;
    cut.set.emplace_back();
    CRawImage& grey = cut.set.back().m_ColorImage;
    grey.Init(400, 80, 8, 300);
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x) {
            const bool ink = (y % 40 >= 10 && y % 40 < 30) && x % 10 < 3;
            grey.m_ppRows[y][x] = static_cast<unsigned char>(ink ? 165 - depth : 165);
        }
    return cut;
}

// A cut lit flat whose reading reads no zone or a check digit failing is read again with its
// greys stretched, kept where it settles that; read again the other way round where the
// stretched reading says the zone stood upside down.  A cut lit as usual, or one read complete,
// is not.
TEST(ZoneSecondReadings, ACutLitFlatReadAsNoZoneIsReadAgainStretched) {
    constexpr ZoneLevelling kAs = ZoneLevelling::kAsMeasured, kStretched = ZoneLevelling::kStretched;
    const ZoneScore empty = [] {
        ZoneScore s = Score(false, 0, 0, 0);
        s.characters = 0;  // every line read empty
        return s;
    }();
    struct Case {
        const char* name;
        int depth;
        ZoneScore first, turned, stretched, turnedStretched;
        std::vector<Call> calls;
        int kept;
    };
    const std::vector<Case> cases = {
        {"flat, read empty: stretched, which agrees", 40, empty, empty, kSure, {},
         {{false, kAs}, {true, kAs}, {false, kStretched}}, 3},
        {"flat, read empty: stretched reads upside down, the other way round agrees", 40, empty, empty,
         Score(true, 0, 9, 420), kSure, {{false, kAs}, {true, kAs}, {false, kStretched}, {true, kStretched}}, 4},
        {"flat, a check digit failing, a character unsure, levelling no help: stretched, which agrees", 50,
         Score(true, 4, 1, 260), {}, kSure, {}, {{false, kAs}, {false, ZoneLevelling::kShade}, {false, kStretched}}, 3},
        {"flat, stretched reads no better: the first kept", 50, Score(true, 4, 1, 260), {}, Score(true, 4, 1, 270), {},
         {{false, kAs}, {false, ZoneLevelling::kShade}, {false, kStretched}}, 1},
        {"flat, a check digit failing, every character sure (printed so): read once", 50, Score(true, 4, 0, 260), {}, kSure,
         {}, {{false, kAs}}, 1},
        {"flat, read complete: read once", 40, kSure, {}, {}, {}, {{false, kAs}}, 1},
        {"lit as usual, read empty: never stretched", 90, empty, empty, kSure, {}, {{false, kAs}, {true, kAs}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<Call> calls;
        const frontend::ZoneReading kept = frontend::ReadCutByMeasure(
            CutOfInkDepth(c.depth), [&](frontend::ZoneCut&& cut, ZoneLevelling levelling, ZoneTexture texture) {
                calls.push_back(Call{cut.halfTurned, levelling, texture});
                frontend::ZoneReading out;
                out.answer = static_cast<int>(calls.size());
                const bool stretched = levelling == kStretched;
                out.score = cut.halfTurned ? (stretched ? c.turnedStretched : c.turned) : (stretched ? c.stretched : c.first);
                out.cut = std::move(cut);
                return out;
            });
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(kept.answer, c.kept) << c.name;
    }
}

// The front end opened on the sample data directory (its zone templates and recogniser).
class ZoneSecondReadingsPages : public SampleDataZoneTest {
protected:
    // The zone of a page read by the passport zone entry: its lines, and the template readings made.
    static std::vector<std::string> Read(const CRawImage& image, uint64_t& readings) {
        MainProcess.ResetImageData(0);
        EXPECT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
        const uint64_t before = MainProcess.m_nZoneReadings;
        const int answer = MainProcess.RecogMRZEx();
        readings = MainProcess.m_nZoneReadings - before;
        return answer <= 0 ? std::vector<std::string>() : ReadLines();
    }
    // The lines of the reading the zone entry left.
    static std::vector<std::string> ReadLines() {
        std::vector<std::string> out;
        for (size_t i = 0; i < 2 && i < MainProcess.m_workTemplate.vecOutPutResult.size(); ++i) {
            const std::wstring text = MainProcess.m_workTemplate.vecOutPutResult[i].strResult.c_str();
            out.emplace_back(text.begin(), text.end());
        }
        return out;
    }
    // The one candidate located on a page read as printed; none where the page is not so read.
    static std::optional<frontend::ZoneCandidate> LocatedReadRight(const testsupport::MrzPage& page) {
        uint64_t readings = 0;
        if (page.image.IsEmpty() || Read(page.image, readings) != page.lines || MainProcess.m_locatedZones.size() != 1)
            return std::nullopt;
        return MainProcess.m_locatedZones.front();
    }
    // A passport page drawn level (its zone's characters upright on the page's rows).
    static testsupport::MrzPage LevelPassport() {
        testsupport::MrzPageOptions options;
        options.maxAngleDegrees = 0;
        std::mt19937 random(1);
        return testsupport::MakeMrzPage(random, 3, options);
    }
    // The answer of the passport zone entry on a page whose zones were located as `located` (as
    // where other print on the page is taken for a zone too, or a zone's corners lie off), and the
    // template readings made.
    static int ReadLocated(const CRawImage& image, const std::vector<frontend::ZoneCandidate>& located,
                           uint64_t* readings = nullptr) {
        MainProcess.ResetImageData(0);
        EXPECT_EQ(MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0), 0);
        MainProcess.m_locatedZones = located;
        MainProcess.m_bZonesLocated = true;
        MainProcess.m_nLocatedSerial = MainProcess.m_nImageSerial;
        const uint64_t before = MainProcess.m_nZoneReadings;
        const int answer = MainProcess.RecogMRZEx();
        if (readings) *readings = MainProcess.m_nZoneReadings - before;
        return answer;
    }
};

TEST_F(ZoneSecondReadingsPages, NoOtherCandidateIsReadAfterOneReadCompleteAndSure) {
    const testsupport::MrzPage page = LevelPassport();
    ASSERT_FALSE(page.image.IsEmpty());
    uint64_t readings = 0;
    ASSERT_EQ(Read(page.image, readings), page.lines);
    ASSERT_EQ(readings, 1u);
    // The zone located twice over (as where other print on the page is taken for a zone too): the
    // first candidate's reading agrees in every check digit, read surely, and the second is left.
    std::vector<frontend::ZoneCandidate> twice = MainProcess.m_locatedZones;
    ASSERT_EQ(twice.size(), 1u);
    twice.push_back(twice.front());
    EXPECT_EQ(ReadLocated(page.image, twice, &readings), frontend::kTwoLinesOf44.templateID);
    EXPECT_EQ(readings, 1u);
}

// A zone reached over its layout's length (a glare band faded one end, the search found the rest)
// whose corners' margin at its start or end cuts through its outermost character, its reach laid
// a place off: its lines measured on the first cut leave that character out, and the cut reads no
// whole zone.  Cut a pitch wider where the first cut shows ink, it reads as printed.
TEST_F(ZoneSecondReadingsPages, AZoneReachedCuttingThroughACharacterIsReadCutWider) {
    const testsupport::MrzPage page = LevelPassport();
    const std::optional<frontend::ZoneCandidate> located = LocatedReadRight(page);
    ASSERT_TRUE(located);
    const frontend::ZoneCandidate whole = *located;
    for (const int side : {1, -1}) {
        SCOPED_TRACE(side > 0 ? "its end" : "its start");
        frontend::ZoneCandidate off = testsupport::BroughtIn(whole, side, 1.5);
        off.reached = true;
        ASSERT_EQ(ReadLocated(page.image, {off}), frontend::kTwoLinesOf44.templateID);
        EXPECT_EQ(ReadLines(), page.lines);
    }
}

// A zone not reached whose corners the locator laid two to four glyphs short at its start or end
// (its first or last glyphs lit dimmer than the rest, or at the photograph's edge), counted as many
// short of its layout: its cut reads no whole zone.  Cut as many pitches wider at both sides, it
// reads as printed; counted whole, it is not cut wider.
TEST_F(ZoneSecondReadingsPages, AZoneCountedShortOfItsLayoutIsReadCutWiderByItsShortfall) {
    const testsupport::MrzPage page = LevelPassport();
    const std::optional<frontend::ZoneCandidate> located = LocatedReadRight(page);
    ASSERT_TRUE(located);
    const frontend::ZoneCandidate whole = *located;
    ASSERT_EQ(whole.characters, 44);
    // Brought in by as many pitches and a half as each count falls short; counted 40 or 41 (a count
    // a line of 36 fits too), it is cut wider by the shortfall of 44.
    for (const int side : {1, -1})
        for (const auto& [lost, counted] : std::vector<std::pair<int, int>>{{2, 42}, {2, 44}, {3, 41}, {4, 40}}) {
            SCOPED_TRACE(std::string(side > 0 ? "its end" : "its start") + ", " + std::to_string(lost) +
                         " lost, counted " + std::to_string(counted));
            frontend::ZoneCandidate off = testsupport::BroughtIn(whole, side, lost + 0.6);
            off.characters = counted;
            off.layouts = frontend::LayoutsFitting(2, counted);
            const int answer = ReadLocated(page.image, {off});
            const bool whole44 = answer == frontend::kTwoLinesOf44.templateID && ReadLines() == page.lines;
            EXPECT_EQ(whole44, counted < 44);
        }
}

// A shade across the page from `from` to `to` (pixels from the left), its edges running down across
// the zone: the light there falls to `light` of itself, ink and paper alike.
void ShadeBand(CRawImage& image, double from, double to, double light) {
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) {
            if (x < from || x >= to) continue;
            unsigned char& p = image.m_ppRows[y][x];
            p = static_cast<unsigned char>(std::lround(p * light));
        }
}

TEST_F(ZoneSecondReadingsPages, AShadeFailingSomeCheckDigitsCallsForTheShadesLevellingAndACleanPageForNone) {
    testsupport::MrzPageOptions options;
    options.maxAngleDegrees = 0;  // the shade's edges run down through the characters they cross
    std::mt19937 random(1);
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    ASSERT_FALSE(page.image.IsEmpty());
    uint64_t readings = 0;
    EXPECT_EQ(Read(page.image, readings), page.lines);
    EXPECT_EQ(readings, 1u) << "a clean page read surely calls for no second reading";

    // The shadow of one slat of a blind, two pitches wide, its edges through the 35th and 37th
    // characters: too few cells for the cut's measures to call for the shade's levelling, enough
    // for two of the second line's check digits to fail read as cut.
    const double pitch = static_cast<double>(page.zone.right - page.zone.left) / 44;
    CRawImage shaded = page.image;
    ShadeBand(shaded, page.zone.left + 34.5 * pitch, page.zone.left + 36.5 * pitch, 0.45);
    EXPECT_EQ(Read(shaded, readings), page.lines);
    EXPECT_EQ(readings, 2u) << "the reading whose check digits partly fail is read once more levelled";
}

// The lines read from the first candidate located on a page, its cut read by measure (Normalise
// and Read, without the Settle stage's mends) with the texture as each reading asks, or
// (textureAsAsked false) cleared wherever the measures call for it.
std::vector<std::string> ReadFirstCandidate(const CRawImage& image, bool textureAsAsked) {
    std::vector<std::string> out;
    const std::vector<frontend::ZoneCandidate> zones = frontend::LocateZones(image);
    if (zones.empty()) return out;
    MainProcess.ResetImageData(0);
    if (MainProcess.LoadImageData(image.m_pBits, image.m_nWidth, image.m_nHeight, 8, 1, 300, 300, 0) != 0) return out;
    frontend::ImageSet set = MainProcess.m_vecImage;
    const frontend::ZoneReading reading = frontend::ReadCandidateByMeasure(
        set, zones.front(), [&](frontend::ZoneCut&& cut, frontend::ZoneLevelling levelling, frontend::ZoneTexture texture) {
            if (!textureAsAsked) texture = frontend::ZoneTexture::kAsMeasured;
            std::vector<std::string> steps = frontend::NormaliseZoneSet(cut.set, levelling, texture);
            frontend::ZoneReading read = frontend::ReadZoneCut(
                std::move(cut), frontend::kTwoLinesOf44, [](int id, frontend::ImageSet& images, libRURuzuKernal::CRURuzuTemplate& into) {
                    return MainProcess.RecogTemplateOver(id, 1, images, into);
                });
            read.steps = std::move(steps);
            return read;
        });
    for (size_t i = 0; i < 2 && i < reading.reading.vecOutPutResult.size(); ++i) {
        const std::wstring text = reading.reading.vecOutPutResult[i].strResult.c_str();
        out.emplace_back(text.begin(), text.end());
    }
    return out;
}

TEST_F(ZoneSecondReadingsPages, StrokesPrintedFaintOverSpecklesAreReadAgainWithTheTextureLeft) {
    // Speckles behind the zone call for the texture's clearing, which turns to paper whatever is
    // lighter than half the ink's contrast: an 8 of the numbers whose left strokes printed at 0.4
    // of the ink's contrast is left a clean 3, read surely, and its check digits fail.
    for (const unsigned seed : {1u, 3u, 5u}) {
        std::mt19937 random(seed);
        const std::vector<std::string> lines = testsupport::RandomZoneLines(random, 3);
        std::vector<std::string> bare = lines;
        for (size_t i = 0; i < 28; ++i)
            if (bare[1][i] == '8') bare[1][i] = '3';
        ASSERT_NE(bare, lines) << seed;
        testsupport::MrzPageOptions options;
        options.speckles = 30;
        options.maxAngleDegrees = 0;
        const testsupport::MrzPage page = testsupport::MakeFadedStrokesPage(seed, 3, lines, bare, 0.4, options);
        ASSERT_FALSE(page.image.IsEmpty()) << seed;
        const std::vector<std::string> cleared = ReadFirstCandidate(page.image, false);
        ASSERT_EQ(cleared.size(), 2u) << seed;
        EXPECT_NE(cleared[1], lines[1]) << seed << ": the texture cleared takes the faint strokes";
        EXPECT_EQ(ReadFirstCandidate(page.image, true), page.lines) << seed;
        uint64_t readings = 0;
        EXPECT_EQ(Read(page.image, readings), page.lines) << seed;
        EXPECT_EQ(readings, 2u) << seed << ": read as measured, then with the texture left";
    }
}

}  // namespace
}  // namespace zonesecondreadings
