// The grey character matcher: features of a packed grey character (GrayFeature.h), projected
// into the dictionary's space, a coarse search over cluster centres, a fine search over the
// allowed classes of the six nearest clusters, and the ten best distinct codes with their
// distances (smaller is better).  Empty slots hold code 0xFFFF and distance 60000.
#pragma once

#include <cstdint>

#include "kernel/engines/GrayDictionary.h"

namespace libRURuzuKernal {

constexpr uint16_t kGrayEmptyCode = 0xFFFF;
constexpr uint16_t kGrayEmptyDistance = 60000;

// Reads one packed character (height rows of width bytes, 8-bit grey) and writes ten candidates
// and ten distances, best first.  Always returns 0.  A dictionary whose feature mode has no
// extraction (anything but 513 and 514), or a character whose features cannot be computed,
// answers ten empty slots.
int RecogGrayChar(const unsigned char* packed, int height, int width, uint16_t* candidates, uint16_t* distances,
                  const GrayDictionary& dict);

// Classifies raw features (dict.t values): ten codes into candidates, ten distances.
void MatchGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint16_t* candidates, uint16_t* distances);

// The projection alone: dict.u values from 1 to 255.
void ProjectGrayFeature(const int16_t* raw, const GrayDictionary& dict, uint8_t* projected);

}  // namespace libRURuzuKernal
