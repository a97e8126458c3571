// The half-turn vote that both orientation judges use (the kernel's upside-down stage and the
// image-processing interface's judge).  Every character is read twice: upright, and in the image
// turned by a half turn at the mirrored rectangle; the two readings of a pair are compared.
//
//   Margin        1 - d0 / d1 of a reading; 0 without a second distance (never confident)
//   Confident     a margin above 0.2 (single precision)
//   InSet         code 0 (an empty reading) belongs to every set; other codes below 128 by the
//                 set's characters
//   SingleLine    one text line decides alone: of the pairs without a look-alike, the more
//                 confident reading votes when it is confident and a digit, Latin letter or
//                 Chinese character; 4 or more votes and 5 times the other side's decide; fewer
//                 than 5 pairs never decide
//   Weights       the more confident side (the upright one on equal first distances) adds 1 for
//                 an upright letter or digit, else 2, when it is confident; pairs whose readings
//                 are both farther than 20000 are left out
// The evidence lists, when given, receive the rectangles of the readings that voted (SingleLine)
// or that would count (Weights: confident or first distance below 5000, and a voting code).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {
namespace orientation {

// Characters that read the same, or as another character, after a half turn.
extern const char kLookAlikes[];

struct Evidence {
    std::vector<tagRECT>* upright = nullptr;
    std::vector<tagRECT>* turned = nullptr;
};

double Margin(const _OCR_RESULT& reading);
bool Confident(const _OCR_RESULT& reading);
bool InSet(uint16_t code, const char* set);
bool IsEngDigChar(uint16_t code);
bool IsChineseChar(uint16_t code);

// True when the line decides; upsideDown is written only then.
bool SingleLine(const std::vector<_OCR_RESULT>& upright, const std::vector<_OCR_RESULT>& turned, bool& upsideDown,
                Evidence evidence = {});
// Adds to both weights.
void Weights(const std::vector<_OCR_RESULT>& upright, const std::vector<_OCR_RESULT>& turned, int& uprightWeight,
             int& turnedWeight, Evidence evidence = {});

}  // namespace orientation
}  // namespace libRURuzuKernal
