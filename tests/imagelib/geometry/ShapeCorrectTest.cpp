// Shape correction against a per-pixel reference of its interpolation, its fallback crop, its
// refusals, and the line helpers.
#include <cmath>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/geometry/ShapeCorrect.h"

using testsupport::MakeImage;

namespace {

struct P {
    double x, y;
};

double Dist(P a, P b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)); }

// The point of line a-b at x = c.x.
P Above(P a, P b, P c) { return {c.x, a.y + (b.y - a.y) / (b.x - a.x) * (c.x - a.x)}; }

// The correction of the quadrilateral TL, TR, BL, BR into its bounding box, with the row
// correction towards V1 (on line TL-TR above BR) and the column correction towards V2 (on line
// TL-BL above TR) as asked.  Positions within 1e-7 of a rounding boundary are marked -1.
std::vector<int> Reference(const CRawImage& s, P tl, P tr, P bl, P br, bool rows, bool columns, int& w, int& h) {
    const P v1 = Above(tl, tr, br), v2 = Above(tl, bl, tr);
    w = int(std::max(tr.x, br.x) - std::min(tl.x, bl.x));
    h = int(std::max(bl.y, br.y) - std::min(tl.y, tr.y));
    const int n = s.m_nBitCount / 8;
    std::vector<int> out(size_t(w) * h * n);
    for (int i = 0; i < w; ++i) {
        const double l = double(i) / w;
        double ft = l, fb = l;
        if (rows) {
            ft = Dist(v1, tl) * l / (Dist(tr, tl) * l + Dist(v1, tr));
            fb = Dist(v1, bl) * l / (Dist(bl, br) * l + Dist(v1, br));
        }
        const P p{tl.x + ft * (tr.x - tl.x), tl.y + ft * (tr.y - tl.y)};
        const P q{bl.x + fb * (br.x - bl.x), bl.y + fb * (br.y - bl.y)};
        for (int j = 0; j < h; ++j) {
            double u = double(j) / h;
            if (columns) u = u * Dist(v2, p) / (Dist(v2, q) - Dist(q, p) * u);
            const double x = p.x + u * (q.x - p.x) + 0.5, y = p.y + u * (q.y - p.y) + 0.5;
            const auto edge = [](double v) { return std::fabs(v - std::round(v)) < 1e-7; };
            const int sx = std::min(s.m_nWidth - 1, std::max(0, int(x)));
            const int sy = std::min(s.m_nHeight - 1, std::max(0, int(y)));
            for (int c = 0; c < n; ++c)
                out[(size_t(j) * w + i) * n + c] = edge(x) || edge(y) ? -1 : s.m_ppRows[sy][sx * n + c];
        }
    }
    return out;
}

CRawImage Correct(CRawImage& source, tagPOINT tl, tagPOINT tr, tagPOINT bl, tagPOINT br, int* result) {
    CShapeCorrect sc(&source);
    EXPECT_EQ(sc.SetParams(3, tl, tr, bl, br), 1);
    CRawImage dst;
    *result = sc.ProcessTo(dst);
    return dst;
}

}  // namespace

TEST(ShapeCorrect, FollowsTheEdgesTowardsTheirMeetingPoints) {
    struct Case {
        tagPOINT tl, tr, bl, br;
        bool rows, columns;
    } cases[] = {
        // Top edge level: no row meeting point; the column correction alone.
        {{7, 0}, {572, 0}, {0, 376}, {557, 356}, false, true},
        // Both edges steep enough to meet: both corrections.
        {{10, 10}, {100, 60}, {5, 200}, {120, 150}, true, true},
    };
    for (int bits : {8, 24}) {
        CRawImage source = MakeImage(600, 400, bits, [](int x, int y, int c) { return (x * 3 + y * 7 + c * 40) % 256; });
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << bits << " bits, top-left " << k.tl.x << "," << k.tl.y);
            int result = 0;
            CRawImage dst = Correct(source, k.tl, k.tr, k.bl, k.br, &result);
            EXPECT_EQ(result, 1);
            const auto pt = [](tagPOINT q) { return P{double(q.x), double(q.y)}; };
            int w = 0, h = 0;
            const std::vector<int> expected =
                Reference(source, pt(k.tl), pt(k.tr), pt(k.bl), pt(k.br), k.rows, k.columns, w, h);
            ASSERT_EQ(dst.m_nWidth, w);
            ASSERT_EQ(dst.m_nHeight, h);
            EXPECT_EQ(dst.m_nBitCount, bits);
            const int n = bits / 8;
            int bad = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w * n; ++x) {
                    const int e = expected[size_t(y) * w * n + x];
                    if (e >= 0 && dst.m_ppRows[y][x] != e) ++bad;
                }
            EXPECT_EQ(bad, 0);
        }
    }
    // The first case's size, as the definition gives it.
    CRawImage source = MakeImage(600, 400, 24, [](int, int, int) { return 1; });
    int result = 0;
    CRawImage dst = Correct(source, {7, 0}, {572, 0}, {0, 376}, {557, 356}, &result);
    EXPECT_EQ(dst.m_nWidth, 572);
    EXPECT_EQ(dst.m_nHeight, 376);
}

TEST(ShapeCorrect, ParallelEdgesAreCropped) {
    CRawImage source = MakeImage(80, 60, 8, [](int x, int y, int) { return x + 2 * y; });
    int result = 0;
    CRawImage dst = Correct(source, {10, 5}, {50, 5}, {10, 45}, {50, 45}, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(dst.m_nWidth, 40);
    ASSERT_EQ(dst.m_nHeight, 40);
    for (int y = 0; y < 40; y += 13)
        for (int x = 0; x < 40; x += 7) EXPECT_EQ(dst.m_ppRows[y][x], (x + 10) + 2 * (y + 5));
}

TEST(ShapeCorrect, AnUnusableCorrectionFallsBackToTheCrop) {
    // The column meeting point falls on the top-right corner itself: the last output column's top
    // point lies within half a pixel of it, so the correction is abandoned and the bounding box
    // (clamped to the image by the crop) is copied instead.
    CRawImage source = MakeImage(320, 120, 8, [](int x, int y, int) { return (x + 3 * y) % 256; });
    int result = 0;
    CRawImage dst = Correct(source, {10, 0}, {20, -100}, {0, 100}, {300, 100}, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(dst.m_nWidth, 300);
    ASSERT_EQ(dst.m_nHeight, 100);
    for (int y = 0; y < 100; y += 11)
        for (int x = 0; x < 300; x += 17) EXPECT_EQ(dst.m_ppRows[y][x], (x + 3 * y) % 256);
}

TEST(ShapeCorrect, AFallbackCropOutsideTheImageLeavesNothing) {
    // The corners of the case above moved right of the image: the correction is abandoned part
    // way through writing its output, and the bounding box holds no pixel of the image.  No
    // result may keep the output's unwritten memory: the call fails and the output is empty,
    // whether it was empty before or already of the output's geometry.  In place the call
    // corrects nothing and the image stays as it was.
    const tagPOINT tl{1010, 0}, tr{1020, -100}, bl{1000, 100}, br{1300, 100};
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        CRawImage source = MakeImage(320, 120, bits, [](int x, int y, int) { return (x + 3 * y) % 256; });
        for (const CRawImage& before : {CRawImage(), MakeImage(300, 200, bits, [](int, int, int) { return 77; })}) {
            CRawImage dst(before);
            CShapeCorrect sc(&source);
            sc.SetParams(0, tl, tr, bl, br);
            EXPECT_EQ(sc.ProcessTo(dst), 0);
            EXPECT_TRUE(dst.IsEmpty());
        }
        CRawImage inPlace(source);
        EXPECT_EQ(inPlace.ShapeCorrect(nullptr, 0, tl, tr, bl, br), 1);
        EXPECT_TRUE(testsupport::SamePixels(inPlace, source));
        CShapeCorrect sc(&inPlace);
        sc.SetParams(0, tl, tr, bl, br);
        EXPECT_EQ(sc.Process(), 1);
        EXPECT_TRUE(testsupport::SamePixels(inPlace, source));
    }
}

TEST(ShapeCorrect, Refusals) {
    CRawImage grey = MakeImage(50, 50, 8, [](int, int, int) { return 3; });
    CRawImage bits = MakeImage(50, 50, 1, [](int x, int, int) { return x & 1; });
    int result = 1;
    // Top-left below bottom-left; left corners right of a right one.
    EXPECT_TRUE(Correct(grey, {5, 30}, {40, 2}, {3, 20}, {45, 40}, &result).IsEmpty());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Correct(grey, {5, 2}, {40, 2}, {41, 40}, {45, 40}, &result).IsEmpty());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Correct(bits, {5, 2}, {40, 2}, {3, 40}, {45, 40}, &result).IsEmpty());
    EXPECT_EQ(result, 0);

    // In place the result replaces the source; a refusal leaves the source as it was (the
    // in-place form reports 1 whatever happened).
    CRawImage copy(grey);
    CShapeCorrect sc(&copy);
    sc.SetParams(0, {5, 2}, {40, 2}, {3, 40}, {45, 40});
    EXPECT_EQ(sc.Process(), 1);
    EXPECT_EQ(copy.m_nWidth, 42);
    EXPECT_EQ(copy.m_nHeight, 38);
    const CRawImage corrected(copy);
    sc.SetParams(0, {5, 30}, {40, 2}, {3, 20}, {45, 40});
    EXPECT_EQ(sc.Process(), 1);
    EXPECT_TRUE(testsupport::SamePixels(copy, corrected));
    CRawImage bitsInPlace(bits);
    EXPECT_EQ(bitsInPlace.ShapeCorrect(nullptr, 0, {5, 2}, {40, 2}, {3, 40}, {45, 40}), 1);
    EXPECT_TRUE(testsupport::SamePixels(bitsInPlace, bits));
}

TEST(ShapeCorrect, MeetingPoints) {
    tagDPOINT out{-7, -7};
    // Lines less than a degree apart, a line through one point, and a shallow first line.
    EXPECT_EQ(CShapeCorrect::IntersectionD(out, {0, 0}, {100, 0}, {0, 10}, {100, 11}, 0), 0);
    EXPECT_EQ(CShapeCorrect::IntersectionD(out, {4, 4}, {4, 4}, {0, 10}, {100, 90}, 0), 0);
    EXPECT_EQ(CShapeCorrect::IntersectionD(out, {0, 0}, {100, 40}, {0, 10}, {10, 90}, 0), 0);
    EXPECT_EQ(out.x, -7);
    // The point of line a-b above c.
    ASSERT_EQ(CShapeCorrect::IntersectionD(out, {0, 0}, {10, 20}, {30, 5}, {40, 5}, 0), 1);
    EXPECT_DOUBLE_EQ(out.x, 30);
    EXPECT_DOUBLE_EQ(out.y, 60);
    // A vertical a-b: the point of line c-d at a.x.
    ASSERT_EQ(CShapeCorrect::IntersectionD(out, {5, 0}, {5, 50}, {0, 0}, {10, 30}, 0), 1);
    EXPECT_DOUBLE_EQ(out.x, 5);
    EXPECT_DOUBLE_EQ(out.y, 15);
    // Too far away.
    EXPECT_EQ(CShapeCorrect::IntersectionD(out, {0, 0}, {1, 1e8}, {3e1, 5}, {40, 5}, 0), 0);
    // minDelta: both lines within 3 of vertical.
    EXPECT_EQ(CShapeCorrect::IntersectionD(out, {0, 0}, {2, 50}, {30, 0}, {27, 50}, 3), 0);

    // The integer intersection, rounded half away from zero.
    tagPOINT p = CShapeCorrect::Intersection({0, 0}, {10, 10}, {0, 9}, {9, 0}, 0);
    EXPECT_EQ(p.x, 5);  // (4.5, 4.5)
    EXPECT_EQ(p.y, 5);
    p = CShapeCorrect::Intersection({-2, 0}, {-2, 10}, {-10, -30}, {0, 30}, 0);
    EXPECT_EQ(p.x, -2);
    EXPECT_EQ(p.y, 18);
    p = CShapeCorrect::Intersection({0, 0}, {10, 0}, {0, 5}, {10, 5}, 0);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
    p = CShapeCorrect::Intersection({0, 0}, {100, 0}, {0, 10}, {100, 13}, 0);  // 1.7 degrees apart
    EXPECT_EQ(p.x, -1);

    EXPECT_FLOAT_EQ(calculRotateAng({0, 0}, {10, 10}), 45.0f);
    EXPECT_NEAR(calculRotateAngD({1, 1}, {1 + std::sqrt(3.0), 2}), 30.0, 1e-6);
}
