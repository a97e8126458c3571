// Sharpness measures of a grey region.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "corners/CalRegionGradient.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Checks sharpness scores of a rectangle in a grey image, where a higher score means stronger
// local contrast. Paint builds small images from a formula, so most expected scores can be worked
// out by hand; with OpenCV present, two methods are also compared with its filters.
// GetRegionGradient picks a measure by method number, while CheckPixClear puts size and format
// checks in front of the scoring. Right and bottom edges are exclusive, and regions too small to
// measure score 0.
CRawImage Paint(int w, int h, const std::function<int(int, int)>& value, int bits = 8) {
    CRawImage image;
    image.Init(w, h, bits, 300);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bits / 8; ++c) image.m_ppRows[y][x * (bits / 8) + c] = static_cast<unsigned char>(value(x, y));
    return image;
}

// Columns 0 to 4 are black and 5 to 10 white, so a row has one jump among its ten neighbour pairs:
// 255 x 255 / 10 = 6502.5, which truncates to the 6502 expected below.
CRawImage Step11() { return Paint(11, 11, [](int x, int) { return x < 5 ? 0 : 255; }); }

#ifdef CARDIVEX_HAVE_OPENCV
// A reproducible textured image.
CRawImage Texture(int w, int h) {
    return Paint(w, h, [](int x, int y) { return (x * 37 + y * 91 + (x * y) % 53) % 256; });
}
#endif

TEST(RegionSharpness, StepScoresByMethodZeroAndUnknownMethodsFallBack) {
    CCalRegionGradient gradient;
    CRawImage step = Step11();
    EXPECT_EQ(gradient.GetRegionGradient(step, tagRECT{0, 0, 11, 11}, 0), 6502);
    // Method 4 is absent because it is a real method, the comparison with a smoothed copy.
    for (int method : {5, 100, -1}) EXPECT_EQ(gradient.GetRegionGradient(step, tagRECT{0, 0, 11, 11}, method), 6502);
}

TEST(RegionSharpness, UniformAndDegenerateRegionsScoreZero) {
    CCalRegionGradient gradient;
    CRawImage flat = Paint(40, 40, [](int, int) { return 90; });
    // Method 4 cannot join this loop: its smoothing darkens the rows near the top and bottom, so
    // even a uniform image may score above 0.
    for (int method = 0; method <= 3; ++method) EXPECT_EQ(gradient.GetRegionGradient(flat, tagRECT{2, 2, 30, 30}, method), 0);
    CRawImage step = Step11();
    // The jump between columns 4 and 5 lies in the two-column regions, yet methods 2 and 3 give 0
    // because they need a neighbour on both sides. Methods 0 and 1 need a pair, which one column
    // cannot offer. The last rectangle is inverted.
    const struct {
        tagRECT rect;
        int method;
    } zero[] = {{{4, 0, 5, 11}, 0}, {{4, 0, 5, 11}, 1}, {{4, 0, 6, 11}, 2}, {{4, 0, 6, 11}, 3}, {{6, 6, 2, 2}, 0}};
    for (const auto& c : zero) EXPECT_EQ(gradient.GetRegionGradient(step, c.rect, c.method), 0) << c.method;
}

TEST(RegionSharpness, RectangleOutsideTheImageIsClipped) {
    CCalRegionGradient gradient;
    CRawImage step = Step11();
    // Clipping leaves exactly the whole image, hence the same score as before.
    EXPECT_EQ(gradient.GetRegionGradient(step, tagRECT{-50, -50, 400, 400}, 0), 6502);
    EXPECT_EQ(gradient.GetRegionGradient(step, tagRECT{100, 100, 400, 400}, 2), 0);
    CRawImage empty;
    EXPECT_EQ(gradient.GetRegionGradient(empty, tagRECT{0, 0, 10, 10}, 0), 0);
}

#ifdef CARDIVEX_HAVE_OPENCV
TEST(RegionSharpness, LaplacianAndSobelAgreeWithOpenCV) {
    CCalRegionGradient gradient;
    CRawImage image = Texture(64, 48);
    cv::Mat m(48, 64, CV_8UC1);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) m.at<unsigned char>(y, x) = image.m_ppRows[y][x];
    const int l = 5, t = 4, r = 60, b = 44;
    // One pixel is lost on each side because the kernels reach one pixel out: 53 x 38 = 2014
    // pixels. The region also stays clear of the image edge, so OpenCV's border handling plays no
    // part.
    const int area = (r - l - 2) * (b - t - 2);
    cv::Mat lap, gx, gy;
    // Floating-point output keeps negative responses, which an 8-bit result would cut to 0 before
    // squaring.
    cv::Laplacian(m, lap, CV_64F, 1);
    cv::Sobel(m, gx, CV_64F, 1, 0, 3);
    cv::Sobel(m, gy, CV_64F, 0, 1, 3);
    double lapSum = 0, sobelSum = 0;
    for (int y = t + 1; y <= b - 2; ++y)
        for (int x = l + 1; x <= r - 2; ++x) {
            lapSum += lap.at<double>(y, x) * lap.at<double>(y, x);
            sobelSum += std::sqrt(gx.at<double>(y, x) * gx.at<double>(y, x) + gy.at<double>(y, x) * gy.at<double>(y, x));
        }
    EXPECT_EQ(gradient.GetRegionGradient(image, tagRECT{l, t, r, b}, 2), static_cast<int>(lapSum / area));
    // Each pixel's root is truncated into the running sum: up to one less per pixel.
    const int sobel = gradient.GetRegionGradient(image, tagRECT{l, t, r, b}, 3);
    EXPECT_LE(sobel, static_cast<int>(sobelSum / area));
    EXPECT_GE(sobel, static_cast<int>(sobelSum / area) - 1);
}
#endif

TEST(RegionSharpness, SmoothedCopyOfWhiteDipsAtTopAndBottomRows) {
    CCalRegionGradient gradient;
    CRawImage white = Paint(20, 20, [](int, int) { return 255; });
    // The caller owns the output buffer, which is packed at 20 bytes a row without padding.
    std::vector<unsigned char> out(400);
    gradient.GaussianSmooth(white, 20, 20, 2.5, out.data());
    const int expected[] = {253, 254, 254, 255, 255};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(out[y * 20 + 10], expected[y]) << y;
    EXPECT_EQ(out[19 * 20 + 3], 253);
    EXPECT_EQ(out[17 * 20 + 3], 254);
    // Rows 5 to 13 avoid the darkened rows, so the image equals its smoothed copy there; starting
    // at row 0 brings in the 253 and 254 values.
    EXPECT_EQ(gradient.GetRegionGradient(white, tagRECT{2, 5, 15, 14}, 4), 0);
    EXPECT_GT(gradient.GetRegionGradient(white, tagRECT{2, 0, 15, 14}, 4), 0);
}

TEST(RegionSharpness, LargeBusyRegionDoesNotOverflowTheBlurScore) {
    CCalRegionGradient gradient;
    // Alternating black and white columns: each pixel lies about 145 from its smoothed value
    // (three or four of seven taps white), so ten times the sum passes 2^31.
    CRawImage stripes = Paint(2100, 2100, [](int x, int) { return x % 2 ? 255 : 0; });
    // 2100 x 2100 x 145 is about 639 million, which still fits 32 bits; ten times that, about 6.4
    // billion, does not. The score is ten times the mean difference, hence about 1450.
    const int score = gradient.TwiceBlur(stripes, tagRECT{0, 0, 2100, 2100});
    EXPECT_GE(score, 1450);
    EXPECT_LE(score, 1460);
}

TEST(RegionSharpness, CheckPixClearRefusals) {
    CCalRegionGradient gradient;
    CRawImage step = Paint(30, 30, [](int x, int) { return x < 15 ? 0 : 255; });
    // Both sides must exceed 10 pixels. The jump at column 15 lies inside this region too, so the
    // 0 comes from its width of 10 and not from flat content.
    EXPECT_EQ(gradient.CheckPixClear(step, tagRECT{10, 0, 20, 20}, 0), 0);
    EXPECT_GT(gradient.CheckPixClear(step, tagRECT{10, 0, 21, 20}, 0), 0);
    EXPECT_EQ(gradient.CheckPixClear(step, tagRECT{10, 0, 21, 10}, 0), 0);
    CRawImage binary;
    binary.Init(30, 30, 1, 300);
    EXPECT_EQ(gradient.CheckPixClear(binary, tagRECT{0, 0, 30, 30}, 0), 0);
    EXPECT_EQ(gradient.CheckPixClear(CRawImage(), tagRECT{0, 0, 30, 30}, 0), 0);
    CRawImage colour = Paint(30, 30, [](int x, int) { return x < 15 ? 0 : 255; }, 24);
    EXPECT_EQ(gradient.CheckPixClear(colour, tagRECT{0, 0, 30, 30}, 0), gradient.GetRegionGradient(step, tagRECT{0, 0, 30, 30}, 0));
    // The grey values are worked out without converting the caller's image.
    EXPECT_EQ(colour.m_nBitCount, 24);
}

TEST(RegionSharpness, EdgeSpreadAndPointAcutance) {
    CCalRegionGradient gradient;
    CRawImage gentle = Paint(30, 30, [](int x, int) { return (x * 40) % 200; });
    // Even the largest jump here, from 160 back to 0, adds nothing to the score.
    EXPECT_EQ(gradient.CalRegionHPACM(gentle, tagRECT{0, 0, 30, 30}), 0);
    // Edge pixels per row: 200 at x = 5, 15, 25 and 0 at x = 10, 20: mean 120, spread 96.
    CRawImage bars = Paint(30, 30, [](int x, int) { return (x / 5) % 2 ? 200 : 0; });
    // The spread is the mean absolute deviation, (3 x 80 + 2 x 120) / 5 = 96; a standard deviation
    // would be about 98.
    EXPECT_EQ(gradient.CalRegionHPACM(bars, tagRECT{0, 0, 30, 30}), 96);
    CRawImage flat = Paint(20, 20, [](int, int) { return 7; });
    EXPECT_EQ(gradient.CalPointAcutance(flat, tagRECT{0, 0, 20, 20}), 0);
    // Two columns leave no interior pixel with neighbours on both sides.
    EXPECT_EQ(gradient.CalPointAcutance(bars, tagRECT{0, 0, 2, 20}), 0);
    // One bright pixel: 4 * 100 straight + 4 * 100 diagonal at the centre, and its eight
    // neighbours each see 100 once, over a 3 x 3 interior.
    CRawImage dot = Paint(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 100 : 0; });
    // This comes to about 1365.8 / 9 = 151.75, so the expected score is 151.
    const float expected = (400.f + 0.7072136f * 400.f + 4 * 100.f + 4 * 0.7072136f * 100.f) / 9.f;
    EXPECT_EQ(gradient.CalPointAcutance(dot, tagRECT{0, 0, 5, 5}), static_cast<int>(expected));
}

}  // namespace
