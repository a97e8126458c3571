// Turns by an angle of CRotateProcessor against a reference computed per pixel from the
// definition of the turn: positions in double precision, blends exactly.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "imagelib/geometry/AngleTurn.h"
#include "imagelib/geometry/RotateProcessor.h"

using testsupport::Black;
using testsupport::MakeImage;

namespace {

struct Settings {
    double angle;
    int bilinear;
    int keep;
    int white;
};

// The source position of destination pixel (j, i), as the turn defines it.
// The sums run left to right, each step rounded to double.
void Position(const CRawImage& s, int outW, int outH, double angle, int j, int i, double& X, double& Y) {
    const double c = std::cos(angle), sn = std::sin(angle);
    const double hx = (outW - 1) / 2.0, hy = (outH - 1) / 2.0;
    X = c * (j - hx) + sn * (i - hy) + (s.m_nWidth - 1) / 2 + 0.5;
    Y = -sn * (j - hx) + c * (i - hy) + (s.m_nHeight - 1) / 2 + 0.5;
}

int Sample(const CRawImage& s, int x, int y, int c) {
    if (s.m_nBitCount == 1) return Black(s, x, y) ? 1 : 0;
    const int bytes = s.m_nBitCount / 8;
    return s.m_ppRows[y][x * bytes + c];
}

// The numerator over 2^54 of a fraction of a position.  Every position is a multiple of 2^-54
// (a sum ending in + 0.5), so the conversion is exact; the test checks it.
int64_t Numerator(double f) {
    const double scaled = std::ldexp(f, 54);
    EXPECT_EQ(scaled, std::trunc(scaled)) << f;
    return static_cast<int64_t>(scaled);
}

// The blend (1 - fy)((1 - fx) P00 + fx P10) + fy((1 - fx) P01 + fx P11) times 2^108, exactly.
__int128 ExactBlend(int p00, int p10, int p01, int p11, double fx, double fy) {
    const __int128 one = __int128(1) << 54, nx = Numerator(fx), ny = Numerator(fy);
    return (one - ny) * ((one - nx) * p00 + nx * p10) + ny * ((one - nx) * p01 + nx * p11);
}

// Compares dst with the reference, every pixel and channel exactly.
void ExpectMatchesReference(const CRawImage& s, const CRawImage& dst, const Settings& set) {
    const int W = s.m_nWidth, H = s.m_nHeight, bytes = s.m_nBitCount == 1 ? 1 : s.m_nBitCount / 8;
    const int background = s.m_nBitCount == 1 ? 0 : (set.white ? 255 : 0);
    const __int128 scale = __int128(1) << 108;
    // 0.3 as a double is a multiple of 2^-54 as well.
    const __int128 blackAbove = __int128(Numerator(0.3)) << 54;
    int mismatches = 0;
    for (int i = 0; i < dst.m_nHeight; ++i) {
        for (int j = 0; j < dst.m_nWidth; ++j) {
            double X, Y;
            Position(s, dst.m_nWidth, dst.m_nHeight, set.angle, j, i, X, Y);
            const int x = static_cast<int>(X), y = static_cast<int>(Y);  // toward zero
            const bool inside = !(X <= -1 || Y <= -1 || x >= W || y >= H);
            for (int c = 0; c < bytes; ++c) {
                int expected;
                if (!inside) {
                    expected = s.m_nBitCount == 1 ? (set.white ? 0 : 1) : background;
                } else if (!set.bilinear) {
                    expected = Sample(s, x, y, c);
                } else {
                    const int x1 = x + 1 == W ? x : x + 1, y1 = y + 1 == H ? y : y + 1;
                    const __int128 v = ExactBlend(Sample(s, x, y, c), Sample(s, x1, y, c), Sample(s, x, y1, c),
                                                  Sample(s, x1, y1, c), X - x, Y - y);
                    if (s.m_nBitCount == 1) {
                        expected = v > blackAbove ? 1 : 0;
                    } else {
                        // Negative blends (positions between -1 and 0) are clamped to 0.
                        expected = v <= 0 ? 0 : v >= 255 * scale ? 255 : static_cast<int>(v / scale);
                    }
                }
                const int actual = s.m_nBitCount == 1 ? (Black(dst, j, i) ? 1 : 0) : dst.m_ppRows[i][j * bytes + c];
                if (actual != expected && ++mismatches <= 5) {
                    ADD_FAILURE() << "pixel (" << j << ", " << i << ") channel " << c << ": " << actual << " vs "
                                  << expected << " at X=" << X << " Y=" << Y;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

CRawImage Turned(CRawImage& source, const Settings& set, int* result = nullptr) {
    CRotateProcessor p(&source);
    p.SetOption(0);
    p.SetAngle(set.angle);
    p.SetInterpolationMethod(set.bilinear);
    p.SetKeepOriginalSize(set.keep);
    p.SetBackGroundColor(set.white);
    CRawImage dst;
    const int r = p.ProcessTo(&dst);
    if (result) *result = r;
    return dst;
}

}  // namespace

TEST(AngleTurn, MatchesTheDefinitionAtEveryDepth) {
    const Settings table[] = {
        {0.3, 1, 0, 1},  {-0.7, 1, 1, 0}, {2.5, 1, 0, 0},   {0.02, 1, 1, 1}, {-3.0, 0, 0, 1},
        {0.3, 0, 1, 0},  {1.7, 0, 0, 1},  {-0.05, 0, 0, 0}, {7.0, 1, 0, 1},
    };
    for (int bits : {1, 8, 24}) {
        // Smooth content, so that bilinear blends are meaningful, with hard steps at 1 bit.
        CRawImage source = MakeImage(53, 37, bits, [bits](int x, int y, int c) {
            if (bits == 1) return ((x / 4 + y / 3) % 3 == 0) ? 1 : 0;
            return (x * 5 + y * 3 + c * 70 + (x * y) % 17) % 256;
        });
        for (const Settings& set : table) {
            SCOPED_TRACE(testing::Message() << bits << " bits, angle " << set.angle << ", bilinear " << set.bilinear
                                            << ", keep " << set.keep << ", white " << set.white);
            int result = 0;
            CRawImage dst = Turned(source, set, &result);
            ASSERT_EQ(result, 1);
            EXPECT_EQ(dst.m_nBitCount, bits);
            EXPECT_EQ(dst.m_nXDpi, 300);
            ExpectMatchesReference(source, dst, set);
        }
    }
}

TEST(AngleTurn, BilinearBlendsAreExactOnNoiseAndFlatAreas) {
    // Noise makes every fraction of a level likely, blends within a hair of a whole level (or of
    // the binary threshold) included; the flat left part and the saturated band blend to whole
    // levels exactly.
    for (int bits : {1, 8, 24}) {
        std::mt19937 rng(7);
        const int levels = bits == 1 ? 2 : 256;
        CRawImage source = MakeImage(301, 203, bits, [&rng, levels](int x, int y, int) {
            if (x < 90) return levels == 2 ? 0 : 200;
            if (y % 50 < 12) return levels - 1;
            return static_cast<int>(rng() % levels);
        });
        for (double angle : {0.05, -0.3, 1.2, 3.0}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, angle " << angle);
            const Settings set{angle, 1, 0, 1};
            ExpectMatchesReference(source, Turned(source, set), set);
        }
    }
}

TEST(AngleTurn, OutputSizeIsTheSpreadOfTheTurnedCorners) {
    CRawImage source = MakeImage(1000, 600, 8, [](int, int, int) { return 128; });
    struct Case {
        double angle;
        int keep, width, height;
    } cases[] = {{0.01, 0, 1005, 609}, {0.01, 1, 1000, 600}, {1e-6, 0, 999, 599}, {-0.01, 0, 1005, 609}};
    for (const Case& c : cases) {
        CRotateProcessor p(&source);
        p.SetAngle(c.angle);
        p.SetKeepOriginalSize(c.keep);
        int w = 0, h = 0;
        EXPECT_EQ(p.CalculateNewImgSize(w, h), 1);
        EXPECT_EQ(w, c.width) << c.angle;
        EXPECT_EQ(h, c.height) << c.angle;
    }
    int result = 0;
    CRawImage dst = Turned(source, {0.01, 1, 0, 1}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dst.m_nWidth, 1005);
    EXPECT_EQ(dst.m_nHeight, 609);
}

TEST(AngleTurn, BlendsLeftOfTheFirstColumnAreClamped) {
    // With a slight positive turn, the top rows of the first output column sample between -1 and
    // 0 in x: the blend extrapolates from columns 0 and 1 with a negative fraction.  It must stay
    // within 0..255 instead of wrapping around.
    for (int dark : {0, 1}) {
        CRawImage source = MakeImage(4, 40, 8, [dark](int x, int, int) { return (x == 0) == (dark == 1) ? 0 : 255; });
        CRawImage dst = Turned(source, {0.01, 1, 1, 1});
        double X, Y;
        Position(source, 4, 40, 0.01, 0, 0, X, Y);
        ASSERT_GT(X, -1.0);
        ASSERT_LT(X, 0.0);
        EXPECT_EQ(dst.m_ppRows[0][0], dark ? 0 : 255) << "dark first column " << dark;
    }
}

TEST(AngleTurn, RefusesWhatCannotBeTurned) {
    CRawImage grey = MakeImage(8, 6, 8, [](int x, int, int) { return x * 30; });
    CRawImage dst = MakeImage(2, 2, 8, [](int, int, int) { return 7; });
    for (double angle : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        CRotateProcessor p(&grey);
        p.SetAngle(angle);
        p.SetKeepOriginalSize(0);
        EXPECT_EQ(p.ProcessTo(&dst), 0) << angle;
        int w = -1, h = -1;
        p.CalculateNewImgSize(w, h);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 6);
    }
    EXPECT_EQ(dst.m_nWidth, 2);
    EXPECT_EQ(dst.m_ppRows[0][0], 7);

    CRotateProcessor p(&grey);
    p.SetAngle(0.5);
    EXPECT_EQ(p.RotateColorImage(&dst), 0);  // not 24-bit
    EXPECT_EQ(p.RotateBinImage(&dst), 0);    // not 1-bit
    EXPECT_EQ(p.RotateGrayImage(nullptr), 0);
    EXPECT_EQ(p.RotateGrayImage(&grey), 0);  // the source itself
    EXPECT_EQ(p.RotateGrayImage(&dst), 1);

    // Below 1e-7 nothing is done, and success is reported.
    p.SetAngle(5e-8);
    CRawImage untouched;
    EXPECT_EQ(p.ProcessTo(&untouched), 1);
    EXPECT_TRUE(untouched.IsEmpty());
}

TEST(AngleTurn, InPlaceTurnReplacesTheSource) {
    CRawImage source = MakeImage(30, 20, 24, [](int x, int y, int c) { return x * 8 + y * 3 + c; });
    CRawImage copy(source);
    const Settings set{0.4, 1, 0, 0};
    CRawImage expected = Turned(copy, set);
    CRotateProcessor p(&source);
    p.SetAngle(set.angle);
    p.SetKeepOriginalSize(0);
    p.SetBackGroundColor(0);
    EXPECT_EQ(p.Process(), 1);
    EXPECT_TRUE(testsupport::SamePixels(source, expected));
}

TEST(AngleTurn, BlackBackgroundLeavesBinaryPaddingClear) {
    CRawImage source = MakeImage(13, 9, 1, [](int x, int y, int) { return (x + y) % 3 == 0; });
    CRawImage dst = Turned(source, {0.6, 0, 0, 0});
    ASSERT_FALSE(dst.IsEmpty());
    bool anyBlack = false;
    for (int y = 0; y < dst.m_nHeight; ++y) {
        for (int x = 0; x < dst.m_nWidth; ++x) anyBlack |= Black(dst, x, y);
        for (int x = dst.m_nWidth; x < dst.m_nRowBytes * 8; ++x) EXPECT_FALSE(Black(dst, x, y)) << x << "," << y;
    }
    EXPECT_TRUE(anyBlack);
}

TEST(AngleTurn, RowsWhoseRunsLieWhollyOutsideTheSource) {
    // Output rows wider than one run of the fast path, at angles where whole runs (and whole
    // rows) of the output fall outside the source, beyond either edge and moving away from it.
    for (const auto& [w, h] : {std::pair<int, int>{700, 40}, {40, 700}}) {
        CRawImage source = MakeImage(w, h, 8, [](int x, int y, int) { return (x * 7 + y * 5 + (x * y) % 11) % 256; });
        for (double angle : {0.2, -0.2, 1.7, -1.7, 2.9}) {
            for (int keep : {0, 1}) {
                const Settings set{angle, 1, keep, 1};
                SCOPED_TRACE(testing::Message() << w << "x" << h << ", angle " << angle << ", keep " << keep);
                int result = 0;
                CRawImage dst = Turned(source, set, &result);
                ASSERT_EQ(result, 1);
                ExpectMatchesReference(source, dst, set);
            }
        }
    }
}

TEST(AngleTurn, FastPathsWriteWhatTheExactRuleWritesEveryByte) {
    // Photo-like content (smooth shading, flat paper, saturated and dark bands, noise) at widths
    // whose rows carry padding, turned by a few degrees either way (groups of pixels on
    // consecutive columns over one or two source rows) and by larger angles (gathered groups).
    // The destination starts as garbage of the output geometry, so a byte the turn forgets shows;
    // every byte of the pixel block, padding included, must equal the per-pixel exact rule's.
    const double degree = 3.14159265358979323846 / 180;
    for (int bits : {8, 24}) {
        for (const auto& [w, h] : {std::pair<int, int>{301, 203}, {97, 331}, {640, 9}}) {
            std::mt19937 rng(11);
            CRawImage source = MakeImage(w, h, bits, [&rng](int x, int y, int c) {
                if (x < 40) return 255;                         // paper
                if (y % 60 < 8) return c == 1 ? 0 : 255;       // saturated band
                if (x % 90 < 20) return static_cast<int>(rng() % 256);  // noise
                return (x * 3 + y * 2 + c * 50) % 256;          // shading
            });
            for (double angle : {3 * degree, -3 * degree, 0.2, -1.2}) {
                for (int white : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << bits << " bits, " << w << "x" << h << ", angle " << angle
                                                    << ", white " << white);
                    CRawImage dst;
                    ASSERT_EQ(dst.Init(w, h, bits, 300), 1);
                    std::memset(dst.m_pBits, 0x5A, static_cast<size_t>(dst.m_nRowBytes) * dst.m_nHeight);
                    CRotateProcessor p(&source);
                    p.SetAngle(angle);
                    p.SetBackGroundColor(white);
                    ASSERT_EQ(p.ProcessTo(&dst), 1);

                    CRawImage expected;
                    ASSERT_EQ(expected.Init(w, h, bits, 300), 1);
                    geometry::TurnByAngleReference(source, expected, angle, true, white ? 255 : 0);
                    ASSERT_EQ(dst.m_nRowBytes, expected.m_nRowBytes);
                    int differing = 0;
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < dst.m_nRowBytes; ++x) {
                            if (dst.m_ppRows[y][x] != expected.m_ppRows[y][x] && ++differing <= 5) {
                                ADD_FAILURE() << "byte " << x << " of row " << y << ": "
                                              << int(dst.m_ppRows[y][x]) << " vs " << int(expected.m_ppRows[y][x]);
                            }
                        }
                    }
                    EXPECT_EQ(differing, 0);
                }
            }
        }
    }
}
