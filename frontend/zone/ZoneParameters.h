// The zone road's thresholds in one record (ZoneRoad.h names the stages), each with the reason for
// its value: a change of one is a change of the road, measured on every set as any other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frontend {

struct ZoneRoadParameters {
    // ---- Locate (ZoneMarks.cpp, ZoneLines.cpp, ZoneCandidates.cpp) -----------------------------

    // The working copy's pixels at most: a photograph is reduced by the smallest whole factor that
    // brings it within them.  About a megapixel keeps a zone's characters of a page photographed
    // whole several working pixels high while the search stays fast at any camera's size.
    double workingPixels = 1.05e6;
    // A photograph under a quarter of the working size is enlarged by a whole factor, at most this:
    // a thumbnail's characters are a few pixels high, below the marks' smallest size, and more
    // than four times adds no detail the picture did not hold.
    int maxEnlargement = 4;
    // A frame whose brightest hundredth of the working copy stays under this grey is dark, and its
    // copy is brightened before marks are looked for: under normal light a page's paper shows at
    // 130 and more (every set's frames, photographs and scans), while in a dark room it stays at a
    // few tens of levels, its ink within the marks' least darkness of it.
    int darkFrameBelow = 64;
    // A frame whose working copy's greys from the darkest thousandth to the brightest hundredth
    // span less than this is lit flat, and its copy is stretched to that span before marks are
    // looked for: a flat light (contrast taken to 0.4 of itself about grey 150) leaves a page
    // photograph's whole frame within 25 to 35 levels, while every frame of the real sets, the
    // phone frames, photographs and scans alike, spans 93 levels and more.
    int flatFrameSpan = 64;
    // A mark is a pixel darker than the mean of the square this many working pixels round it:
    // wide enough to hold a character and the paper beside it at a page's usual sizes.
    int markRadius = 12;
    // Where the working copy shows no zone of any layout, the marks are looked for once more in a
    // square this many working pixels round them (LookedAgain): a zone photographed
    // close, its characters 25 to 45 working pixels high, fills the usual square with its own ink,
    // and a faint or blurred stroke stands no darker than that square's mean by the share below;
    // twice the usual square holds such a character and the paper beside it.  Measured on the
    // capture model's check set (3000 captures, with the search again at the photograph's own
    // size): the captures with no zone of their layout located fall from 282 to 64, none located
    // before is lost; every real set locates the same zones.
    int wideMarkRadius = 24;
    // ... by this share of that mean in per cent: a zone's ink stands far under its paper, a
    // shade's or a texture's gentle fall does not.
    int markPercentOfMean = 85;
    // ... and by this many grey levels at least: a paper's noise and a JPEG's blocks stay within it.
    int markLevels = 10;
    // A mark's size (its box's longer side) kept as a character's: smaller is a speck, larger a
    // picture, a rule or a shadow.
    int markSmallest = 5;
    int markLargest = 80;
    // ... and its pixels at least: a blob of a few pixels is noise.
    int markPixels = 6;
    // Fewer marks than this hold no zone: two lines of 30 characters alone are more.
    size_t leastMarks = 40;
    // A second direction of text is searched where its histogram peak stands this many degrees
    // from the first and holds this share of it: a page's own text across the zone's.
    int secondDirectionApart = 15;
    double secondDirectionShare = 0.2;
    // A chain takes in a mark after a gap of at most this many of its heights (a pair of fillers'
    // spacing, not a word's gap) and this far across its line in heights.
    double chainGap = 1.2;
    double chainAcross = 0.35;
    // ... of a height within these shares of the chain's (a filler's three fifths, a tall
    // letter's descender; no rule or speck).
    double chainTallest = 1.6;
    double chainLowest = 0.35;
    // A mark at a chain's end this much taller than its characters is no character of it (a
    // desk's edge, a logo, the frame's border).
    double tallEndHeight = 1.5;
    // Pieces of one line are joined over at most this many heights (a stamp or a glare spot over
    // a few characters); a wider gap only where a zone's line runs beside both pieces.
    double joinGap = 8;
    // ... and where the gap holds more than this many pitches of paper (blank places: a character
    // lost to blur or a faint stroke leaves about one), only where the pieces joined count no
    // more characters than a zone's line may (fits44To): two zones side by side (two cards on a
    // scanner) or zone-like print on a zone's baselines a few blank places past its end stay
    // lines of their own.
    double blankPlaces = 2;
    // The line beside that bridges a wider gap holds at least this many characters: every
    // zone's line does.
    int bridgeCharacters = 30;
    // Pieces of a zone's lines broken together over a wide gap (a glare spot over the middle of
    // the zone) hold at least this many characters each: a few characters on either side of a
    // spot are too few to tell a zone's line from other print.
    int brokenPieceCharacters = 6;
    // A long line holds this many characters and marks at least: a zone's line holds 30 or more,
    // a few lost to a shade or blur still leave it long.
    int longLineCharacters = 24;
    size_t longLineMarks = 16;
    // A zone's lines stand this many line heights apart at least (beside or alike), beside
    // another at most besideSpacingTo, alike at most alikeSpacingTo (a card's lines spaced wider
    // under a slant), and parallel to this slope's difference.
    double lineSpacingFrom = 1.15;
    double besideSpacingTo = 2.6;
    double alikeSpacingTo = 3.0;
    double parallelSlope = 0.06;
    // A zone of two lines alone may stand wider apart, up to this many line heights: a visa's
    // lines are printed further apart than a passport's or a card's (the real visa scans' and
    // their photographs' 3.3 to 4.4 heights, by the taller line's height).  Two lines so far
    // apart make a zone only where neither has an alike line at the usual spacing.
    double twoLineSpacingTo = 4.6;
    // A character place of a zone's line holds a filler where this share of its ink at least lies
    // along a chevron from its box's top right to its left middle and on to its bottom right
    // (within an eighth of its height), ink running the chevron's whole way: a filler's two
    // strokes; a K's stem, a digit's bowls or bars lie off it.
    double fillerInkOnChevron = 0.85;
    // ... told only where the zone's characters stand at least this many pixels high in the
    // photograph: a few pixels a stroke do not draw the chevron.
    double fillerRows = 12;
    // ... and looked at in samples that leave them about this many high: a zone photographed large
    // is sampled every few pixels, and a page of dozens of candidates costs little more.
    double fillerSamples = 16;
    // A line is carried on to a mark this near (a share of a pitch) a whole number of pitches past
    // its end: a character of the line stands on its pitch, a speck or the page's edge off it.
    double carryOffPitch = 0.2;
    // A zone found at a pitch of at least this many working pixels is resolved; where none is,
    // the photograph is searched again at twice the copy's resolution (FindPhotoZones).  Of the
    // zones of 300 page photographs made for development (make_page_photos, seeds apart from
    // the check set's), the working copy finds 94 in 100 of those at a pitch of 6 to 7 working
    // pixels and every one above, 62 in 100 at 5 to 6 and 4 in 100 at 4 to 5; no zone of the real
    // sets stands under 6.
    double resolvedPitch = 6;
    // ... in copies of at most this many pixels, four working copies' worth: a frame of 2 to 4
    // megapixels is searched at its own size, one of 8 or 12 at half of it and then, where no
    // zone is resolved there, in the copy of this many pixels (some 1.4 and 1.7 times smaller
    // than its own size).  A frame of 8 megapixels searched whole at its own size takes some
    // 0.3 s of processor time more than at half (a phone frame of the real captures whose zone is
    // not found took 1.0 to 1.2 s through the locator); the copy of this many pixels takes 0.1 to
    // 0.2 s more, and finds 18 of the 600 page photographs' zones that half the size does not.
    double finestPixels = 4.2e6;
    // The last copy is searched only where it is finer than the one before by more than this
    // share: a copy a few percent finer shows no zone the last did not.
    double finerCopyAtMost = 0.9;
    // The finer copies are searched only where the working copy found a zone it does not resolve
    // or shows a row of small print (ShowsSmallPrint): marks of at most smallPrintMark working
    // pixels across (a character of a zone under resolvedPitch, or two run together) and of
    // smallPrintPixels at least (a speck of one pixel is noise), chained along every
    // smallPrintDirections degrees, a chain of smallPrintChain marks or more at a pitch under
    // resolvedPitch.  Of 300 page photographs (make_page_photos, offsets 1000 to 1299, apart from
    // the check set's), every zone that the finer copies find lies in a frame that shows such a
    // row, and so on the check set's first 300 (122 take a finer copy); chains of 8 marks, or along
    // the small marks' own one or two directions, or spanning a dozen places at least, lose one
    // zone or two of either.  The real sets' frames take a finer copy only where no zone is
    // resolved: the dark phone frame whose zone is not found, whose print stands at 12 working
    // pixels a character and whose small marks make no such row, no longer takes them (three
    // quarters of its search).  A page whose labels or words in small print chain so still does
    // (bench_no_zone_frames).
    int smallPrintMark = 12;
    int smallPrintPixels = 2;
    int smallPrintDirections = 15;
    int smallPrintChain = 5;
    // ... or a row of such marks as long as a zone's line (fits30From marks) at a pitch under
    // this many working pixels, where the working copy still misses some zones (6 in 100 of those
    // at 6 to 7 working pixels, resolvedPitch): a passport page's zone at a pitch of 27 in a
    // 12-megapixel frame under a blur of 2.6 pixels, 6.8 working pixels a character, its lines
    // chained whole and found in the finer copy alone.  The dark phone frame's lines stand at 11.
    double partlyResolvedPitch = 7;
    // A zone of two lines shorter than this is looked for again closer: the lines of two are 36
    // or 44 long, a card's three 30.
    int lacksALineBelow = 33;
    // A candidate's characters a line that fit a layout of that length: a few characters lost or
    // gained at a line's ends (a shade's edge, a mark before it) leave the layout its own.
    int fits44From = 40;
    int fits44To = 50;
    int fits36From = 31;
    int fits36To = 41;
    int fits30From = 25;
    int fits30To = 35;
    // A block of more alike lines than a layout (a zone with lines of other print at its own
    // spacing over or under it) gives at most this many runs of the layout's lines within it as
    // zones: half from its start, half from its end (a zone heads or ends such a block).
    int blockRuns = 8;

    // ---- Rectify (ZoneRoad.cpp) ----------------------------------------------------------------

    // The pitch the zone is cut at, in pixels: a little under the 2.54 mm of a 300 dpi scan's 30
    // pixels, at which the zone templates read.
    int cutPitch = 28;
    // A zone whose lines the locator found more than stackFromSpacing line heights apart (a visa's
    // two lines, up to twoLineSpacingTo) is cut with its lines laid stackedSpacing heights apart,
    // the rows between them beyond that left out: the templates take a line for a row of ink a
    // sixth of the cut's height or more, and a cut of two lines 4 to 4.6 heights apart is 6 line
    // heights tall and more, where a line whose rows a texture's clearing thinned, or the
    // locator's margins kept, falls short of it and every line reads empty.  Zones at the usual
    // spacing (up to alikeSpacingTo) are cut as they stand.
    double stackFromSpacing = 3.0;
    double stackedSpacing = 2.0;
    // Where the first cut's lines cannot be measured whole (a binarisation keeps light print, a
    // faint or speckled cut in pieces) and the cut reads every line empty, it is cut again to the
    // rows of as many alike lines as the zone's, each holding at least this share of a line's
    // characters: the templates take a line for a row of ink a sixth of the cut's height or more,
    // which the glyphs miss in a cut left with the locator's margins of 0.9 of a line's height
    // above and below (on the check set's first 1500 captures, 38 of the 203 zones not read were
    // read with every line empty).  A quarter of a line's characters keeps the rows of print
    // broken into pieces and no row of specks; cut again so, the check set's 3000 captures read
    // 17 more zones (10 of them exactly) with no reading already read changed.
    double rowsOnlyShare = 0.25;

    // ---- Normalise (ZoneNormalise.cpp, ZoneLevelling.cpp) --------------------------------------

    // A cut whose paper (the level 30 % of its pixels reach from the light end) stands under this
    // grey is dark, and is brightened first, a little smoothed, its paper made white as the
    // camera's exposure would have made it: the zone templates binarise block by block where a
    // block's smoothed greys span more than 40 levels, and a dark cut's ink lies less deep than
    // that under its paper (in a dim room, paper at a few tens of levels; its glyphs then read as
    // nothing).  Every cut of the phone frames, photographs and scans lit as usual shows its paper
    // at 121 or more, and of the real sets' cuts only the dark phone frame's is brightened.
    // MEASURE
    int darkCutBelow = 100;
    // A cut whose ink (its darkest 2 %) stands fewer levels than this under its paper, the paper
    // not dark, is lit flat (a flat light, a fog of glare over the page): a blurred stroke's block
    // then spans less than the 40 levels the templates binarise, and a zone that reads as none or
    // with check digits failing is read again with its greys stretched (ZoneSecondReadings.h), its
    // lines measured stretched (RectifyZone).  No cut of the real sets stands so flat (the least
    // 60 levels deep); a frame under a flat light (its contrast taken to 0.4) leaves some 40.
    int flatCutBelow = 60;
    // The depth under a white paper a flat cut's ink is stretched to: as deep as most cuts lit as
    // usual stand (80 levels and more in the real sets), two and a half times the templates' 40.
    int flatCutStretchedTo = 100;

    // The grey is levelled by the local contrast where the ink's faintest tenth of cells keeps less
    // than this share of its usual contrast: a clean cut's cells stand near their usual contrast,
    // while glare or a shade over part of the zone leaves its characters there with a third of it
    // gone or more, which the recogniser reads badly at the cut's one grey level.
    double levelBelowFaintInk = 0.65;
    // Such a cut is levelled as under a shade (each pixel divided by the paper round it) where its
    // faintest cells keep at least this share of their usual contrast against their own paper
    // (faintShare): a shade darkens ink and paper alike and leaves that share as it was, while a
    // glare lifts the ink towards the paper and takes it away.
    double shadeFromFaintShare = 0.65;
    // The reach, in pitches, of the bright rim a phone's sharpening leaves along strokes, which
    // the shade's levelling does not take for paper (the darkest within it is, before the paper's
    // brightest is looked for): two pixels at the cut's pitch, where the phone frames' rims stand
    // one or two pixels wide and every gap between characters, a third of a pitch or more, keeps
    // its paper.  On the capture model's check set it gains 31 exact zones of 3000 (blinds' shadows
    // and a lamp's fall-off, sharpened), a phone frame's fillers under a blind's shadow read again.
    double sharpeningRimPitches = 0.07;
    // The texture is cleared where the paper between and round the lines holds this many specks
    // a thousand pixels or more: a plain paper's noise leaves fewer, a laminate's speckles or a
    // printed dot pattern more, and the specks would be read as marks of the characters.
    double clearFromTexture = 1.6;
    // The middle greys are lightened where more than this share of the lines' rows is ink: a
    // zone's OCR-B leaves most of its rows paper, bold print or ink spread by blur fills them and
    // runs its characters together.
    double thinAboveInkShare = 0.5;
    // The gamma that lightens them: it raises the middle greys of spread ink towards the paper and
    // leaves the ink's core and the paper as they are.
    float thinningGamma = 0.5f;

    // ---- Read and Settle (ProcessZoneRoad.cpp) -------------------------------------------------

    // A candidate whose marks are at least this share of its lines' character places (lines
    // times the characters of its longest line) is zone-like, read before the others
    // (ZoneCandidateOrder.h): a zone's fillers fill its lines, a mark at every place, where other
    // print leaves blanks between its words.  Of the candidates that fit a layout on every real
    // set (scans, phone frames, photographs), every zone read stands at 0.93 or more, other print
    // at 0.66 to 0.96 (the most at 0.75 to 0.9).
    double zoneLikeMarks = 0.9;
    // The road's work on one image, in template readings: no candidate is begun once this many
    // were made (ZoneCandidateOrder.h orders them, the ends of a column of zone-like print before
    // the rows between, the most zone-like first; each is read in every
    // layout it fits, each reading settled by at most two more, a cut read empty cut once more and
    // read so again).  A candidate of other print takes two readings (the first, and the half
    // turn its failing check digits call for), so eight leave room for three such candidates
    // before the zone, where the real sets show at most one (19 of their images locate more than
    // one candidate that fits a layout), and a page of dozens of zone-like pairs with no zone
    // costs what four candidates cost.
    uint64_t zoneReadings = 8;

    // The mean distance of a reading's characters to their first candidates beyond which they are
    // no zone's characters: a zone's OCR-B, read the right way up under blur, glare or a slant,
    // stays well within it (and within it read half a turn round), print of other typefaces lies
    // beyond it.
    double glyphDistance = 500;
    // A letter read farther than this from its first candidate is read unsurely, and read once
    // more boxed to its strokes where its box takes in more (SettleUnsureLetters): a zone's OCR-B
    // read under blur, glare or a slant reads most of its letters within it (a phone frame's
    // letters of names and numbers about 180 to 370), a glyph boxed with a shade's edge beside it
    // beyond it (a C read L at 510).
    int unsureGlyph = 400;
    // A character read farther than this from its first candidate is unsure, and calls for a
    // second reading with the other levelling (ZoneSecondReadings.h): of the characters of the
    // zones the road reads exactly, one in two hundred of a phone frame's and one in two thousand
    // of a photograph's lie beyond it; a C under a shade's edge read W, a filler under a blind's
    // shadow read 2, lie beyond it too.
    int unsureCharDistance = 450;
    // A letter of the names read I in a box narrower than half the pitch is read once more boxed
    // to its strokes where they reach past its box, between its neighbours' boxes, by at least
    // this share of the pitch (SettleNarrowLetters): a faint foot or arm the cut left out of the
    // box.  An L whose blurred foot was left out is boxed 11 pixels wide at a pitch of 28, its
    // strokes 20 (a third of the pitch more); an I's bars stand within its box.
    double narrowStrokesReach = 0.2;
};

// The road's parameters as it reads.
inline constexpr ZoneRoadParameters kZoneRoad{};

}  // namespace frontend
