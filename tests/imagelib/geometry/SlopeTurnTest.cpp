// Turns by a slope of CRotator against references written from the definition of each shear,
// on separate buffers.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/geometry/Rotator.h"

using testsupport::Black;
using testsupport::MakeImage;
using testsupport::SamePixels;

namespace {

// A plain grid of pixels (channels interleaved) for the references.
struct Grid {
    int w, h, n;
    std::vector<int> p;
    Grid(int w_, int h_, int n_, int fill) : w(w_), h(h_), n(n_), p(size_t(w_) * h_ * n_, fill) {}
    // Row-major with interleaved channels and no bounds check. It returns a writable reference, so
    // the helpers take their grids as non-const references.
    int& at(int x, int y, int c) { return p[(size_t(y) * w + x) * n + c]; }
};

// Needs whole-byte pixels, 8 or 24 bits: at 1 bit the division by 8 would give no channels.
Grid FromImage(const CRawImage& s) {
    const int n = s.m_nBitCount / 8;
    Grid g(s.m_nWidth, s.m_nHeight, n, 0);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            for (int c = 0; c < n; ++c) g.at(x, y, c) = s.m_ppRows[y][x * n + c];
    return g;
}

// A size mismatch leaves this function at once, so the loops never index past the smaller of the
// two. Only the first five differing values are printed; the final count still fails the test.
void ExpectImageIs(const CRawImage& d, Grid& g) {
    ASSERT_EQ(d.m_nWidth, g.w);
    ASSERT_EQ(d.m_nHeight, g.h);
    int bad = 0;
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x)
            for (int c = 0; c < g.n; ++c)
                if (d.m_ppRows[y][x * g.n + c] != g.at(x, y, c) && ++bad <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") " << int(d.m_ppRows[y][x * g.n + c]) << " vs "
                                  << g.at(x, y, c);
    EXPECT_EQ(bad, 0);
}

// to(j, i) = from(k, i) along rows, or to(i, j) = from(i, k) along columns, with
// k = trunc(offset(i) + j + 0.5 - shift) when 0 <= k < length, else the fill.
template <typename Offset>
Grid Shear(Grid& from, bool rows, Offset offset, double shift, int fill) {
    // Targets whose source index falls outside the line keep this fill.
    Grid to(from.w, from.h, from.n, fill);
    const int lines = rows ? from.h : from.w, length = rows ? from.w : from.h;
    for (int i = 0; i < lines; ++i)
        for (int j = 0; j < length; ++j) {
            const double v = offset(i) + j + 0.5 - shift;
            // Truncation goes toward zero, so v between -1 and 0 also reads pixel 0. In the colour
            // case with slope 0.2, row 10 has v = -0.5 at j = 1 and 0.5 at j = 2: both copy pixel
            // 0, while j = 0 gives -1 and stays fill.
            const long k = std::lround(std::trunc(v));
            if (k < 0 || k >= length) continue;
            for (int c = 0; c < from.n; ++c) {
                if (rows) {
                    to.at(j, i, c) = from.at(int(k), i, c);
                } else {
                    to.at(i, j, c) = from.at(i, int(k), c);
                }
            }
        }
    return to;
}

// The canvas grows by a columns and b rows, with the source in its bottom right corner because
// both shears pull pixels left or up. For 41 x 27 at slope 0.2, a = 5 and b = 8 give 46 x 35; the
// source's top row, now row 8, has offset 5.4, so column 0 reads column 5, where the source
// begins.
Grid GreyReference(const CRawImage& s, double t, int f) {
    const double u = std::fabs(t);
    const int W = s.m_nWidth, H = s.m_nHeight, a = int(u * H), b = int(u * W), W2 = W + a, H2 = H + b;
    Grid g(W2, H2, 1, f);
    Grid src = FromImage(s);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) g.at(a + x, b + y, 0) = src.at(x, y, 0);
    if (t > 0) {
        Grid p = Shear(g, true, [&](int i) { return t * H2 - t * H2 * i / H2; }, 0, f);
        return Shear(p, false, [&](int i) { return t * W2 * i / W2; }, 0, f);
    }
    // A negative slope shears columns first, then rows. The two shears do not commute, so swapping
    // them changes pixels.
    Grid p = Shear(g, false, [&](int i) { return u * W2 - u * W2 * i / W2; }, 0, f);
    return Shear(p, true, [&](int i) { return u * H2 * i / H2; }, 0, f);
}

// The size stays that of the source. The shift cancels the constant part of the first offset,
// leaving -t * i, so row 0 stays put and lower rows move right. What leaves the image is lost. The
// comparison is exact, so rearranging these expressions may round a value across a whole number
// and change a pixel.
Grid ColourReference(const CRawImage& s, double t, int f) {
    const double u = std::fabs(t);
    const int W = s.m_nWidth, H = s.m_nHeight;
    Grid g = FromImage(s);
    if (t > 0) {
        Grid p = Shear(g, true, [&](int i) { return t * H - t * H * i / H; }, t * H, f);
        return Shear(p, false, [&](int i) { return t * W * i / W; }, t * W, f);
    }
    Grid p = Shear(g, false, [&](int i) { return u * W - u * W * i / W; }, u * W, f);
    return Shear(p, true, [&](int i) { return u * H * i / H; }, u * H, f);
}

CRawImage TurnBySlope(CRawImage& source, double slope, unsigned long option, int* result) {
    CRotator r(&source);
    // The value passed is a slope, the tangent of the turn, not radians or degrees.
    r.SetAngle(slope);
    r.SetOption(option);
    CRawImage dst;
    *result = r.ProcessTo(&dst);
    return dst;
}

}  // namespace

TEST(SlopeTurn, GreyAndColourShears) {
    CRawImage grey = MakeImage(41, 27, 8, [](int x, int y, int) { return (x * 9 + y * 5) % 256; });
    CRawImage colour = MakeImage(41, 27, 24, [](int x, int y, int c) { return (x * 9 + y * 5 + c * 80) % 256; });
    const CRawImage colourBefore(colour);
    // Option bits 8..15 hold 255 minus the fill level.
    struct Case {
        double slope;
        unsigned long option;
        // 0x3200 carries 50 in bits 8..15, hence 205. 0x0104 carries 1 there, hence 254, and its
        // low byte must not alter the fill.
        int fill;
    } cases[] = {{0.2, 0, 255}, {-0.35, 0x3200, 205}, {0.05, 0xFF00, 0}, {-1.3, 0x0104, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slope " << c.slope << " option " << c.option);
        int result = 0;
        CRawImage g = TurnBySlope(grey, c.slope, c.option, &result);
        EXPECT_EQ(result, 1);
        Grid expectedGrey = GreyReference(grey, c.slope, c.fill);
        ExpectImageIs(g, expectedGrey);

        CRawImage k = TurnBySlope(colour, c.slope, c.option, &result);
        EXPECT_EQ(result, 1);
        Grid expectedColour = ColourReference(colour, c.slope, c.fill);
        ExpectImageIs(k, expectedColour);
        // The colour turn reads its source and nothing more.
        EXPECT_TRUE(SamePixels(colour, colourBefore));
    }
}

TEST(SlopeTurn, BinaryPixelsMoveAboutTheCentre) {
    // 9 wide (odd): the last column is carried like every other.
    CRawImage source = MakeImage(9, 15, 1, [](int x, int y, int) { return x == 8 || (x + y) % 4 == 0; });
    for (double slope : {1e-4, 0.3, -0.6}) {
        int result = 0;
        CRawImage dst = TurnBySlope(source, slope, 0, &result);
        EXPECT_EQ(result, 1);
        // One-bit images are truly rotated by atan(slope) rather than sheared, each black pixel
        // being carried forward to its target.
        const double theta = std::atan(slope), c = std::cos(theta), s = std::sin(theta);
        std::vector<bool> expected(9 * 15, false);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 9; ++x) {
                if (!Black(source, x, y)) continue;
                const double tx = (x - 4) * c + (y - 7) * s + 4, ty = (y - 7) * c - (x - 4) * s + 7;
                const int ix = int(tx), iy = int(ty);
                // Coordinates just above -1 truncate to 0 and still count. Testing ix against the
                // width also keeps a pixel from wrapping into the next row of the flat array.
                if (tx > -1 && ty > -1 && ix < 9 && iy < 15) expected[iy * 9 + ix] = true;
            }
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 9; ++x) EXPECT_EQ(Black(dst, x, y), expected[y * 9 + x]) << x << "," << y;
    }
    int result = 0;
    CRawImage nearlyStill = TurnBySlope(source, 1e-4, 0, &result);
    int lastColumn = 0;
    for (int y = 0; y < 15; ++y) lastColumn += Black(nearlyStill, 8, y);
    // At 1e-4 the last column's rows 8 to 14 get tx just above 8 and stay in column 8, seven
    // pixels. Rows 0 to 7 come out just below 8 and truncate into column 7.
    EXPECT_GE(lastColumn, 7);
}

TEST(SlopeTurn, Refusals) {
    CRawImage grey = MakeImage(10, 10, 8, [](int, int, int) { return 9; });
    CRawImage dst;
    int result = 1;
    TurnBySlope(grey, std::nan(""), 0, &result);
    EXPECT_EQ(result, 0);
    // Ten rows at this slope would need about 1e13 extra columns, more than an int can hold.
    TurnBySlope(grey, 1e12, 0, &result);  // a canvas far beyond any image
    EXPECT_EQ(result, 0);
    CRotator r(&grey);
    r.SetAngle(0.1);
    // The source is 8-bit, so the colour and 1-bit forms must both refuse it.
    EXPECT_EQ(r.RotateColorImage(&dst), 0);
    EXPECT_EQ(r.RotateBinImage(&dst), 0);
    EXPECT_EQ(r.RotateGrayImage(nullptr), 0);
    CRawImage empty;
    CRotator onEmpty(&empty);
    onEmpty.SetAngle(0.1);
    EXPECT_EQ(onEmpty.ProcessTo(&dst), 0);
    // On an empty source the in-place form reports 1 although ProcessTo reports 0, so the two
    // results cannot be read alike.
    EXPECT_EQ(onEmpty.Process(), 1);
}
