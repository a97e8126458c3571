// Zone letters of the names told apart by a part of their shape that a blur leaves standing where
// the recogniser, which matches the whole glyph, no longer sees it.  In OCR-B:
//   T and Y   a T's bar runs over the middle of its top; a Y's arms leave it open.
//   D and O   a D's left side is a straight stem; an O's draws in at its top and foot as its
//             right side does.
//   M and H   an M's middle strokes run from the tops of its stems down to below its middle: its
//             upper part holds more ink than its lower; an H's halves hold alike.
//   E and H   an E's top arm runs over the middle of its top, which an H leaves open; a blur down
//             the page runs the ends of an E's arms together into what looks like an H's right
//             stem, but leaves the top arm lying across.
//   L and I   an L's foot runs out to the right of its stem while nothing stands there at its top;
//             an I is barred alike at both ends.  Where glare or blur left the foot faint (the
//             ink at the foot no more than the stem's, ZoneFootBars.h), the foot still holds more
//             ink right of the stem than the top does.
//   L and U   an L's right side stands open above its foot; a U's right stem is as dark as its
//             left.  On a phone frame's sharp glyphs the specks and sharpening rims right of an
//             L's stem make the recogniser read a U, but leave that side next to paper.
//   J and U   a J's left side stands open above its hook, where a U's left stem stands.
//   A and R   an A's right side runs out steadily from its top to its foot; an R's bowl stands
//             out in its upper rows as far as its leg below it.
// Each measure spreads with a blur but the glyphs stay apart until their strokes run together.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// The measures of the character boxed by `box` (image pixels) in `cell` (its box's rows, the
// line's pitch wide round its centre) of an 8-bit image, each pixel's ink its darkness below the
// cell's paper (the level a fifth of its pixels reach from the light end).  Negative for a cell
// outside the image, narrower than 4 pixels, shorter than 8, whose box is not inside it, or with
// too little ink where the measure looks.
//
// The share of the ink in the top fifth of the cell that lies in the middle third of the box
// (a T about 0.4, a Y under 0.3; an E under a blur down the page about 0.36, an H next to none).
double BarOverMiddle(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// How much further the right side of the glyph draws in at its top and foot (rows 2/25 to 1/5
// and 4/5 to 23/25 of the cell's height) from where it stands in the middle (2/5 to 3/5) than the
// left side does, over the box's width; each side where the rows' summed ink reaches half its
// most (a D about 0.23, an O about 0; 0 where the left side draws in as far or further).
double StraightLeftSide(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// The ink in the rows from 1/10 to 7/20 of the cell's height against that in the rows from 13/20
// to 9/10 (an M about 1.8, more as a blur spreads its middle strokes; an H about 1, less as a blur
// spreads its bar).
double UpperToLowerInk(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// The ink right of the stem (the darkest column of the top quarter, and an eighth of the pitch
// past it) in the bottom quarter of the cell against that in its top quarter (an L over 2, an I
// about 1.2).
double FootRightOfStem(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// How far in from the glyph's sides the ink of the bottom fifth of the cell stands: one less its
// mean distance from the glyph's centre over half the glyph's width (its columns within the box
// whose ink, summed over the cell's rows, reaches a quarter of the most of any).  A W stands on
// two feet a quarter of its width in from its sides, an H on its stems at its sides; a blur
// spreads each about where it stands.  Of the real sets' glyphs read surely (the scans,
// photographs and phone frames), every H at most 0.44 (265 of them), every W at least 0.46 (24);
// rendered sharp, an H 0.21 and a W 0.49.  Embossed H's of the capture model's check set read
// with a W offered near measure up to 0.52 (their outlines' feet drawn in), so a W is taken from
// 0.53 (chosen on one half of that set, no H taken on the other): the sharpest W's feet stand in
// less, and such a W stays as read.
double FootStandsIn(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// The darkest column of the box's left half against the darkest of its right half plus it, in the
// rows from 1/10 to 3/5 of the cell's height, above a U's bowl and an L's foot (an L 0.8 or more,
// its right side open; a U about 0.5, its right stem as dark as its left).
double LeftStemShare(const CRawImage& image, const tagRECT& cell, const tagRECT& box);
// The same columns' other share, the right's: a J's left side stands open above its hook, about
// 0.9 and 1 where sharp, a U about 0.5.  Negative where the right half holds no stroke in those
// rows.  Of the glyphs read surely, every U at most 0.6 (the scans, photographs and phone frames,
// and the capture model's check set, 2678 U's); the check set's J's read U with J offered within a
// third 0.84 and 0.89, its U's so read at most 0.64.  A J is taken from 0.7.
double RightStemShare(const CRawImage& image, const tagRECT& cell, const tagRECT& box);

// How far further right the glyph's right side stands in the rows from 13/20 to 4/5 of the cell's
// height than in those from 3/20 to 3/10, over the box's width; each side the last column of the
// box whose summed ink reaches half its most.  Of the real sets' glyphs read surely (the scans,
// photographs and phone frames), every R at most +0.083 (421 of them, median -0.05: its leg
// starts under its bowl), every A at least +0.087 (997, median +0.18).  Negative where the lower
// rows stand further in; -1 where either rows hold no stroke.
double RightSideOut(const CRawImage& image, const tagRECT& cell, const tagRECT& box);

// The readings of a zone line's characters (their boxes in image, 8 bits; image read, not
// changed), letters from `first` on: a letter read as Y, O, H, I, U or R whose first five
// candidates offer T, D, M (or E, or W), L, L or A at a distance no more than a third over the
// first's takes that letter where its measure says so (at least 0.34, 0.11, 1.35 (BarOverMiddle
// 0.2 for E, FootStandsIn 0.53 for W), 2, 0.75 and 0.15).  Only that way round: a blur fills in
// the open parts of a Y, an O or an H, it does not open a T's bar, a D's corners or an M's middle,
// nor lays a bar over an H's top, nor moves an H's stems in from its sides, nor takes a U's right
// stem away, nor draws an R's leg out past its bowl.  A change swaps the two
// candidates; the positions changed are returned.
std::vector<size_t> SettleGlyphShapes(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first);

// A 5 and an S of a number or optional data.  A 5's bowl opens to the right under its flat top
// arm, so the ink of the box's column from 4/6 to 5/6 of its width lies in the rows from 2/6 to
// 3/6 of its height, where an S's spine has already crossed to the left; an S's upper arc holds
// that column in the rows from 1/6 to 2/6, where a 5 has only its stem at the left.  The share of
// the box's ink in the lower of those two cells less the share in the upper (each pixel's ink its
// darkness below the box's paper, the level a fifth of its pixels reach from the light end): of
// the real sets' glyphs read surely (499 S's, 623 5's of the scans, photographs and phone frames),
// every S at most +0.011 (99 % under +0.008, median -0.019), every 5 at least -0.002 (99 % over
// +0.009, median +0.033).  NaN for a box narrower than 6 pixels, shorter than 6, outside the image
// or without ink, or an image not of 8 bits.
double FiveBowlOverSArc(const CRawImage& image, const tagRECT& box);
// An S read with a 5 offered within a fifth of its distance is a 5 where FiveBowlOverSArc reaches
// kFiveBowl, past every S read surely.  Not the other way round: a blur lifts an S's measure into
// the 5's lowest (a rendered S at an em of 56 under a blur of 1.5 pixels measures as a blurred 5
// may), so a 5 read with an S offered stays.
constexpr double kFiveBowl = 0.016;

// The S's of a zone's lines (the first `count` of zone, as read; their characters boxed in image,
// the cut read) read with a 5 within a fifth of the S's distance, in a place where the layout
// prints letters and digits alike (mrz::PrintsLettersAndDigits), take the 5 where their shape says
// so (kFiveBowl), under check digits agreeing as read only as SettleMixedFieldTies allows.  A
// change swaps the two candidates and their distances and takes the character into the line's
// text; the (line, position) pairs changed are returned.  Nothing changes in lines whose
// characters and text do not match one for one.
std::vector<std::pair<size_t, size_t>> SettleSAndFive(const CRawImage& image,
                                                      std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count);

// The characters of a zone's lines (the first `count` of zone, as read) read `read` with `rival`
// offered within a fifth of their distance, in a place where the layout prints letters and digits
// alike (mrz::PrintsLettersAndDigits), take the rival where takes(line, reading) says so: the two
// candidates and their distances swap and the line's text takes it.  Where a check digit agreeing
// as read covers the place (mrz::AgreeingCheckCovers), the field keeps its characters unless
// every such tie of the zone is taken by the measure and every check digit agreeing as read still
// agrees with all of them changed: two glyphs or more of a field that agrees either way (two 0's
// read O at weights 7 and 3 cancel), each measured as the rival.  The (line, position) pairs
// changed are returned; lines whose characters and text do not match one for one change nothing.
std::vector<std::pair<size_t, size_t>> SettleMixedFieldTies(
    std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count, wchar_t read, wchar_t rival,
    const std::function<bool(size_t, const _OCR_RESULT&)>& takes);

}  // namespace frontend
