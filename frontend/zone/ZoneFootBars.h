// Zone letters told apart by a bar at their foot alone: E and F, L and I.  A blur (a photograph
// out of focus, a scan of low resolution enlarged) fades a thin bar while the stem beside it stays
// dark, and the recogniser, which matches the glyph's shape, takes an E for an F or an L for an I.
// The ink a bar laid down is still there, spread: the share of a glyph's ink at its foot against
// its top tells the letters apart where the shape no longer does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "foundation/image/RawImage.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// The zone line's pitch from `first` on: the middle step between neighbouring characters'
// centres (0 with fewer than two characters).
int64_t ZoneCharPitch(const std::vector<_OCR_RESULT*>& chars, size_t first);

// A character's cell: nine tenths of the pitch about the centre of its box, the box's rows.
tagRECT ZoneCharCell(const tagRECT& box, int64_t pitch);

// The grey of glyphs' cells (in image, 8 bits: each box's rows, nine tenths of the pitch about
// its centre; ZoneCharCell) levelled row by row where the box stands across a level step of the
// paper, darker under it than over it.  Each row's paper is the grey a tenth of its pixels reach
// from the light end a pitch and a half either side of the box's centre (the gaps between the
// glyphs beside it hold paper in every row); a step is the mean paper of the box's foot third of
// rows under that of its top third by a twelfth of its contrast (its brightest row's paper over its
// darkest pixel) or more, and each row of such a cell is lifted by what its paper lies under the
// brightest row's.  A shade's edge along the line through the glyphs (the paper under it darker
// than over it) no longer reads as ink at one end of a glyph (an F's foot over the shade as an E's
// foot arm, a P's lower right as an R's leg), while a stroke keeps its darkness below its own
// row's paper.  A box with no such step stays as it was: lifted for the
// paper's grain, or for a shade over the glyph's top, Fs of the capture model's check set read E.  Nothing
// changes on an image not of 8 bits or for a pitch under 4.
void LevelGlyphRows(CRawImage& image, const std::vector<tagRECT>& boxes, int64_t pitch);

// The settling of a zone line's characters by their glyphs (in image, 8 bits), letters from
// `first` on: a character read as a pair's `read` letter, with the pair's `rival` among its first
// five candidates (at place k), takes the rival where takes(pair, character, k, cell) holds, cell
// being ZoneCharCell of its box at the line's pitch; of the pairs the first offered decides.  A
// change swaps the two candidates and their distances; the positions changed are returned.
// Nothing changes on an image not of 8 bits, with fewer than three characters from `first` on or
// a pitch under 4 pixels or wider than the image.
template <typename Pair, size_t N, typename Takes>
std::vector<size_t> SettleRivals(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first,
                                 const Pair (&pairs)[N], Takes takes) {
    std::vector<size_t> changed;
    if (image.IsEmpty() || image.m_nBitCount != 8 || chars.size() < first + 3) return changed;
    const int64_t pitch = ZoneCharPitch(chars, first);
    if (pitch < 4 || pitch > image.m_nWidth) return changed;
    for (size_t i = first; i < chars.size(); ++i) {
        _OCR_RESULT& r = *chars[i];
        for (const Pair& pair : pairs) {
            if (r.wCandidate[0] != pair.read) continue;
            int k = 1;
            while (k < 5 && r.wCandidate[k] != pair.rival) ++k;
            if (k == 5 || !takes(pair, r, k, ZoneCharCell(r.rcChar, pitch))) continue;
            std::swap(r.wCandidate[0], r.wCandidate[k]);
            std::swap(r.wDistance[0], r.wDistance[k]);
            changed.push_back(i);
            break;
        }
    }
    return changed;
}

// The ink in the bottom quarter of cell (in image, 8 bits) against the ink in its top quarter,
// each pixel's ink its darkness below the cell's paper (the level a fifth of its pixels reach from
// the light end).  An E holds about as much ink at its foot as at its top and an F about a third
// (its stem alone); an L two to three times as much (its foot against its stem) and an I, barred
// at both ends in OCR-B, about as much.  Negative for a cell outside the image, too small
// (narrower than 4 pixels or shorter than 8) or with too little ink at its top to tell.
double FootToTopInk(const CRawImage& image, const tagRECT& cell);

// The ink right of the stem (the darkest column of the top quarter, and a seventh of the cell past
// it) in the bottom quarter of cell (in image, 8 bits) against that in its top quarter: an E's foot
// arm against its top arm, about 1, where an F has none, about 0.  Each pixel's ink is its darkness
// below the cell's paper (the level a fifth of its pixels reach from the light end) beyond
// kArmInkFloor of the cell's contrast (against the level its darkest twentieth reaches), so that
// the light rims a phone's sharpening draws round strokes, which lift the paper level, do not
// count the paper under an F's missing arm as ink.  Negative for a cell outside the image, too
// small (narrower than 4 pixels or shorter than 8) or with no arm at its top.
double FootArmToTopArm(const CRawImage& image, const tagRECT& cell);
constexpr double kArmInkFloor = 0.15;
// Measured on glyphs read F with E among their candidates: an F of the real sets (phone frames,
// photographs, scans) at most 0.12, an E whose foot arm a blur faded at least 0.34.  FootToTopInk,
// which takes the stem's ink in as well, leaves them 0.69 and 0.54.  An F whose stem leans back
// (its foot right of its top, the stem found in the top quarter) or whose cell a shade darkens at
// the lower right measures more: of the capture model's check set's glyphs so read, 46 F's of
// some 2000 measure 0.2 or more, 31 of them under 0.3, and of 23 E's measuring 0.2 or more, one.
constexpr double kFootArmOfE = 0.3;
// A foot that holds no arm (FootArmToTopArm at most this): the F's of the capture model's check set
// that the names' second look made E measured 0 to 0.03, while an E's foot bar printed at a fifth
// of the ink's contrast measures 0.05 to 0.1 and at a third 0.19 to 0.24 (rendered, sharp and
// blurred), which only the second look tells.
constexpr double kNoFootArm = 0.04;
// An E's top arm against its foot arm (FootArmToTopArm under 1 / kTopArmOfE): an L has none.
constexpr double kTopArmOfE = 0.2;

// The readings of a zone line's characters (their boxes in image, 8 bits; image read, not
// changed), letters from `first` on: a letter read as F or I, with E or L among its first five
// candidates, takes E or L where its cell (its box's height, the line's pitch wide round its
// centre) holds right of the stem at its foot at least kFootArmOfE of the ink there at its top
// (E; FootArmToTopArm), or at its foot 1.6 times the ink at its top (L; FootToTopInk).  A letter
// read as L with E offered within a fifth of its distance takes E where its cell holds right of
// the stem at its top at least kTopArmOfE of the ink there at its foot (FootArmToTopArm under
// 1 / kTopArmOfE): an L has no arm at its top, and a blur down the page fades an E's three arms
// alike until the dictionaries' L learned from camera glyphs reads it nearer.  Held to near ties:
// taken wherever E is offered, a blind's or a lamp's shade at an L's top makes an E of 16 right
// L's of the capture model's check set.  Only that way round: a blur fades a bar, it never makes
// one.  A change swaps the two candidates; the positions changed are returned.
std::vector<size_t> SettleFootBars(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first);

// The other way round, for the letters from `first` on that a second look with the faint strokes
// darkened took (looked: their positions, SettleNameTies): an F that look made an E (the E now
// first, the F second) is an F again where its cell holds right of the stem at its foot no more
// than kNoFootArm of the ink there at its top (FootArmToTopArm, measured).  Darkening makes strokes
// of what is faint, and a shade or a sharpened rim under an F's missing arm is faint, but lies
// under the measure's floor; an E's foot bar printed faint does not.  The positions changed are
// returned.
std::vector<size_t> KeepFsWithoutAFootArm(const CRawImage& image, const std::vector<_OCR_RESULT*>& chars, size_t first,
                                          const std::vector<size_t>& looked);

}  // namespace frontend
