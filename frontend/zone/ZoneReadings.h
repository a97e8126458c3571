// What the Settle stage asks of a zone line's readings, shared by its measures.
#pragma once

#include <vector>

#include "kernel/template/OutPutResult.h"
#include "kernel/template/RecogResult.h"

namespace frontend {

// The character readings of a zone line, one per character of its text; empty when they are not.
inline std::vector<_OCR_RESULT*> ZoneLineReadings(libRURuzuKernal::COutPutResult& line) {
    std::vector<_OCR_RESULT*> out;
    for (libRURuzuKernal::CRecogUnit& unit : line.vecFieldUnit)
        for (_OCR_RESULT& r : unit.recogInfo.vecResult) out.push_back(&r);
    if (out.size() != line.strResult.size()) out.clear();
    return out;
}

// Whether a candidate at `distance` is offered within a fifth of the first's `best`: a near tie.
constexpr bool WithinAFifth(int best, int distance) { return distance > 0 && 5 * (distance - best) < distance; }

}  // namespace frontend
