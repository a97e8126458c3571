// Small makers shared by the cropping suites: a frame line from its end points, a rectangle
// comparison that prints both sides, and a number line with its characters.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "crop/AutoCrop.h"
#include "detect/LineRecords.h"

namespace croptest {

// An engine whose work image is width x height.
struct SizedCrop : CAutoCrop {
    explicit SizedCrop(int width = 1000, int height = 700) {
        m_nWidth = width;
        m_nHeight = height;
    }
};

inline LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LIINE_INFO l;
    l.ptStart = {x1, y1};
    l.ptEnd = {x2, y2};
    return l;
}

inline ::testing::AssertionResult SameRect(const tagRECT& got, const tagRECT& want) {
    if (got.left == want.left && got.top == want.top && got.right == want.right && got.bottom == want.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.left << ", " << got.top << ", " << got.right << ", "
                                         << got.bottom << ") want (" << want.left << ", " << want.top << ", "
                                         << want.right << ", " << want.bottom << ")";
}

// A horizontal number line at (left, top): count characters w x h, step apart, as the direction
// judge leaves it (element 0 the line, then the characters).
inline std::vector<tagRECT> NumberLine(int64_t left, int64_t top, int count, int w, int h, int step) {
    std::vector<tagRECT> v{{left, top, left + (count - 1) * step + w, top + h}};
    for (int i = 0; i < count; ++i) v.push_back({left + i * step, top, left + i * step + w, top + h});
    return v;
}

}  // namespace croptest
