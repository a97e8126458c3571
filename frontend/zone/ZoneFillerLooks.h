// Zone fillers read as other glyphs told by the zone's own fillers.  A filler's chevron is a K's
// arms without its stem.  Under a blur, a glare or a phone's sharpening the ink a filler's neighbours and its
// own apex leave at the left of its cell reads as a stem, and the recogniser takes a filler in a
// run of fillers for a K with the filler a near second; the check digits cannot tell them apart
// (a K counts 20, which every weight makes a multiple of ten).  The zone holds the answer: its
// fillers read surely show how a filler of this print looks under this very blur and light, and a
// K holds a stem left of that look where a filler holds no more ink there than they do.  A filler
// under a blind's shadow or a glare read 2, S or Z with the filler as near looks like the zone's
// fillers as they look like each other.
//
// Measured on the capture model's check set (3000 captures, bench_capture_check), of the glyphs
// read K with a filler offered within a fifth: 57 fillers and 23 K's of zones with three sure
// fillers or more.  The ink left of the zone's filler look (StemBeyond), over the most that any of
// the zone's sure fillers holds there against the others: the fillers 0.21 to 2.65 (40 of them at
// most 1), the K's 1.13 to 8.6.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/template/OutPutResult.h"

namespace frontend {

// The grid a glyph's look is taken on: columns across the frame, rows down it.
constexpr int kLookColumns = 12;
constexpr int kLookRows = 16;

// A glyph's look: the grey of the frame `width` by `height` pixels about (cx, cy) of an 8-bit image,
// averaged over each cell of a kLookColumns by kLookRows grid, less the plane that fits it best (a
// shade or a glare's slope across the glyph), scaled to unit length.  Empty where the frame does
// not lie inside the image, is under a pixel a cell, or holds one grey; or the image is not of 8
// bits.
std::vector<double> GlyphLook(const CRawImage& image, double cx, double cy, double width, double height);

// The ink a look holds in the left two fifths of its grid beyond a model look (both GlyphLook's,
// the model of unit length): over those cells, how much darker the look is than the model scaled to
// it (its projection on the model), summed.  A K against a filler's look: its stem.  NaN where the
// looks differ in size or are empty.
double StemBeyond(const std::vector<double>& look, const std::vector<double>& model);

// The glyphs of a zone's lines (the first `count` of zone, as read; boxed in image, the cut read)
// read with a filler offered within a fifth of their distance take the filler where the zone's
// fillers read surely (within kZoneRoad.unsureGlyph, nothing else offered within a fifth; three at
// least) say so.  A glyph read K: where its stem (StemBeyond, against their look) is no more than
// the most any of them holds against the look of the others.  Any other: where its look, its
// frame moved up to two pixels across and one down, is as like their look as the least like of
// them is like the others', and liker it than the look of the zone's sure glyphs of the character
// read (where there are any); under check digits agreeing as read, only where every such check
// digit still agrees with all the glyphs so measured taken together.  Each look is a frame of the
// zone's pitch (the middle step between neighbouring boxes' centres, less a twentieth) by its
// glyphs' height (their boxes' middle height, and 15 % more) about its box's centre.  Nothing
// changes on an image not of 8 bits or in lines whose characters and text do not match one for
// one.
//
// A glyph the recogniser doubts (read beyond kZoneRoad.unsureGlyph, or with the filler offered
// within a fifth; a K only with no filler offered within a fifth), whether the filler is offered or
// not, also takes the filler where its ink look says so: the ink of its frame (each pixel's
// darkness below the paper beside it, within a third of the pitch: a glare or a shade's edge weighs
// nothing), framed about its line's middle (the middle of the line's sure glyphs' boxes: a streak
// or a glare's edge the recogniser boxed with the glyph moves its box, not its line), moved up to
// two pixels across and one up or down, as like the zone's sure fillers' ink look as the least like
// of them is like the others', and liker it than the ink look of the zone's sure glyphs of every
// other character.  Under check digits agreeing as read, only together with the rest, as above.
//
// A change brings the filler first, from its place among the candidates (the two swapped) or, not
// offered, at the distance read with the others one down, and takes the filler into the line's
// text; the (line, position) pairs changed are returned.  On the capture model's check set the
// other glyphs so read hold 59 fillers and 50 glyphs printed, in zones of three sure fillers or
// more: 20 fillers come back (a 2, an S, a Z, an A, a G, ... under a blind's shadow or a glare), no
// glyph printed changes; no glyph of the real sets or the page photographs so read changes.  By
// their ink looks 167 characters more come back there, most of them fillers the recogniser offered
// no filler for (a 2 under a streak, an R, a Y), and one on the page photographs; 9 fillers read K
// with no filler near; no glyph printed changes on any set (of the 64 K's read beyond the unsure
// bound with no filler near, none; of the 15 K's so read with the filler near, one would, which the
// stem leaves).  Glyphs read surely are left: a G beginning a line of names, read at 331, looks by
// its ink more a filler than any of its zone's sure glyphs.
std::vector<std::pair<size_t, size_t>> SettleFillerTies(const CRawImage& image,
                                                        std::vector<libRURuzuKernal::COutPutResult>& zone, size_t count);

}  // namespace frontend
