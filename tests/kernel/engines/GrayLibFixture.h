// Fixtures of the recognition-kernel suites: small dictionaries built through the dictionary
// writer's own library, and image regions over rendered characters.
#pragma once

#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/OcrRegion.h"
#include "tools/libmaker/GrayLibMaker.h"

namespace graylibtest {

// An OCR-B dictionary of the zone characters: the zone dictionary's model (ZoneDictionary.h).
const libmaker::GrayLibModel& ZoneModel();
// A dictionary of digits and capitals drawn in DejaVu Sans only.
const libmaker::GrayLibModel& SansModel();

// A hand-made mode-513 dictionary of 48 projected features whose projection passes the first
// 48 raw features through (projected value = raw + 128), an L1 distance table and one cluster
// holding every class in order.  Templates are filled by the caller.
struct TinyClass {
    uint16_t code;
    int fill;            // every template value
    uint16_t mask = 1;
    int16_t bias = 0;
};
libmaker::GrayLibModel TinyModel(const std::vector<TinyClass>& classes);

// Writes the model under `dir` (which ends with '/') as `file`; fails the test when it cannot.
void WriteLib(const libmaker::GrayLibModel& model, const std::string& dir, const std::string& file);

// A region over an 8-bit image (rows of the image, whole-image size) reading `box`.
OCR_REGION RegionOf(const CRawImage& image, const tagRECT& box);

// A packed glyph copied into an 8-bit image with a white border of `margin` pixels; box is its
// ink box in the image.
CRawImage PlaceGlyph(const libmaker::PackedGlyph& glyph, int margin, tagRECT& box);

// Data directory (ending with '/') of the running test.
std::string DataDir();

}  // namespace graylibtest
