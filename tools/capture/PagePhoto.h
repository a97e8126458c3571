// Photographs of whole document pages: the check set of where the zone is found (bench/
// bench_page_photos), beside the capture model's zone captures (CaptureModel.h).
//
// A page photograph is drawn from its seed alone (same seed, same bytes, whatever the compiler
// and on any thread: every draw stands in a statement of its own):
//   page      a sample kind's page (tools/sampledata: passport TD3, visas MRV-A and MRV-B, cards
//             TD1 and TD2) with its portrait, printed fields and security print, the zone a
//             random one of its layout (ZoneContent.h, every check digit right) and the printed
//             fields the zone's; on tinted paper with a coloured guilloche over the whole page;
//   dense     on some pages, print above the page: pairs of OCR-B lines of 44 or 36 with filler
//             runs (their check digits failing), a ruled table, or rows of text;
//   stored    the page stored upright, sideways (a quarter turn either way) or upside down;
//   camera    a frame of 1920x1080 to 4032x3024 (portrait or landscape), the page turned by any
//             angle (most within 35 degrees, some by a further quarter or half turn), the zone's
//             pitch 10 to 40 pixels (as far as the page fits the frame), the far side up to 25%
//             shorter, a textured desk, uneven light, glare on a third, defocus, noise and JPEG
//             (the steps of tools/photodev/PhotoScene.h);
//   added     on 70% of the seeds, 5% each, one condition more (drawn from a stream of its own,
//             so that every other seed's photograph is the one made before they were added; the
//             seed's dense print is then none):
//     near-above, near-below, near-beside   2 to 4 pairs of zone-like lines (44 or 36, check
//             digits failing) 60 to 200 pixels over the zone's first line or under its last
//             (cleared of the page's print where they cover it, the sheet grown where they pass
//             its edge), or level with the zone 4 to 12 places left or right of it;
//     twin-cards   a card of three lines of 30 with another such card beside it, their zones on
//             the same lines 3 to 7 blank places apart, left or right (the truth the photograph's
//             own card, the other's zone in the note);
//     beside-lines   a passport's zone with two zone-like lines of 44 on its lines 6 places past
//             its end;
//     stray   a name in OCR-B of the zone's length 1.8 places (top to top) over its first line or
//             under its last, the zone at its own spacing;
//     stray-visa   the same beside a visa's zone (MRV-A) whose lines stand 4.3 capitals' heights
//             apart;
//     blur-12mp   a 4032x3024 frame (either way) with defocus of 2 to 3 pixels, the zone's pitch 20
//                 or more;
//     glare-turned   glare, a turn of 25 to 35 degrees either way (and the quarter or half turn
//             drawn) and the far side 20 to 25% shorter;
//     dim-small   the zone at a pitch of 10 to 12 in a frame of 3840x2160, 3264x2448, 4000x3000 or
//             4032x3024 (either way up) at any turn, blur 0.8 to 1 pixel, noise 2, no glare, in a
//             dark room (look dim: greys times 0.22) or a flat light (look flat: contrast times
//             0.4 about grey 150);
//     mark-before   the zone's last line measured short (its 10th to 12th places printed faint,
//             grey about 175) and a mark 0.12 to 0.3 of a pitch before its first glyph's ink
//             (look speck: a tenth of a pitch across; stroke: slanted, a capital's height, grey
//             80; rule: a short dash at mid-height, grey 80), the pitch 14 to 24;
//     on-print   the page lying on printed paper: columns of ordinary text (Latin, Greek,
//             Cyrillic, Chinese) turned 20 to 340 degrees from the page all round it, and a glare
//             band across the frame;
//     unknown-dates   the holder's birth month and day (look month-day: 83<<<<) or month alone
//             (look month: 74<<12) unknown, the check digits computed over the fillers, with 3 to
//             6 pairs of zone-like lines (as near-above and near-below) over or under the zone
//             (side above, below);
//     stray-lines   two or three names in OCR-B of the zone's length at the zone's own spacing,
//             all over it, all under it or both (side over, under, both).
// The seeds are kPagePhotoSeeds: neither the capture model's learning nor its check set, nor any
// seed the sample data learns from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/CaptureModel.h"

namespace capture {

constexpr SeedRange kPagePhotoSeeds = {uint64_t{1} << 41, (uint64_t{1} << 41) + (uint64_t{1} << 24)};
static_assert(kPagePhotoSeeds.first >= kLearnSeeds.end && kPagePhotoSeeds.first >= kCheckSeeds.end,
              "the page photographs' seeds lie past the capture model's learning and check seeds");

// The frames a page photograph is taken in (landscape; each also portrait).
struct FrameSize {
    int width, height;
};
const std::vector<FrameSize>& PagePhotoFrames();

struct PagePhoto {
    std::vector<unsigned char> jpeg;  // the photograph (empty when a face is not installed)
    int width = 0, height = 0;        // the frame
    std::string kind;                 // "TD1", "TD2", "TD3", "MRV-A", "MRV-B"
    std::vector<std::string> lines;   // the zone as printed
    // The conditions.
    int stored = 0;         // how the page was stored: 0, 90 (a quarter turn clockwise), 180, 270
    double angle = 0;       // the photograph's turn of the stored page, degrees clockwise
    double text = 0;        // the zone's lines' direction in the frame, degrees clockwise from
                            // the x axis, -180 .. 180 (stored turn and angle together)
    double pitch = 0;       // the zone's pitch in the frame (its lines' mean length over their
                            // characters), pixels
    double keystone = 0;    // how much shorter the far side is
    double light = 1, glare = 0, blur = 0, noise = 0;
    int quality = 0;
    std::string dense = "none";  // print above the page: "none", "lines", "table" or "text"
    int densePairs = 0;          // pairs of OCR-B lines ("lines")
    // The added condition: "none" or one of those the header names ("near-above", "twin-cards",
    // "stray", ...), on which side ("left", "right"; "over", "under", "both"; "above", "below"),
    // its look ("dim", "flat"; "speck", "stroke", "rule"; "month-day", "month"), how many pairs
    // ("near-...", "unknown-dates"), blank places ("twin-cards") or lines ("stray-lines"), the
    // mark's gap in pitches ("mark-before"), and the other card's zone ("twin-cards").
    std::string added = "none";
    std::string addedSide;
    std::string addedLook;
    int addedCount = 0;
    double addedGap = 0;
    std::vector<std::string> other;
    // The zone's ink box in the frame: its top-left, top-right, bottom-right, bottom-left (top:
    // its first line's side).
    double zone[4][2] = {};

    // The conditions as a truth row's note: "frame WxH stored S angle A text T pitch P key K
    // light L glare G blur B noise N q Q dense D[ pairs N][ added C[ side S][ look K][ near-pairs N]
    // [ blanks N][ places 1.8][ lines N][ gap G faint 10-12][ other L1|L2|L3]] zone x,y x,y x,y x,y".
    std::string Note() const;
};

// The photograph of a seed.
PagePhoto MakePagePhoto(uint64_t seed);

}  // namespace capture
