// Glyphs of a fixed-pitch line printed fainter than the rest of it.  The line's binarisation takes
// one threshold for all of its glyphs; a stretch printed faint (a worn ribbon, a light impression)
// and photographed at a lower contrast falls under it, and the line comes out with empty places
// on its pitch: read one or more characters short, its later characters shifted a place.
#pragma once

#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"

namespace libRURuzuKernal {
namespace fixedpitch {

// Boxes of a line of `count` characters (left to right, in pixels of the 1-bit line image
// `binary`, cut from the grey line image `grey` of the same size) that holds fewer boxes than
// characters, with a box added in each empty place of its pitch where the grey holds a glyph's
// ink.  The line's sure glyphs are its boxes of a filler's height and more whose darkest tenth of
// ink is darker than midway from the line's ink to its paper; the rest are specks and the crumbs
// a faint glyph left.  Only places within the line are looked at: a gap between neighbouring sure
// glyphs spanning a whole number of pitches, two or more, within a quarter pitch, the pitch
// measured on the one-glyph boxes round the gap (a photographed line narrows along its length
// where its perspective was not quite undone), where the sure glyphs and the empty places come to
// `count` or one more (a mark before the line, which the next step drops).  Each empty place is
// read in the grey smoothed over 3 by 3 pixels, over its pitch (two pixels off its neighbours'
// ink) and the line's band of rows: its paper is what the brightest tenth of it shows, its ink
// the darkest fiftieth, its threshold midway (the place's own faint ink against the paper round
// it, so a shade over the place moves both).  It holds a glyph only where that contrast is a
// sixth of the sure glyphs' at least and twice what the line's paper spans of itself (its middle
// four fifths, a fifth of a pitch off all ink: texture, the camera's noise), and the ink under
// the threshold stands as a glyph: one piece centred within a quarter pitch of the place, with
// the pieces of a sixth of its ink or more that do not reach the window's sides, at least half
// the glyphs' height tall, centred on the line within a fifth of that height, holding a quarter of
// the sure glyphs' usual ink or more (a fibre of the paper far less) and not crossing the band
// from its top to its foot (a shade's edge does).  Such ink is written into `binary` and boxed,
// and the box of a speck or crumb within it goes.  Lines of `count` boxes or more, or whose pitch
// is unknown, are left alone.  Answers whether a box was added.
bool CutFaintGlyphs(const CRawImage& grey, CRawImage& binary, int count, std::vector<tagRECT>& boxes);

// While one lives on a thread, CutFaintGlyphs adds no box there.  The harvest of the glyphs the
// zone dictionaries learn from keeps to lines the binarisation cuts whole: a faint place's box is
// cut from its own threshold, and the dictionaries learned from such lines read worse.
class OrdinaryCutOnly {
public:
    OrdinaryCutOnly();
    ~OrdinaryCutOnly();
    OrdinaryCutOnly(const OrdinaryCutOnly&) = delete;
    OrdinaryCutOnly& operator=(const OrdinaryCutOnly&) = delete;
};

}  // namespace fixedpitch
}  // namespace libRURuzuKernal
