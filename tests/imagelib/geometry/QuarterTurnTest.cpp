// Quarter and half turns of CRotator and CRotateProcessor: exact pixel permutations.
#include <algorithm>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/geometry/RotateProcessor.h"
#include "imagelib/geometry/Rotator.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

int Pattern(int x, int y, int c) { return (x * 37 + y * 101 + c * 59 + x * y) % 256; }
int BitPattern(int x, int y, int) { return (x * 7 + y * 3 + x * y) % 5 < 2; }

CRawImage Source(int width, int height, int bits) {
    return MakeImage(width, height, bits, bits == 1 ? BitPattern : Pattern, 240);
}

// The expected turn, pixel by pixel, from the mapping of each option.
CRawImage Expected(const CRawImage& s, int option) {
    const int w = s.m_nWidth, h = s.m_nHeight;
    const bool half = option == 2;
    CRawImage out;
    out.Init(half ? w : h, half ? h : w, s.m_nBitCount, 240);
    const int bytes = s.m_nBitCount / 8;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx, ty;
            if (option == 1) {
                tx = h - 1 - y, ty = x;
            } else if (option == 2) {
                tx = w - 1 - x, ty = h - 1 - y;
            } else {
                tx = y, ty = w - 1 - x;
            }
            if (s.m_nBitCount == 1) {
                if (Black(s, x, y)) out.m_ppRows[ty][tx >> 3] |= static_cast<unsigned char>(0x80 >> (tx & 7));
            } else {
                for (int c = 0; c < bytes; ++c) out.m_ppRows[ty][tx * bytes + c] = s.m_ppRows[y][x * bytes + c];
            }
        }
    }
    return out;
}

template <typename Processor>
CRawImage Turn(CRawImage& source, unsigned long option, int* result) {
    Processor p(&source);
    p.SetOption(option);
    p.SetAngle(0.25);  // ignored by the quarter and half turns
    CRawImage dst;
    *result = p.ProcessTo(&dst);
    return dst;
}

template <typename Processor>
void CheckPermutations() {
    // Sizes: the smallest case, odd sizes with partial bytes at 1 bit, and more than one tile.
    const int sizes[][2] = {{3, 2}, {1, 1}, {37, 23}, {70, 131}};
    for (int bits : {1, 8, 24}) {
        for (const auto& size : sizes) {
            CRawImage source = Source(size[0], size[1], bits);
            for (unsigned long option : {1ul, 2ul, 3ul}) {
                SCOPED_TRACE(testing::Message() << bits << " bits " << size[0] << "x" << size[1] << " option " << option);
                int result = 0;
                CRawImage dst = Turn<Processor>(source, option, &result);
                EXPECT_EQ(result, 1);
                EXPECT_TRUE(SamePixels(dst, Expected(source, static_cast<int>(option))));
                EXPECT_EQ(dst.m_nXDpi, 240);

                CRawImage inPlace(source);
                Processor p(&inPlace);
                p.SetOption(option);
                EXPECT_EQ(p.Process(), 1);
                EXPECT_TRUE(SamePixels(inPlace, dst));
            }
        }
    }
}

}  // namespace

TEST(QuarterTurn, RotatorMovesEveryPixelToItsPlace) { CheckPermutations<CRotator>(); }
TEST(QuarterTurn, RotateProcessorMovesEveryPixelToItsPlace) { CheckPermutations<CRotateProcessor>(); }

TEST(QuarterTurn, BinaryPaddingIsNotCarried) {
    // A 10-pixel row with black at columns 8 and 9 and every padding bit set.
    CRawImage source = MakeImage(10, 2, 1, [](int x, int, int) { return x >= 8; });
    source.m_ppRows[0][1] = source.m_ppRows[1][1] = 0xFF;
    for (int b = 2; b < source.m_nRowBytes; ++b) source.m_ppRows[0][b] = source.m_ppRows[1][b] = 0xFF;
    int result = 0;
    CRawImage half = Turn<CRotator>(source, 2, &result);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(Black(half, x, 0), x <= 1) << x;
    CRawImage quarter = Turn<CRotateProcessor>(source, 1, &result);
    ASSERT_EQ(quarter.m_nHeight, 10);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(Black(quarter, 0, y), y >= 8) << y;
}

TEST(QuarterTurn, NothingToTurn) {
    // Option 0 with angle 0 leaves the image as it was and reports success, in place and into a
    // destination (which is not written).
    CRawImage source = Source(5, 4, 24);
    CRawImage before(source);
    CRotator r(&source);
    r.SetOption(0);
    r.SetAngle(0);
    EXPECT_EQ(r.Process(), 1);
    EXPECT_TRUE(SamePixels(source, before));
    CRotateProcessor p(&source);
    CRawImage untouched = Source(2, 2, 8);
    EXPECT_EQ(p.ProcessTo(&untouched), 1);
    EXPECT_EQ(untouched.m_nWidth, 2);

    // An empty source, or a depth the container cannot hold, gives 0.
    CRawImage empty;
    CRotator onEmpty(&empty);
    onEmpty.SetOption(1);
    CRawImage dst;
    EXPECT_EQ(onEmpty.ProcessTo(&dst), 0);
    CRawImage yuy2;
    yuy2.InitYUY2(4, 2, 16);
    CRotateProcessor onYuy2(&yuy2);
    onYuy2.SetOption(2);
    EXPECT_EQ(onYuy2.ProcessTo(&dst), 0);
    EXPECT_EQ(onYuy2.Rotate180(nullptr), 0);
}

TEST(QuarterTurn, ReusedDestinationIsOverwritten) {
    // A destination that already has the turned geometry keeps its allocation: every pixel and
    // the row padding must still be written.
    for (int bits : {8, 24}) {
        CRawImage source = Source(7, 5, bits);
        CRawImage dst = MakeImage(5, 7, bits, [](int, int, int) { return 0; });
        std::fill(dst.m_pBits, dst.m_pBits + size_t(dst.m_nRowBytes) * dst.m_nHeight, 0xAB);
        CRotator r(&source);
        r.SetOption(3);
        ASSERT_EQ(r.ProcessTo(&dst), 1);
        EXPECT_TRUE(SamePixels(dst, Expected(source, 3)));
        const int used = 5 * bits / 8;
        for (int y = 0; y < 7; ++y)
            for (int b = used; b < dst.m_nRowBytes; ++b) EXPECT_EQ(dst.m_ppRows[y][b], 0) << bits;
    }
}
