/*
 * Paints each pixel by the parity of its square's column plus row.
 */
#include "Checkerboard.h"

namespace testsupport {

CRawImage Checkerboard(int width, int height, int square) {
    CRawImage image;
    if (width < 1 || height < 1 || square < 1 || !image.Init(width, height, 8, 300)) return CRawImage();
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.m_ppRows[y];
        // With square 10, x 10 and y 0 give 1, light; x 10 and y 10 give 2, dark.
        for (int x = 0; x < width; ++x) row[x] = ((x / square + y / square) % 2) ? 215 : 40;
    }
    return image;
}

}  // namespace testsupport
