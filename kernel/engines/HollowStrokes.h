// Embossed or laser-engraved print seen flat: each stroke of a glyph is a dark outline round a
// light highlight, so that a glyph binarises into a ring of thin strokes and its directional
// features show every stroke twice (an M or a W comes out as an H, an 8 as a 0).  The highlight is
// a hole of the glyph much thinner than the glyph's counters and running along its strokes; the
// glyph's own counters (the round or oval holes of an O, an 8, a B) are wider, and stay.
#pragma once

namespace libRURuzuKernal {

// Fills the highlights of a packed grey glyph (width bytes a row, height rows; dark ink on light
// paper) with the ink's grey: every hole of the glyph (light pixels, 4-connected, that do not reach
// the box's edge) at most a twelfth of the glyph's height thick (its widest point, as a chessboard
// distance) and at least four times as long as thick.  Glyphs under 16 rows, or with less than 16
// grey levels between ink and paper, are left.  The number of pixels filled.
int FillHollowStrokes(unsigned char* packed, int width, int height);

}  // namespace libRURuzuKernal
