// Small operations on recognised characters (_OCR_RESULT) shared by the field checks.
//
//   PromoteCandidate  candidate k becomes the first: codes and distances 0 and k are exchanged
//   ClampedRect       the character's rectangle with every coordinate clamped to the coordinate
//                     limit, so that sums of widths and gaps cannot overflow
//   CodeText          the first candidate codes as wide text
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/image/Geometry.h"
#include "kernel/template/RecogResult.h"

namespace libRURuzuKernal {

inline void PromoteCandidate(_OCR_RESULT& r, int k) {
    std::swap(r.wCandidate[0], r.wCandidate[k]);
    std::swap(r.wDistance[0], r.wDistance[k]);
}

inline tagRECT ClampedRect(const tagRECT& r) {
    return tagRECT{ClampCoordinate(r.left), ClampCoordinate(r.top), ClampCoordinate(r.right), ClampCoordinate(r.bottom)};
}

inline std::wstring CodeText(const std::vector<_OCR_RESULT>& chars) {
    std::wstring text;
    for (const _OCR_RESULT& r : chars) text.push_back(static_cast<wchar_t>(r.wCandidate[0]));
    return text;
}

}  // namespace libRURuzuKernal
