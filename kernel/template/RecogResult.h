// The per-character records that recognition items keep: one recognised character
// (_OCR_RESULT, as the recognition engines hand it over) and the kernel chosen to read it
// (KERNALINDEX).
#pragma once

#include <cstdint>

#include "foundation/image/Geometry.h"

// One recognised character.  The record crosses the recognition-kernel C interface by value and
// in arrays, so its layout is fixed: 72 bytes without gaps.
struct _OCR_RESULT {
    tagRECT rcChar;              // the character's rectangle in image pixels
    uint16_t wCandidate[10]{};   // candidate codes (UTF-16 code units), best first
    uint16_t wDistance[10]{};    // one distance per candidate; smaller is better
};
static_assert(sizeof(_OCR_RESULT) == 72, "_OCR_RESULT crosses the C interface");

namespace libRURuzuKernal {

// The kernel that read one character of a recognition item.
struct KERNALINDEX {
    int nMainType = -1;    // kernalMainType of the chosen kernel
    int nKernal = -1;      // index of the kernel in the item's kernel list; -1 asks for every kernel
    int nRatio = -1;       // index of the chosen character ratio within that kernel's list
    int nConfidence = -1;  // 0..100
};

}  // namespace libRURuzuKernal
