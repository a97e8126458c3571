#include "imagelib/ColorConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <random>

#include "TestSupport.h"

using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// One colour pixel (blue, green, red) converted with a filter code.
int GreyOf(int code, int b, int g, int r) {
    CRawImage colour = MakeImage(1, 1, 24, [&](int, int, int c) { return c == 0 ? b : c == 1 ? g : r; });
    CTrueColorToGray converter(&colour);
    converter.SetFilter(code);
    CRawImage grey;
    EXPECT_EQ(converter.ProcessTo(&grey), 1);
    EXPECT_EQ(grey.m_nBitCount, 8);
    return grey.m_ppRows[0][0];
}

}  // namespace

TEST(TrueColorToGray, FilterCodeTable) {
    struct Case { int code, b, g, r, grey; };
    const Case cases[] = {
        // Default weights (77 R + 150 G + 29 B) >> 8; every code outside 0 .. 16 takes them.
        {-1, 0, 0, 255, 76}, {-1, 255, 255, 255, 255}, {-1, 10, 20, 30, 21},
        {17, 0, 0, 255, 76}, {1000, 10, 20, 30, 21}, {-7, 0, 0, 255, 76},
        // 0: red ink keeps R, otherwise 77 B + 256 G - 51 R, clamped.
        {0, 10, 10, 200, 200}, {0, 100, 100, 100, 110}, {0, 0, 0, 20, 0}, {0, 255, 255, 0, 255},
        {0, 10, 200, 40, 195},
        // 1 .. 3: one channel.
        {1, 10, 20, 30, 30}, {2, 10, 20, 30, 20}, {3, 10, 20, 30, 10},
        // 5 .. 9: excess of one channel over the two others, else the truncated luminance.
        {5, 10, 20, 30, 21}, {5, 0, 0, 100, 255}, {5, 100, 100, 50, 0},
        {6, 10, 20, 30, 21}, {6, 0, 100, 0, 255},
        {7, 10, 20, 30, 0}, {7, 60, 20, 30, 26},
        {8, 60, 20, 30, 26}, {8, 60, 50, 10, 245},
        {9, 10, 20, 30, 21}, {9, 60, 20, 30, 26},
        // 10: fused double-precision luminance, truncated; pure white is 245.
        {10, 255, 255, 255, 245}, {10, 10, 20, 30, 21}, {10, 0, 0, 255, 76},
        {11, 10, 20, 30, 10},
        // 12: (3 B + 10 G - 2 R) / 10 with its clamps.
        {12, 0, 0, 5, 0}, {12, 0, 0, 4, 0}, {12, 255, 255, 0, 255}, {12, 10, 20, 30, 17}, {12, 0, 254, 0, 254},
        // 13: dark, unsaturated pixels keep their luminance, the rest is white.
        {13, 10, 20, 30, 21}, {13, 10, 20, 100, 255}, {13, 0, 100, 0, 255}, {13, 0, 90, 0, 52},
        // 14: blue ink keeps R, otherwise as 12 with its own clamps.
        {14, 100, 10, 10, 10}, {14, 10, 20, 30, 17}, {14, 0, 0, 5, 0}, {14, 0, 255, 0, 255}, {14, 0, 254, 0, 254},
        {15, 10, 20, 30, 18}, {16, 10, 20, 30, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GreyOf(c.code, c.b, c.g, c.r), c.grey)
            << "code " << c.code << " pixel " << c.b << "," << c.g << "," << c.r;
    }
}

TEST(TrueColorToGray, WideRowsAgreeWithSinglePixels) {
    // Long rows run through the vectorised loops, single pixels through their scalar tails.
    std::mt19937 rng(21);
    CRawImage colour = MakeImage(67, 5, 24, [&](int, int, int) { return static_cast<int>(rng() % 256); });
    for (int y = 0; y < 5; ++y) {
        for (int x = y; x < 67; x += 11) {  // pure white among the random pixels
            std::fill(colour.m_ppRows[y] + 3 * x, colour.m_ppRows[y] + 3 * x + 3, 255);
        }
    }
    for (int code = -1; code <= 17; ++code) {
        if (code == 4) continue;  // depends on the pixels before
        CTrueColorToGray converter(&colour);
        converter.SetFilter(code);
        CRawImage grey;
        ASSERT_EQ(converter.ProcessTo(&grey), 1);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 67; ++x) {
                const unsigned char* p = colour.m_ppRows[y] + 3 * x;
                ASSERT_EQ(grey.m_ppRows[y][x], GreyOf(code, p[0], p[1], p[2])) << "code " << code << " at " << x;
            }
        }
    }
}

TEST(TrueColorToGray, Code0AgreesWithItsRuleOnEveryColour) {
    // Every (blue, green, red): for each green a page of all 65536 blue and red pairs, in rows
    // of 263 pixels (8 runs of 32 and a tail of 7), against the rule written out directly.
    const auto rule = [](int b, int g, int r) {
        if (r - b > 20 && r - g > 20) return r;
        const int v = 77 * b + 256 * g - 51 * r;
        return v < 0 ? 0 : std::min(v >> 8, 255);
    };
    constexpr int kWidth = 263, kHeight = (65536 + kWidth - 1) / kWidth;
    for (int g = 0; g < 256; ++g) {
        CRawImage colour = MakeImage(kWidth, kHeight, 24, [g](int x, int y, int c) {
            const int i = (y * kWidth + x) % 65536;
            return c == 0 ? i & 255 : c == 1 ? g : i >> 8;
        });
        CTrueColorToGray converter(&colour);
        converter.SetFilter(0);
        CRawImage grey;
        ASSERT_EQ(converter.ProcessTo(&grey), 1);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = colour.m_ppRows[y] + 3 * x;
                ASSERT_EQ(grey.m_ppRows[y][x], rule(p[0], p[1], p[2])) << p[0] << "," << p[1] << "," << p[2];
            }
        }
    }
}

TEST(TrueColorToGray, Code4CarriesItsRunningMaximumAcrossPixelsAndRows) {
    // Row 0: (10, 50, 20) then (0, 200, 0); row 1: (10, 50, 20) then (10, 50, 100).
    const int pixels[2][2][3] = {{{10, 50, 20}, {0, 200, 0}}, {{10, 50, 20}, {10, 50, 100}}};
    CRawImage colour = MakeImage(2, 2, 24, [&](int x, int y, int c) { return pixels[y][x][c]; });
    CTrueColorToGray converter(&colour);
    converter.SetFilter(4);
    for (int run = 0; run < 2; ++run) {  // the maximum starts afresh with every run
        CRawImage grey;
        ASSERT_EQ(converter.ProcessTo(&grey), 1);
        EXPECT_EQ(grey.m_ppRows[0][0], 50);
        EXPECT_EQ(grey.m_ppRows[0][1], 200);
        EXPECT_EQ(grey.m_ppRows[1][0], 200);  // the same pixel as (0, 0), a different result
        EXPECT_EQ(grey.m_ppRows[1][1], 10);
    }
}

TEST(TrueColorToGray, DestinationGeometryAndResolution) {
    CRawImage colour = MakeImage(13, 3, 24, [](int x, int y, int c) { return x * 19 + y * 7 + c; }, 200);
    colour.m_nYDpi = 150;
    CRawImage grey;
    grey.Init(2, 2, 1, 96);
    CTrueColorToGray converter(&colour);
    ASSERT_EQ(converter.ProcessTo(&grey), 1);
    EXPECT_EQ(grey.m_nWidth, 13);
    EXPECT_EQ(grey.m_nHeight, 3);
    EXPECT_EQ(grey.m_nXDpi, 200);
    EXPECT_EQ(grey.m_nYDpi, 200);
    for (int x = 13; x < grey.m_nRowBytes; ++x) EXPECT_EQ(grey.m_ppRows[1][x], 0) << "padding " << x;

    // A destination that already has the output geometry keeps its allocation and resolution,
    // and every byte of it is rewritten, padding included.
    CRawImage reused;
    reused.Init(13, 3, 8, 72);
    std::fill(reused.m_pBits, reused.m_pBits + reused.m_nRowBytes * 3, 0xAB);
    ASSERT_EQ(converter.ProcessTo(&reused), 1);
    EXPECT_EQ(reused.m_nXDpi, 72);
    EXPECT_EQ(std::memcmp(reused.m_pBits, grey.m_pBits, static_cast<size_t>(grey.m_nRowBytes) * 3), 0);
}

TEST(TrueColorToGray, WrongDepthIsRefusedAndInPlaceKeepsTheImage) {
    CRawImage grey = MakeImage(5, 4, 8, [](int x, int y, int) { return x * 40 + y; });
    const CRawImage before = grey;
    CRawImage dst = MakeImage(2, 2, 8, [](int, int, int) { return 9; });
    CTrueColorToGray converter(&grey);
    EXPECT_EQ(converter.ProcessTo(&dst), 0);
    EXPECT_EQ(dst.m_nWidth, 2);
    EXPECT_EQ(dst.m_ppRows[1][1], 9);
    EXPECT_EQ(converter.ProcessTo(nullptr), 0);
    EXPECT_EQ(converter.Process(), 1);
    EXPECT_TRUE(SamePixels(grey, before));

    CRawImage colour = MakeImage(5, 4, 24, [](int x, int, int c) { return x * 50 + c; });
    colour.m_nLightType = 3;
    wcscpy(colour.m_szPath, L"card.jpg");
    CTrueColorToGray inPlace(&colour);
    inPlace.SetFilter(1);
    EXPECT_EQ(inPlace.Process(), 1);
    ASSERT_EQ(colour.m_nBitCount, 8);
    EXPECT_EQ(colour.m_ppRows[3][4], 202);  // red byte of x = 4
    // In place, what the conversion does not set stays the image's own.
    EXPECT_EQ(colour.m_nLightType, 3);
    EXPECT_STREQ(colour.m_szPath, L"card.jpg");

    CRawImage empty;
    CTrueColorToGray none(&empty);
    EXPECT_EQ(none.ProcessTo(&dst), 0);
    EXPECT_EQ(none.Process(), 1);
}

TEST(BinaryConversions, BlackBecomesZeroWhite255AndPaddingBitsAreIgnored) {
    CRawImage binary = MakeImage(10, 3, 1, [](int x, int y, int) { return (x + y) % 3 == 0; }, 240);
    for (int y = 0; y < 3; ++y) {
        binary.m_ppRows[y][1] |= 0x3F;                                       // bits past pixel 9
        for (int j = 2; j < binary.m_nRowBytes; ++j) binary.m_ppRows[y][j] = 0xFF;
    }
    CRawImage grey, colour;
    ASSERT_EQ(CBinToGray(&binary).ProcessTo(&grey), 1);
    ASSERT_EQ(CBinToTrueColor(&binary).ProcessTo(&colour), 1);
    EXPECT_EQ(grey.m_nXDpi, 240);
    EXPECT_EQ(colour.m_nBitCount, 24);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            const int expected = (x + y) % 3 == 0 ? 0 : 255;
            EXPECT_EQ(grey.m_ppRows[y][x], expected);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(colour.m_ppRows[y][3 * x + c], expected);
        }
        for (int x = 10; x < grey.m_nRowBytes; ++x) EXPECT_EQ(grey.m_ppRows[y][x], 0);
        for (int x = 30; x < colour.m_nRowBytes; ++x) EXPECT_EQ(colour.m_ppRows[y][x], 0);
    }
}

TEST(BinaryConversions, GreyToColourAndRefusals) {
    CRawImage grey = MakeImage(7, 2, 8, [](int x, int y, int) { return x * 30 + y; });
    CRawImage colour;
    ASSERT_EQ(CGrayToTrueColor(&grey).ProcessTo(&colour), 1);
    for (int x = 0; x < 7; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(colour.m_ppRows[1][3 * x + c], x * 30 + 1);
    }
    // Each conversion refuses other depths and a null destination.
    CRawImage dst;
    EXPECT_EQ(CGrayToTrueColor(&colour).ProcessTo(&dst), 0);
    EXPECT_EQ(CBinToGray(&grey).ProcessTo(&dst), 0);
    EXPECT_EQ(CBinToTrueColor(&colour).ProcessTo(&dst), 0);
    EXPECT_EQ(CGrayToTrueColor(&grey).ProcessTo(nullptr), 0);
    EXPECT_TRUE(dst.IsEmpty());

    // In place: the image changes depth.
    EXPECT_EQ(CGrayToTrueColor(&grey).Process(), 1);
    EXPECT_EQ(grey.m_nBitCount, 24);
    EXPECT_EQ(grey.m_ppRows[1][3 * 6 + 2], 181);
}
