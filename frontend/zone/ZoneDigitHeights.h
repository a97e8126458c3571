// Zone 0's read as O's told by their height.  In OCR-B the digits stand taller than the
// capitals: rendered at 200 pixels the capitals are 140 (B, D, E, F, I, P, R, T, Z) to 147 (O)
// high, the digits 154 (7) to 158 (0, 8), so an O stands about 1.4 % above the capitals' mean and a
// 0 about 9 %, while their shapes are otherwise alike (both 99 to 100 wide) and the recogniser,
// which matches the glyph scaled to its box, finds them about as near (of the O's and 0's of the
// real sets' zones, three in four are read with the other within a fifth of the first's distance).
// A zone's letters and digits read surely give the height a letter and a digit stand at in each
// line (ZoneHeights): a glyph read O or 0 is measured against them.
//
// Measured with the zone road's cuts (rectified to a pitch of 28 pixels; the glyph's rise is its
// ink height over the letters' height at its place, less one), on the zones read in their layout:
//   the real sets (realdocs, realcaptures, photos1, photos7, sizes): the digits stand 4.8 to 14.5 %
//   taller than the letters (5th and 99th percentiles; median 7.9 %); an O rises +1.6 % (median
//   of 406; 99 % under +7.4 %, the most +9.4 %, an O of a card's names printed taller than its
//   neighbours), a 0 in a number or optional data +10.7 % (median of 1021; 1 % under +1.9 %, all of
//   them on a card whose face prints its digits no taller than its letters); the 0's read O there
//   rise +9.5 to +16.5 % (30 of 31; the 31st on a page whose digits stand 1.9 % taller).
//   the capture model's check set (3000 captures of random zones, bench_capture_check): an O in a
//   number or optional data rises +2.8 % (median of 263; 95 % under +6.8 %), a 0 +10.1 % (median of
//   2673; 1 % under +3.4 %), the 0's read O +12 % (median of 37).
// The scatter of a zone's glyphs about their levels (the median distance, against the letters'
// height) is 1.0 to 1.2 % (median), under 3.5 % for 99 % of them; a glyph measured off by that
// much more than the scatter is a box that took in a speck or a glyph a glare cut.
// Beside them, a letter of a failing number read about as much a digit takes the digit where two
// check digits say so (SettleDigitsReadAsLetters): no height is needed for that.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// The ink height of the glyph boxed by `box` in an 8-bit image, to a fraction of a pixel: each
// row's ink is its darkest pixel's darkness below the paper (the level a fifth of the pixels
// reach from the light end, over the box's columns and a quarter of its height above and below),
// and the glyph runs from the box's middle row up and down to where that falls under half its
// median over the box's rows.  Negative for an image not of 8 bits, a box shorter than 8 pixels or
// narrower than 2, not inside the image with that quarter round it, without ink at its middle row,
// or whose ink runs on to the quarter's end (another line's glyph or a rule touching it).
double InkHeight(const CRawImage& image, const tagRECT& box);

// The heights of a zone's glyphs, fitted over its letters and digits read surely (within
// kZoneRoad.unsureGlyph, with no candidate of the other kind within a fifth of the first's
// distance): each line's letters' height, their slope along the lines (a cut's rectification
// leaves the far end of a photographed zone a little smaller), one for every line or, where that
// fits the glyphs markedly closer (kOwnSlopesScatter), each line's own (a card photographed
// curved does not leave each line alike), and one step of the digits over the letters, by least squares, the glyphs more than three times the median distance off the fit left
// out and the fit made again.  O's and 0's (the glyphs in question) are left out, and so are A's,
// 1's and 4's, whose pointed tops a blur lowers (by 4 to 8 % of the height on the real sets, as
// much as the step of the digits).
struct ZoneHeights {
    bool ok = false;              // false: fewer than three letters or three digits measured
    std::vector<double> letters;  // each line's letters' height at column `centre` (NaN: none measured)
    double centre = 0;
    std::vector<double> slopes;   // each line's letters' height's change a pixel along it
    double gap = 0;               // how much taller the digits stand than the letters (pixels)
    double scatter = 0;           // the glyphs' median distance from the fit (pixels)

    // Whether line's letters' height was fitted.
    bool Fits(size_t line) const;
    // The letters' height in line at column x.
    double LettersAt(size_t line, double x) const;
};
ZoneHeights FitZoneHeights(const CRawImage& image, const std::vector<std::vector<_OCR_RESULT*>>& lines);

// The zone's glyphs' heights fitted and measured decide an O only where they show OCR-B's taller
// digits: the digits stand between these shares taller than the letters.
// With one slope for every line a photographed card's second line, holding four letters among
// its digits, left the fit 4 % off at its end (its 0's read O rising 17 to 25 % over its letters,
// the scatter 3.6 to 4.1 %); each line's own slope brings the scatter to 2.3 to 3.6 % there.
constexpr double kDigitsTallerFrom = 0.045;
constexpr double kDigitsTallerTo = 0.2;
// Each line's own slope is taken where its fit's scatter is at most this share of one slope's.
constexpr double kOwnSlopesScatter = 0.75;
// A glyph read O, with 0 offered, is a 0 where it rises at least kZeroRise over the letters, and
// by at least three times the zone's scatter (a share of the letters' height) more than an O
// rises (kORise): of the real sets' 406 O's, none in a number or optional data and one of the
// names does; of the 263 O's of the check set's numbers and optional data, three; of the 0's read
// O, 30 of the real sets' 31 and 26 of the check set's 37.
constexpr double kZeroRise = 0.085;
constexpr double kORise = 0.02;
bool RisesAsAZero(double rise, double scatter);
// A blur lifts the round tops and feet more than the flat ones, an O's with them: rendered at a
// 40-pixel em (the road's cut) under a blur of 2.5 to 4.5 pixels (a page's 1.2 to 2 at a pitch of
// 10 to 14), a printed O rises 9 to 26 % over the letters, as high as kZeroRise and a sharp 0,
// while it keeps standing some 9 % under 0's under the same blur.  And under a focus gradient the
// blur changes along the zone: an O at its blurred end stands as high over the letters as the 0's
// of its sharp end (a pitch of 14, the blur 2.2 pixels at the zone's start and 0.4 at its end).
// So a glyph's rise tells a 0 best measured against its neighbours under the same blur, of each
// kind: round letters (C, G, S and O, whose tops and feet are arcs as an O's are) and 0's, each
// read surely as its kind (ReadSurelyAsItsKind) or where the layout prints only its kind (a code
// or the names; a date or a check digit).  Under the same blur: whose strokes stand as dark on
// their paper as the glyph's, within kSameBlur of it (a blur spreads a stroke's ink and lightens
// it), in the glyph's own line, or, where that holds fewer than kLeastRoundGlyphs of a kind, in
// the zone.  An O tied with a 0 is a 0 where it rises over the midpoint of the two kinds' levels
// (their medians) by kNearMargin times their spread (the median distance of each glyph from its
// kind's level) (a photographed visa's S02833O85 and a passport's 4565O8077, their 0's read in
// ties beside 0's and O's of other fields, whose checks cannot say which of the number's ties is
// the 0), and not where it rises less; the neighbours cannot tell where fewer than kLeastRoundGlyphs 0's are measured or the two levels stand less than
// kRoundRisesApart, or kNearLevelsApart times the spread, apart.  With fewer than
// kLeastRoundGlyphs round letters it is a 0 where it stands as high as the 0's, less twice their
// spread and at most kHalfZeroOverO (half the step a 0 stands over an O in the face, 158 against
// 147).  One glyph is no level (a blurred O measured as high as a lone 0).
inline constexpr wchar_t kRoundLetters[] = L"CGOS";
constexpr double kRoundRisesApart = 0.02;
constexpr size_t kLeastRoundGlyphs = 2;
constexpr double kHalfZeroOverO = 0.035;
constexpr double kSameBlur = 0.15;
constexpr double kNearMargin = 1;
constexpr double kNearLevelsApart = 4;
struct RoundRises {
    std::vector<double> letters, zeros;  // each glyph's rise over its line's letters
};
enum class NearTell { Cannot, Not, Zero };
NearTell NeighboursTellAZero(const RoundRises& near, double rise);
// Where its neighbours do not take it for a 0, a glyph is measured against the zone's round
// letters and 0's (every such glyph read within kZoneRoad.unsureGlyph, an O only read surely), as
// before the neighbours were measured: their "not a 0" alone lost 0's of real zones (a visa's
// F000000005, a card's optional 0310240) whose neighbours' levels stand close.  A 0 where the
// zone's 0's stand over its round letters by kRoundRisesApart at least and it rises at least
// midway between them (and as RisesAsAZero asks); in a zone with fewer than kLeastRoundGlyphs
// round letters, where it stands as high as the zone's 0's, less twice the scatter and at most
// kHalfZeroOverO.  A zone with fewer 0's cannot tell, and its O's stay.  Nor can it where the
// round letters under the glyph's own blur (sameBlurLetters, their level among its neighbours,
// SameBlurNeighbours; NaN where none is measured) stand less than kRoundRisesApart under the
// zone's 0's, or the glyph rises under the midpoint of the two: under a focus gradient the zone's
// 0's may all stand at its sharp end, while an O at its blurred end rises as high as its round
// letters there, over the midpoint of the zone's (a passport at a pitch of 14, the blur 2.2 at the
// zone's start and 0.4 at its end, came back with its two O's as 0's, every check digit agreeing).
bool RoundRisesTellAZero(const RoundRises& rises, double rise, double scatter,
                         double sameBlurLetters = std::nan(""));
// A 0 read with an O offered stays where its height alone would say so: an O stands 2 to 9 % over
// the letters' level as rendered (the face's round letters stand taller than its flat ones, and a
// blur lifts a round top more), as high as a 0 of a card that prints its digits little taller, and
// a 0 may measure as low as the letters (a card's optional-data 0 on a check-set capture stood
// 0.8 % under its letters' level, its round letters 0.5 % under).  It takes the O where two check
// digits say so as well: in a field that fails as read, taking the O makes two more of the zone's
// check digits agree (its field's own and the composite over it: two chances in a hundred by
// chance, where one check digit alone agrees one time in ten, and a composite alone takes up a
// misreading elsewhere in its reach), and its neighbours under the same blur tell it no 0
// (NeighboursTellAZero: it stands under the midpoint of their round letters and 0's).  Where they
// cannot tell (too few 0's measured near it, or their levels too close for their spread: a face
// that prints its O's as its 0's), the two check digits settle it alone where every other
// character of its field was read surely (within kZoneRoad.unsureGlyph, nothing its place prints
// offered within a fifth): a field misread elsewhere (an 8 read 0, an M read A) agrees with one
// more change one time in ten.  Where one check digit alone covers the glyph (a visa's number, a
// card's optional data under its composite), that one agreeing takes the O only where both hold:
// the neighbours tell it no 0, and every other character of its field was read surely.  A void
// specimen's number printed failing keeps its 0's, which stand as the 0's they are.

// What the layout prints at place `position` of line `line` of a zone's texts: letters and digits
// alike (a number, optional data; or lines of no layout), only digits (a date, a check digit) or
// only letters (a code, the names, the sex), fillers anywhere.
enum class PlaceKind { Mixed, Letters, Digits };
PlaceKind KindOfPlace(const std::vector<std::wstring>& texts, size_t line, size_t position);

// The letters of a zone's lines (the first `count` of zone, as read) in a place where the layout
// prints letters and digits alike (a document number or optional data), read with a digit among
// the first five candidates within a fifth of the letter's distance, take the first such digit
// where two more of the zone's check digits then agree (the field's own and the composite over
// it): a 7 read Z, an 8 read Q, a 0 read O, where the recogniser's doubt and two check digits
// say the same.  One check digit agrees by chance one time in ten, and a composite alone takes up
// a misreading elsewhere in its reach; two, one time in a hundred.  Not where the checks cannot
// tell: where one or two other characters of the zone's numbers and optional data, read with one
// of the other kind within a fifth, agree as often read that way, with the letter taken or as
// read (two O's at weights 7 and 3 read 0 cancel); a zone with more than twelve such characters
// takes nothing.  A number printed with a letter under check digits computed for the digit it
// looks like comes back with the digit, as no reading tells the two apart.  One letter at a time
// in reading order; a change swaps the two candidates and their distances and takes the digit
// into the line's text; the (line, position) pairs changed are returned.  Nothing changes in lines
// whose characters and text do not match one for one.
std::vector<std::pair<size_t, size_t>> SettleDigitsReadAsLetters(std::vector<libRURuzuKernal::COutPutResult>& zone,
                                                                 size_t count);

// The O's of a zone's lines (the first `count` of zone, as read; their characters boxed in image,
// the cut read, 8 bits) read with a 0 within a fifth of the O's distance, in a place where the
// layout prints letters and digits alike (a document number or optional data,
// mrz::PrintsLettersAndDigits), take the 0 where their height says so, measured against their
// neighbours under the same blur (NeighboursTellAZero), or against the zone's glyphs
// (RoundRisesTellAZero, RisesAsAZero) where its digits stand taller than its letters as the face's
// do (kDigitsTallerFrom to kDigitsTallerTo).  A field that agrees as read
// keeps every character as read, unless its O's in question all measure as 0's and its check
// digits agree with them changed too (SettleMixedFieldTies).  Before those, its 0's read with an
// O among the first five candidates within a fifth of the 0's distance, in such a place, take the
// O where two more check digits then agree (one where one alone covers it) and the neighbours tell
// the glyph no 0 (above), one 0
// at a time in reading order.  A change swaps the two candidates
// and their distances and takes the character into the line's text; the (line, position) pairs
// changed are returned.  Nothing changes in lines whose characters and text do not match one for
// one.
std::vector<std::pair<size_t, size_t>> SettleOandZero(const CRawImage& image,
                                                      std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count);

}  // namespace frontend
