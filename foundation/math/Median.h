// The median of a list of measures.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace foundation {

// The middle value of `values` (the upper of the two middle ones of an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

}  // namespace foundation
