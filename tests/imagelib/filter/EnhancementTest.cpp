// Colour enhancement: paper to white, grey kept grey, gain by strength, dark images through their
// negative, the HSV helpers and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "TestSupport.h"
#include "imagelib/filter/Enhancement.h"

using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// Grey paper of level `paper` with dark grey bars of level `ink` (3 pixels wide, every 12 columns
// in the middle rows), every pixel grey.
CRawImage GreyPage(int paper, int ink) {
    return MakeImage(120, 90, 24, [=](int x, int y, int) { return (y >= 30 && y < 60 && x % 12 < 3) ? ink : paper; });
}

CRawImage Enhance(const CRawImage& source, int strength, bool setStrength = true) {
    CRawImage work(source), out;
    CEnhancement enhancement(&work);
    if (setStrength) enhancement.SetParams(strength);
    EXPECT_EQ(enhancement.ProcessTo(&out), 1);
    return out;
}

int At(const CRawImage& image, int x, int y, int c) { return image.m_ppRows[y][3 * x + c]; }

bool AllGrey(const CRawImage& image) {
    for (int y = 0; y < image.m_nHeight; ++y) {
        for (int x = 0; x < image.m_nWidth; ++x) {
            if (At(image, x, y, 0) != At(image, x, y, 1) || At(image, x, y, 1) != At(image, x, y, 2)) return false;
        }
    }
    return true;
}

CRawImage Inverted(const CRawImage& image) {
    return MakeImage(image.m_nWidth, image.m_nHeight, 24, [&](int x, int y, int c) { return 255 - At(image, x, y, c); });
}

}  // namespace

TEST(Enhancement, PaperWhitensInkStaysDarkGreyStaysGrey) {
    const CRawImage page = GreyPage(180, 40);
    struct Case { int strength, paper; };
    // Paper as bright as its background goes to the gain k = strength + 193 (clamped to 255).
    for (const Case& c : {Case{62, 255}, Case{0, 193}, Case{30, 223}, Case{100, 255}}) {
        const CRawImage out = Enhance(page, c.strength);
        ASSERT_EQ(out.m_nBitCount, 24);
        EXPECT_TRUE(AllGrey(out)) << c.strength;
        EXPECT_EQ(At(out, 5, 5, 0), c.paper) << c.strength;
        EXPECT_EQ(At(out, 7, 45, 1), c.paper) << c.strength;
        // Ink under a paper background: k x 40 / 180.
        EXPECT_NEAR(At(out, 24, 45, 2), (c.strength + 193) * 40 / 180, 1) << c.strength;
    }

    // Strengths outside 0 .. 100 act as 100, as does an unset strength.
    const CRawImage strong = Enhance(page, 100);
    EXPECT_TRUE(SamePixels(Enhance(page, -5), strong));
    EXPECT_TRUE(SamePixels(Enhance(page, 250), strong));
    EXPECT_TRUE(SamePixels(Enhance(page, 0, false), strong));
    EXPECT_FALSE(SamePixels(Enhance(page, 0), strong));

    // Colour keeps its hue: a red stamp on grey paper stays red-dominant.
    const CRawImage stamped = MakeImage(60, 60, 24, [](int x, int y, int c) {
        const bool stamp = x >= 20 && x < 40 && y >= 20 && y < 40;
        return stamp ? (c == 2 ? 150 : 50) : 170;
    });
    const CRawImage out = Enhance(stamped, 62);
    EXPECT_GT(At(out, 30, 30, 2), 2 * At(out, 30, 30, 1));
    EXPECT_NEAR(At(out, 30, 30, 0), At(out, 30, 30, 1), 1);
    EXPECT_EQ(At(out, 3, 3, 0), 255);
}

TEST(Enhancement, DarkImagesGoThroughTheirNegative) {
    // Mean at most 140: light bars on dark ground.
    const CRawImage dark = GreyPage(60, 220);
    CRawImage source(dark), out;
    CEnhancement enhancement(&source);
    enhancement.SetParams(62);
    ASSERT_EQ(enhancement.ProcessTo(&out), 1);
    EXPECT_TRUE(SamePixels(out, Inverted(Enhance(Inverted(dark), 62))));
    // ProcessTo leaves its source inverted; the in-place form leaves no inversion behind.
    EXPECT_TRUE(SamePixels(source, Inverted(dark)));
    CRawImage inPlace(dark);
    CEnhancement again(&inPlace);
    again.SetParams(62);
    EXPECT_EQ(again.Process(), 1);
    EXPECT_TRUE(SamePixels(inPlace, out));

    // The dark test, on 8-bit images.
    EXPECT_EQ(CEnhancement::IsBlackImage(MakeImage(9, 9, 8, [](int, int, int) { return 140; })), 1);
    EXPECT_EQ(CEnhancement::IsBlackImage(MakeImage(9, 9, 8, [](int, int, int) { return 141; })), 0);
    // A 24-bit image is measured through filter code 0: (100, 100, 100) gives 110.
    EXPECT_EQ(CEnhancement::IsBlackImage(MakeImage(9, 9, 24, [](int, int, int) { return 100; })), 1);
    EXPECT_EQ(CEnhancement::IsBlackImage(MakeImage(9, 9, 1, [](int, int, int) { return 1; })), 0);
}

TEST(Enhancement, HsvPlanesAndHelpers) {
    // 101 pixels wide: rows of 304 bytes hold 303 bytes of pixels; no row may shift.
    std::mt19937 rng(3);
    CRawImage image = MakeImage(101, 7, 24, [&](int, int, int) { return static_cast<int>(rng() % 256); });
    const size_t count = 101 * 7;
    std::vector<float> hue(count), saturation(count), value(count);
    CEnhancement::RGB2HSV(image.m_pBits, 101, 7, hue.data(), saturation.data(), value.data());
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 101; ++x) {
            const int high = std::max({At(image, x, y, 0), At(image, x, y, 1), At(image, x, y, 2)});
            ASSERT_EQ(value[y * 101 + x], high) << x << "," << y;
        }
    }
    // Saturation 0 writes the value into all three bytes of the pixel at the same place.
    for (size_t i = 0; i < count; ++i) {
        hue[i] = static_cast<float>(i % 200);
        saturation[i] = 0;
        value[i] = static_cast<float>((i * 7) % 256);
    }
    CEnhancement::HSV2RGB(image.m_pBits, 101, 7, hue.data(), saturation.data(), value.data());
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 101; ++x) {
            for (int c = 0; c < 3; ++c) ASSERT_EQ(At(image, x, y, c), ((y * 101 + x) * 7) % 256);
        }
    }

    // Primary colours in memory order: the first component is the hexcone's first.
    struct Case { int a, b, c; float hue; };
    for (const Case& k : {Case{255, 0, 0, 0.0f}, Case{0, 255, 0, 1.0f / 3}, Case{0, 0, 255, 2.0f / 3},
                          Case{255, 0, 255, 5.0f / 6}}) {
        float h, s, v, a, b, c;
        CEnhancement::rgbToHsv_pix(k.a, k.b, k.c, h, s, v);
        EXPECT_NEAR(h, k.hue, 1e-6);
        EXPECT_FLOAT_EQ(s, 1.0f);
        EXPECT_FLOAT_EQ(v, 1.0f);
        CEnhancement::hsvToRgb_pix(h, s, v, a, b, c);
        EXPECT_EQ(a, k.a);
        EXPECT_EQ(b, k.b);
        EXPECT_EQ(c, k.c);
    }
    float a = 1, b = 1, c = 1;
    CEnhancement::hsvToRgb_pix(-0.5f, 1, 1, a, b, c);
    EXPECT_EQ(a + b + c, 0);

    // The adjusted value: k V / background, 0 where the background is 0.
    float v[3] = {100, 50, 10}, out[3] = {-1, -1, -1};
    unsigned char background[3] = {100, 0, 20};
    CEnhancement::whiteAdjusted(v, background, out, 3, 1, 62);
    EXPECT_FLOAT_EQ(out[0], 255);
    EXPECT_FLOAT_EQ(out[1], 0);
    EXPECT_FLOAT_EQ(out[2], 127.5f);
    unsigned char* bytes = CEnhancement::getUcharV(out, 3, 1);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[2], 127);
    std::free(bytes);
    EXPECT_EQ(CEnhancement::getUcharV(nullptr, 3, 1), nullptr);
}

TEST(Enhancement, DestinationAndRefusals) {
    const CRawImage page = GreyPage(180, 40);
    // Whatever dst held, it becomes a 24-bit image of the source's size.
    CRawImage source(page), dst = MakeImage(5, 5, 8, [](int, int, int) { return 3; });
    CEnhancement enhancement(&source);
    enhancement.SetParams(62);
    ASSERT_EQ(enhancement.ProcessTo(&dst), 1);
    EXPECT_TRUE(SamePixels(dst, Enhance(page, 62)));

    const CRawImage sentinel = MakeImage(5, 5, 24, [](int, int, int) { return 3; });
    CRawImage grey = MakeImage(50, 50, 8, [](int, int, int) { return 200; }), empty;
    for (CRawImage* other : {&grey, &empty}) {
        CRawImage out(sentinel);
        EXPECT_EQ(CEnhancement(other).ProcessTo(&out), 0);
        EXPECT_TRUE(SamePixels(out, sentinel));
    }
    EXPECT_EQ(CEnhancement(&grey).Process(), 1);
    EXPECT_EQ(grey.m_nBitCount, 8);
    EXPECT_EQ(enhancement.ProcessTo(nullptr), 0);
    EXPECT_EQ(enhancement.ProcessTo(&source), 0);
    EXPECT_TRUE(SamePixels(source, page));
}
