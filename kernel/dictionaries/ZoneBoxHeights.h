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
    // that gap, kApart pixels under the glyph and no more than a box's pixel over the fillers.
    // False where the zone holds too few of either to measure, or where the two overlap: a blur
    // that shortens a K as much as a filler leaves every K as read.
    // The glyphs measured against must stand under the character's own blur and light.  Under a
    // focus gradient the blur changes along the line, and the sure K's nearer its sharp end stand
    // taller than a K at its blurred end by more than the pixel a box jitters; under a shade's
    // edge through a line the boxes of a stretch of it reach on to the shaded band, and the sure
    // K's and fillers there stand taller than those outside.  Either has made a K of the names
    // or of optional data, which no check digit tells from a filler, a filler.  So a character
    // is measured only where sure ones alike (a K or an A for either) stand within
    // kSameBlurPlaces of it on both sides (in any line of the zone: a gradient or one stretch
    // of shade that reaches both holds the character too), or one of them stands unshortened (as
    // tall as the sure glyphs beside it that reach the face's height: no blur there shortens a K,
    // and a shade lengthens them alike), or where the sure fillers there (kLeastSame of them at
    // least) tell it: a K or an A standing kApart under every one of them (no glyph stands
    // shorter than a filler under the same blur), any other character standing no higher than
    // they do.  Else it stays as read.
    bool StandsAsAFiller(const Line& line, size_t p) const;

private:
    // A character read surely: its line, its place there, its code and its box's height.
    struct Sure {
        const Line* line;
        size_t place;
        wchar_t code;
        int64_t height;
    };
    // Whether a sure glyph stands as tall, less two pixels, as the sure glyphs that reach the
    // face's height within kFacePlaces of it in its line stand (half of them; kLeastSame at least).
    bool Unshortened(const Sure& glyph) const;
    // Whether the sure glyphs near the p-th character of `line` measure it under its own blur and
    // light (StandsAsAFiller).
    bool MeasuredUnderItsOwnBlur(const Line& line, size_t p) const;

    static constexpr size_t kLeastFillers = 3, kLeastSame = 2, kFacePlaces = 2;
    // A fifth of a passport's line either side of a glyph: a focus gradient changes the blur
    // little there (2.2 pixels at a zone's start falling to 0.4 at its end, a third of a pixel).
    static constexpr size_t kSameBlurPlaces = 8;
    static constexpr double kApart = 3;
    std::function<bool(const _OCR_RESULT&)> readSurely_;
    std::vector<int64_t> fillers_, reaching_;
    std::map<wchar_t, std::vector<int64_t>> same_;
    std::vector<Sure> sureAt_;
};

}  // namespace mrz
}  // namespace libRURuzuKernal
