// Strip-shear turns of CSmallAngleRotator and CRotateProcessor::RotateSmallAngle against a
// per-pixel reference of the two shears.
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/geometry/RotateProcessor.h"
#include "imagelib/geometry/SmallAngleRotator.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

int Shift(int k, int count, bool positive, bool keep) {
    if (positive) return keep ? count / 2 - 1 - k : count - 1 - k;
    return keep ? k - count / 2 : k;
}

int Read(const CRawImage& s, int x, int y, int c) {
    if (s.m_nBitCount == 1) return Black(s, x, y) ? 1 : 0;
    return s.m_ppRows[y][x * (s.m_nBitCount / 8) + c];
}

void Write(CRawImage& d, int x, int y, int c, int v) {
    if (d.m_nBitCount == 1) {
        const auto mask = static_cast<unsigned char>(0x80 >> (x & 7));
        d.m_ppRows[y][x >> 3] = static_cast<unsigned char>(v ? d.m_ppRows[y][x >> 3] | mask : d.m_ppRows[y][x >> 3] & ~mask);
    } else {
        d.m_ppRows[y][x * (d.m_nBitCount / 8) + c] = static_cast<unsigned char>(v);
    }
}

// Pixel (x, y) moves down by the shift of its column strip, then right by the shift of its row
// strip (counted from the bottom); what falls off a canvas is lost.  fill is the canvas value
// (0 or 1 at 1 bit, a grey level otherwise).
CRawImage Reference(const CRawImage& in, int d, bool positive, bool keep, int fill) {
    const int W = in.m_nWidth, H = in.m_nHeight, channels = in.m_nBitCount == 24 ? 3 : 1;
    const auto canvas = [&](int w, int h) {
        CRawImage c;
        c.Init(w, h, in.m_nBitCount, 300);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int ch = 0; ch < channels; ++ch) Write(c, x, y, ch, fill);
        return c;
    };
    CRawImage first(in);
    if (d < W) {
        const int l = (W + d - 1) / d;
        first = canvas(W, keep ? H : H + l);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int ty = y + Shift(x / d, l, positive, keep);
                if (ty < 0 || ty >= first.m_nHeight) continue;
                for (int ch = 0; ch < channels; ++ch) Write(first, x, ty, ch, Read(in, x, y, ch));
            }
    }
    const int H1 = first.m_nHeight;
    if (d >= H1) return first;
    const int m = (H1 + d - 1) / d;
    CRawImage second = canvas(keep ? W : W + m, H1);
    for (int y = 0; y < H1; ++y)
        for (int x = 0; x < W; ++x) {
            const int tx = x + Shift((H1 - 1 - y) / d, m, positive, keep);
            if (tx < 0 || tx >= second.m_nWidth) continue;
            for (int ch = 0; ch < channels; ++ch) Write(second, tx, y, ch, Read(first, x, y, ch));
        }
    return second;
}

CRawImage Source(int w, int h, int bits) {
    return MakeImage(w, h, bits, [bits](int x, int y, int c) {
        if (bits == 1) return (x * 3 + y * 5) % 7 < 3 ? 1 : 0;
        return 1 + (x * 11 + y * 7 + c * 50) % 250;  // never 0: uncovered pixels stand out
    });
}

}  // namespace

TEST(SmallAngle, ShearsStripByStrip) {
    // Steps: 1 / 0.15 -> 6, 1 / 0.045 -> 22 (more than the height: column shear only) and
    // 1 / 0.021 -> 47 (more than the width: row shear only).
    struct Case {
        int w, h;
        double angle;
        int step;
    } cases[] = {{29, 17, 0.15, 6}, {29, 17, -0.15, 6}, {40, 13, 0.045, 22}, {23, 70, -0.021, 47}};
    for (int bits : {1, 8, 24}) {
        for (const Case& c : cases) {
            for (bool keep : {true, false}) {
                SCOPED_TRACE(testing::Message() << bits << " bits " << c.w << "x" << c.h << " angle " << c.angle
                                                << " keep " << keep);
                CRawImage source = Source(c.w, c.h, bits);
                CRawImage out;
                ASSERT_TRUE(CSmallAngleRotator::RotateImage(source, out, c.angle, keep));
                EXPECT_TRUE(SamePixels(out, Reference(source, c.step, c.angle > 0, keep, 0)));
                EXPECT_EQ(out.m_nXDpi, 300);

                // The processor's form on a background of its own: white, or black at 1 bit.
                CRotateProcessor p(&source);
                p.SetBackGroundColor(bits == 1 ? 0 : 1);
                CRawImage filled;
                EXPECT_EQ(p.RotateSmallAngle(&filled, static_cast<float>(c.angle), keep), 1);
                EXPECT_TRUE(SamePixels(filled, Reference(source, c.step, c.angle > 0, keep, bits == 1 ? 1 : 255)));
            }
        }
    }
}

TEST(SmallAngle, KeepSizeTurnOfALargeGreyImage) {
    // 0.02 gives a step of 50: 20 column strips and 14 row strips; the size stays and the
    // uncovered corners are black.
    CRawImage source = MakeImage(1000, 700, 8, [](int, int, int) { return 200; });
    CSmallAngleRotator r(&source);
    r.m_dAngle = 0.02;
    r.m_bKeepSize = true;
    CRawImage dst;
    EXPECT_EQ(r.ProcessTo(&dst), 1);
    ASSERT_EQ(dst.m_nWidth, 1000);
    ASSERT_EQ(dst.m_nHeight, 700);
    EXPECT_EQ(dst.m_ppRows[0][999], 0);
    EXPECT_EQ(dst.m_ppRows[699][0], 0);
    EXPECT_EQ(dst.m_ppRows[350][500], 200);
}

TEST(SmallAngle, AnglesThatTurnNothing) {
    // 0.001 on 600 x 400: a step of 1000 is at least both sides.  Below 1e-6 nothing turns; beyond
    // 1 radian there is no whole step, so nothing turns either (and nothing divides by zero).
    CRawImage source = Source(600, 400, 8);
    CRawImage before(source);
    for (double angle : {0.001, 5e-7, 1.5, -40.0, double(INFINITY), std::nan("")}) {
        CRawImage out = Source(3, 3, 8);
        EXPECT_FALSE(CSmallAngleRotator::RotateImage(source, out, angle, true)) << angle;
        EXPECT_EQ(out.m_nWidth, 3);

        CSmallAngleRotator r(&source);
        r.m_dAngle = angle;
        CRawImage dst;
        EXPECT_EQ(r.ProcessTo(&dst), 0) << "nothing was turned";
        EXPECT_TRUE(dst.IsEmpty());
        EXPECT_EQ(r.Process(), 0);
        EXPECT_TRUE(SamePixels(source, before));

        CRotateProcessor p(&source);
        EXPECT_EQ(p.RotateSmallAngle(&dst, static_cast<float>(angle), true), 0);
    }
    CSmallAngleRotator r(&source);
    EXPECT_EQ(r.ProcessTo(nullptr), 0);
    CRawImage empty;
    CSmallAngleRotator onEmpty(&empty);
    EXPECT_EQ(onEmpty.Process(), 0);
}

TEST(SmallAngle, InPlaceFormsTurnTheImage) {
    CRawImage source = Source(31, 19, 24);
    CRawImage expected;
    ASSERT_TRUE(CSmallAngleRotator::RotateImage(source, expected, -0.1, false));

    CRawImage a(source);
    EXPECT_EQ(CSmallAngleRotator::RotateSmallAngle(&a, -0.1, false), 0);  // its result is always 0
    EXPECT_TRUE(SamePixels(a, expected));

    CRawImage b(source);
    CSmallAngleRotator r(&b);
    r.m_dAngle = -0.1;
    r.m_bKeepSize = false;
    EXPECT_EQ(r.Process(), 1);
    EXPECT_TRUE(SamePixels(b, expected));
}
