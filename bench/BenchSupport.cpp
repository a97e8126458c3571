// Shared helpers of the benchmark programs (synthetic inputs).
#include "BenchSupport.h"

#include <random>

void FillNoise(CRawImage& image, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < image.m_nRowBytes; ++x) row[x] = static_cast<unsigned char>(rng());
    }
}
