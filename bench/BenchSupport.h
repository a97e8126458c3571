#pragma once
#include <string>
#include <utility>
#include <vector>

#include "foundation/image/RawImage.h"

// Fills every byte of the image with pseudo-random values.
void FillNoise(CRawImage& image, unsigned seed = 1);

// Resident set size in kilobytes, from /proc/self/statm.
long ResidentKilobytes();

// Runs the registered benchmarks (command-line options as usual), then prints for each pair
// (ours, yardstick) of benchmark names the ratio of their fastest repetitions' real time per
// iteration, measured in this one run.  A pair with a benchmark that did not run is left out.
int RunWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs);
