// Red and black layers with the histogram threshold; descreening of rectangles at every depth
// against a block-by-block reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/filter/DescreenRect.h"
#include "imagelib/filter/LayerRedBlack.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

TEST(LayerRedBlack, HistogramThreshold) {
    // Paper peak at 230, ink peak at 20: the smoothed dark peak's tail reaches 0 at level 56.
    int h[256] = {};
    h[230] = 10000;
    h[20] = 2000;
    EXPECT_EQ(CLayerRedBlack::GetThreshold(h, 256), 56);

    // The only peak lies below 51: the least frequent level among 0 .. 10.
    int low[256] = {};
    for (int i = 0; i <= 10; ++i) low[i] = 100;
    low[7] = 3;
    low[30] = 5000;
    EXPECT_EQ(CLayerRedBlack::GetThreshold(low, 256), 7);

    int none[256] = {};
    EXPECT_EQ(CLayerRedBlack::GetThreshold(none, 256), 0);
    EXPECT_EQ(CLayerRedBlack::GetThreshold(nullptr, 256), 0);
    EXPECT_EQ(CLayerRedBlack::GetThreshold(h, 0), 0);
}

TEST(LayerRedBlack, SplitsRedAndDarkInk) {
    // Paper (230, 230, 230); dark ink 20 in the first 17 columns; a red stamp (30, 30, 200) in
    // column 30; on row 0 a dark red pixel and the two pixels at the edge of the red rule.
    auto pixel = [](int x, int y, int c) {
        if (x < 17) return 20;
        if (x == 30) return c == 2 ? 200 : 30;
        if (y == 0 && x == 40) return c == 2 ? 40 : 5;
        if (y == 0 && x == 42) return c == 2 ? 111 : 100;  // 1.1 x 100 < 111: red
        if (y == 0 && x == 43) return c == 2 ? 110 : 100;  // not red: grey level 103
        return 230;
    };
    CRawImage source = MakeImage(100, 120, 24, pixel), red, black;
    ASSERT_EQ(CLayerRedBlack(&source).Layer(&red, &black), 120 + 2);
    ASSERT_EQ(red.m_nBitCount, 1);
    ASSERT_EQ(black.m_nWidth, 100);
    EXPECT_EQ(red.m_nXDpi, 300);

    // The threshold of the levels: red pixels by their red byte, the others by grey level.
    int histogram[256] = {};
    histogram[20] = 17 * 120;
    histogram[200] = 120;
    histogram[40] = histogram[111] = histogram[103] = 1;
    histogram[230] = 100 * 120 - 17 * 120 - 120 - 3;
    const int threshold = CLayerRedBlack::GetThreshold(histogram, 256);
    EXPECT_GE(threshold, 40);
    EXPECT_LT(threshold, 103);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool isRed = x == 30 || (y == 0 && (x == 40 || x == 42));
            const bool isBlack = x < 17 || (y == 0 && x == 40);  // the dark red pixel is in both
            EXPECT_EQ(Black(red, x, y), isRed) << x << "," << y;
            EXPECT_EQ(Black(black, x, y), isBlack) << x << "," << y;
        }
    }

    CRawImage plain = MakeImage(20, 20, 24, [](int x, int, int) { return x < 4 ? 20 : 230; });
    EXPECT_EQ(CLayerRedBlack(&plain).Layer(&red, &black), 0);
    EXPECT_TRUE(SamePixels(red, MakeImage(20, 20, 1, [](int, int, int) { return 0; })));

    // Refused: the layers stay as they were.
    const CRawImage sentinel = testsupport::RandomBinary(9, 9, 0.5, 2);
    CRawImage grey = MakeImage(20, 20, 8, [](int, int, int) { return 9; }), r1(sentinel), b1(sentinel);
    EXPECT_EQ(CLayerRedBlack(&grey).Layer(&r1, &b1), 0);
    EXPECT_EQ(CLayerRedBlack(&source).Layer(&r1, &source), 0);
    EXPECT_EQ(CLayerRedBlack(&source).Layer(nullptr, &b1), 0);
    EXPECT_TRUE(SamePixels(r1, sentinel));
    EXPECT_TRUE(SamePixels(b1, sentinel));
    EXPECT_EQ(source.m_nBitCount, 24);
}

namespace {

// Descreening computed pixel by pixel from the source: inside the clipped rectangle a pixel takes
// its block's value; past the last whole block of a block row, that row's last block; below the
// last whole block row, the bottom-right whole block.  Without a whole block nothing changes.
CRawImage ReferenceDescreen(const CRawImage& src, tagRECT rect, int n) {
    const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, src.m_nWidth), bottom = std::min<int>(rect.bottom, src.m_nHeight);
    const int blocksX = std::max(right - left, 0) / n, blocksY = std::max(bottom - top, 0) / n;
    const int channels = std::max(src.m_nBitCount / 8, 1);
    auto original = [&](int x, int y, int c) {
        return src.m_nBitCount == 1 ? (Black(src, x, y) ? 1 : 0) : src.m_ppRows[y][x * channels + c];
    };
    auto blockValue = [&](int bx, int by, int c) {
        long sum = 0;
        for (int y = top + by * n; y < top + (by + 1) * n; ++y) {
            for (int x = left + bx * n; x < left + (bx + 1) * n; ++x) sum += original(x, y, c);
        }
        if (src.m_nBitCount == 1) return 2 * sum >= n * n ? 1 : 0;
        return static_cast<int>(sum / (n * n));
    };
    return MakeImage(src.m_nWidth, src.m_nHeight, src.m_nBitCount, [&](int x, int y, int c) {
        if (x < left || x >= right || y < top || y >= bottom || blocksX == 0 || blocksY == 0) return original(x, y, c);
        const int by = (y - top) / n;
        if (by >= blocksY) return blockValue(blocksX - 1, blocksY - 1, c);
        return blockValue(std::min((x - left) / n, blocksX - 1), by, c);
    });
}

CRawImage Descreened(const CRawImage& src, tagRECT rect, int n) {
    CRawImage image(src);
    CDescreenRect descreen(&image);
    descreen.SetRect(rect);
    descreen.SetScale(n);
    EXPECT_EQ(descreen.Process(), 1);
    return image;
}

}  // namespace

TEST(DescreenRect, BlocksAndStripsMatchTheReference) {
    std::mt19937 rng(11);
    auto random = [&](int, int, int) { return static_cast<int>(rng() % 256); };
    const CRawImage images[] = {MakeImage(40, 36, 8, random), MakeImage(40, 36, 24, random),
                                testsupport::RandomBinary(40, 36, 0.5, 4)};
    struct Case { tagRECT rect; int n; };
    const Case cases[] = {
        {{0, 0, 8, 8}, 4},      // four whole blocks
        {{0, 0, 10, 8}, 4},     // a right-hand strip
        {{0, 0, 8, 10}, 4},     // a bottom strip
        {{3, 5, 30, 33}, 4},    // both strips
        {{16, 16, 24, 24}, 4},  // only the rectangle changes
        {{1, 2, 38, 35}, 3},    {{0, 0, 40, 36}, 1}, {{5, 5, 39, 12}, 7},
        {{-4, -6, 50, 50}, 5},  // clipped to the image
        {{2, 2, 5, 30}, 4},     // too narrow for one block: unchanged
        {{30, 30, 10, 10}, 2},  // inverted: unchanged
    };
    for (const CRawImage& image : images) {
        for (const Case& c : cases) {
            EXPECT_TRUE(SamePixels(Descreened(image, c.rect, c.n), ReferenceDescreen(image, c.rect, c.n)))
                << image.m_nBitCount << " bits, rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right
                << "," << c.rect.bottom << " scale " << c.n;
        }
    }

    // The first example in numbers: four 4 x 4 blocks of truncated means.
    const CRawImage ramp = MakeImage(8, 8, 8, [](int x, int y, int) { return 10 * x + y; });
    const CRawImage out = Descreened(ramp, tagRECT{0, 0, 8, 8}, 4);
    EXPECT_EQ(out.m_ppRows[0][0], 16);  // (10 x 1.5 + 1.5) = 16.5
    EXPECT_EQ(out.m_ppRows[3][4], 56);
    EXPECT_EQ(out.m_ppRows[7][7], 60);

    // A 1-bit block exactly half black becomes black; one pixel less, white.
    const CRawImage half = MakeImage(4, 4, 1, [](int x, int, int) { return x < 2; });
    EXPECT_TRUE(SamePixels(Descreened(half, tagRECT{0, 0, 4, 4}, 4), MakeImage(4, 4, 1, [](int, int, int) { return 1; })));
    const CRawImage less = MakeImage(4, 4, 1, [](int x, int y, int) { return x < 2 && !(x == 0 && y == 0); });
    EXPECT_TRUE(SamePixels(Descreened(less, tagRECT{0, 0, 4, 4}, 4), MakeImage(4, 4, 1, [](int, int, int) { return 0; })));
}

TEST(DescreenRect, DestinationAndBadScales) {
    const CRawImage grey = MakeImage(20, 20, 8, [](int x, int y, int) { return x * 12 + y; }, 200);
    CRawImage source(grey), dst;
    CDescreenRect descreen(&source);
    tagRECT rect{0, 0, 20, 20};
    descreen.SetRect(rect);
    descreen.SetScale(5);
    ASSERT_EQ(descreen.ProcessTo(&dst), 1);
    EXPECT_TRUE(SamePixels(source, grey));
    EXPECT_TRUE(SamePixels(dst, ReferenceDescreen(grey, rect, 5)));
    EXPECT_EQ(dst.m_nXDpi, 200);

    // A scale below 1 changes nothing, in any form.
    const CRawImage sentinel = MakeImage(3, 3, 8, [](int, int, int) { return 1; });
    for (int scale : {0, -3}) {
        CRawImage image(grey), out(sentinel);
        CDescreenRect bad(&image);
        bad.SetRect(rect);
        bad.SetScale(scale);
        EXPECT_EQ(bad.Descreen(&image), 0);
        EXPECT_EQ(bad.Process(), 1);
        EXPECT_EQ(bad.ProcessTo(&out), 0);
        EXPECT_TRUE(SamePixels(image, grey));
        EXPECT_TRUE(SamePixels(out, sentinel));
    }
    CRawImage empty;
    EXPECT_EQ(descreen.Descreen(&empty), 0);
    EXPECT_EQ(descreen.Descreen(nullptr), 0);
    EXPECT_EQ(CDescreenRect(&empty).ProcessTo(&dst), 0);
}
