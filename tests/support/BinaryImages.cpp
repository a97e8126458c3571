/*
 * Builds 1-bit images from text or seeded random numbers, and reads them back as text or as
 * padding bytes, so a test can compare the pixels and the spare bits apart.
 */
#include "BinaryImages.h"

#include <random>

#include "TestSupport.h"

namespace testsupport {

CRawImage BinaryFromRows(const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    return MakeImage(width, height, 1, [&](int x, int y, int) { return rows[y][x] == '#' ? 1 : 0; });
}

std::vector<std::string> RowsOf(const CDib& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.m_nHeight; ++y) {
        std::string row;
        for (int x = 0; x < image.m_nWidth; ++x) row += Black(image, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

CRawImage RandomBinary(int width, int height, double density, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution black(density);
    CRawImage image = MakeImage(width, height, 1, [&](int, int, int) { return black(rng) ? 1 : 0; });
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        // Starts at the first bit past the picture, so a 10-pixel row stored in 4 bytes has bits
        // 10 to 31 drawn.
        for (int x = width; x < image.m_nRowBytes * 8; ++x) {
            if (rng() & 1) row[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        }
    }
    return image;
}

std::vector<unsigned char> PaddingOf(const CDib& image) {
    std::vector<unsigned char> padding;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* row = image.m_ppRows[y];
        const int used = image.m_nWidth >> 3;
        const int spare = image.m_nWidth & 7;
        // At width 10, used is 1 and spare is 2, so the mask 0x3F keeps the low six bits of byte 1
        // and the loop goes on from byte 2.
        if (spare) padding.push_back(static_cast<unsigned char>(row[used] & (0xFF >> spare)));
        for (int i = used + (spare ? 1 : 0); i < image.m_nRowBytes; ++i) padding.push_back(row[i]);
    }
    return padding;
}

}  // namespace testsupport
