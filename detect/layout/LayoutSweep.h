// The edge sweep that links rectangles to their nearest neighbours (blocks and text rows).
#pragma once

#include <functional>
#include <vector>

#include "detect/layout/AutoLayout.h"

namespace libIPLayout {

struct SweepEvent {
    int index;
    int coord;  // kept in full: 16-bit coordinates would wrap on wide pages
    int kind;   // 0 start edge, 1 end edge
};

// Start and end edges of the rectangles rectOf(0 .. n-1) (null: left out), sorted by
// coordinate, start before end.
std::vector<SweepEvent> SortedEvents(int n, const std::function<const tagRECT*(int)>& rectOf, bool horizontal);

// Sets slots 0 and 2 (horizontal) or 1 and 3 of linksOf(i) to the nearest overlapping neighbour.
void SweepLinks(const std::vector<SweepEvent>& ev, bool horizontal, const std::function<const tagRECT*(int)>& rectOf,
                const std::function<NEIGHBOR_LINK*(int)>& linksOf);

}  // namespace libIPLayout
