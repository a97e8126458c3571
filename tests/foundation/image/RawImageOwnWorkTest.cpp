// The operations of the image class that do work of their own: the YUY2 conversions, the
// block-mean reduction, the component queries, the line morphology by direction and the
// process-wide perspective matrix.
#include "foundation/image/RawImage.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BinaryImages.h"
#include "Homography.h"
#include "ImageOpsFixtures.h"
#include "TestSupport.h"
#include "imagelib/components/MorphoProcessor.h"

using testsupport::MakeImage;
using testsupport::OpsSample;
using testsupport::SamePixels;
using testsupport::Yuy2Frame;

// ---- YUY2 -----------------------------------------------------------------------------------------

TEST(RawImageYUY2, GreyTakesTheYBytes) {
    // 3 x 2 pixels: Y bytes 10, 20, .. 60 at the even offsets, chroma in between.
    CRawImage frame = Yuy2Frame(3, 2, [](size_t i) { return i % 2 ? 200 : 10 * static_cast<int>(i / 2 + 1); });
    frame.m_nXDpi = frame.m_nYDpi = 150;
    const CRawImage original(frame);
    CRawImage grey;
    ASSERT_EQ(frame.ConVertYUY2ToGray(&grey), 1);
    EXPECT_EQ(grey.m_nBitCount, 8);
    EXPECT_EQ(grey.m_nRowBytes, 4);
    EXPECT_EQ(grey.m_nXDpi, 300);
    EXPECT_EQ(grey.m_nYDpi, 300);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(grey.m_ppRows[y][x], 10 * (3 * y + x + 1)) << x << "," << y;
    }
    EXPECT_TRUE(SamePixels(frame, original));
    EXPECT_EQ(frame.m_nImageType, 2);

    ASSERT_EQ(frame.ConVertYUY2ToGray(nullptr), 1);
    EXPECT_EQ(frame.m_nImageType, 1);
    EXPECT_TRUE(SamePixels(frame, grey));
    // Now grey: no longer a frame.
    EXPECT_EQ(frame.ConVertYUY2ToGray(&grey), 0);
}

namespace {

// One output byte: the single-precision sum plus 128, truncated toward zero, clamped to 0 .. 255
// through the 512-entry table (entries up to 128 are 0).
int Clamped(float sum) {
    const float index = sum + 128.0f;
    if (!(index > 0.0f)) return 0;
    const int k = index >= 511.0f ? 511 : static_cast<int>(index);
    return k <= 128 ? 0 : std::min(255, k - 128);
}

}  // namespace

TEST(RawImageYUY2, ColourFollowsTheTablesExactly) {
    // Every pair of chroma bytes once (group g: P = g mod 256, Q = g / 256), with Y values spread
    // over the range: 512 x 256 pixels.
    const int width = 512, height = 256;
    auto byteAt = [](size_t i) {
        const size_t g = i / 4;
        switch (i % 4) {
        case 0: return static_cast<int>((g * 37) & 255);
        case 1: return static_cast<int>(g & 255);
        case 2: return static_cast<int>((g * 101 + 13) & 255);
        default: return static_cast<int>(g >> 8);
        }
    };
    CRawImage frame = Yuy2Frame(width, height, byteAt);
    CRawImage colour;
    ASSERT_EQ(frame.ConVertYUY2ToRGB888(&colour), 1);
    ASSERT_EQ(colour.m_nBitCount, 24);
    ASSERT_EQ(colour.m_nWidth, width);
    ASSERT_EQ(colour.m_nHeight, height);
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t pixel = static_cast<size_t>(y) * width + x;
            const size_t group = pixel / 2 * 4;
            const float luma = static_cast<float>(byteAt(group + (pixel % 2 ? 2 : 0)));
            const float p = static_cast<float>(byteAt(group + 1) - 128), q = static_cast<float>(byteAt(group + 3) - 128);
            const int expected[3] = {Clamped(luma + 1.4075f * p), Clamped(luma - 0.3455f * q - 0.7169f * p),
                                     Clamped(luma + 1.779f * q)};
            for (int c = 0; c < 3; ++c) differing += colour.m_ppRows[y][3 * x + c] != expected[c];
        }
    }
    EXPECT_EQ(differing, 0);

    // Y 0 with the last chroma byte 255: byte 2 is 1.779 x 127 = 225.9, truncated to 225.
    CRawImage worked = Yuy2Frame(2, 1, [](size_t i) { return i == 3 ? 255 : (i == 1 ? 128 : 0); });
    ASSERT_EQ(worked.ConVertYUY2ToRGB888(nullptr), 1);
    for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(worked.m_ppRows[0][3 * x + 0], 0);
        EXPECT_EQ(worked.m_ppRows[0][3 * x + 2], 225);
    }

    // Neutral chroma gives grey pixels equal to their Y bytes.
    CRawImage neutral = Yuy2Frame(4, 1, [](size_t i) { return i % 2 ? 128 : static_cast<int>(30 * i + 7); });
    ASSERT_EQ(neutral.ConVertYUY2ToRGB888(nullptr), 1);
    for (int x = 0; x < 4; ++x) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(neutral.m_ppRows[0][3 * x + c], 60 * x + 7) << x;
    }
}

TEST(RawImageYUY2, ColourGroupsRunOnAcrossRows) {
    // 3 x 2 pixels: the second group (bytes 4 .. 7) holds pixel 2 of row 0 and pixel 0 of row 1.
    const int bytes[12] = {50, 128, 60, 128, 70, 128, 80, 128, 90, 128, 100, 128};
    CRawImage frame = Yuy2Frame(3, 2, [&](size_t i) { return bytes[i]; });
    CRawImage colour;
    ASSERT_EQ(frame.ConVertYUY2ToRGB888(&colour), 1);
    const int expected[2][3] = {{50, 60, 70}, {80, 90, 100}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(colour.m_ppRows[y][3 * x + 1], expected[y][x]) << x << "," << y;
    }
    // An odd pixel count leaves the last pixel without a group: it stays black.
    CRawImage odd = Yuy2Frame(3, 1, [](size_t i) { return i % 2 ? 128 : 200; });
    ASSERT_EQ(odd.ConVertYUY2ToRGB888(&colour), 1);
    EXPECT_EQ(colour.m_ppRows[0][3], 200);
    EXPECT_EQ(colour.m_ppRows[0][6], 0);
}

// ---- ReduceImage ----------------------------------------------------------------------------------

TEST(RawImageReduce, BinaryBlocksBecomeGreyByTheirBlackCount) {
    // 2 x 2 blocks: 2 black (255 - 2 x 63), none, all four (255 - 4 x 63); the fifth column and
    // fifth row are dropped.
    CRawImage binary = testsupport::BinaryFromRows({"#...#", "#...#", "####.", "####.", "#####"});
    binary.m_nXDpi = 200;
    CRawImage grey;
    binary.ReduceImage(&grey, 2);
    ASSERT_EQ(grey.m_nBitCount, 8);
    ASSERT_EQ(grey.m_nWidth, 2);
    ASSERT_EQ(grey.m_nHeight, 2);
    EXPECT_EQ(grey.m_nXDpi, 200);
    EXPECT_EQ(grey.m_ppRows[0][0], 129);
    EXPECT_EQ(grey.m_ppRows[0][1], 255);
    EXPECT_EQ(grey.m_ppRows[1][0], 3);
    EXPECT_EQ(grey.m_ppRows[1][1], 3);

    // Fully black blocks of 3 x 3 and 4 x 4: steps of 28 and 15.
    CRawImage black = MakeImage(8, 8, 1, [](int, int, int) { return 1; });
    black.ReduceImage(&grey, 3);
    EXPECT_EQ(grey.m_ppRows[0][0], 3);
    black.ReduceImage(&grey, 4);
    EXPECT_EQ(grey.m_ppRows[1][1], 15);
}

TEST(RawImageReduce, GreyAndColourTakeTheBlockMeans) {
    for (int bits : {8, 24}) {
        for (int factor : {2, 3, 4, 5, 7, 16}) {
            const CRawImage source =
                MakeImage(23, 17, bits, [](int x, int y, int c) { return (x * 37 + y * 91 + c * 53) % 256; }, 240);
            CRawImage reduced;
            CRawImage copy(source);
            copy.ReduceImage(&reduced, factor);
            ASSERT_EQ(reduced.m_nWidth, 23 / factor);
            ASSERT_EQ(reduced.m_nHeight, 17 / factor);
            ASSERT_EQ(reduced.m_nBitCount, bits);
            EXPECT_EQ(reduced.m_nXDpi, 240);
            const int channels = bits / 8;
            for (int r = 0; r < reduced.m_nHeight; ++r) {
                for (int c = 0; c < reduced.m_nWidth; ++c) {
                    for (int ch = 0; ch < channels; ++ch) {
                        int sum = 0;
                        for (int y = r * factor; y < (r + 1) * factor; ++y) {
                            for (int x = c * factor; x < (c + 1) * factor; ++x) sum += source.m_ppRows[y][x * channels + ch];
                        }
                        ASSERT_EQ(reduced.m_ppRows[r][c * channels + ch], sum / (factor * factor))
                            << bits << " bits, factor " << factor << " at " << c << "," << r;
                    }
                }
            }
        }
    }
}

TEST(RawImageReduce, NothingIsWrittenWithoutAUsableFactorOrDestination) {
    CRawImage source = OpsSample(8);
    const CRawImage original(source);
    CRawImage untouched = OpsSample(24);
    const CRawImage before(untouched);
    for (int factor : {1, 0, -2}) {
        source.ReduceImage(&untouched, factor);
        EXPECT_TRUE(SamePixels(untouched, before)) << factor;
        CRawImage empty;
        source.ReduceImage(&empty, factor);
        EXPECT_TRUE(empty.IsEmpty()) << factor;
    }
    source.ReduceImage(nullptr, 2);
    source.ReduceImage(&source, 2);
    EXPECT_TRUE(SamePixels(source, original));
    // A factor beyond the image leaves no whole block: nothing to hold.
    CRawImage reduced;
    source.ReduceImage(&reduced, 100);
    EXPECT_TRUE(reduced.IsEmpty());
}

// ---- Components ------------------------------------------------------------------------------------

TEST(RawImageComponents, LargestComponent) {
    // The sample's components: a ring of 108 pixels, a block of 80, a stroke of 36, a rule of 33.
    CRawImage binary = OpsSample(1);
    int largest = -1;
    EXPECT_EQ(binary.GetMaxCon(largest), 108);
    EXPECT_EQ(largest, 108);

    CRawImage white = MakeImage(20, 10, 1, [](int, int, int) { return 0; });
    largest = -1;
    EXPECT_EQ(white.GetMaxCon(largest), 0);
    EXPECT_EQ(largest, 0);
    CRawImage grey = OpsSample(8);
    largest = -1;
    EXPECT_EQ(grey.GetMaxCon(largest), 0);
    EXPECT_EQ(largest, 0);
}

TEST(RawImageComponents, CapacityProtocol) {
    CRawImage binary = OpsSample(1);
    // In the order of each component's first pixel: ring, block, stroke, rule.
    const tagRECT expected[4] = {{20, 3, 32, 15}, {4, 4, 14, 12}, {4, 18, 29, 30}, {34, 26, 45, 29}};
    const tagRECT garbage{-7, -7, -7, -7};
    auto same = [](const tagRECT& a, const tagRECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };

    struct Case {
        int capacity, minimum, result, count;
        std::vector<int> listed;  // indexes into expected
    };
    const Case cases[] = {
        {0, 0, 0, 4, {}},               // too small: the capacity needed comes back
        {3, 0, 0, 4, {}},               // still too small; the array is zeroed
        {4, 0, 1, 4, {0, 1, 2, 3}},     // exact
        {6, 40, 1, 2, {0, 1}},          // larger, only components of at least 40 pixels
        {6, 109, 1, 0, {}},             // a minimum above every component
    };
    for (const Case& c : cases) {
        std::vector<tagRECT> rects(static_cast<size_t>(c.capacity) + 1, garbage);  // one guard entry
        int count = c.capacity;
        EXPECT_EQ(binary.GetConnectedComponent(c.minimum, rects.data(), count), c.result) << c.capacity;
        EXPECT_EQ(count, c.count) << c.capacity;
        for (int i = 0; i < c.capacity; ++i) {
            const tagRECT want = i < static_cast<int>(c.listed.size()) ? expected[c.listed[i]] : tagRECT{};
            EXPECT_TRUE(same(rects[i], want)) << "capacity " << c.capacity << " entry " << i;
        }
        EXPECT_TRUE(same(rects[c.capacity], garbage)) << "written past the capacity " << c.capacity;
    }

    // Retrying with the capacity reported lists them all.
    int count = 0;
    ASSERT_EQ(binary.GetConnectedComponent(0, nullptr, count), 0);
    std::vector<tagRECT> rects(static_cast<size_t>(count));
    EXPECT_EQ(binary.GetConnectedComponent(0, rects.data(), count), 1);
    EXPECT_EQ(count, 4);
    // No array holds nothing, whatever capacity is claimed.
    count = 10;
    EXPECT_EQ(binary.GetConnectedComponent(0, nullptr, count), 0);
    EXPECT_EQ(count, 4);
    // An image without components, or not 1-bit, lists none.
    CRawImage grey = OpsSample(8);
    count = 2;
    EXPECT_EQ(grey.GetConnectedComponent(0, rects.data(), count), 1);
    EXPECT_EQ(count, 0);
}

// ---- Morphology by direction ------------------------------------------------------------------------

TEST(RawImageMorphology, DirectionsChooseTheSteps) {
    using Method = int (CRawImage::*)(CRawImage*, int, int);
    using Step = int (CMorphoProcessor::*)(int);
    const Step dv = &CMorphoProcessor::binDilateVert, dh = &CMorphoProcessor::binDilateHorz;
    const Step ev = &CMorphoProcessor::binErodeVert, eh = &CMorphoProcessor::binErodeHorz;
    struct Case {
        const char* name;
        Method method;
        std::vector<Step> steps[3];  // directions 1 (vertical), 2 (horizontal), 3 (both)
    };
    const Case cases[] = {
        {"binDilate", &CRawImage::binDilate, {{dv}, {dh}, {dv, dh}}},
        {"binErode", &CRawImage::binErode, {{ev}, {eh}, {ev, eh}}},
        {"binClose", &CRawImage::binClose, {{dv, ev}, {dh, eh}, {dv, dh, ev, eh}}},
        {"binOpen", &CRawImage::binOpen, {{ev, dv}, {eh, dh}, {ev, eh, dv, dh}}},
    };
    const CRawImage original = testsupport::RandomBinary(45, 31, 0.35, 11);
    for (const Case& c : cases) {
        for (int direction = 0; direction <= 5; ++direction) {
            CRawImage image(original);
            CRawImage unused;
            EXPECT_EQ((image.*c.method)(&unused, direction, 4), 1) << c.name << " " << direction;
            EXPECT_TRUE(unused.IsEmpty());
            CRawImage reference(original);
            if (direction >= 1 && direction <= 3) {
                CMorphoProcessor processor(&reference);
                for (Step step : c.steps[direction - 1]) (processor.*step)(4);
                EXPECT_FALSE(SamePixels(reference, original)) << c.name << " " << direction;
            }
            EXPECT_TRUE(SamePixels(image, reference)) << c.name << " direction " << direction;
        }
    }
}

// ---- The process-wide perspective matrix -------------------------------------------------------------

TEST(RawImageTransformer, MapsPointsThroughTheLastSetting) {
    testsupport::TransformerScope scope;
    int x = -1, y = -1;
    // Before any setting the matrix maps nothing: points stay where they are.
    CRawImage::transformPoint(17, -4, x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, -4);

    CRawImage image;
    image.SetPTParams(10, 20, 300, 25, 290, 220, 15, 210, 10, 20, 300, 25, 290, 220, 15, 210);
    for (const auto& p : {std::pair<int, int>{10, 20}, {150, 100}, {-40, 500}}) {
        CRawImage::transformPoint(p.first, p.second, x, y);
        EXPECT_NEAR(x, p.first, 1);
        EXPECT_NEAR(y, p.second, 1);
    }

    // A real perspective against an independent solution, set through another image: the matrix
    // is one for the process.
    const double from[4][2] = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    const double to[4][2] = {{12, 30}, {380, 5}, {420, 310}, {-8, 280}};
    CRawImage other;
    other.SetPTParams(0, 0, 400, 0, 400, 300, 0, 300, 12, 30, 380, 5, 420, 310, -8, 280);
    const testsupport::Homography h = testsupport::SolveHomography(from, to);
    for (const auto& p : {std::pair<int, int>{0, 0}, {200, 150}, {399, 1}, {37, 251}, {600, -90}}) {
        double ex, ey;
        testsupport::MapPoint(h, p.first, p.second, ex, ey);
        image.transformPoint(p.first, p.second, x, y);
        EXPECT_NEAR(x, std::floor(ex + 0.5), 1) << p.first << "," << p.second;
        EXPECT_NEAR(y, std::floor(ey + 0.5), 1) << p.first << "," << p.second;
    }

    // Three corners on one line have no map: the matrix is zero again and points stay put.
    CRawImage::SetPTParams(0, 0, 10, 0, 20, 0, 0, 10, 0, 0, 10, 0, 20, 5, 0, 10);
    CRawImage::transformPoint(5, 6, x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
}

TEST(RawImageTransformer, ScopeRestoresTheMatrix) {
    CRawImage::SetPTParams(0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 20, 0, 20, 20, 0, 20);
    {
        testsupport::TransformerScope scope;
        EXPECT_EQ(CRawImage::m_transformer.a33, 0.0f);
        CRawImage::SetPTParams(0, 0, 10, 0, 10, 10, 0, 10, 5, 5, 15, 5, 15, 15, 5, 15);
    }
    int x = 0, y = 0;
    CRawImage::transformPoint(3, 4, x, y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 8);
    CRawImage::m_transformer = PerspectiveTransform();
}
