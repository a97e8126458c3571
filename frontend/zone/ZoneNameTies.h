// Letters of a zone's names read as near ties.  No check digit covers the names, so a letter the
// recogniser found about as much one letter as another (an E whose thin arms a blur faded, about
// as much an F or an H; an M whose middle strokes it faded, about as much an H) is the
// recogniser's alone to settle.  Such a glyph is read once more, alone, from its line's grey with
// the faint strokes darkened (DarkenFaintStrokes, zone/ZoneRoad.h), by the kernel that read it;
// where that reading puts the other letter of the tie first, decisively (SecondLookSettles), the
// letter takes it.  A glyph standing across a shade's edge along the line is levelled row by row
// first (LevelGlyphRows, ZoneFootBars.h): darkened, the shaded paper under the edge would read as
// strokes (a P's lower right as an R's leg).  Characters read surely, and every character outside
// the names, stay as they were read.
// A letter of any zone line read unsurely in a box that took in more than its strokes (a shade's
// edge at a line's start, or over a filler), and any character read unsurely in a box taller than
// the line's glyphs (print touching it), is read once more boxed to them (SettleUnsureLetters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// Whether a character was read as a near tie of two letters: its first two candidates are
// letters and the second lies within a fifth of the first's distance (a faint foot bar leaves an
// E a tenth or more nearer an F than a clean one; the second look, not the band, decides).
bool NamesTie(const _OCR_RESULT& r);

// Whether the second look at a tie's glyph (again) settles it for the tie's second letter: it
// reads that letter first, and the tie's first letter, where it offers it at all, at least a
// tenth further.  Darkening faint strokes darkens the paper's specks as well: on a phone frame's
// sharp, sharpened glyphs (an L, a P, a T) the specks beside them darkened make a U, a B or an I
// of them by 1 to 6 %, while a stroke a blur faded comes back decisively (an M read V: the V
// not among the look's first three).
bool SecondLookSettles(const _OCR_RESULT& tie, const _OCR_RESULT& again);

// The near ties among the characters of a zone line's names (names: the line as read, its units'
// items holding the line's grey, the characters' boxes in it and its kernels; from character
// `first` of the line on) settled by a second look at their glyphs with the faint strokes
// darkened.  A tie settled for its second letter swaps the character's first two candidates and
// takes that letter into the line's text; the positions changed are returned.  A glyph boxed
// narrower than half the line's pitch (an I) is not looked at again, nor a line whose characters
// and text do not match one for one or whose kernel reads no grey.
std::vector<size_t> SettleNameTies(libRURuzuKernal::COutPutResult& names, size_t first);

// The letters of the names (the characters from `first` on) read I in a box narrower than half
// the line's pitch, whose strokes in the grey between the neighbouring boxes reach past the box by
// kZoneRoad.narrowStrokesReach of the pitch or more (a faint bar the cut left out: an L whose
// blurred foot stood under the cut's level, read I), read again boxed to those strokes; that
// reading is taken where it is another letter read surely (within kZoneRoad.unsureGlyph).  The
// positions changed are returned.
std::vector<size_t> SettleNarrowLetters(libRURuzuKernal::COutPutResult& names, size_t first);

// A glyph's box (in grey, 8 bits) brought in at either end to the columns that hold a stroke: each
// pixel's ink is its darkness below the darker of the brightest greys within a third of the pitch
// before and after it (or above and below it, for a bar along the line), so that a shade's or the
// page edge's smooth fall across the box, darker than the paper but not darker than its side,
// holds none; the end columns whose ink (their darkest pixel's) is under a quarter of the box's
// strongest are left out.  The box as it was
// where no column holds ink, or for an image not of 8 bits.
tagRECT StrokeBox(const CRawImage& grey, const tagRECT& box, int64_t pitch);
// The same box brought in at its top and foot to the rows that hold a stroke, by the same ink: the
// end rows whose ink (their darkest pixel's) is under a quarter of the box's strongest are left
// out, as a shade's edge above or under a glyph that its box took in.
tagRECT StrokeRows(const CRawImage& grey, const tagRECT& box, int64_t pitch);

// The letters of a zone's lines (the first `count` of lines, as read: each unit's item holding its
// line's grey and one-bit images, its characters' boxes and its kernels) read unsurely
// (kZoneRoad.unsureGlyph) in a box that takes in more than their strokes, read again by the kernel
// that read them, boxed to their strokes.  A character read surely that two check digits or more
// cover (a field's own and the composite), none of them agreeing, is looked at as one read
// unsurely (it may be the one misread: an embossed Z of a number read 2, a 7 of a date read 1); a
// look takes its place only where more check digits then agree, as below:
//   - before all, any letter or digit however surely read whose box's ink stands under two thirds
//     of the line's glyphs (part of a glyph whose other part printed too faint for the one-bit
//     image: a J's stem) is read again over the line's glyph rows in its own columns
//     (fixedpitch::ShortBoxesToLineRows), and takes any character the layout prints at its place;
//   - then, for any character read unsurely, a box whose ink stands more than a quarter taller
//     than the line's glyphs in the one-bit image (print over or under the line touching the
//     glyph, joined to it) is read again kept to the line's glyph rows (fixedpitch::TallBoxesKeptToLine), and
//     takes any character the layout prints at its place (a letter in the names or a code, a digit
//     in a date or a check digit, any in a number or optional data; a filler anywhere);
//   - a box that StrokeBox brings in by two pixels or more (a shade's edge or the page's at a
//     line's end, which the recogniser reads as part of the glyph) is read again so, and takes a
//     letter, no digit;
//   - where that takes nothing, a box that StrokeRows brings in by two pixels or more (a shade's
//     edge across a filler's box, 43 pixels tall among glyphs of 30, read as a G far from every
//     glyph) is read again so, and takes only a filler: a letter's faint top or foot left out
//     reads as another letter (a P read D);
//   - last, any character read unsurely that none of those settled is read again in its own box
//     on a copy of its line whose grey holds only its ink (InkOf, within a third of the pitch: a
//     glare, a shadow's edge across the glyph or a sharpening's rim weigh nothing there), and
//     takes any character the layout prints at its place;
//   - where that takes nothing either, it is read again on a copy whose ink is drawn at full
//     weight from half the item's strongest on (a thin stroke a blur left pale, as a Q's tail in
//     light print, then weighs as its glyph's other strokes), and takes any character the layout
//     prints at its place;
//   - where that takes nothing either, it is read again in its own box with its holes left as they
//     are (HollowFill::kLeft, kernel/engines/HollowStrokes.h), and takes any character the layout
//     prints at its place: the tail of a light Q cuts its counter into a thin band ringed by a
//     stroke a pixel thick, which the preparation takes for an embossed stroke's highlight and
//     fills, and the Q filled is read I, H or O, far from every glyph;
//   - where that takes nothing either, it is read again in its own box with its dim highlights
//     filled too (HollowFill::kDim), and takes any character the layout prints at its place: an
//     embossed M whose highlights the lens dimmed to mid-grey keeps them through the usual fill,
//     each stroke drawn twice, and is read H or A.
// The reading again, at least a fifth nearer than the first, takes the first reading's place where
// the zone's check digits agree at least as often with it, and where a check digit covers it,
// more often (a field that agrees as read keeps its characters).  The (line, position) pairs
// changed are returned.
std::vector<std::pair<size_t, size_t>> SettleUnsureLetters(std::vector<libRURuzuKernal::COutPutResult>& lines,
                                                           size_t count);

// The characters a zone's reading `kept` read unsurely (kZoneRoad.unsureGlyph) settled by another
// reading of the same cut, the same way round (`other`: with the other levelling, or the texture
// left), that was not kept whole: where its line has as many characters, the other reads the
// glyph in the same place (its box's middle within a third of the pitch) as another character the
// layout prints there, at least a fifth nearer, that character takes the place on the looks'
// terms (SettleUnsureLetters: the zone's check digits agree at least as often, and more often
// where one covers the place).  The other levelling reads some glyphs surely that the first reads
// far from every glyph (an embossed M read H at 500 by the one, M at 350 by the other), and keeps
// a reading of its own that scores no better as a whole.  The (line, position) pairs changed are
// returned; `count` is the zone's lines, the first of both.
std::vector<std::pair<size_t, size_t>> SettleUnsureByOtherReading(std::vector<libRURuzuKernal::COutPutResult>& kept,
                                                                   const std::vector<libRURuzuKernal::COutPutResult>& other,
                                                                   size_t count);

}  // namespace frontend
