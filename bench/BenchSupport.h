#pragma once
#include "foundation/image/RawImage.h"

// Fills every byte of the image with pseudo-random values.
void FillNoise(CRawImage& image, unsigned seed = 1);

// Resident set size in kilobytes, from /proc/self/statm.
long ResidentKilobytes();
