// Shared helpers of the benchmark programs (synthetic inputs).
#include "BenchSupport.h"

#include <unistd.h>

#include <fstream>
#include <random>

void FillNoise(CRawImage& image, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < image.m_nHeight; ++y) {
        unsigned char* row = image.m_ppRows[y];
        for (int x = 0; x < image.m_nRowBytes; ++x) row[x] = static_cast<unsigned char>(rng());
    }
}

long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
