// Embossed or laser-engraved print seen flat: each stroke of a glyph is a dark outline round a
// light highlight, so that a glyph binarises into a ring of thin strokes and its directional
// features show every stroke twice (an M or a W comes out as an H, an 8 as a 0).  The highlight is
// a hole of the glyph running along its strokes, between the two outlines of one stroke, so that
// across one outline lies the glyph's outside; the glyph's own counters (the paper an O, an 8, a B
// encloses) lie beyond a whole stroke, or beyond the highlight, and stay.
#pragma once

namespace libRURuzuKernal {

// Fills the highlights of a packed grey glyph (width bytes a row, height rows; dark ink on light
// paper) with the ink's grey: the holes of the glyph (light pixels, 4-connected, that do not reach
// the box's edge but in a pixel or two) that are thin (a twelfth of the glyph's height deep at
// most) and long (a pixel deep among an outline a pixel or two thick, with as many pixels as the
// glyph has rows; or twice as deep as the outline and sixteen times its depth squared) and run
// along the glyph's outside: on a quarter of their edge or more, the nearest light beyond the dark
// round them (reached through dark pixels alone) is the outside, across a ring no thicker than
// they are deep (an outline), or, for a hole a pixel deep spanning half the glyph's height, no
// wider than the ink's strokes (an outline a blur has spread).  A counter is ringed by a whole
// stroke, or has the highlight round it, or its pieces and the faint remnants between them where
// a small glyph's highlight broke up, nearer than the outside.  The holes are filled when they
// make an eighth of the glyph's ink or more.  Glyphs under 20 rows, or with less than 16 grey
// levels between ink and paper, are left.  The number of pixels filled.
int FillHollowStrokes(unsigned char* packed, int width, int height);

// How FillHollowStrokes runs on a thread (HollowStrokesScope).
enum class HollowFill {
    kUsual,  // the holes of pixels less than two fifths of the way from the paper to the ink
    kLeft,   // nothing filled: a glyph keeps every hole it has
    kDim,    // the holes of pixels less than three fifths of the way: highlights a blur dimmed
};

// While one stands, FillHollowStrokes runs on this thread as it asks; the one before it holds
// again once it is gone.  A second look at a glyph the usual fill may have read wrong reads it so:
// with its holes left, a Q of light print whose tail cuts its counter into a thin ringed band,
// filled as a highlight; with dim highlights filled, an embossed M whose highlights the lens
// dimmed to mid-grey, left unfilled and read as an H.
class HollowStrokesScope {
public:
    explicit HollowStrokesScope(HollowFill fill);
    ~HollowStrokesScope();
    HollowStrokesScope(const HollowStrokesScope&) = delete;
    HollowStrokesScope& operator=(const HollowStrokesScope&) = delete;

private:
    HollowFill m_before;
};

}  // namespace libRURuzuKernal
