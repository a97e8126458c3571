// Character boxes of a line printed at a fixed pitch (the monospaced OCR-B of a machine-readable
// zone).  Where blur or bold print joins neighbouring glyphs into one box, or a thin stroke breaks
// one glyph into pieces, a line comes out with fewer or more boxes than it has characters; at a
// fixed pitch both show in the boxes' widths: a box two or more pitches wide holds as many glyphs,
// and neighbouring pieces narrower together than one glyph are one.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {
namespace fixedpitch {

// The pitch and glyph width measured on a line's boxes (left to right).
struct LinePitch {
    double pitch = 0;  // median distance between the centres of neighbouring one-glyph boxes; 0 unknown
    double glyph = 0;  // median width of the one-glyph boxes
};

// Measured from the boxes of about one glyph's width (at most 1.3 times the median box width)
// whose neighbour lies at least half such a width on: at least four such neighbours, and a
// quarter of the boxes, are needed, else the pitch stays 0.
LinePitch MeasurePitch(const std::vector<tagRECT>& boxes);

// Boxes of a line of `count` characters (boxes left to right, in pixels of the 1-bit line image
// `binary`) cut again at the line's pitch where their number is not count.  First on the grid of
// count cells spanning the boxes (the first glyph's centre half a glyph's width in from the first box's
// left, the last's as far in from the last box's right): the ink of the line's components that the
// boxes hold is gathered cell by cell, a component reaching well into two cells cut at the column
// with least ink near their border.  Where two one-glyph boxes fall into one cell of that grid (a
// line seen at a slant along its length, its pitch growing steadily from one end to the other), the
// cells follow the line's own course: each box's first glyph placed from the one before by whole
// pitches, the one-glyph boxes' centres fitted by a parabola over their places.  The grid is used
// only where it fits the line (four in five of the one-glyph boxes centred within a quarter of
// its pitch there of a cell's centre).  Otherwise box by box: a
// box at least 0.6 of a pitch wider than a glyph is divided into one glyph and one more per further
// pitch, each cut at the column with least ink within a quarter pitch of where the pitch places it;
// then neighbours whose union is no wider than 1.15 glyphs and a pitch (two glyphs side by side
// span more than a pitch) are joined, narrowest unions first.  Pieces are trimmed to their ink.
// The new boxes are kept only when their number comes nearer to count; answers whether the boxes
// changed.  A line whose pitch is unknown, of more characters than columns, or on which count
// characters would stand at a pitch more than a tenth off the one measured, or whose first and last
// quarters of boxes stand apart by more than a glyph's height (a line aslant, read again once
// straightened), is left alone.
bool FitBoxesToPitch(const CRawImage& binary, int count, std::vector<tagRECT>& boxes);

// Boxes of a line (left to right, in pixels of the 1-bit line image `binary`) kept to the line's
// own rows.  A line that lies aslant in its image needs an image tall enough for both of its
// ends, and at either end that image holds ink of the neighbouring lines; the locator joins such
// ink to the glyph above or below it (a piece of the next line's I under a filler reads S, the
// foot of the last line's filler over one reads 2).  The ink of each box falls into runs of rows
// apart from each other; the line's course is fitted through the boxes of one run (at least five,
// half of the boxes): their centres' straight line (the worst two in ten left out) and their
// median height.  A run of a box lying wholly beyond a quarter of that height above or below
// the line's glyph there is left out, and the box keeps the margin the one-run boxes keep around
// their ink.  Answers whether a box changed.
bool KeepToLineRows(const CRawImage& binary, std::vector<tagRECT>& boxes);

// The boxes of a line (as KeepToLineRows takes them) kept to the line's glyph rows where their ink
// is one run of rows more than a quarter taller than the line's glyphs (the height one box in
// eight of the one-run boxes reaches): print over or under the line that touches a glyph (a card's
// lettering over a zone's first character) is boxed with it.  Such a box is kept to its ink within
// the glyphs' height about the line's course (KeepToLineRows' fit), its columns and rows, with the
// margins the line's boxes keep above and below theirs; every other box, and every box of a line
// whose course is not measured, comes back empty (no width).  One entry a box.
std::vector<tagRECT> TallBoxesKeptToLine(const CRawImage& binary, const std::vector<tagRECT>& boxes);

// The rows of a line (as KeepToLineRows takes it) where a box's ink is one run of rows under two
// thirds of the line's glyphs' height (TallBoxesKeptToLine's): part of a glyph whose other part the
// one-bit image lost (a J whose stem was printed faint, its hook alone boxed).  Such a box comes back
// reaching over the glyphs' height about the line's course, with the margins the line's boxes keep
// above and below their ink, its columns as they were; every other box, and every box of a line
// whose course is not measured, comes back empty (no width).  One entry a box.
std::vector<tagRECT> ShortBoxesToLineRows(const CRawImage& binary, const std::vector<tagRECT>& boxes);

// Boxes of a line (left to right, in pixels of the 1-bit line image `binary`) without the specks a
// shade's edge or the paper leaves beside its glyphs.  A box's ink falls into 8-connected pieces
// (every character of a zone is one piece, or a few large ones where a thin stroke broke); a
// piece of which half or more lies beyond the line's glyph rows (the glyphs' height, reached by one
// box in eight, round the median centre of the box and its three neighbours either side) is left
// out, and where the rest stands as a filler does (its largest piece under 0.8 of the glyphs'
// height, its centre within 0.15 of that height of the line's), so are its pieces holding under
// a sixth of its largest's ink: a filler's box grown by specks to a glyph's height or a pitch's
// width reads as a 2, a 7, an 8 or a 0.  The box keeps the margin it had round its ink.  Answers
// whether a box changed.
bool DropSpecksOffGlyphs(const CRawImage& binary, std::vector<tagRECT>& boxes);

// The box shrunk to the columns and rows of the 1-bit image's ink within it (clipped to the image;
// right and bottom one past the last); empty where it holds none.
tagRECT InkOf(const CRawImage& binary, const tagRECT& box);

// Boxes of a line (left to right, in pixels of the 1-bit line image `binary`) without the marks at
// its ends that no character makes: a box at either end, no wider than a glyph (1.15 times the
// boxes' median width: glyphs run together are wider), that runs from the image's top row to its
// bottom row and stands over a third taller than the line's boxes do (their median height).  A
// line's glyphs are alike in height, and kept to the line's rows none reaches across the whole
// band its image holds; a shade's or the page's edge crossing the band beside the first or last
// glyph does, and read as a character it would stand before the first (an I, a V, a W before a P)
// and push the line's last character out.  Where the line holds more boxes than its `count`
// characters (count 0 or less: unknown), such a box whose ink also reaches the image's own side
// is dropped however tall: a mark cut off by the image's side is no whole glyph (a band only a
// third taller than the glyphs leaves a mark along its whole height no taller than that), and one
// box too many must go from one end or the other; and a first box whose ink reaches the image's
// left side, a third taller than the boxes and running to the image's top or bottom row, however
// wide (a page's edge and its shadow, wider than a glyph).  Answers whether a box was dropped.
bool DropBandCrossingEnds(const CRawImage& binary, int count, std::vector<tagRECT>& boxes);

// Boxes of a line of `count` characters holding one box more (left to right): without its first box
// where that stands under two fifths of the glyphs' height (the height one box in eight of the rest
// reaches; a filler, the flattest character, stands two thirds of it: a rule or a speck before the
// line), or where it stands off the line's pitch and the rest hold a glyph each on it.  The rest's
// centres are fitted by a parabola over their places (least squares: a line seen at a slant along
// its length changes its pitch steadily), whose mean pitch must be the one measured between them
// (MeasurePitch) within a twentieth and whose pitch changes by a quarter at most along them, none
// of them wider than a glyph by three tenths; the furthest any of them stands off its place (under
// a quarter of the pitch) is
// what the glyphs' own offsets and the cut leave.  A first box standing off its place (a pitch
// before the rest's first) twice as far and more, and more than two pixels, is a mark before the
// line (a stroke a third of a pitch before its first glyph stands 0.84 of a pitch from that glyph's
// centre, where the glyphs stand within a twentieth of their places), not a character pushing the
// line's last character out.  Answers whether the box was dropped.
bool DropOffPitchStart(int count, std::vector<tagRECT>& boxes);

}  // namespace fixedpitch
}  // namespace libRURuzuKernal
