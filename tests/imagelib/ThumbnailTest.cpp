// Thumbnail sizes, block means against a direct reference, enlarging, 1-bit sources, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "TestSupport.h"
#include "imagelib/Thumbnail.h"
#include "imagelib/filter/ColorAdjuster.h"

using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

CRawImage Thumb(CRawImage& source, int cx, int cy, int* result = nullptr) {
    CRawImage out;
    CCreatThumbImage thumb(&source);
    thumb.SetSize(tagSIZE{cx, cy});
    const int r = thumb.ProcessTo(&out);
    if (result) *result = r;
    return out;
}

// The thumbnail computed pixel by pixel: the mean of the max((int)a, 1)-sided block at
// ((int)(a i), (int)(a j)), cut at the image's edge, then auto contrast.
CRawImage Reference(const CRawImage& src, int outWidth, int outHeight, float s) {
    const float a = 1.0f / s;
    const int n = std::max(static_cast<int>(a), 1);
    const int channels = src.m_nBitCount / 8;
    CRawImage out = MakeImage(outWidth, outHeight, src.m_nBitCount, [&](int i, int j, int c) {
        const int x0 = static_cast<int>(a * static_cast<float>(i)), y0 = static_cast<int>(a * static_cast<float>(j));
        long sum = 0, count = 0;
        for (int y = y0; y < std::min(y0 + n, src.m_nHeight); ++y) {
            for (int x = x0; x < std::min(x0 + n, src.m_nWidth); ++x, ++count) sum += src.m_ppRows[y][x * channels + c];
        }
        return static_cast<int>(sum / count);
    });
    CColorAdjuster(&out).autoContrast(nullptr);
    return out;
}

}  // namespace

TEST(CreatThumbImage, SizesAndBlockMeans) {
    std::mt19937 rng(5);
    const CRawImage colour = MakeImage(400, 300, 24, [&](int, int, int) { return static_cast<int>(rng() % 256); });
    struct Case { int cx, cy, width, height; float s; };
    // 4 x 4 blocks; one pixel in 1.6 (no division by 2.56); enlarging by 2 (no zeros).
    const Case cases[] = {{100, 100, 100, 75, 0.25f}, {250, 250, 250, 187, 0.625f}, {800, 800, 800, 600, 2.0f},
                          {1000, 150, 200, 150, 0.5f}};
    for (const Case& c : cases) {
        CRawImage source(colour);
        int result = 0;
        const CRawImage out = Thumb(source, c.cx, c.cy, &result);
        ASSERT_EQ(result, 1) << c.cx;
        EXPECT_EQ(out.m_nWidth, c.width);
        EXPECT_EQ(out.m_nHeight, c.height);
        EXPECT_EQ(out.m_nBitCount, 24);
        EXPECT_TRUE(SamePixels(out, Reference(colour, c.width, c.height, c.s))) << c.cx;
        EXPECT_TRUE(SamePixels(source, colour));
    }

    // A uniform image has nothing to stretch: every size keeps its level, enlarging included.
    for (int cx : {100, 250, 800}) {
        CRawImage flat = MakeImage(400, 300, 8, [](int, int, int) { return 200; });
        const CRawImage out = Thumb(flat, cx, cx);
        EXPECT_TRUE(SamePixels(out, MakeImage(out.m_nWidth, out.m_nHeight, 8, [](int, int, int) { return 200; })))
            << cx;
    }
}

TEST(CreatThumbImage, BinarySourceBecomesGrey) {
    // Left half black: the thumbnail of a 1-bit source is 8-bit, and the source is left grey.
    CRawImage binary = MakeImage(64, 32, 1, [](int x, int, int) { return x < 32 ? 1 : 0; });
    const CRawImage out = Thumb(binary, 16, 16);
    EXPECT_EQ(binary.m_nBitCount, 8);
    EXPECT_EQ(binary.m_ppRows[0][0], 0);
    EXPECT_EQ(binary.m_ppRows[0][40], 255);
    ASSERT_EQ(out.m_nBitCount, 8);
    EXPECT_EQ(out.m_nWidth, 16);
    EXPECT_EQ(out.m_nHeight, 8);
    EXPECT_EQ(out.m_ppRows[3][7], 0);
    EXPECT_EQ(out.m_ppRows[3][8], 255);

    // In place: the source becomes its thumbnail.
    CRawImage inPlace = MakeImage(64, 32, 1, [](int x, int, int) { return x < 32 ? 1 : 0; });
    CCreatThumbImage thumb(&inPlace);
    thumb.SetSize(tagSIZE{16, 16});
    EXPECT_EQ(thumb.Process(), 1);
    EXPECT_TRUE(SamePixels(inPlace, out));
}

TEST(CreatThumbImage, Refusals) {
    const CRawImage grey = MakeImage(40, 30, 8, [](int x, int y, int) { return x * 6 + y; });
    const CRawImage sentinel = MakeImage(3, 3, 8, [](int, int, int) { return 9; });
    struct Case { int cx, cy; };
    // No pixel left (zero, negative, too small a size).
    for (const Case& c : {Case{0, 10}, Case{10, -4}, Case{-10, -10}, Case{1, 0}}) {
        CRawImage source(grey), dst(sentinel);
        CCreatThumbImage thumb(&source);
        thumb.SetSize(tagSIZE{c.cx, c.cy});
        EXPECT_EQ(thumb.ProcessTo(&dst), 0) << c.cx << "," << c.cy;
        EXPECT_TRUE(SamePixels(dst, sentinel));
    }
    CRawImage empty, source(grey), dst(sentinel);
    CCreatThumbImage onEmpty(&empty);
    onEmpty.SetSize(tagSIZE{10, 10});
    EXPECT_EQ(onEmpty.ProcessTo(&dst), 0);
    CCreatThumbImage onSource(&source);
    onSource.SetSize(tagSIZE{10, 10});
    EXPECT_EQ(onSource.ProcessTo(nullptr), 0);
    EXPECT_EQ(onSource.ProcessTo(&source), 0);
    EXPECT_TRUE(SamePixels(source, grey));
    EXPECT_TRUE(SamePixels(dst, sentinel));
}
