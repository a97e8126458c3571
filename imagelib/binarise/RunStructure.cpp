/*
 * Reduces an image to counts of its dark run lengths, and a histogram to cumulative shares and
 * moments, keeping no state between calls.
 */
#include "imagelib/binarise/RunStructure.h"

#include <cstddef>

RunLengthHisto DarkRunHistogram(unsigned char* const* rows, int64_t width, int64_t height, int threshold) {
    RunLengthHisto hist{};
    if (!rows) return hist;
    int64_t run = 0;
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* p = rows[y];
        for (int64_t x = 0; x < width; ++x) {
            if (p[x] < threshold) {
                ++run;
            } else {
                // With threshold 100, pixels 50 60 200 count one run of 2. Longer runs than 255
                // are dropped, not clamped.
                if (run < 256) ++hist[static_cast<size_t>(run)];
                run = 0;
            }
        }
    }
    return hist;
}

void ClassMoments(const int64_t* hist, int levels, double total, double* weight, double* moment) {
    // Cumulative integer sums divided once, so that the weight of the whole is exactly 1.
    int64_t count = 0, sum = 0;
    for (int t = 0; t < levels; ++t) {
        count += hist[t];
        sum += int64_t(t) * hist[t];
        // Counts 1 and 3 with total 4 give weights 0.25, 1 and moments 0, 0.75.
        weight[t] = static_cast<double>(count) / total;
        moment[t] = static_cast<double>(sum) / total;
    }
}
