// The zone road's thresholds in one record (ZoneRoad.h names the stages), each with the reason for
// its value: a change of one is a change of the road, measured on every set as any other.
#pragma once

namespace frontend {

struct ZoneRoadParameters {
    // ---- Locate (PhotoZone.cpp) ----------------------------------------------------------------

    // The working copy's pixels at most: a photograph is reduced by the smallest whole factor that
    // brings it within them.  About a megapixel keeps a zone's characters of a page photographed
    // whole several working pixels high while the search stays fast at any camera's size.
    double workingPixels = 1.05e6;
    // A photograph under a quarter of the working size is enlarged by a whole factor, at most this:
    // a thumbnail's characters are a few pixels high, below the marks' smallest size, and more
    // than four times adds no detail the picture did not hold.
    int maxEnlargement = 4;

    // ---- Rectify (ZoneRoad.cpp) ----------------------------------------------------------------

    // The pitch the zone is cut at, in pixels: a little under the 2.54 mm of a 300 dpi scan's 30
    // pixels, at which the zone templates read.
    int cutPitch = 28;

    // ---- Normalise (ZoneNormalise.cpp) ---------------------------------------------------------

    // The grey is levelled by the local contrast where the ink's faintest tenth of cells keeps less
    // than this share of its usual contrast: a clean cut's cells stand near their usual contrast,
    // while glare or a shade over part of the zone leaves its characters there with a third of it
    // gone or more, which the recogniser reads badly at the cut's one grey level.
    double levelBelowFaintInk = 0.65;
    // Such a cut is levelled as under a shade (each pixel divided by the paper round it) where its
    // faintest cells keep at least this share of their usual contrast against their own paper
    // (faintShare): a shade darkens ink and paper alike and leaves that share as it was, while a
    // glare lifts the ink towards the paper and takes it away.
    double shadeFromFaintShare = 0.65;
    // The texture is cleared where the paper between and round the lines holds this many specks
    // a thousand pixels or more: a plain paper's noise leaves fewer, a laminate's speckles or a
    // printed dot pattern more, and the specks would be read as marks of the characters.
    double clearFromTexture = 1.6;
    // The middle greys are lightened where more than this share of the lines' rows is ink: a
    // zone's OCR-B leaves most of its rows paper, bold print or ink spread by blur fills them and
    // runs its characters together.
    double thinAboveInkShare = 0.5;
    // The gamma that lightens them: it raises the middle greys of spread ink towards the paper and
    // leaves the ink's core and the paper as they are.
    float thinningGamma = 0.5f;

    // ---- Read and Settle (ProcessZoneRoad.cpp) -------------------------------------------------

    // The mean distance of a reading's characters to their first candidates beyond which they are
    // no zone's characters: a zone's OCR-B, read the right way up under blur, glare or a slant,
    // stays well within it (and within it read half a turn round), print of other typefaces lies
    // beyond it.
    double glyphDistance = 500;
    // A character read farther than this from its first candidate is unsure, and calls for a
    // second reading with the other levelling (ZoneSecondReadings.h): of the characters of the
    // zones the road reads exactly, one in two hundred of a phone frame's and one in two thousand
    // of a photograph's lie beyond it; a C under a shade's edge read W, a filler under a blind's
    // shadow read 2, lie beyond it too.
    int unsureCharDistance = 450;
};

// The road's parameters as it reads.
inline constexpr ZoneRoadParameters kZoneRoad{};

}  // namespace frontend
