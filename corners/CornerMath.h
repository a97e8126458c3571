// Numeric helpers of the corner confirmation and region checks: truncation of doubles to ints
// that cannot overflow, and 32-bit products that wrap as the checks' integer arithmetic does.
#pragma once

#include <climits>
#include <cstdint>

#include "foundation/image/Geometry.h"

namespace corners {

// Truncation toward zero, saturated at the int range (NaN gives 0).
inline int TruncToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

inline int64_t TruncToInt64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// The product of two 32-bit ints on the low 32 bits.
inline int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * b));
}

// Crossing of the line p1-p2 with the line p3-p4 by the corner roads' rule (directions and their
// products as 32-bit ints, the crossing in doubles rounded by adding 0.5 and truncating; a
// vertical first line takes y by integer division); false for parallel lines.
bool CrossLines(tagPOINT p1, tagPOINT p2, tagPOINT p3, tagPOINT p4, int& x, int& y);

}  // namespace corners
