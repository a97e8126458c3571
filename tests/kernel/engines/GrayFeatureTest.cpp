// Feature extraction of the grey recognisers: scaling, contrast, direction conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "kernel/engines/GrayFeature.h"
#include "tools/libmaker/GrayLibMaker.h"
#include "tools/render/GlyphRender.h"

namespace {

using namespace libRURuzuKernal;

std::vector<int16_t> Features(const std::vector<unsigned char>& pixels, int w, int h, int mode = 513) {
    std::vector<int16_t> out(size_t(GrayFeatureCount(mode)), -1);
    const int result = mode == 513 ? ExtractGrayFeature(pixels.data(), w, h, 39, 13, 7, out.data())
                                   : ExtractGrayFeature(pixels.data(), w, h, 18, 9, 5, out.data());
    EXPECT_EQ(result, 0);
    return out;
}

// Sum of the features of one direction plane.
int PlaneSum(const std::vector<int16_t>& f, int direction, int c = 7) {
    int sum = 0;
    for (int i = 0; i < c * c; ++i) sum += f[size_t(direction * c * c + i)];
    return sum;
}

TEST(GrayFeature, ScaledSizes) {
    struct Case { int w, h, outW, outH; } cases[] = {
        {39, 39, 38, 38},   // step 1 drops the last column and row
        {10, 20, 19, 39},   // M 20, m 1950: upscaled with step 2
        {100, 50, 49, 24},  // step 2 block means
        {1, 1, 1, 1},
        {255, 3, 42, 1},    // step 6; the height keeps at least one row
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        grayfeature::ScaledSize(c.w, c.h, 39, w, h);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h;
    }
}

TEST(GrayFeature, AspectTable) {
    EXPECT_EQ(grayfeature::AspectEntry(0), 100);
    EXPECT_EQ(grayfeature::AspectEntry(10), 125);
    EXPECT_EQ(grayfeature::AspectEntry(70), 200);
    EXPECT_EQ(grayfeature::AspectEntry(99), 221);
}

TEST(GrayFeature, FlatImagesGiveZeroFeatures) {
    for (int grey : {255, 100, 0}) {
        const auto f = Features(std::vector<unsigned char>(20 * 30, uint8_t(grey)), 20, 30);
        EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](int16_t v) { return v == 0; })) << grey;
    }
}

TEST(GrayFeature, StrokeDirections) {
    // A vertical stroke has left and right edges (planes 0 and 4), a horizontal one top and
    // bottom edges (2 and 6), a diagonal one diagonal edges.
    auto image = [](auto ink) {
        std::vector<unsigned char> p(30 * 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) p[size_t(y) * 30 + x] = ink(x, y) ? 0 : 255;
        return Features(p, 30, 30);
    };
    const auto v = image([](int x, int) { return x >= 12 && x < 18; });
    const auto h = image([](int, int y) { return y >= 12 && y < 18; });
    const auto d = image([](int x, int y) { return std::abs(x - (29 - y)) < 3; });
    EXPECT_GT(PlaneSum(v, 0) + PlaneSum(v, 4), 3 * (PlaneSum(v, 2) + PlaneSum(v, 6)));
    EXPECT_GT(PlaneSum(h, 2) + PlaneSum(h, 6), 3 * (PlaneSum(h, 0) + PlaneSum(h, 4)));
    // The stroke runs from bottom-left to top-right: its edges face right-down and left-up.
    EXPECT_GT(PlaneSum(d, 3) + PlaneSum(d, 7), 2 * (PlaneSum(d, 1) + PlaneSum(d, 5)));
}

TEST(GrayFeature, RenderedCharacterInBothModes) {
    auto font = render::Font::Open(render::OcrBFontPath());
    if (!font) GTEST_SKIP() << "OCR-B not installed";
    libmaker::PackedGlyph glyph;
    ASSERT_TRUE(libmaker::RenderSample(*font, U'8', libmaker::SampleStyle{}, glyph));
    for (int mode : {513, 514}) {
        const auto f = Features(glyph.pixels, glyph.width, glyph.height, mode);
        EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](int16_t v) { return v >= 0 && v <= 254; }));
        EXPECT_GT(*std::max_element(f.begin(), f.end()), 20) << mode;
        EXPECT_EQ(f, Features(glyph.pixels, glyph.width, glyph.height, mode));  // deterministic
    }
}

// The features of many varied characters (strokes, blobs, noise; up- and down-scaled, wide
// and tall) in both modes, folded into one number: the dictionaries were built with exactly
// these values, so any change of the arithmetic shows here; both loop sets give them.
TEST(GrayFeature, FixedFeaturesOfVariedCharacters) {
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    uint64_t hash = 1469598103934665603ull;
    int differing = 0;
    for (int sample = 0; sample < 300; ++sample) {
        const int w = 1 + int(next(sample % 3 == 0 ? 120 : 50)), h = 1 + int(next(sample % 3 == 1 ? 120 : 60));
        const int cx = int(next(uint32_t(w))), cy = int(next(uint32_t(h))), r = 1 + int(next(30));
        const int ink = int(next(120)), paper = 130 + int(next(126)), noise = int(next(40));
        std::vector<unsigned char> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool stroke = (x + 2 * y) % (3 + sample % 7) < 2 || (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
                const int v = (stroke ? ink : paper) + int(next(uint32_t(noise + 1))) - noise / 2;
                pixels[size_t(y) * w + x] = static_cast<unsigned char>(std::clamp(v, 0, 255));
            }
        for (int mode : {513, 514}) {
            // The portable loops give the same features as the AVX2 ones (where the processor has them).
            grayfeature::UseAvx2Loops(false);
            const auto portable = Features(pixels, w, h, mode);
            grayfeature::UseAvx2Loops(true);
            const auto features = Features(pixels, w, h, mode);
            differing += features != portable;
            for (int16_t v : features) hash = (hash ^ uint16_t(v)) * 1099511628211ull;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(hash, 16135672371677105969ull);
}

TEST(GrayFeature, RefusesSizesOutsideTheRange) {
    std::vector<unsigned char> pixels(256 * 2, 0);
    std::vector<int16_t> out(392, -1);
    EXPECT_EQ(ExtractGrayFeature(pixels.data(), 256, 2, 39, 13, 7, out.data()), kGrayFeatureOutOfMemory);
    EXPECT_EQ(ExtractGrayFeature(pixels.data(), 0, 2, 39, 13, 7, out.data()), kGrayFeatureOutOfMemory);
    EXPECT_EQ(ExtractGrayFeature(nullptr, 2, 2, 39, 13, 7, out.data()), kGrayFeatureOutOfMemory);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == -1; }));
    // One-pixel-wide tall characters read only inside their own pixels.
    std::vector<unsigned char> bar(255, 0);
    EXPECT_EQ(ExtractGrayFeature(bar.data(), 1, 255, 39, 13, 7, out.data()), 0);
}

}  // namespace
