// The road every reading of a machine-readable zone takes: the three zone entries, the zone
// classification of the whole flow, RecogMRZ and the passport-page road all go through it.  It is
// a row of stages, each taking plain records and giving the next one its own:
//
//   Locate     the image set as loaded  -> ZoneCandidate: every zone found in its first image
//              (corners, lines, characters a line, pitch, polarity), scans and photographs alike,
//              searched once at a working resolution fitted to the image
//   Rectify    a candidate              -> ZoneCut: the zone cut out of every image of the set by
//              one perspective map onto a fixed pitch (turns, enlargement, reduction and slant
//              are all that one map), with the map back onto the loaded image
//   Normalise  a cut                    -> ZoneMeasures, and the cut's grey evened by them: each
//              step (a dark cut brightened, glare and shade levelled, texture cleared, ruled
//              lines erased, spread ink thinned) only where its measure calls for it
//   Read       a cut and a layout       -> ZoneReading: the zone template of the layout that the
//              candidate's lines and length give, read once by the reader it is handed
//              (ReadZoneCut; the front end hands it CProcess::RecogTemplateOver)
//   Settle     a reading                -> second readings where its measures call for them
//              (ZoneSecondReadings.h: turned half round, the other levelling; at most three
//              readings), the names' near ties read again glyph by glyph with faint strokes darkened, and
//              their letters settled by their glyphs' shapes (no character read surely is
//              changed)
//   Place      the kept reading         -> its positions moved onto the image the caller loaded
//
// The stages are free functions here, each taking its input and giving its output; the road
// itself and Place are CProcess's (ProcessZoneRoad.cpp), which owns the templates and hands Read
// its reader.  Only Place puts a reading (and where an entry asks, its cut) into the front end's
// state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "frontend/ImageSet.h"
#include "frontend/zone/PhotoZone.h"
#include "frontend/zone/ZoneFrame.h"
#include "frontend/zone/ZoneParameters.h"
#include "kernel/template/RURuzuTemplate.h"

namespace frontend {

// A zone layout the templates read: its lines, the characters a line and the zone-alone
// template that reads it.
struct ZoneLayout {
    int lines;
    int length;
    int templateID;
};

inline constexpr ZoneLayout kThreeLinesOf30{3, 30, 1033};
inline constexpr ZoneLayout kTwoLinesOf44{2, 44, 1034};
inline constexpr ZoneLayout kTwoLinesOf36{2, 36, 1036};
// The layouts in the order the zone classification reads them.
inline constexpr ZoneLayout kZoneLayouts[] = {kThreeLinesOf30, kTwoLinesOf44, kTwoLinesOf36};
// The passport's two lines of 44 as the zone entry RecogMRZ reads them, with the entries' own
// zone template; not one of the road's layouts.
inline constexpr ZoneLayout kPassportEntryZone{kTwoLinesOf44.lines, kTwoLinesOf44.length, 1020};

// ---- Locate ------------------------------------------------------------------------------------

// A zone found in an image: the locator's record (PhotoZone.h: corners with a margin, its own top
// first; lines; characters a line; pitch; height; angle).
using ZoneCandidate = PhotoZone;

// The zones of an image (8 or 24 bits; read, not changed), the most marks first.
std::vector<ZoneCandidate> LocateZones(const CRawImage& image);

// Whether a candidate fits a layout, as its layouts measured where it was made tell
// (PhotoZone::layouts, LayoutsFitting).
bool FitsLayout(const ZoneCandidate& candidate, const ZoneLayout& layout);

// The union of the rectangles of lines listed in `which` (not empty).
tagRECT UnionOfLines(const std::vector<tagRECT>& lines, const std::vector<size_t>& which);

// Text lines of a binary image (CImageTool's bands across its width, in order) and the number of
// components in each.  accurate: the components' boxes are filtered once more before the lines.
struct MeasuredLines {
    std::vector<tagRECT> lines;
    std::vector<size_t> counts;
};
MeasuredLines MeasureLines(CRawImage& binary, bool accurate = false);

// ---- Rectify -----------------------------------------------------------------------------------

// The rows of a cut from `from` down, which show the rows `shift` further down of the zone cut
// straight (a band of its lines laid nearer the one before than they are printed).
struct CutBand {
    double from = 0, shift = 0;
};

// A zone cut out of every image of a set.
struct ZoneCut {
    ImageSet set;        // one entry a loaded entry: its records, the cut (8 bits) as colour image
    ZoneFrame toLoaded;  // a point of the zone cut straight to the point of the loaded first image
    bool halfTurned = false;
    // Whether its corners were brought to the zone's lines measured on a first cut (RectifyZone);
    // false where the candidate's own corners were kept.
    bool measured = false;
    // Where the zone's lines stand wider apart than a zone's usually do, the cut lays them at the
    // usual spacing: its bands, the first line's first (from 0, no shift); empty where the cut is
    // the zone cut straight.
    std::vector<CutBand> bands;

    // A point of the cut to the point of the loaded first image; false where the map sends it to
    // infinity (the point left).
    bool ToLoaded(double& x, double& y) const;
};

// What a candidate's corners are brought to on a first cut of it: the lines measured whole (the
// road's cut; a first cut lit flat, LitFlat, measured stretched), or, where only part of them can
// be (a binarisation keeps light or speckled print in pieces), the rows of the lines measured in
// part, across the whole cut (the cut read again when the first reads every line empty); or the
// lines measured whole on a first cut lit flat as it stands, which no binarisation measures (the
// cut the zone dictionaries' harvest learns from: learned from flat cuts brought to their lines,
// they read the capture model's check set worse); or the lines measured whole on a first cut a
// pitch wider at a side where the zone measured on the first holds ink in its outermost columns
// (a zone reached over its layout's length, PhotoZone::reached, whose reach was laid a place off:
// its margin cuts through its outermost character there, or other print stands beside it); or the
// lines measured whole on a first cut as many pitches wider at both sides as the candidate counts
// characters short of the longest layout its count fits (a zone not reached whose first or last
// glyphs the locator lost, lit dimmer than the rest or standing at the photograph's edge; a count
// of 40 or 41 fits lines of 36 too, and is taken as short of 44).
enum class ZoneFit { kLines, kRows, kLinesAsTheyStand, kLinesWidenedAtInk, kLinesWidenedByShortfall };

// The candidate cut out of every image of `loaded` (read, not changed): its corners brought to
// the lines measured on a first cut of it (as `fit` asks; a candidate counted fewer characters than
// its layout prints whose zone holds ink at a side of the first cut, a character its corners cut
// through, measured on a first cut a pitch wider there), then one perspective map from the
// image onto the pitch (kZoneRoad.cutPitch); lines the locator found wider apart than
// kZoneRoad.stackFromSpacing laid kZoneRoad.stackedSpacing line heights apart (the cut's bands).
// False when it lies outside the images or cannot be cut; with ZoneFit::kLinesWidenedAtInk also
// when the first cut holds no ink at its sides or the wider one measures no zone; with
// ZoneFit::kLinesWidenedByShortfall also for a candidate reached or not counted short, and when
// the wider cut measures no zone; with
// ZoneFit::kRows also when the lines measure whole (the road's cut is that cut already) or their
// rows cannot be measured.
bool RectifyZone(ImageSet& loaded, const ZoneCandidate& candidate, ZoneCut& out, ZoneFit fit = ZoneFit::kLines);

// The cut turned half round (the same map, the zone's top taken for its bottom).
ZoneCut HalfTurned(const ZoneCut& cut);

// ---- Normalise ---------------------------------------------------------------------------------

// What the cut's grey shows besides the zone's ink, each measured on the cut.
struct ZoneMeasures {
    int ink = 0, paper = 255;  // the darkest 2 % and the level 30 % of the pixels reach from the light end
    double faintInk = 1;       // the ink's contrast where it is least, a share of its usual
                               // contrast (a strong glare leaves some characters a few levels deep)
    double faintShare = 1;     // the same of the ink's contrast as a share of its cell's paper
                               // grey: a shade scales both and leaves it, a glare lowers it
    double texture = 0;        // specks on the paper between and round the lines, a thousand
                               // pixels of it (a laminate's speckles, a printed dot pattern)
    double inkShare = 0;       // the share of the lines' rows that is ink (bold or spread print)
    int cellsOverPaper = 0;    // the lines' cells holding a mark whose ink stands at or over the
                               // paper's level (a glare over part of a dark cut): brightened as a
                               // whole, their glyphs would go white
};

ZoneMeasures MeasureZoneCut(const CRawImage& cut);

// Whether a cut's measures show it lit flat: its paper not dark (kZoneRoad.darkCutBelow), its ink
// less than kZoneRoad.flatCutBelow under it.
bool LitFlat(const ZoneMeasures& measures);

// The thin straight rules of a form's background (ruled paper, a table's lines) that cross text
// erased from a grey image (8 bits) in place, where a glyph's ink does not cover them; the number
// of pixels changed (none where no rule is found).  The locator clears them from its working copy,
// the Normalise stage from every cut.
int64_t EraseRules(CRawImage& grey);

// The levelling a cut takes: the one its measures call for (the shade's, the glare's or none),
// or one a second reading asks for whatever they say (ZoneSecondReadings.h): kStretched, a cut
// lit flat (LitFlat) with its greys stretched to a usual light's contrast, and no other levelling.
enum class ZoneLevelling { kAsMeasured, kShade, kByContrast, kStretched };

// Whether a cut's texture is cleared where its measures call for it, or left as it is: on faint,
// blurred or broken print the clearing takes the strokes' lighter parts with the texture (a
// reading that comes back unsure is read again with the texture left, ZoneSecondReadings.h).
enum class ZoneTexture { kAsMeasured, kLeft };

// The names of the brightening and the levelling steps in the steps taken.
inline constexpr const char* kBrightenStep = "brighten";
inline constexpr const char* kLevelShadeStep = "level shade";
inline constexpr const char* kLevelByContrastStep = "level by contrast";
inline constexpr const char* kStretchStep = "stretch";
// The name of the texture's clearing in the steps taken.
inline constexpr const char* kClearTextureStep = "texture";

// The steps the measures call for, applied to a cut (8 bits) in place, the levelling and the
// texture as asked; the names of the steps taken, for the road's log.  A dark cut is brightened
// as a whole, but where a levelling is asked (kShade, kByContrast: a second reading's) and the
// measures count cells over its paper (cellsOverPaper), by the paper round each pixel.
std::vector<std::string> NormaliseZoneCut(CRawImage& cut, const ZoneMeasures& measures,
                                          ZoneLevelling levelling = ZoneLevelling::kAsMeasured,
                                          ZoneTexture texture = ZoneTexture::kAsMeasured);

// Every image of a cut's set (empty ones left) normalised by the steps the first image's measures
// call for, the levelling and the texture as asked; the names of the steps taken on the first
// image, which the second readings choose by (ZoneSecondReadings.h).  None for an empty set.
std::vector<std::string> NormaliseZoneSet(ImageSet& set, ZoneLevelling levelling = ZoneLevelling::kAsMeasured,
                                          ZoneTexture texture = ZoneTexture::kAsMeasured);

// ---- Read and Settle ---------------------------------------------------------------------------

// How a reading of a zone stands: whether its lines are of the layout's form, how many of its
// check digits agree, and how surely its characters were read.  Readings compare by these alone.
struct ZoneScore {
    bool layout = false;   // lines of the layout's count and length, of the zone's typeface
    int agreeing = 0;      // agreeing check digits (none for lines of no layout)
    int checks = 0;        // check digits of the layout
    int characters = 0;    // characters read (orders readings of no layout: the longer first)
    double distance = 0;   // the characters' mean distance to their first candidate (lower: surer)
    int unsure = 0;        // characters read far from their glyph (ZoneSecondReadings.h); not compared
    // Of the agreeing check digits, those over a field of fillers alone whose check character is a
    // filler (EmptyAgreeingChecks): no evidence the reading is a zone.  Whether the document
    // number's or a date's check agrees over printed characters.  Not compared.
    int empty = 0;
    bool numberOrDates = true;

    bool Complete() const { return layout && agreeing == checks; }
};

// The mean distance of a reading's characters beyond which a reading that fails most of its check
// digits is garbage, no zone.  Measured on the readings of the development sets and the phone
// frames: a zone read the right way up, its check digits failing (a page printed so, a line read
// with a mark in front), stays under 352 (one read half out of place 400); a reading half turned,
// or of print that is no zone, lies from 382 to 496.
constexpr double kUnsureZoneDistance = 375;

// Whether zone lines open as every zone does: a document code (P, V, I, A or C), a letter or a
// filler, and an issuing state of letters or fillers.
bool OpensAsZone(const std::vector<std::wstring>& lines);

// Whether zone lines of a layout's count read as a zone is printed, whatever its check digits
// say: some line runs two fillers (the separator of the names, the padding of a field or a line;
// prose printed in OCR-B, a notice along a card's edge, has single blanks between its words), the
// names are names (the first line from position 5 of a zone of two lines, the third line of a
// card's three: letters and fillers, a letter at least, no digit) and the second line holds its
// dates where the layout prints them (the birth and expiry dates at positions 13 and 21 of two
// lines, 0 and 8 of three): six digits each, the parts not known printed as fillers by whole
// pairs from the end (74<<<<, 7401<<, <<<<<< for a date not known), the year of one of them at
// least.  The French identity card's own layout in two lines of 36 ("IDFRA") ends its line 1 with
// names of 25 and six digits (the department and the office, or fillers), opens its number with
// the year and month of issue and prints the birth date at 27.  A void specimen keeps its
// names, dates and fillers however its check digits fail; random characters in a zone's shape,
// fillers alone where the dates stand, or a notice opening as a zone with dates among its words
// read otherwise.
bool ReadsAsPrintedZone(const std::vector<std::wstring>& lines);

// Whether a reading of a layout's lines is no zone at all: fewer than half of the layout's check
// digits agree, those over fields of fillers alone with a filler for their check character
// weighed as neither agreeing nor failing (they agree whatever was printed), or such a field
// agrees beside a failing number and dates; and the lines do not read as a zone is printed
// (ReadsAsPrintedZone).  A stray line of OCR-B paired with a visa's line agrees so in its empty
// fields and by chance in a composite.  A zone printed with failing check digits (a void
// specimen, a national layout in a zone's lines) keeps its names, dates and fillers.
bool ReadsNoZone(const ZoneScore& score, const std::vector<std::wstring>& lines);

// Whether a reading (its score and its lines) is garbage: of the layout's lengths, but failing
// more than half its check digits with its characters read unsurely (beyond kUnsureZoneDistance),
// and its first line not opening as a zone does; or, however surely read, no zone at all
// (ReadsNoZone: clean glyphs of print in a zone's shape).  A zone printed with failing check
// digits and read under a slant keeps its opening however unsurely its other characters were
// read.  The road takes garbage for a failed reading: with no other reading kept, the entry
// answers as for no zone found (-10).
bool ReadsGarbage(const ZoneScore& score, const std::vector<std::wstring>& lines);

// Whether reading a is the better reading of one zone than b: lines of the layout before lines
// of none; of lines of none, those read surely (within kUnsureZoneDistance) before those read
// unsurely, then the more characters first; every check digit agreeing before not; more agreeing check digits unless read less
// surely; as many read more surely.  A zone printed with failing check digits keeps the reading
// its characters show surest, and a reading of garbage (a zone read upside down) does not win on
// a check digit agreeing by chance.
bool BetterZoneScore(const ZoneScore& a, const ZoneScore& b);

// One reading of a candidate: its answer (the template reading's, -10 when the cut could not be
// made), its score, the template as read, the Normalise steps taken on the cut's first image, the
// cut it was read from and how many of the template's lines are the zone's (its layout's, the
// first; 0 where it failed).
struct ZoneReading {
    int answer = -10;
    ZoneScore score;
    libRURuzuKernal::CRURuzuTemplate reading;
    std::vector<std::string> steps;
    ZoneCut cut;
    size_t lines = 0;
};

// What reads a template: the template `templateID` (its first sub kind) read over an image set,
// whose work images it makes and changes, into a template; the template reading's answer
// (positive: read).
using TemplateReader =
    std::function<int(int templateID, ImageSet& set, libRURuzuKernal::CRURuzuTemplate& into)>;

// Read: the cut's set (a copy of it: the cut stays as cut) read once by the layout's template
// through `reader`; the reading, its answer and its score (none where it failed), with the cut.
ZoneReading ReadZoneCut(ZoneCut&& cut, const ZoneLayout& layout, const TemplateReader& reader);

// A grey image (8 bits) with its faint strokes darkened, for a second look at single glyphs: each
// pixel darker than the paper (the level 30 % of the pixels reach) keeps its place between the
// paper and the ink (the level of the darkest 2 %) raised to the power 0.7, so a stroke at two
// fifths of the ink's contrast comes to about a half and the ink and the paper stay as they are.
// A print or a blur that thins some strokes more than others (the arms of an E against its stem,
// the middle of an M) leaves them nearer the contrast the recogniser learnt.  Unchanged where the
// ink and the paper stand less than 16 levels apart.
void DarkenFaintStrokes(CRawImage& image);

// Whether a reading says the zone was read upside down: fewer than half its check digits agree,
// or its lines are of no layout.  Read upside down, one check digit in four agrees by chance about
// a third of the time; the reading half turned is kept only where it scores better.
bool ReadsUpsideDown(const ZoneScore& score);

}  // namespace frontend
