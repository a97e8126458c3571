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
//             (the steps of tools/photodev/PhotoScene.h).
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
    // The zone's ink box in the frame: its top-left, top-right, bottom-right, bottom-left (top:
    // its first line's side).
    double zone[4][2] = {};

    // The conditions as a truth row's note: "frame WxH stored S angle A text T pitch P key K
    // light L glare G blur B noise N q Q dense D[ pairs N] zone x,y x,y x,y x,y".
    std::string Note() const;
};

// The photograph of a seed.
PagePhoto MakePagePhoto(uint64_t seed);

}  // namespace capture
