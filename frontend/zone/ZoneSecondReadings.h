// The second readings of a zone candidate in one layout, each called for by a measure of the
// reading before it (the Settle stage of ZoneRoad.h):
//
//   read surely (ReadsSurely)                          -> no second reading
//   most check digits failing, or lines of no layout  -> the cut read once more turned half round
//   characters unsure, most check digits agreeing      -> the cut read once more with the levelling
//                                                        its Normalise did not take
//   the texture cleared, still unsure or a check       -> the cut read once more with its texture left
//   digit failing
//
// A candidate and layout is read at most four times: the first reading, the half turn, the other
// levelling, the texture left.  A second reading is kept only where it scores better
// (BetterZoneScore) and settles what called for it; nothing is tried and compared beyond that,
// and nothing is kept between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "frontend/zone/ZoneRoad.h"
#include "kernel/template/RURuzuTemplate.h"

namespace frontend {

// The characters of a reading's first `lines` output fields read farther from their glyph than
// kZoneRoad.unsureCharDistance: a character the recogniser did not recognise (a C under a shade's
// edge read W, a filler under a blind's shadow read 2).
int UnsureCharacters(const libRURuzuKernal::CRURuzuTemplate& reading, size_t lines);

// Whether a reading scores as sure: lines of the layout, every character read within
// kZoneRoad.unsureCharDistance of its glyph (ZoneScore::unsure none).  Such a reading calls for no
// second one: read half turned, a zone's glyphs read dozens of characters far from every glyph (38
// to 54 of 88 or 90 on the scans, photographs and phone frames), and with every character read
// surely there is none for another levelling to settle; a check digit failing then fails as
// printed (a specimen, a void page), which a second reading does not change.  On the real sets no
// second reading of a sure reading was ever kept.  The one exception is a cut whose texture was
// cleared (CallsForTextureLeft): the clearing can leave a glyph read surely as another.
bool ReadsSurely(const ZoneScore& score);

// What the second readings do with a reading of lines of no layout whose characters read as a
// zone's are (within kUnsureZoneDistance): the road reads it again (TurnsBetter keeps it over a
// half-turned reading read far, CallsForOtherLevelling asks for the other levelling); the zone
// harvest (tools/learn/ZoneHarvest.h) gives it up as the road did when the sample dictionaries
// were chosen (the half-turned reading kept wherever it scores better, no other levelling): read
// again, it harvests other zones, and what the dictionaries learn changes with them, which is a
// choice of its own to measure (more zones are read exactly, some others not).
enum class NoLayoutLines { kReadAgain, kGivenUp };

// Whether a reading calls for a second one with the other levelling: its lines are of the layout,
// at least half its check digits agree (fewer say the zone stood upside down), and some of its
// characters are unsure (not ReadsSurely); or its lines are of no layout, their characters read
// as a zone's are (within kUnsureZoneDistance): a glyph the levelling lost (in a shade, under a
// glare) or split leaves a line short or long, and the other levelling may read it whole.
bool CallsForOtherLevelling(const ZoneScore& score, NoLayoutLines noLayout = NoLayoutLines::kReadAgain);

// The levelling a second reading takes where a first one's Normalise steps are `steps`: the
// shade's, which divides each pixel by its paper and keeps every stroke's share of it, where the
// first took the glare's (levelled by the local contrast) or none; the glare's where the first
// took the shade's.
ZoneLevelling OtherLevelling(const std::vector<std::string>& steps);

// Whether a reading calls for one more with the cut's texture left: its Normalise cleared the
// texture (kClearTextureStep) and it is not read surely (lines of no layout included) or a check
// digit fails.  The clearing turns to paper whatever is lighter than half the ink's contrast, and
// with the texture it takes the lighter parts of faint, blurred or broken strokes: a 3's top read
// T, a visa's faint print read as empty lines, and an 8 whose left strokes printed faint read as
// a clean 3, surely, its check digit failing.
bool CallsForTextureLeft(const ZoneReading& reading);

// Whether a cut's reading half turned is kept over its first reading: it scores better
// (BetterZoneScore), but not where the first read its characters as a zone's (within
// kUnsureZoneDistance) and the half-turned one read them far from every glyph with fewer than half
// its check digits agreeing.  A line that lost a glyph at the cut's side leaves the first reading
// of no layout, and a half-turned reading has its layout's lengths whatever it reads: kept, it
// lost a zone read nearly right as garbage (a TD1 whose last line read a filler short, half turned
// IDUOJ0XHZ8I0..., at 469) and the readings that would have found the glyph were never made.
bool TurnsBetter(const ZoneScore& turned, const ZoneScore& first, NoLayoutLines noLayout = NoLayoutLines::kReadAgain);

// Whether the second reading of a candidate is kept over the first: it scores better and settles
// what called for it: more check digits agree, or fewer characters are unsure.
bool KeepsSecondReading(const ZoneScore& second, const ZoneScore& first);

// Whether a second reading of the same cut left out a glyph the first read: a letter or a digit
// of the first's lines, boxed at least three quarters of its line's middle box height (a glyph,
// no speck), whose box's middle column no box of the second's same line takes in between that
// line's first and last boxes, the second's line reading the first's without it and with a filler
// more at its end.  A levelling that lifts faint strokes to paper can take a narrow glyph with
// them (an I under a glare), and the line's cut then closes up on the glyphs beside it, the
// line's length kept by the filler: a reading that scores better with a glyph fewer (a page
// photograph's visa names read GNO for GNIO, every check digit agreeing).  Lines whose
// characters and text do not match one for one tell nothing.
bool LeavesOutAGlyph(const ZoneReading& second, const ZoneReading& first);

// How a candidate's rectified cut is read once (Normalise, Read and the names' Settle): the cut
// as given (turned half round or not) with its levelling and its texture as asked.
using CutReader = std::function<ZoneReading(ZoneCut&& cut, ZoneLevelling levelling, ZoneTexture texture)>;

// The readings of a rectified cut by measure: read once as measured, and no more where that reading
// is sure (ReadsSurely) and calls for no reading with the texture left; where it says the zone
// stood upside down (ReadsUpsideDown), read again half turned, kept where TurnsBetter; where the
// reading kept calls for the other levelling, read again with it, the same way round, kept where
// KeepsSecondReading (over lines of no layout, only where it reads as the road looks for: every
// check digit agreeing, ReadsSurely, and no glyph of the first left out, LeavesOutAGlyph); where
// the reading kept then calls for its texture left (CallsForTextureLeft), read again so, the same
// way round and with the same levelling, kept where KeepsSecondReading.  Of each of those two pairs
// of readings, the one kept has the characters it read unsurely settled by the other
// (SettleUnsureByOtherReading, ZoneNameTies.h).  Where the reading kept then reads no zone or a
// check digit failing and the cut is lit flat (LitFlat), read again with its greys stretched
// (ZoneLevelling::kStretched), the same way round, and where that says the zone stood upside down
// the other way round too, the better kept where KeepsSecondReading.  At most six readings through
// `read`.
ZoneReading ReadCutByMeasure(const ZoneCut& rectified, const CutReader& read,
                             NoLayoutLines noLayout = NoLayoutLines::kReadAgain);

// A candidate of `loaded` rectified (RectifyZone) and its cut read by measure; a candidate reached
// over its layout's length (PhotoZone::reached) that reads no whole zone (ZoneScore::Complete) read
// again by measure on the cut a pitch wider where its first cut shows ink at a side
// (ZoneFit::kLinesWidenedAtInk), that reading kept where it reads whole; a candidate not reached
// that counts short of the longest layout its count fits, its lines measured on its first cut
// (ZoneCut::measured), whose reading reads lines short of one (no layout) with characters read as a
// zone's are (kUnsureZoneDistance), read once more, the way round its reading stands, on the cut as
// many pitches wider at both sides as it counts short (ZoneFit::kLinesWidenedByShortfall), kept
// where it reads whole; where the reading reads every line empty (or reads nothing), its cut
// brought to the rows of its lines measured in part (ZoneFit::kRows), where there is one, read by
// measure too, kept where it reads characters.  A reading that reads any character never changes
// but for a zone read whole on a wider cut.  At most eighteen readings through `read`; an empty cut
// where the candidate cannot be rectified.
ZoneReading ReadCandidateByMeasure(ImageSet& loaded, const ZoneCandidate& candidate, const CutReader& read);

}  // namespace frontend
