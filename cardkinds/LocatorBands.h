// The choice among the bands beside a located card where a second card may lie.
#pragma once

#include <cstddef>
#include <vector>

namespace cardkinds {

// Index of the band with the highest grey deviation.  The running best is kept truncated to an
// int and starts at 0; a band wins only with a deviation above it; band 0 wins when none does
// (deviations 30.7 then 30.5: the best is 30 after the first, and the second wins).
inline size_t PickBand(const std::vector<float>& deviations) {
    size_t winner = 0;
    int best = 0;
    for (size_t i = 0; i < deviations.size(); ++i)
        if (deviations[i] > float(best)) {
            best = int(deviations[i]);
            winner = i;
        }
    return winner;
}

}  // namespace cardkinds
