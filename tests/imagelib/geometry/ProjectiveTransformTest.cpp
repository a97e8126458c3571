// The projective matrices against an independent solution of the point correspondences, and
// the resampler against its definition and a synthetic card.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Homography.h"
#include "SyntheticCard.h"
#include "TestSupport.h"
#include "imagelib/geometry/ProjectiveTransform.h"

using testsupport::Homography;
using testsupport::MakeImage;

namespace {

void Apply(const PerspectiveTransform& m, double x, double y, double& ox, double& oy) {
    const double w = m.a13 * x + m.a23 * y + m.a33;
    ox = (m.a11 * x + m.a21 * y + m.a31) / w;
    oy = (m.a12 * x + m.a22 * y + m.a32) / w;
}

// A convex quadrilateral near the rectangle (x, y, w, h), corners in cyclic order.
void RandomQuad(std::mt19937& rng, double x, double y, double w, double h, float (&q)[4][2]) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    const double base[4][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (int i = 0; i < 4; ++i) {
        q[i][0] = static_cast<float>(base[i][0] + jitter(rng) * w);
        q[i][1] = static_cast<float>(base[i][1] + jitter(rng) * h);
    }
}

bool IsZero(const PerspectiveTransform& m) {
    return m.a11 == 0 && m.a12 == 0 && m.a13 == 0 && m.a21 == 0 && m.a22 == 0 && m.a23 == 0 && m.a31 == 0 &&
           m.a32 == 0 && m.a33 == 0;
}

// The resampler's definition, pixel by pixel, in single precision.
CRawImage Reference(const CRawImage& s, const PerspectiveTransform& m, int outW, int outH) {
    const int n = s.m_nBitCount / 8;
    CRawImage d;
    d.Init(outW, outH, s.m_nBitCount, 300);
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            const float fxf = float(x), fyf = float(y);
            const float w = m.a33 + (m.a13 * fxf + m.a23 * fyf);
            const float r = 1.0f / w;
            const float sx = (m.a31 + (m.a21 * fyf + m.a11 * fxf)) * r;
            const float sy = (m.a32 + (m.a22 * fyf + m.a12 * fxf)) * r;
            unsigned char* out = d.m_ppRows[y] + x * n;
            if (!(sx > -1 && sy > -1 && sx < s.m_nWidth - 1 && sy < s.m_nHeight - 1)) {
                for (int c = 0; c < n; ++c) out[c] = 255;
                continue;
            }
            const int fx = int(sx), fy = int(sy);
            const int ax = int((sx - float(fx)) * 255.0f), ay = int((sy - float(fy)) * 255.0f);
            for (int c = 0; c < n; ++c) {
                const int p00 = s.m_ppRows[fy][fx * n + c], p10 = s.m_ppRows[fy][(fx + 1) * n + c];
                const int p01 = s.m_ppRows[fy + 1][fx * n + c], p11 = s.m_ppRows[fy + 1][(fx + 1) * n + c];
                const int v = (((255 - ax) * p00 + ax * p10) * (255 - ay) + ((255 - ax) * p01 + ax * p11) * ay) >> 16;
                out[c] = static_cast<unsigned char>(std::min(255, std::max(0, v)));
            }
        }
    }
    return d;
}

CRawImage Warp(CRawImage& source, int w, int h, tagPOINT p0, tagPOINT p1, tagPOINT p2, tagPOINT p3, int* result) {
    CPerspectiveTransform t(&source);
    t.SetParams(w, h, p0, p1, p2, p3);
    CRawImage dst;
    *result = t.ProcessTo(&dst);
    return dst;
}

}  // namespace

TEST(PerspectiveMatrix, AgreesWithTheSolvedCorrespondences) {
    std::mt19937 rng(7);
    double worst = 0;
    for (int trial = 0; trial < 200; ++trial) {
        float q[4][2], p[4][2];
        RandomQuad(rng, 0, 0, 1000, 700, q);
        RandomQuad(rng, 50, 30, 600, 400, p);
        const PerspectiveTransform m = PerspectiveTransform::quadrilateralToQuadrilateral(
            q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0], q[3][1], p[0][0], p[0][1], p[1][0],
            p[1][1], p[2][0], p[2][1], p[3][0], p[3][1]);
        double from[4][2], to[4][2];
        for (int i = 0; i < 4; ++i) {
            for (int k = 0; k < 2; ++k) {
                from[i][k] = q[i][k];
                to[i][k] = p[i][k];
            }
        }
        const Homography h = testsupport::SolveHomography(from, to);
        // Coefficients, scaled so that the last one is 1: h is row-major (x' numerator first).
        const double s = m.a33;
        const double got[9] = {m.a11 / s, m.a21 / s, m.a31 / s, m.a12 / s, m.a22 / s, m.a32 / s, m.a13 / s, m.a23 / s, 1};
        for (int k = 0; k < 8; ++k) {
            // Perspective terms are per pixel: compare them at the scale of a 1000-pixel image.
            const double scale = k >= 6 ? 1000.0 : (k == 2 || k == 5 ? 1.0 / 1000.0 : 1.0);
            EXPECT_NEAR(got[k] * scale, h[k] * scale, 1e-4 * std::max(1.0, std::fabs(h[k] * scale))) << trial << ":" << k;
        }
        // Mapped points, across the quadrilateral and beyond it.
        for (double u : {-100.0, 0.0, 333.0, 1000.0}) {
            for (double v : {0.0, 250.0, 700.0}) {
                double ex, ey, gx, gy;
                testsupport::MapPoint(h, u, v, ex, ey);
                Apply(m, u, v, gx, gy);
                worst = std::max({worst, std::fabs(ex - gx), std::fabs(ey - gy)});
            }
        }
    }
    EXPECT_LT(worst, 0.01);
}

TEST(PerspectiveMatrix, AlgebraOfTheBuilders) {
    // A parallelogram in cyclic order is affine.
    const PerspectiveTransform affine = PerspectiveTransform::squareToQuadrilateral(10, 20, 110, 30, 130, 90, 30, 80);
    EXPECT_EQ(affine.a13, 0.0f);
    EXPECT_EQ(affine.a23, 0.0f);
    double x, y;
    Apply(affine, 1, 1, x, y);
    EXPECT_NEAR(x, 130, 1e-4);
    EXPECT_NEAR(y, 90, 1e-4);

    // The quadrilateral-to-square map takes the corners back to the unit square.
    const float q[8] = {12, 7, 210, 31, 190, 160, 3, 140};
    const PerspectiveTransform back = PerspectiveTransform::quadrilateralToSquare(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    const double square[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        Apply(back, q[2 * i], q[2 * i + 1], x, y);
        EXPECT_NEAR(x, square[i][0], 1e-5);
        EXPECT_NEAR(y, square[i][1], 1e-5);
    }

    // times applies its argument first: scale by 2, then shift by (5, -3).
    const PerspectiveTransform scale(2, 0, 0, 0, 2, 0, 0, 0, 1), shift(1, 0, 5, 0, 1, -3, 0, 0, 1);
    Apply(shift.times(scale), 10, 10, x, y);
    EXPECT_DOUBLE_EQ(x, 25);
    EXPECT_DOUBLE_EQ(y, 17);
    EXPECT_TRUE(shift.times(scale).IsInvertible());
}

TEST(PerspectiveMatrix, DegenerateQuadrilateralsMapNothing) {
    // Three points on a line, two coincident points, a flat output rectangle.
    EXPECT_TRUE(IsZero(PerspectiveTransform::squareToQuadrilateral(0, 0, 10, 10, 20, 20, 0, 30)));
    EXPECT_TRUE(IsZero(PerspectiveTransform::squareToQuadrilateral(0, 0, 50, 0, 50, 0, 0, 40)));
    EXPECT_TRUE(IsZero(PerspectiveTransform::quadrilateralToQuadrilateral(0, 0, 10, 0, 10, 10, 0, 10, 5, 5, 6, 6, 7, 7, 1, 9)));
    EXPECT_FALSE(PerspectiveTransform().IsInvertible());

    CRawImage source = MakeImage(40, 30, 8, [](int x, int, int) { return x; });
    CRawImage dst = MakeImage(3, 3, 8, [](int, int, int) { return 77; });
    struct Case {
        int w, h;
        tagPOINT p[4];
    } cases[] = {
        {20, 20, {{0, 0}, {10, 10}, {20, 20}, {30, 25}}},  // collinear corners
        {20, 20, {{5, 5}, {5, 5}, {0, 20}, {30, 25}}},     // coincident corners
        {1, 20, {{0, 0}, {30, 0}, {0, 25}, {30, 25}}},     // one-pixel-wide output: its corners coincide
    };
    for (const Case& c : cases) {
        CPerspectiveTransform t(&source);
        t.SetParams(c.w, c.h, c.p[0], c.p[1], c.p[2], c.p[3]);
        EXPECT_EQ(t.ProcessTo(&dst), 0);
        EXPECT_EQ(dst.m_nWidth, 3);  // untouched
        EXPECT_EQ(dst.m_ppRows[1][1], 77);
    }
}

TEST(PerspectiveWarp, MatchesItsDefinition) {
    for (int bits : {8, 24}) {
        CRawImage source = MakeImage(90, 70, bits, [](int x, int y, int c) { return (x * 7 + y * 13 + c * 60) % 256; });
        int result = 0;
        // A tilted card that partly leaves the source, so that white borders appear too.
        CRawImage dst = Warp(source, 64, 48, {12, 5}, {95, 14}, {3, 60}, {80, 72}, &result);
        EXPECT_EQ(result, 1);
        CPerspectiveTransform t(&source);
        t.SetParams(64, 48, {12, 5}, {95, 14}, {3, 60}, {80, 72});
        EXPECT_TRUE(testsupport::SamePixels(dst, Reference(source, t.m_transform, 64, 48))) << bits;
        EXPECT_EQ(dst.m_nXDpi, 300);

        // Into a destination of the same geometry, full of other values: the same result.
        CRawImage reused = MakeImage(64, 48, bits, [](int, int, int) { return 0xAB; });
        ASSERT_EQ(t.ProcessTo(&reused), 1);
        EXPECT_TRUE(testsupport::SamePixels(reused, dst));

        CRawImage inPlace(source);
        CPerspectiveTransform p(&inPlace);
        p.SetParams(64, 48, {12, 5}, {95, 14}, {3, 60}, {80, 72});
        EXPECT_EQ(p.Process(), 1);
        EXPECT_TRUE(testsupport::SamePixels(inPlace, dst));
    }
}

TEST(PerspectiveWarp, EdgesOfTheSource) {
    // The source's own corners at its own size: the identity, with fixed-point blends (a uniform
    // 255 gives 253) and a white last column and row.
    CRawImage white = MakeImage(20, 10, 8, [](int, int, int) { return 255; });
    int result = 0;
    CRawImage same = Warp(white, 20, 10, {0, 0}, {19, 0}, {0, 9}, {19, 9}, &result);
    EXPECT_EQ(same.m_ppRows[4][4], 253);
    EXPECT_EQ(same.m_ppRows[4][19], 255);
    EXPECT_EQ(same.m_ppRows[9][4], 255);

    // Output x maps to source 0.75 x - 5: output column 6 samples x = -0.5, an extrapolation from
    // columns 0 and 1 limited to 0..255; column 5 samples x = -1.25, which is white.
    struct Case {
        int left, right, expected;
    } cases[] = {{200, 100, 247}, {255, 0, 255}, {0, 255, 0}};
    for (const Case& c : cases) {
        CRawImage source = MakeImage(12, 12, 8, [&](int x, int, int) { return x == 0 ? c.left : c.right; });
        CPerspectiveTransform t(&source);
        t.SetParamsEx(41, 21, {-5, 0}, {25, 0}, {-5, 10}, {25, 10}, {0, 0}, {40, 0}, {0, 20}, {40, 20});
        CRawImage dst;
        ASSERT_EQ(t.ProcessTo(&dst), 1);
        EXPECT_EQ(dst.m_ppRows[4][6], c.expected) << c.left << "," << c.right;
        EXPECT_EQ(dst.m_ppRows[4][5], 255);
    }

    // 1-bit sources are refused after the destination is set up.
    CRawImage bits = MakeImage(16, 16, 1, [](int x, int, int) { return x & 1; });
    CRawImage dst = Warp(bits, 8, 6, {0, 0}, {15, 0}, {0, 15}, {15, 15}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dst.m_nWidth, 8);
    EXPECT_EQ(dst.m_nBitCount, 1);
}

TEST(PerspectiveWarp, StraightensACard) {
    // A 240 x 150 card photographed at an angle; rectified at its own size, its corner markers
    // come back within a pixel of where they are on the card.
    const int cardW = 240, cardH = 150;
    const double corners[4][2] = {{35.3, 22.7}, {290.1, 40.2}, {20.8, 190.4}, {300.6, 170.9}};
    for (int bits : {8, 24}) {
        CRawImage photo = testsupport::RenderCardPhoto(340, 220, bits, cardW, cardH, corners);
        tagPOINT p[4];
        for (int i = 0; i < 4; ++i) p[i] = {std::lround(corners[i][0]), std::lround(corners[i][1])};
        int result = 0;
        CRawImage card = Warp(photo, cardW, cardH, p[0], p[1], p[2], p[3], &result);
        ASSERT_EQ(result, 1);
        const int in = testsupport::kCardMarkerInset;
        const int expected[4][2] = {{in, in}, {cardW - 1 - in, in}, {in, cardH - 1 - in}, {cardW - 1 - in, cardH - 1 - in}};
        for (const auto& e : expected) {
            double cx, cy;
            ASSERT_TRUE(testsupport::DarkCentroid(card, e[0], e[1], 21, cx, cy));
            EXPECT_NEAR(cx, e[0], 1.0) << bits;
            EXPECT_NEAR(cy, e[1], 1.0) << bits;
        }
    }
}
