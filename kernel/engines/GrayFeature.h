// Directional stroke features of one grey character, the feature space of the built-in grey
// recognisers' dictionaries.  The steps are integer arithmetic throughout, because dictionary
// templates were computed the same way:
//
//   1. scale the character towards a x a (block means down, linear interpolation up)
//   2. invert (ink bright), stretch the contrast between the 2% cuts of the histogram
//   3. normalise into a x a: centre of gravity on pixel (a/2, a/2), each half-axis stretched
//      to its side, the shorter side kept in proportion by the aspect table
//   4. Sobel gradients split between the two nearest of eight directions
//   5. spread (max of twice self and the eight neighbours), block sums, 5 x 5 weighted sampling
//      onto a c x c grid, integer square root of sum / 64
//
// Feature modes: 513 (a 39, b 13, c 7, 392 features) and 514 (a 18, b 9, c 5, 200 features).
// Features are ordered by direction (0 right, 1 right-up, 2 up ... 7 right-down), then zone row,
// then zone column; each is 0..254.
#pragma once

#include <cstdint>

namespace libRURuzuKernal {

constexpr int kGrayFeatureOutOfMemory = 4097;

// Number of features a mode produces: 392 for 513, 200 for 514, 0 for any other mode.
int GrayFeatureCount(int mode);

// Features of a packed grey character (w bytes per row, h rows; dark ink on light paper;
// w and h 1..255).  Pixels outside w x h read as 0.  Writes 8 x c x c values into features
// and returns 0; 4097 when a work image cannot be allocated (nothing written).
int ExtractGrayFeature(const unsigned char* packed, int w, int h, int a, int b, int c,
                       int16_t* features);

namespace grayfeature {
// The extraction and the matcher run their hot loops sixteen or eight values at a time with AVX2
// where the processor has it, answering exactly what the portable loops answer.  Tests turn them
// off (false) to compare the two; on by default.
void UseAvx2Loops(bool use);
// True when the AVX2 loops run: allowed, and the processor has AVX2.
bool Avx2Loops();
// Entry i of the aspect table: floor(100 x cube root of (1 + i / 10)), i in 0..99.
int AspectEntry(int i);
// Step 1 alone, for tests: the scaled image's size.
void ScaledSize(int w, int h, int a, int& outW, int& outH);
}  // namespace grayfeature

}  // namespace libRURuzuKernal
