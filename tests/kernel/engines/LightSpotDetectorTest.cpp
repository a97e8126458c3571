// The glare spot detector: pixel rules, spot region and decision on synthetic cards, the same
// answers for B,G,R images and NV21 frames of the same scene, and card rectangles that leave
// the image.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "kernel/engines/LightSpotDetector.h"

using libRURuzuKernal::CLightSpotDetector;

namespace {

// A white patch (x, y, w, h) on a mid-grey 320 x 240 scene.
struct Patch {
    int x, y, w, h;
};

CRawImage Scene(const std::vector<Patch>& patches, int width = 320, int height = 240) {
    return testsupport::MakeImage(width, height, 24, [&](int x, int y, int) {
        for (const Patch& p : patches)
            if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) return 255;
        return 120;
    });
}

// The scene as an NV21 frame: grey pixels have neutral chroma, so the luminance is the grey level.
std::vector<unsigned char> Nv21Of(const CRawImage& image) {
    const int w = image.m_nWidth, h = image.m_nHeight;
    std::vector<unsigned char> frame(static_cast<size_t>(w) * h * 3 / 2, 128);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame[static_cast<size_t>(y) * w + x] = image.m_ppRows[y][3 * x];
    return frame;
}

// A card of 266 pixels across: the search rectangle is 200 wide (20 + 33 .. 286 - 33).
const tagRECT kCard{20, 10, 286, 230};

}  // namespace

TEST(LightSpot, LogTableHasTheTwoPropertiesTheRulesUse) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(libRURuzuKernal::log_table[i] >= 254, i >= 247 && i <= 254) << i;
        EXPECT_EQ(libRURuzuKernal::log_table[i] == 0, i == 0 || i == 255) << i;
    }
}

TEST(LightSpot, PixelRulesOfImages) {
    struct Case {
        int r, g, b;
        bool glare;
    };
    const Case cases[] = {
        {255, 255, 255, true},   // the largest luminance
        {255, 255, 200, false},  // below 253000 and no channel in 247 .. 254
        {250, 250, 200, true},   // two near-saturated channels, not reddish
        {250, 200, 200, false},  // one near-saturated channel but reddish
        {250, 150, 150, false},  // luminance below 160000
        {254, 254, 254, true},   // 253000 exactly
    };
    CLightSpotDetector detector;
    for (const Case& c : cases) {
        CRawImage pixel = testsupport::MakeImage(1, 1, 24, [&](int, int, int ch) {
            return ch == 0 ? c.b : ch == 1 ? c.g : c.r;
        });
        std::vector<tagPOINT> points;
        detector.DetectLightPointIOS(pixel.m_ppRows, 1, 1, 24, tagRECT{0, 0, 1, 1}, points);
        EXPECT_EQ(points.size(), c.glare ? 1u : 0u) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(LightSpot, PixelRulesOfFrames) {
    // One 2 x 2 frame per case: luminance L everywhere, one chroma pair (V, U).
    struct Case {
        int l, v, u;
        bool first, second;
    };
    const Case cases[] = {
        {150, 128, 128, false, false},  // too dark
        {253, 128, 128, true, true},    // bright enough for both lists
        {200, 228, 28, true, false},    // strongly red: saturation 255 (blue clamps to 0)
        {200, 128, 128, false, false},  // neutral grey 214
        {235, 128, 128, true, false},   // neutral 254: smallest channel above 250, three near-saturated
        {240, 128, 128, true, true},    // neutral, clamped to pure white
    };
    CLightSpotDetector detector;
    for (const Case& c : cases) {
        std::vector<unsigned char> frame = {static_cast<unsigned char>(c.l), static_cast<unsigned char>(c.l),
                                            static_cast<unsigned char>(c.l), static_cast<unsigned char>(c.l),
                                            static_cast<unsigned char>(c.v), static_cast<unsigned char>(c.u)};
        std::vector<tagPOINT> first, second;
        detector.DetectLightPointNV21(frame.data(), 2, 2, tagRECT{0, 0, 2, 2}, first, second);
        EXPECT_EQ(first.size(), c.first ? 4u : 0u) << c.l;
        EXPECT_EQ(second.size(), c.second ? 4u : 0u) << c.l;
    }
}

TEST(LightSpot, DecisionOnSyntheticCardsIsTheSameForImagesAndFrames) {
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        tagRECT card;
        int expected;
    };
    const Case cases[] = {
        {"25 x 25 block", {{120, 100, 25, 25}}, kCard, 1},
        {"two blocks, the longer runs win", {{70, 60, 25, 25}, {180, 150, 30, 30}}, kCard, 1},
        {"10 x 10 block: 100 points, run area 100", {{120, 100, 10, 10}}, kCard, 0},
        {"9 x 11 block: 99 points", {{120, 100, 9, 11}}, kCard, 0},
        {"horizontal streak 150 x 5", {{80, 100, 150, 5}}, kCard, 0},
        {"vertical streak 4 x 120", {{150, 60, 4, 120}}, kCard, 0},
        {"a patch over 60 % of both sides", {{0, 0, 320, 240}}, tagRECT{0, 0, 320, 240}, 0},
        {"40 x 40 in a search 60 wide: share 0.44", {{40, 40, 40, 40}}, tagRECT{20, 20, 100, 100}, 0},
        {"30 x 30 in a search 60 wide: share 0.25", {{40, 40, 30, 30}}, tagRECT{20, 20, 100, 100}, 1},
        {"outside the search rectangle", {{22, 12, 25, 25}}, kCard, 0},
        {"card reaching beyond the image", {{120, 100, 25, 25}}, tagRECT{-400, -300, 700, 600}, 1},
        {"card far outside the image", {{120, 100, 25, 25}}, tagRECT{5000, 5000, 9000, 9000}, 0},
        {"empty card", {{120, 100, 25, 25}}, tagRECT{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRawImage image = Scene(c.patches);
        CLightSpotDetector detector;
        tagRECT spot{};
        EXPECT_EQ(detector.DetectLightSpotIOS(image.m_ppRows, 320, 240, 24, c.card, spot, 2), c.expected);
        const std::vector<unsigned char> frame = Nv21Of(image);
        tagRECT frameSpot{};
        EXPECT_EQ(detector.detectStreamNV21(frame.data(), 320, 240, c.card, frameSpot, 0), c.expected);
        if (c.expected == 1) {
            EXPECT_EQ(spot.right - spot.left, frameSpot.right - frameSpot.left);
            EXPECT_EQ(spot.bottom - spot.top, frameSpot.bottom - frameSpot.top);
        }
    }
}

TEST(LightSpot, SpotRegionIsTheLongestRunsOfColumnsAndRows) {
    CRawImage image = Scene({{120, 100, 25, 25}});
    CLightSpotDetector detector;
    tagRECT spot{};
    ASSERT_EQ(detector.DetectLightSpotIOS(image.m_ppRows, 320, 240, 24, kCard, spot, 3), 1);
    EXPECT_EQ(spot.left, 120);
    EXPECT_EQ(spot.right, 145);
    EXPECT_EQ(spot.top, 100);
    EXPECT_EQ(spot.bottom, 125);

    // An empty list leaves the rectangle; a streak leaves its bounding box (largest coordinates
    // inclusive) and answers 0; points outside the image have no counter.
    tagRECT untouched{1, 2, 3, 4};
    EXPECT_EQ(detector.GetSpotRegion(320, 240, {}, untouched), 0);
    EXPECT_EQ(untouched.right, 3);
    std::vector<tagPOINT> streak;
    for (int x = 10; x < 110; ++x) streak.push_back(tagPOINT{x, 50});
    EXPECT_EQ(detector.GetSpotRegion(320, 240, streak, untouched), 0);
    EXPECT_EQ(untouched.left, 10);
    EXPECT_EQ(untouched.right, 109);
    std::vector<tagPOINT> stray = {{-5, -5}, {400, 300}, {10, 10}};
    EXPECT_EQ(detector.GetSpotRegion(320, 240, stray, untouched), 0);
}

TEST(LightSpot, CardTypeAndDepthGateTheImageButNotTheFrame) {
    CRawImage image = Scene({{120, 100, 25, 25}});
    CLightSpotDetector detector;
    tagRECT spot{};
    for (int type : {1, 4}) EXPECT_EQ(detector.DetectLightSpotIOS(image.m_ppRows, 320, 240, 24, kCard, spot, type), 0);
    const std::vector<unsigned char> frame = Nv21Of(image);
    EXPECT_EQ(detector.detectStreamNV21(frame.data(), 320, 240, kCard, spot, 1), 1);
    CRawImage grey = testsupport::MakeImage(
        320, 240, 8, [](int x, int y, int) { return x >= 120 && x < 145 && y >= 100 && y < 125 ? 255 : 120; });
    EXPECT_EQ(detector.DetectLightSpotIOS(grey.m_ppRows, 320, 240, 8, kCard, spot, 2), 0);
    EXPECT_EQ(detector.DetectLightSpotIOS(nullptr, 320, 240, 24, kCard, spot, 2), 0);
    EXPECT_EQ(detector.detectStreamNV21(nullptr, 320, 240, kCard, spot, 0), 0);
}

TEST(LightSpot, OddFrameSizesReadInsideTheFrame) {
    // 5 x 5: 37 bytes; the pairs of the last rows would lie past the end and read as neutral.
    std::vector<unsigned char> frame(5 * 5 * 3 / 2, 200);
    CLightSpotDetector detector;
    std::vector<tagPOINT> first, second;
    detector.DetectLightPointNV21(frame.data(), 5, 5, tagRECT{0, 0, 5, 5}, first, second);
    EXPECT_LE(first.size(), 25u);
}
