// Embossed or laser-engraved print seen flat: each stroke of a glyph is a dark outline round a
// light highlight, so that a glyph binarises into a ring of thin strokes and its directional
// features show every stroke twice (an M or a W comes out as an H, an 8 as a 0).  The highlight is
// a hole of the glyph much thinner than the glyph's counters and running along its strokes; the
// glyph's own counters (the round or oval holes of an O, an 8, a B) are wider, and stay.
#pragma once

namespace libRURuzuKernal {

// Fills the highlights of a packed grey glyph (width bytes a row, height rows; dark ink on light
// paper) with the ink's grey: the holes of the glyph (light pixels, 4-connected, that do not reach
// the box's edge but in a pixel or two) that are thin (a twelfth of the glyph's height deep at
// most) and long (a pixel deep among an outline a pixel or two thick, with as many pixels as the
// glyph has rows; or twice as deep as the outline and sixteen times its depth squared) and run
// along the glyph's outside (on a quarter of their edge or more, parted from the outside by a dark
// ring no thicker than they are deep: an outline, where a counter is ringed by a whole stroke; or,
// a pixel deep and spanning half the glyph's height, by a ring no wider than the ink's strokes:
// an outline a blur has spread), when they make an eighth of the glyph's ink or more.  Glyphs under 20 rows, or with less than
// 16 grey levels between ink and paper, are left.  The number of pixels filled.
int FillHollowStrokes(unsigned char* packed, int width, int height);

}  // namespace libRURuzuKernal
