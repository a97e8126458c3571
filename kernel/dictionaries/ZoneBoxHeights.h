// The box heights a zone's own characters read surely stand at, under the zone's own blur and
// pitch: its fillers', each other character's, and those of the glyphs that reach the face's
// height.  A character's box tells a filler from it only where the zone's sure fillers stand
// apart from the zone's sure glyphs of that character (or, for a glyph that reaches the face's
// height, from those glyphs): a sharp filler stands two thirds of a glyph's height, while under a
// blur of 2 pixels at a pitch of 12 a K's box shrinks with its arms to the fillers' (both 24 to
// 27 pixels among glyphs of 33 to 36), and no height tells the two apart.  The zone repairs ask it
// which characters read about as well as a filler stand a filler's height (MRZLineRepair.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {
namespace mrz {

class ZoneBoxHeights {
public:
    using Line = std::vector<_OCR_RESULT>;
    // The zone's lines (a line not given is null); `readSurely` tells the characters read surely.
    ZoneBoxHeights(const std::vector<const Line*>& lines, std::function<bool(const _OCR_RESULT&)> readSurely);

    // Whether the p-th character of `line` (one of the zone's), read as its code, stands at the
    // zone's fillers' height by this measure: the zone's sure fillers (three in four of them)
    // stand under every sure glyph it was read as or a blur shortens alike (an A for a K; or under
    // three in four of the sure glyphs that reach the face's height, for one of those) by a sixth
    // of that glyph's height and kApart pixels at least (half the third a sharp filler stands
    // under, well over a box's pixel either way), and its box stands nearer the fillers' side of
    // that gap, kApart pixels under the glyph.  False where the zone holds too few of either to
    // measure, or where the two overlap: a blur that shortens a K as much as a filler leaves every
    // K as read.
    // Under a focus gradient the blur changes along the line, and the zone's sure K's at its sharp
    // end stand a filler's height over a K at its blurred end (the K of a names line or of
    // optional data, which no check digit tells from a filler, was taken for one): a character is
    // measured so only where a sure one alike (a K or an A for either) stands within
    // kSameBlurPlaces of it in its line, under its blur, or where the sure fillers there
    // (kLeastSame of them at least) tell it: a K or an A standing kApart under every one of them
    // (no glyph stands shorter than a filler under the same blur), any other character standing
    // no higher than they do.  Else it stays as read.
    bool StandsAsAFiller(const Line& line, size_t p) const;

private:
    static constexpr size_t kLeastFillers = 3, kLeastSame = 2;
    // A fifth of a passport's line either side of a glyph: a focus gradient changes the blur
    // little there (2.2 pixels at a zone's start falling to 0.4 at its end, a third of a pixel).
    static constexpr size_t kSameBlurPlaces = 8;
    static constexpr double kApart = 3;
    std::function<bool(const _OCR_RESULT&)> readSurely_;
    std::vector<int64_t> fillers_, reaching_;
    std::map<wchar_t, std::vector<int64_t>> same_;
};

}  // namespace mrz
}  // namespace libRURuzuKernal
