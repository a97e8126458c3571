// Edge extraction, both blurs and the median, against straightforward per-pixel references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/filter/GrayProcessor.h"
#include "imagelib/filter/MedianFilter.h"

using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// One generator value is drawn per channel byte and cut to 0 .. 255; the fixed seed makes a
// failing image reproducible.
CRawImage RandomImage(int width, int height, int bits, uint32_t seed) {
    std::mt19937 rng(seed);
    return MakeImage(width, height, bits, [&](int, int, int) { return static_cast<int>(rng() & 0xFF); });
}

// The bit count divided by 8 is the number of bytes per pixel, so this works for 8-bit and 24-bit
// images but not for 1-bit ones.
int At(const CRawImage& image, int x, int y, int channel = 0) {
    return image.m_ppRows[y][x * (image.m_nBitCount / 8) + channel];
}

// The shifted mean exactly as described: windows in raster order, each written one row up and
// one column left of its centre into the same image.
CRawImage ReferenceShiftedMean(CRawImage image) {
    const int w = image.m_nWidth, h = image.m_nHeight;
    // Three rows and columns for the window plus one at the far edge that is never read: a smaller
    // image comes back unchanged.
    if (w < 4 || h < 4) return image;
    // Windows cover rows y - 1 to y + 1 and columns x to x + 2, so the last row and column are not
    // read, and the last three of each keep their source values. A 4 x 4 image has one window,
    // which writes (0, 0).
    for (int y = 1; y <= h - 3; ++y) {
        for (int x = 0; x <= w - 4; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = 0; dx < 3; ++dx) sum += image.m_ppRows[y + dy][x + dx];
            }
            const int m = sum / 9, c = image.m_ppRows[y][x + 1];
            // The target is the top left pixel of the window. Later windows start further right or
            // one row down and never read it again, so working in place still averages source
            // values only. A centre exactly one away from the truncated mean is kept instead of
            // the mean.
            image.m_ppRows[y - 1][x] = static_cast<unsigned char>(std::abs(c - m) == 1 ? c : m);
        }
    }
    return image;
}

CRawImage ReferenceBoxMean(const CRawImage& source) {
    CRawImage out(source);
    const int w = source.m_nWidth, h = source.m_nHeight;
    // The two outermost rows and columns on each side keep their source values, so a 5 x 5 image
    // changes only at (2, 2) and a side of 4 leaves nothing to change.
    if (w <= 4 || h <= 4) return out;
    for (int y = 2; y <= h - 3; ++y) {
        for (int x = 2; x <= w - 3; ++x) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) sum += At(source, x + dx, y + dy);
            }
            out.m_ppRows[y][x] = static_cast<unsigned char>(sum / 9);
        }
    }
    return out;
}

// Sorts the nine values around the pixel and takes the fifth. The pixel must not lie on the
// image's edge, because the neighbours are read without a bounds check.
int ReferenceMedian(const CRawImage& source, int x, int y, int channel) {
    std::vector<int> values;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) values.push_back(At(source, x + dx, y + dy, channel));
    }
    std::sort(values.begin(), values.end());
    return values[4];
}

// Runs the blur on a copy, so the caller's image is never altered. A null destination asks for the
// in-place form; the image that holds the result is returned either way.
CRawImage Blurred(const CRawImage& source, int mode, bool inPlace) {
    CRawImage work(source), out;
    CGrayProcessor blur(&work);
    EXPECT_EQ(blur.coBlurAverage_c(inPlace ? nullptr : &out, mode), 1);
    if (!inPlace) {
        EXPECT_TRUE(SamePixels(work, source)) << "the source of a blur into dst is read only";
    }
    return inPlace ? work : out;
}

}  // namespace

TEST(GrayBlur, BothModesMatchTheReferenceInPlaceAndIntoDst) {
    // The sizes sit around the limits: 4 x 4 changes under the shifted mean but not under the box
    // mean, 5 x 5 has one box mean pixel, and a side of 3 is too small for both.
    const int sizes[][2] = {{4, 4}, {5, 5}, {7, 4}, {33, 17}, {64, 3}, {3, 64}};
    uint32_t seed = 1;
    for (const auto& size : sizes) {
        const CRawImage source = RandomImage(size[0], size[1], 8, seed++);
        for (bool inPlace : {true, false}) {
            EXPECT_TRUE(SamePixels(Blurred(source, 1, inPlace), ReferenceBoxMean(source)))
                << size[0] << "x" << size[1] << " in place " << inPlace;
            EXPECT_TRUE(SamePixels(Blurred(source, 2, inPlace), ReferenceShiftedMean(source)))
                << size[0] << "x" << size[1] << " in place " << inPlace;
        }
    }
}

TEST(GrayBlur, ShiftedMeanCases) {
    // A bright pixel at (5, 5): the window centred on it writes (4, 4) with (100 + 8 x 10) / 9.
    const CRawImage spot = MakeImage(12, 12, 8, [](int x, int y, int) { return x == 5 && y == 5 ? 100 : 10; });
    EXPECT_EQ(At(Blurred(spot, 2, true), 4, 4), 20);
    // A centre one above its window's mean keeps its own value.
    const CRawImage nudge = MakeImage(6, 6, 8, [](int x, int y, int) { return x == 2 && y == 2 ? 19 : 10; });
    // The window centred on (2, 2) writes (1, 1): (19 + 8 x 10) / 9 = 11, and since 19 is 8 away
    // from that, the mean is written.
    EXPECT_EQ(At(Blurred(nudge, 2, true), 1, 1), 11);
    const CRawImage uniform = MakeImage(9, 7, 8, [](int, int, int) { return 77; });
    EXPECT_TRUE(SamePixels(Blurred(uniform, 2, true), uniform));
    // Mode 7 is neither of the two modes tested above; a uniform image must come through it
    // unchanged as well.
    EXPECT_TRUE(SamePixels(Blurred(uniform, 7, false), uniform));
    // Box mean on a 4 x 4 image: nothing lies two pixels inside every edge.
    const CRawImage small = RandomImage(4, 4, 8, 9);
    EXPECT_TRUE(SamePixels(Blurred(small, 1, true), small));
}

TEST(GrayEdge, ColumnAndRowDifferences) {
    // A vertical step between columns 9 and 10: the column sums differ by 765 there.
    const CRawImage step = MakeImage(20, 10, 8, [](int x, int, int) { return x >= 10 ? 255 : 0; });
    for (int type : {0, 1, 2, 5}) {
        CRawImage source(step), out;
        ASSERT_EQ(CGrayProcessor(&source).EdgeExtract(&out, type), 1);
        ASSERT_EQ(out.m_nBitCount, 8);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                // Output is nonzero only from 3 up to size - 4: columns 3 to 16 of 20 and rows 3
                // to 6 of 10.
                const bool interior = x >= 3 && x <= 16 && y >= 3 && y <= 6;
                // Columns 9 and 10 each have a dark column on the left and a bright one on the
                // right, so both respond, and 765 is capped at 255. The rows are all alike, so
                // type 1 finds nothing; type 5 must give 0 everywhere too.
                const bool onStep = interior && (x == 9 || x == 10) && (type == 0 || type == 2);
                EXPECT_EQ(At(out, x, y), onStep ? 255 : 0) << "type " << type << " at " << x << "," << y;
            }
        }
    }

    // Against a per-pixel reference of type 2 on random content, in place.
    const CRawImage random = RandomImage(23, 15, 8, 4);
    CRawImage work(random);
    ASSERT_EQ(CGrayProcessor(&work).EdgeExtract(nullptr, 2), 1);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 23; ++x) {
            int expected = 0;
            if (x >= 3 && x <= 19 && y >= 3 && y <= 11) {
                int l = 0, r = 0, u = 0, d = 0;
                for (int k = -1; k <= 1; ++k) {
                    // Sums of the three pixels left, right, above and below, read from the
                    // untouched copy because work already holds the result.
                    l += At(random, x - 1, y + k);
                    r += At(random, x + 1, y + k);
                    u += At(random, x + k, y - 1);
                    d += At(random, x + k, y + 1);
                }
                // Each difference can reach 765, so the sum is capped to fit a byte.
                expected = std::min(255, std::abs(r - l) + std::abs(d - u));
            }
            ASSERT_EQ(At(work, x, y), expected) << x << "," << y;
        }
    }

    // A 7 x 7 image has one interior pixel; a 6 x 6 one none.
    CRawImage seven = RandomImage(7, 7, 8, 5), six = RandomImage(6, 6, 8, 6);
    CGrayProcessor(&seven).EdgeExtract(nullptr, 2);
    CGrayProcessor(&six).EdgeExtract(nullptr, 2);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The centre (3, 3) is left out because its value depends on the random content; all
            // other pixels must be 0.
            if (x != 3 || y != 3) {
                EXPECT_EQ(At(seven, x, y), 0);
            }
            // The smaller image shares the loop, so its coordinates are limited to 0 .. 5.
            if (x < 6 && y < 6) {
                EXPECT_EQ(At(six, x, y), 0);
            }
        }
    }
}

TEST(GrayFilters, RefuseSourcesThatAreNotGrey) {
    // A 1-bit or colour row is not one byte a pixel: nothing is read or written.
    CRawImage binary = testsupport::RandomBinary(70, 9, 0.5, 3), colour = RandomImage(9, 9, 24, 3), empty;
    for (CRawImage* source : {&binary, &colour, &empty}) {
        const CRawImage before(*source);
        CRawImage dst;
        CGrayProcessor processor(source);
        EXPECT_EQ(processor.EdgeExtract(nullptr, 0), 0);
        EXPECT_EQ(processor.EdgeExtract(&dst, 0), 0);
        EXPECT_EQ(processor.coBlurAverage_c(nullptr, 1), 0);
        EXPECT_EQ(processor.coBlurAverage_c(&dst, 2), 0);
        EXPECT_TRUE(SamePixels(*source, before));
        // A refused call must not even give the destination a size.
        EXPECT_TRUE(dst.IsEmpty());
    }
}

TEST(MedianFilter, MatchesSortedNeighbourhoodPerChannel) {
    for (int bits : {8, 24}) {
        const CRawImage source = RandomImage(21, 13, bits, 11 + bits);
        CRawImage src(source), dst;
        ASSERT_EQ(CMedianFilter(&src).ProcessTo(&dst), 1);
        ASSERT_EQ(dst.m_nBitCount, bits);
        const int channels = bits / 8;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 21; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // The outermost pixels have no full neighbourhood and are expected to be 0,
                    // not copied from the source.
                    const bool frame = x == 0 || y == 0 || x == 20 || y == 12;
                    ASSERT_EQ(At(dst, x, y, c), frame ? 0 : ReferenceMedian(source, x, y, c))
                        << bits << " bits at " << x << "," << y << " channel " << c;
                }
            }
        }
        // In place the source holds the same result.
        CRawImage inPlace(source);
        EXPECT_EQ(CMedianFilter(&inPlace).Process(), 1);
        EXPECT_TRUE(SamePixels(inPlace, dst));
    }
}

TEST(MedianFilter, ChannelsAreIndependentAndEdgeCases) {
    // The blue median comes from the centre pixel, the red one from the pixel below left.
    const int red[9] = {5, 80, 20, 60, 0, 90, 30, 70, 10};
    const CRawImage mixed = MakeImage(3, 3, 24, [&](int x, int y, int c) {
        const int i = y * 3 + x;
        return c == 0 ? i * 10 : c == 2 ? red[i] : 0;
    });
    CRawImage src(mixed), dst;
    ASSERT_EQ(CMedianFilter(&src).ProcessTo(&dst), 1);
    EXPECT_EQ(At(dst, 1, 1, 0), 40);
    EXPECT_EQ(At(dst, 1, 1, 2), 30);

    CRawImage narrow = RandomImage(2, 9, 8, 1), out;
    // At a width of 2 every pixel is on the edge: the call still succeeds and the result is all 0.
    EXPECT_EQ(CMedianFilter(&narrow).ProcessTo(&out), 1);
    EXPECT_TRUE(SamePixels(out, MakeImage(2, 9, 8, [](int, int, int) { return 0; })));

    CRawImage binary = testsupport::RandomBinary(16, 16, 0.5, 2), empty;
    EXPECT_EQ(CMedianFilter(&binary).ProcessTo(&out), 0);
    EXPECT_EQ(CMedianFilter(&empty).ProcessTo(&out), 0);
    EXPECT_EQ(CMedianFilter(&narrow).ProcessTo(nullptr), 0);

    // Values on both sides of 127 show that the bytes are compared as unsigned; as signed ones,
    // 200 and 255 would sort before 0.
    unsigned char values[] = {200, 3, 255, 0, 17};
    std::qsort(values, 5, 1, CMedianFilter::Compare);
    EXPECT_EQ(std::vector<unsigned char>(values, values + 5), (std::vector<unsigned char>{0, 3, 17, 200, 255}));
}
