// The glyphs the zone road cuts out of an image, labelled by the text printed there: the harvest
// the zone dictionaries learn from (tools/learn/learn_zone.cpp).
//
//   HarvestZone   an image loaded into the front end is read by the road's own stages: Locate,
//                 Rectify, Normalise, the layout's zone template read (with the road's second
//                 readings by measure, which keep the better reading), but none of the Settle
//                 stage's mends; each character of a line whose boxes number its printed length is
//                 cut from the work image its kernel read, packed and prepared as the zone
//                 recogniser is handed it (CGrayChar::RecogChar, CGrayOCRB::PrepareChar), and
//                 labelled by the printed character.  The line's boxes are the binarisation's
//                 own (no faint place is cut: fixedpitch::OrdinaryCutOnly), and a cut lit flat is
//                 brought to its lines as it stands (ZoneFit::kLinesAsTheyStand).  A line whose count
//                 is off gives nothing, nor does one whose reading shares fewer than half its
//                 characters with the print (its boxes cut out of place: a zone read turned half
//                 round, a line of another zone), nor a glyph whose ten candidates do not offer
//                 its printed character (a box cut out of place: half a glyph and half its
//                 neighbour, a speck).
//   Sample files  records as CGrayChar::SavePnt writes them (u16 length, u16 code, height, width,
//                 grey rows), read back by ReadSamples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"

namespace learn {

struct HarvestedGlyph {
    char32_t code = 0;  // the printed character
    size_t position = 0;  // its place in the zone's lines, one after another (not in sample files)
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width bytes a row, prepared as the recogniser matches them
    _OCR_RESULT read{};                 // the reading's result for the glyph as the kernel gave it
};

struct HarvestCount {
    int zones = 0;        // images whose zone was read in a layout fitting the print
    int lines = 0;        // printed lines
    int linesKept = 0;    // lines whose boxes numbered their length and stood in place
    int glyphs = 0;       // glyphs harvested
};

// The glyphs of the zone printed as `lines` (two of 44 or 36, three of 30) in `image` (8 or 24
// bits), read by the front end (MainProcess, opened on a data directory with the zone templates
// and dictionaries); appended to out.  The front end's image set is replaced.
void HarvestZone(const CRawImage& image, const std::vector<std::string>& lines, std::vector<HarvestedGlyph>& out,
                 HarvestCount& count);

// Appends glyphs to a sample file; false when it cannot be written.
bool AppendSamples(const std::string& path, const std::vector<HarvestedGlyph>& glyphs);
// The glyphs of a sample file (codes and pixels); false when it cannot be read or is cut short.
bool ReadSamples(const std::string& path, std::vector<HarvestedGlyph>& out);

}  // namespace learn
