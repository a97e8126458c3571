// Statistics shared by the run-structure thresholds CConThld and CFuzz.
//
//   DarkRunHistogram  lengths of the dark runs (pixels below a threshold) of an image
//   ClassMoments      cumulative weights and first moments of a histogram, for two-class splits
#pragma once

#include <array>
#include <cstdint>

using RunLengthHisto = std::array<int64_t, 256>;

// Scans the image row by row, left to right: a counter grows over pixels below threshold; each
// pixel at or above it counts the counter's value (when below 256) and resets it.  The counter
// carries over from the end of a row to the start of the next; the run still open at the end
// of the image is not counted; a light pixel after a light pixel counts a run of length 0.
RunLengthHisto DarkRunHistogram(unsigned char* const* rows, int64_t width, int64_t height, int threshold);

// For t = 0 .. levels - 1: weight[t] = (pixels at levels 0 .. t) / total and
// moment[t] = (sum of level x count over 0 .. t) / total.  total must be positive.
void ClassMoments(const int64_t* hist, int levels, double total, double* weight, double* moment);
