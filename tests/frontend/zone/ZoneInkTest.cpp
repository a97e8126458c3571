// The ink of a zone's grey: the running maxima give every pixel the ink the paper beside it gives
// it pixel by pixel.
#include "frontend/zone/ZoneInk.h"

#include <gtest/gtest.h>

#include <cstdint>

// Greys of paper, strokes, a shadow's edge and noise, of sizes from one pixel to wider and taller
// than the reach, at reaches from 1 to past the image: each pixel's ink is InkAt's.
TEST(ZoneInk, RunningMaximaGiveEveryPixelItsInk) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {3, 2}, {17, 5}, {64, 40}, {130, 33}};
    uint32_t state = 11;
    for (const auto& size : sizes) {
        CRawImage grey;
        ASSERT_TRUE(grey.Init(size.width, size.height, 8, 300));
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                state = state * 1664525u + 1013904223u;
                int v = 220 + static_cast<int>((state >> 24) % 21) - 10;
                if (x % 9 < 2 || y % 7 == 3) v -= 150;  // strokes and bars
                if (x > size.width / 2) v = v * 2 / 3;  // a shadow's edge
                grey.m_ppRows[y][x] = static_cast<unsigned char>(v < 0 ? 0 : v);
            }
        for (const int64_t reach : {1, 2, 5, 9, 200}) {
            const frontend::InkImage ink = frontend::InkOf(grey, reach);
            ASSERT_EQ(ink.width, size.width);
            ASSERT_EQ(ink.height, size.height);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    ASSERT_EQ(ink.ink[static_cast<size_t>(y) * size.width + x], frontend::InkAt(grey, x, y, reach))
                        << size.width << "x" << size.height << " reach " << reach << " at " << x << "," << y;
        }
    }
}

// No ink of an empty image, of one not of 8 bits, or at a negative reach; a reach far past the
// image gives what the image's own size gives.
TEST(ZoneInk, NoInkOfWhatIsNoGreyAndAReachPastTheImageIsTheImages) {
    CRawImage empty, colour, grey;
    ASSERT_TRUE(colour.Init(8, 4, 24, 300));
    ASSERT_TRUE(grey.Init(9, 5, 8, 300));
    for (int y = 0; y < grey.m_nHeight; ++y)
        for (int x = 0; x < grey.m_nWidth; ++x) grey.m_ppRows[y][x] = static_cast<unsigned char>((x * 37 + y * 91) % 256);
    EXPECT_TRUE(frontend::InkOf(empty, 3).ink.empty());
    EXPECT_TRUE(frontend::InkOf(colour, 3).ink.empty());
    EXPECT_TRUE(frontend::InkOf(grey, -1).ink.empty());
    EXPECT_EQ(frontend::InkOf(grey, int64_t{1} << 40).ink, frontend::InkOf(grey, 9).ink);
}
