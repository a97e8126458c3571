// Scanline flood fill of a 1-bit image: every pixel 4- or 8-connected to the seed that has the
// seed's value takes the opposite value.  Runs are painted whole; each stretch of matching pixels
// beside a painted run in the rows above and below is pushed once.  onRun(first, end, row) is
// called for every painted run, columns [first, end).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "imagelib/components/BinaryRow.h"

namespace binrow {

template <typename OnRun>
void ScanlineFill(unsigned char** rows, int width, int height, int seedX, int seedY, bool eight, OnRun&& onRun) {
    const bool target = IsBlack(rows[seedY], seedX);
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(seedX, seedY);
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        unsigned char* row = rows[y];
        if (IsBlack(row, x) != target) continue;  // reached twice: painted by the first visit
        int first = x;
        while (first > 0 && IsBlack(row, first - 1) == target) --first;
        int end = x + 1;
        while (end < width && IsBlack(row, end) == target) ++end;
        PaintSpan(row, first, end, !target);
        onRun(first, end, y);
        // Neighbours of the run: its own columns, and one more on each side when 8-connected.
        const int lo = eight ? std::max(first - 1, 0) : first;
        const int hi = eight ? std::min(end, width - 1) : end - 1;
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= height) continue;
            const unsigned char* next = rows[ny];
            for (int c = lo; c <= hi;) {
                if (IsBlack(next, c) != target) {
                    ++c;
                    continue;
                }
                int last = c;
                while (last < hi && IsBlack(next, last + 1) == target) ++last;
                stack.emplace_back(last, ny);
                c = last + 2;
            }
        }
    }
}

}  // namespace binrow
