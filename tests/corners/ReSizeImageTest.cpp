// The target-size scaler.
#include <gtest/gtest.h>

#include "corners/ReSizeImage.h"

namespace {

// Checks a scaler that brings an image near a target size by a whole-number ratio and rewrites the
// image in place. Pattern supplies images with predictable bytes; a test passes them to Process,
// then reads the new size from the image and the chosen ratio from the scaler. A ratio of 2 or
// more multiplies both sides, and one of -2 or less divides them.
CRawImage Pattern(int w, int h, int bits = 8) {
    CRawImage image;
    image.Init(w, h, bits, 300);
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < w * bits / 8; ++b) image.m_ppRows[y][b] = static_cast<unsigned char>((b * 7 + y * 13) % 256);
    return image;
}

TEST(TargetSizeScaler, SizesAndRatiosByTable) {
    const struct {
        int w, h, targetW, targetH;
        int outW, outH, ratio;
    } cases[] = {
        {640, 480, 1280, 960, 1280, 960, 2},     {2560, 1920, 1280, 960, 1280, 960, -2},
        {900, 700, 1280, 960, 900, 700, 1},      {1600, 1280, 1280, 960, 1600, 1280, 0},
        {1500, 1100, 1280, 960, 1500, 1100, 0},  {1000, 700, 640, 480, 500, 350, -2},
        {1707, 1280, 1280, 960, 1707, 1280, -1},
    };
    for (const auto& c : cases) {
        ReSizeImage scaler;
        scaler.SetReSizeParams(c.targetW, c.targetH);
        CRawImage image = Pattern(c.w, c.h);
        EXPECT_EQ(scaler.Process(&image), 1) << c.w;
        EXPECT_EQ(image.m_nWidth, c.outW) << c.w;
        EXPECT_EQ(image.m_nHeight, c.outH) << c.w;
        // Ratios 1, 0 and -1 leave the size alone, so the size checks cannot tell those rows
        // apart: 1500 x 1100 must give 0, and 1707 x 1280 must give -1.
        EXPECT_EQ(scaler.m_nResizeRatio, c.ratio) << c.w;
        EXPECT_FLOAT_EQ(scaler.GetResizeRatio(), static_cast<float>(c.ratio));
    }
}

TEST(TargetSizeScaler, EnlargementKeepsSourceSamplesOnTheGrid) {
    for (int bits : {8, 24}) {
        ReSizeImage scaler;
        scaler.SetReSizeParams(90, 60);
        CRawImage source = Pattern(30, 20, bits);
        // Process overwrites its argument, so the comparison below needs the source kept apart.
        CRawImage image(source);
        ASSERT_EQ(scaler.Process(&image), 1);
        ASSERT_EQ(scaler.m_nResizeRatio, 3);
        ASSERT_EQ(image.m_nWidth, 90);
        ASSERT_EQ(image.m_nBitCount, bits);
        const int ch = bits / 8;
        // In 24 bits, source pixel (2, 1) starts at byte 6 of row 1 and must turn up at byte 18 of
        // row 3.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int c = 0; c < ch; ++c)
                    ASSERT_EQ(image.m_ppRows[3 * y][3 * x * ch + c], source.m_ppRows[y][x * ch + c]) << x << "," << y;
        // Between grid points the value lies between its neighbours.
        const int a = source.m_ppRows[0][0], b = source.m_ppRows[0][ch];
        const int mid = image.m_ppRows[0][ch];
        EXPECT_GE(mid, std::min(a, b));
        EXPECT_LE(mid, std::max(a, b));
    }
}

TEST(TargetSizeScaler, RefusalsAndOneBitImages) {
    ReSizeImage scaler;
    EXPECT_EQ(scaler.Process(nullptr), 0);
    CRawImage empty;
    EXPECT_EQ(scaler.Process(&empty), 0);
    EXPECT_EQ(scaler.CalReSizeRatio(), 0);
    CRawImage small;
    small.Init(100, 80, 1, 300);
    EXPECT_EQ(scaler.Process(&small), 0);
    EXPECT_EQ(small.m_nBitCount, 1);
    EXPECT_EQ(small.m_nWidth, 100);
    CRawImage big;
    big.Init(4000, 3000, 1, 300);
    EXPECT_EQ(scaler.Process(&big), 1);
    // 4000 / 3 truncates to 1333.
    EXPECT_EQ(big.m_nWidth, 1333);
    EXPECT_EQ(big.m_nBitCount, 8);
    EXPECT_FALSE(scaler.ResizeImage(&big, 0.0f));
    EXPECT_EQ(scaler.SetReSizeRatio(-2.7f), 1);
    // The fraction is cut toward zero; rounding would give -3.
    EXPECT_EQ(scaler.m_nResizeRatio, -2);
    CRawImage image = Pattern(320, 240);
    scaler.Process(&image);
    EXPECT_EQ(scaler.CalReSizeRatio(), 1);
    // The -2 set by hand does not survive Process followed by CalReSizeRatio.
    EXPECT_EQ(scaler.m_nResizeRatio, 1);
}

}  // namespace
