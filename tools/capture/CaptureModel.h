// The capture model: machine-readable zones of random content printed as printers vary them and
// photographed as phone cameras give them.  The zone dictionaries learn from what the Read stage
// cuts out of these captures (seeds of kLearnSeeds); the check set (bench/bench_capture_check)
// measures the reading on others (seeds of kCheckSeeds) that nothing ever learns from.
//
// A capture is drawn from its seed alone (same seed, same bytes, on any thread and in any order):
//   content   a random zone of one of the layouts TD1, TD2, TD3, MRV-A, MRV-B (ZoneContent.h)
//   print     OCR-B at the ICAO pitch, its weight, width and edges varied: a laser printer's
//             clean strokes, an inkjet's ragged ones, or embossed strokes (a dark outline round
//             a light inside); on tinted paper with a guilloche and other print above the zone
//   camera    perspective, slant or a turned page, glyphs 10 to 40 pixels tall, defocus, motion
//             blur, a phone's sharpening rims, sensor noise (strong in low light), a colour cast
//             or coloured light, blinds' shadows and a lamp's gradient across the lines, glare,
//             and JPEG blocks
// The capture is the zone with a margin of the page round it (at most kMaxCaptureWidth pixels
// wide): what a reader has to find and read, small enough to read thousands.
//
// The tags name what was applied: the printing ("laser", "inkjet" or "embossed", with "bold",
// "light", "wide", "narrow" where the weight or width departs from the face's), the camera's
// effects that were drawn ("perspective", "slant", "turned", "small" for glyphs under 14 pixels,
// "defocus", "motion", "sharpen", "jpeg" for a quality under 60, "lowlight", "cast",
// "coloured-light", "blinds", "lamp", "glare").  A capture without a tagged camera effect still
// has the mild blur, noise and JPEG of every camera.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace capture {

// Seeds [first, end).  The learner draws from kLearnSeeds, the check set from kCheckSeeds: the
// ranges never meet, so no capture of the check set is ever learned from.
struct SeedRange {
    uint64_t first, end;
};
constexpr SeedRange kLearnSeeds = {0, uint64_t{1} << 40};
constexpr SeedRange kCheckSeeds = {uint64_t{1} << 40, (uint64_t{1} << 40) + (uint64_t{1} << 24)};

constexpr int kMaxCaptureWidth = 1600;

// Every tag a capture may carry, printing first.
const std::vector<std::string>& CaptureTags();

struct CaptureOptions {
    std::string kind;         // a layout ("TD1", "TD2", "TD3", "MRV-A", "MRV-B"); empty: drawn
    double glyphHeight = 0;   // the capitals' height in pixels of the capture; 0: drawn (10..40)
    // Empty: every effect is drawn by its own chance.  Otherwise exactly these tags are applied
    // (a printing tag among them chooses the printer, "laser" by default) and nothing else: no
    // blur, noise, light or JPEG that is not listed, a level page seen square on, filling the
    // capture.
    std::vector<std::string> only;
};

struct Capture {
    CRawImage image;                  // 24-bit
    std::vector<unsigned char> jpeg;  // the JPEG file image was decoded from (empty without JPEG)
    std::string kind;                 // "TD1", "TD2", "TD3", "MRV-A", "MRV-B"
    std::vector<std::string> lines;   // the zone as printed
    std::vector<std::string> effects; // tags of what was applied, in CaptureTags() order
    double glyphHeight = 0;           // the capitals' height in the capture, pixels
};

// The capture of a seed.  Its image is empty when the OCR-B or DejaVu Sans face is not installed.
Capture MakeCapture(uint64_t seed, const CaptureOptions& options = {});

}  // namespace capture
