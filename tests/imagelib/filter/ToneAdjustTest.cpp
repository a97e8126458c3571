// Brightness, contrast, auto contrast, table mapping and gamma: each adjustment's table read
// back from a ramp image holding every grey level once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/filter/ColorAdjuster.h"
#include "imagelib/filter/GammaCorrection.h"

using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

CRawImage Ramp() { return MakeImage(256, 1, 8, [](int x, int, int) { return x; }); }

std::vector<int> RowOf(const CRawImage& image) {
    return std::vector<int>(image.m_ppRows[0], image.m_ppRows[0] + 256);
}

template <typename Fn>
std::vector<int> TableOf(Fn fn) {
    std::vector<int> table(256);
    for (int v = 0; v < 256; ++v) table[v] = std::clamp(fn(v), 0, 255);
    return table;
}

int Pixel(const CRawImage& image, int x, int y, int channel = 0) {
    return image.m_ppRows[y][x * (image.m_nBitCount / 8) + channel];
}

}  // namespace

TEST(ColorAdjuster, BrightnessAndContrastTables) {
    struct Case { int value, k; };
    // The value is clamped to -100 .. 100 and halved toward zero.
    const Case cases[] = {{150, 50}, {100, 50}, {37, 18}, {0, 0}, {-7, -3}, {-100, -50}, {-150, -50}};
    for (const Case& c : cases) {
        CRawImage bright = Ramp(), contrast = Ramp();
        EXPECT_EQ(CColorAdjuster(&bright).BrightAdjust(nullptr, c.value), 1);
        EXPECT_EQ(CColorAdjuster(&contrast).ContrastAdjust(nullptr, c.value), 1);
        EXPECT_EQ(RowOf(bright), TableOf([&](int v) { return v + c.k; })) << "brightness " << c.value;
        EXPECT_EQ(RowOf(contrast), TableOf([&](int v) { return (v - c.k) * 255 / (255 - 2 * c.k); }))
            << "contrast " << c.value;
    }
    CRawImage ramp = Ramp();
    CColorAdjuster(&ramp).ContrastAdjust(nullptr, 100);
    EXPECT_EQ(Pixel(ramp, 50, 0), 0);
    EXPECT_EQ(Pixel(ramp, 128, 0), 128);
    EXPECT_EQ(Pixel(ramp, 205, 0), 255);

    // Colour: each channel through the same table; into a dst the source stays as it was.
    const CRawImage colour = MakeImage(5, 2, 24, [](int x, int, int c) { return 40 * x + 10 * c; });
    CRawImage src(colour), dst;
    ASSERT_EQ(CColorAdjuster(&src).BrightAdjust(&dst, 20), 1);
    EXPECT_TRUE(SamePixels(src, colour));
    for (int x = 0; x < 5; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Pixel(dst, x, 1, c), std::min(255, 40 * x + 10 * c + 10));
    }

    CRawImage binary = testsupport::RandomBinary(9, 3, 0.5, 1), out;
    EXPECT_EQ(CColorAdjuster(&binary).BrightAdjust(&out, 10), 0);
    EXPECT_EQ(CColorAdjuster(&binary).ContrastAdjust(nullptr, 10), 0);
}

TEST(ColorAdjuster, AutoContrastStretchesBetweenClipBounds) {
    // 255 x 100 pixels: clip count 100.  Levels 50 and 150 fill the halves; one column of 100
    // sits between them and does not move the bounds.
    auto level = [](int x) { return x < 127 ? 50 : x == 127 ? 100 : 150; };
    const CRawImage grey = MakeImage(255, 100, 8, [&](int x, int, int) { return level(x); });
    CRawImage work(grey);
    ASSERT_EQ(CColorAdjuster(&work).autoContrast(nullptr), 1);
    EXPECT_EQ(Pixel(work, 0, 0), 0);
    EXPECT_EQ(Pixel(work, 127, 0), 127);
    EXPECT_EQ(Pixel(work, 254, 99), 255);

    // Colour: the bounds come from the grey levels and apply to every channel.
    const CRawImage colour = MakeImage(255, 100, 24, [&](int x, int y, int c) {
        if (x == 0 && y == 0) return c == 0 ? 100 : c == 1 ? 60 : 120;
        return level(x);
    });
    CRawImage colourOut, colourSrc(colour);
    ASSERT_EQ(CColorAdjuster(&colourSrc).autoContrast(&colourOut), 1);
    EXPECT_EQ(Pixel(colourOut, 0, 0, 0), 127);
    EXPECT_EQ(Pixel(colourOut, 0, 0, 1), 25);
    EXPECT_EQ(Pixel(colourOut, 0, 0, 2), 178);
    EXPECT_EQ(Pixel(colourOut, 200, 5, 1), 255);

    // A uniform mid level has no stretch: 0, unchanged in place, an all-0 dst.
    const CRawImage flat = MakeImage(30, 20, 8, [](int, int, int) { return 77; });
    CRawImage flatWork(flat), flatOut;
    EXPECT_EQ(CColorAdjuster(&flatWork).autoContrast(nullptr), 0);
    EXPECT_TRUE(SamePixels(flatWork, flat));
    EXPECT_EQ(CColorAdjuster(&flatWork).autoContrast(&flatOut), 0);
    EXPECT_TRUE(SamePixels(flatOut, MakeImage(30, 20, 8, [](int, int, int) { return 0; })));
    // Levels 0 and 255 are not counted: the bounds stay 0 and 255 and nothing changes.
    for (int v : {0, 255}) {
        const CRawImage extreme = MakeImage(30, 20, 8, [&](int, int, int) { return v; });
        CRawImage extremeWork(extreme);
        EXPECT_EQ(CColorAdjuster(&extremeWork).autoContrast(nullptr), 1);
        EXPECT_TRUE(SamePixels(extremeWork, extreme));
    }
    CRawImage binary = testsupport::RandomBinary(9, 3, 0.5, 1);
    EXPECT_EQ(CColorAdjuster(&binary).autoContrast(nullptr), 0);
}

TEST(ColorAdjuster, TableMappingByChannel) {
    unsigned char invert[256];
    for (int v = 0; v < 256; ++v) invert[v] = static_cast<unsigned char>(255 - v);
    const CRawImage colour = MakeImage(4, 3, 24, [](int x, int y, int c) { return 10 + x + 5 * y + 50 * c; });

    // Channel 1 is red, the third byte of a pixel.  Into a dst the other channels stay 0; in
    // place they keep their values.
    struct Case { int channel, byte; };
    for (const Case& c : {Case{1, 2}, Case{2, 1}, Case{3, 0}}) {
        CRawImage src(colour), dst;
        ASSERT_EQ(CColorAdjuster(&src).ZhiFangChartAdjust(&dst, invert, c.channel), 1);
        CRawImage inPlace(colour);
        ASSERT_EQ(CColorAdjuster(&inPlace).ZhiFangChartAdjust(nullptr, invert, c.channel), 1);
        for (int b = 0; b < 3; ++b) {
            const int original = Pixel(colour, 2, 1, b);
            EXPECT_EQ(Pixel(dst, 2, 1, b), b == c.byte ? 255 - original : 0) << "channel " << c.channel;
            EXPECT_EQ(Pixel(inPlace, 2, 1, b), b == c.byte ? 255 - original : original) << "channel " << c.channel;
        }
    }
    CRawImage all(colour);
    ASSERT_EQ(CColorAdjuster(&all).ZhiFangChartAdjust(nullptr, invert, 0), 1);
    EXPECT_EQ(Pixel(all, 3, 2, 0), 255 - Pixel(colour, 3, 2, 0));
    EXPECT_EQ(Pixel(all, 3, 2, 2), 255 - Pixel(colour, 3, 2, 2));

    CRawImage ramp = Ramp();
    ASSERT_EQ(CColorAdjuster(&ramp).ZhiFangChartAdjust(nullptr, invert, 0), 1);
    EXPECT_EQ(RowOf(ramp), TableOf([](int v) { return 255 - v; }));
    // Single colour channels need a colour image; unknown channels do nothing.
    CRawImage grey = Ramp();
    EXPECT_EQ(CColorAdjuster(&grey).ZhiFangChartAdjust(nullptr, invert, 2), 0);
    EXPECT_EQ(CColorAdjuster(&grey).ZhiFangChartAdjust(nullptr, invert, 9), 1);
    EXPECT_TRUE(SamePixels(grey, Ramp()));
    // A missing table or a 1-bit source is refused.
    EXPECT_EQ(CColorAdjuster(&grey).ZhiFangChartAdjust(nullptr, nullptr, 0), 0);
    CRawImage binary = testsupport::RandomBinary(9, 3, 0.5, 1);
    EXPECT_EQ(CColorAdjuster(&binary).ZhiFangChartAdjust(nullptr, invert, 0), 0);
}

TEST(ColorAdjuster, DispatcherAlwaysReportsSuccess) {
    CRawImage ramp = Ramp();
    EXPECT_EQ(CColorAdjuster(&ramp).AdjustColor(nullptr, 1, 40, nullptr, 0), 1);
    EXPECT_EQ(RowOf(ramp), TableOf([](int v) { return v + 20; }));
    CRawImage binary = testsupport::RandomBinary(9, 3, 0.5, 1);
    const CRawImage before(binary);
    for (int type : {0, 1, 2, 3, 4, -1}) {
        EXPECT_EQ(CColorAdjuster(&binary).AdjustColor(nullptr, type, 50, nullptr, 0), 1) << type;
    }
    EXPECT_TRUE(SamePixels(binary, before));
}

TEST(GammaCorrection, Tables) {
    struct Case { float gamma; int level, mapped; };
    // Gamma 2: 256 (128.5 / 256)^2 - 0.5 = 64.001.  A negative gamma would overshoot 255, a NaN
    // one give NaN: both stay inside the byte range.
    const Case cases[] = {{1.0f, 0, 0},      {1.0f, 200, 200}, {2.0f, 128, 64}, {2.0f, 255, 254},
                          {2.0f, 0, 0},      {0.5f, 0, 10},    {-1.0f, 0, 255}, {-1.0f, 255, 255},
                          {std::numeric_limits<float>::quiet_NaN(), 9, 0}};
    for (const Case& c : cases) {
        CRawImage ramp = Ramp(), out;
        CGammaCorrection gamma(&ramp);
        gamma.SetGamma(c.gamma);
        ASSERT_EQ(gamma.ProcessTo(&out), 1);
        EXPECT_EQ(Pixel(out, c.level, 0), c.mapped) << "gamma " << c.gamma << " level " << c.level;
    }
    // The whole gamma-2 table: (i + 0.5)^2 / 256 - 0.5 is never within 0.0009 of an integer, so
    // single precision truncates as exact arithmetic does.
    CRawImage ramp = Ramp();
    CGammaCorrection square(&ramp);
    square.SetGamma(2.0f);
    EXPECT_EQ(square.Process(), 1);
    EXPECT_EQ(RowOf(ramp), TableOf([](int i) { return static_cast<int>(std::trunc((i + 0.5) * (i + 0.5) / 256 - 0.5)); }));
}

TEST(GammaCorrection, DefaultsDepthsAndRefusals) {
    // Without SetGamma the curve is the identity.
    CRawImage ramp = Ramp(), out;
    ASSERT_EQ(CGammaCorrection(&ramp).ProcessTo(&out), 1);
    EXPECT_TRUE(SamePixels(out, Ramp()));

    const CRawImage colour = MakeImage(3, 2, 24, [](int x, int y, int c) { return 100 + x + 10 * y + 40 * c; });
    CRawImage src(colour);
    CGammaCorrection gamma(&src);
    gamma.SetGamma(2.0f);
    EXPECT_EQ(gamma.Process(), 1);
    EXPECT_EQ(src.m_nBitCount, 24);
    gamma.BuildTable();
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Pixel(src, 2, 1, c), gamma.Table()[Pixel(colour, 2, 1, c)]);
    EXPECT_EQ(Pixel(src, 0, 0, 0), 38);  // 256 (100.5 / 256)^2 - 0.5 = 38.95

    CRawImage binary = testsupport::RandomBinary(9, 3, 0.5, 1), empty;
    EXPECT_EQ(CGammaCorrection(&binary).ProcessTo(&out), 0);
    EXPECT_EQ(CGammaCorrection(&empty).ProcessTo(&out), 0);
    EXPECT_EQ(CGammaCorrection(&ramp).ProcessTo(nullptr), 0);
}
