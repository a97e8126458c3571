// Matrix filters and the matrix Canny detector, with OpenCV as the oracle where installed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SyntheticCard.h"
#include "TestSupport.h"
#include "detect/edge/CannyTEV.h"
#include "detect/edge/MatrixFilters.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

#ifdef CARDIVEX_HAVE_OPENCV
// A turned card on a textured desk with sensor noise: plenty of strong, weak and diagonal edges.
CRawImage NoisyCard(int w, int h, unsigned seed) { return testsupport::RenderDeskPhoto(w, h, 6.0, seed); }
#endif

CRawImage Step(int w, int h, int column, int left, int right) {
    return testsupport::MakeImage(w, h, 8, [=](int x, int, int) { return x < column ? left : right; });
}

TEST(MatrixFilters, ShapingAndPadding) {
    MatData<int> m;
    EXPECT_FALSE(m.Reshape(0, 4));
    EXPECT_TRUE(m.Empty());
    ASSERT_TRUE(m.Reshape(2, 3));
    EXPECT_EQ(m.step, 3);
    m.rowPtr[1][2] = 7;
    int* before = m.data;
    ASSERT_TRUE(m.Reshape(2, 3));  // same size: zeroed in place
    EXPECT_EQ(m.data, before);
    EXPECT_EQ(m.rowPtr[1][2], 0);
    EXPECT_EQ(m.rowPtr[1] - m.rowPtr[0], 3);

    const CRawImage img = testsupport::MakeImage(3, 2, 8, [](int x, int y, int) { return 10 * y + x + 1; });
    MatData<unsigned char> p;
    ASSERT_TRUE(BorderHandle(p, &img, 2, 0, 0));
    ASSERT_EQ(p.rows, 6);
    ASSERT_EQ(p.cols, 7);
    EXPECT_EQ(p.rowPtr[0][0], 1);    // corner takes the corner pixel
    EXPECT_EQ(p.rowPtr[5][6], 13);
    EXPECT_EQ(p.rowPtr[3][1], 11);   // left border of row 1
    EXPECT_EQ(p.rowPtr[2][5], 3);    // right border of row 0
    ASSERT_TRUE(BorderHandle(p, &img, 1, 1, 300));  // constant 300 stored as a byte
    EXPECT_EQ(p.rowPtr[0][0], 44);
    EXPECT_EQ(p.rowPtr[1][0], 44);
    EXPECT_EQ(p.rowPtr[1][1], 1);
    ASSERT_TRUE(BorderHandle(p, &img, 1, 1, 0));
    EXPECT_EQ(p.rowPtr[3][4], 0);
    // A bad mode leaves the matrix as it was.
    p.rowPtr[0][0] = 9;
    EXPECT_FALSE(BorderHandle(p, &img, 1, 2, 0));
    EXPECT_FALSE(BorderHandle(p, &img, 1, -1, 0));
    EXPECT_EQ(p.rowPtr[0][0], 9);
    EXPECT_FALSE(BorderHandle(p, nullptr, 1, 0, 0));
}

TEST(MatrixFilters, KernelsAndSmoothing) {
    MatData<double> k;
    ASSERT_TRUE(Fspecial(k, 3, 4, 0.0));  // even size -> 3, sigma 0 -> 1
    ASSERT_EQ(k.rows, 3);
    double sum = 0;
    for (int i = 0; i < 9; ++i) sum += k.data[i];
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_NEAR(k.rowPtr[0][0] / k.rowPtr[1][1], std::exp(-1.0), 1e-12);
    ASSERT_TRUE(Fspecial(k, 1, 5, 1.0));
    EXPECT_EQ(k.rows, 5);
    EXPECT_EQ(k.data[0], static_cast<double>(1.0f / 25));
    EXPECT_FALSE(Fspecial(k, 2, 3, 1.0));

    // MeanBlurEX: integer 3x3 sums over a zero border, times 1/9 in single precision, then the
    // outermost ring copied from its inner neighbours.
    const CRawImage img = testsupport::MakeImage(6, 5, 8, [](int x, int y, int) { return (x * 37 + y * 91) % 256; });
    CRawImage out;
    ASSERT_TRUE(MeanBlurEX(&out, &img, 3, 0, 0));
    for (int y = 1; y < 4; ++y) {
        for (int x = 1; x < 5; ++x) {
            int s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) s += img.m_ppRows[y + dy][x + dx];
            EXPECT_EQ(out.m_ppRows[y][x], static_cast<int>(static_cast<float>(s) * (1.0f / 9.0f)));
        }
    }
    EXPECT_EQ(out.m_ppRows[0][0], out.m_ppRows[1][1]);
    EXPECT_EQ(out.m_ppRows[4][3], out.m_ppRows[3][3]);
    // MeanBlur agrees inside (the same sums, weights in double).
    CRawImage viaKernel;
    ASSERT_TRUE(MeanBlur(&viaKernel, &img, 3, 0, 0));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_NEAR(viaKernel.m_ppRows[y][x], out.m_ppRows[y][x], 1);
    // In place, and the size rule.
    CRawImage same = img;
    ASSERT_TRUE(MeanBlurEX(&same, &same, 3, 0, 0));
    EXPECT_TRUE(testsupport::SamePixels(same, out));
    CRawImage black;
    EXPECT_FALSE(MeanBlurEX(&black, &img, 5, 0, 0));
    ASSERT_EQ(black.m_nWidth, 6);
    EXPECT_EQ(black.m_ppRows[2][2], 0);
    CRawImage g;
    EXPECT_TRUE(GaussianBlur(&g, &img, 3, 1.0, 0, 0));
    EXPECT_FALSE(GaussianBlur(&g, &img, 5, 1.0, 0, 0));
    // Other depths are refused by every smoother.
    const CRawImage colour = testsupport::MakeImage(6, 5, 24, [](int, int, int) { return 5; });
    const CRawImage bits = testsupport::MakeImage(16, 5, 1, [](int x, int, int) { return x & 1; });
    for (const CRawImage* bad : {&colour, &bits}) {
        EXPECT_FALSE(MeanBlurEX(&out, bad, 3, 0, 0));
        EXPECT_FALSE(MeanBlur(&out, bad, 3, 0, 0));
        EXPECT_FALSE(GaussianBlur(&out, bad, 3, 1.0, 0, 0));
        CRawImage untouched;
        EXPECT_EQ(Canny_TEV(11, 30, 3, false).Process(bad, untouched), 0);
        EXPECT_TRUE(untouched.IsEmpty());
    }
}

// The row-by-row derivatives read the image in place; the plain form pads a copy.  Every size
// down to one pixel, preshaped matrices holding old values, and rows wider than the image.
TEST(MatrixFilters, FastDerivativesEqualThePlainForm) {
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {33, 17}, {131, 97}};
    unsigned seed = 20;
    for (const auto& size : sizes) {
        for (int bits : {8, 24}) {
            const unsigned salt = seed++;
            const CRawImage img = testsupport::MakeImage(size[0], size[1], bits, [salt](int x, int y, int c) {
                return static_cast<int>(((x * 73856093u) ^ (y * 19349663u) ^ (c * 83492791u) ^ (salt * 2654435761u)) % 256u);
            });
            for (int scharr = 0; scharr < 2; ++scharr) {
                SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " " << bits << " bits"
                                                << (scharr ? " Scharr" : " Sobel"));
                MatData<int> fx, fy, rx, ry;
                ASSERT_TRUE(fx.Reshape(size[1], size[0]) && fy.Reshape(size[1], size[0]));
                std::fill(fx.data, fx.data + size[0] * size[1], 12345);
                ASSERT_TRUE(scharr ? Scharr(fx, fy, &img) : Sobel(fx, fy, &img));
                ASSERT_TRUE(scharr ? ScharrReference(rx, ry, &img) : SobelReference(rx, ry, &img));
                ASSERT_EQ(fx.rows, rx.rows);
                ASSERT_EQ(fx.cols, rx.cols);
                EXPECT_TRUE(std::equal(fx.data, fx.data + size[0] * size[1], rx.data));
                EXPECT_TRUE(std::equal(fy.data, fy.data + size[0] * size[1], ry.data));
            }
        }
    }
    MatData<int> gx, gy;
    EXPECT_FALSE(Sobel(gx, gy, nullptr));
    EXPECT_FALSE(Scharr(gx, gy, nullptr));
}

// Process makes the derivatives a row at a time and grows the seeds after the rows are judged;
// the matrix road (Sobel, then CannyProcess) is the plain form it must equal, pixel for pixel.
TEST(CannyTEV, RowByRowEqualsTheMatrixRoad) {
    struct Case {
        int w, h;
        double low, high;
        bool l2;
        double noise;
    } cases[] = {{1, 1, 11, 30, false, 6}, {9, 1, 11, 30, false, 6}, {1, 9, 11, 30, false, 6},
                 {2, 3, 5, 10, false, 6},  {257, 199, 11, 30, false, 6}, {257, 199, 30, 90, false, 2},
                 {200, 150, 20, 60, true, 4}, {160, 120, 1, 2, false, 30}};
    unsigned seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.low << "/" << c.high << (c.l2 ? " L2" : ""));
        const unsigned salt = seed++;
        const CRawImage img = c.w >= 16 && c.h >= 16 ? testsupport::RenderDeskPhoto(c.w, c.h, c.noise, salt)
                                                     : testsupport::MakeImage(c.w, c.h, 8, [salt](int x, int y, int) {
                                                           return static_cast<int>(((x * 73856093u) ^ (y * 19349663u) ^
                                                                                    (salt * 2654435761u)) % 256u);
                                                       });
        Canny_TEV canny(c.low, c.high, 3, c.l2);
        CRawImage fast;
        ASSERT_EQ(canny.Process(&img, fast), 1);
        MatData<int> gx, gy;
        ASSERT_TRUE(Sobel(gx, gy, &img));
        CRawImage plain;
        ASSERT_TRUE(plain.Init(c.w, c.h, 8, 300));
        ASSERT_EQ(canny.CannyProcess(plain, gx, gy), 1);
        EXPECT_TRUE(testsupport::SamePixels(fast, plain));
        CRawImage same = img;
        ASSERT_EQ(canny.Process(&same, same), 1);
        EXPECT_TRUE(testsupport::SamePixels(same, plain)) << "source and destination one image";
    }
}

// The row judgement side by side against the plain per-pixel branch: random derivatives with
// many zeros and values on the direction boundaries (tan 22.5 and 67.5 in fixed point),
// magnitudes close to each other and to the thresholds, every map value above, widths that
// leave vector tails.
TEST(CannyTEV, RowJudgementEqualsThePlainForm) {
    std::mt19937 rng(5);
    for (int cols : {1, 2, 7, 33, 1000}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<int> mags(3 * (cols + 2)), x(cols), y(cols);
            for (int& m : mags) {
                // One draw per statement: the operands of + are evaluated in an order the compiler chooses.
                const int low = static_cast<int>(rng() % 8);
                const int peak = static_cast<int>(rng() % 3 == 0 ? rng() % 60 : 0);
                m = low + (round % 2 ? 25 : 0) + peak;
            }
            std::vector<unsigned char> mapAbove(cols), fast(cols), plain(cols);
            for (int j = 0; j < cols; ++j) {
                const int kind = static_cast<int>(rng() % 5);
                const int a = static_cast<int>(rng() % 1021);
                if (kind == 0) {
                    x[j] = 0, y[j] = a;
                } else if (kind == 1) {
                    x[j] = a, y[j] = 0;
                } else if (kind == 2) {  // on the 22.5 / 67.5 degree lines as far as integers allow
                    x[j] = a, y[j] = static_cast<int>(a * 13573LL / 32768);
                    if (rng() % 2) std::swap(x[j], y[j]);
                } else {
                    x[j] = a, y[j] = static_cast<int>(rng() % 1021);
                }
                if (rng() % 2) x[j] = -x[j];
                if (rng() % 2) y[j] = -y[j];
                mapAbove[j] = static_cast<unsigned char>(rng() % 3);
            }
            const int* above = mags.data() + 1;
            const int* centre = above + cols + 2;
            const int* below = centre + cols + 2;
            const int low = 11 + round % 3, high = 30 + round % 5;
            CannyJudgeRow(above, centre, below, x.data(), y.data(), mapAbove.data(), cols, low, high, fast.data());
            CannyJudgeRowReference(above, centre, below, x.data(), y.data(), mapAbove.data(), cols, low, high, plain.data());
            ASSERT_EQ(fast, plain) << cols << " columns, round " << round;
        }
    }
}

TEST(CannyTEV, ParametersAreNormalised) {
    const Canny_TEV a(30, 11, 4, false);
    EXPECT_EQ(a.m_nLow, 11);
    EXPECT_EQ(a.m_nHigh, 30);
    EXPECT_EQ(a.m_nAperture, 3);
    const Canny_TEV b(50000, 100, 3, true);
    EXPECT_EQ(b.m_nLow, 10000);
    EXPECT_EQ(b.m_nHigh, 32767 * 32767);
    EXPECT_EQ(Canny_TEV(1, 2, 7, false).m_nAperture, 7);
}

TEST(CannyTEV, ConstantAndStepImages) {
    CRawImage out;
    const CRawImage flat = testsupport::MakeImage(20, 12, 8, [](int, int, int) { return 90; });
    ASSERT_EQ(Canny_TEV(11, 30, 3, false).Process(&flat, out), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(out.m_ppRows[y][x], 0);
    // A vertical step 0 -> 200 between columns 9 and 10: the darker column 9 is the edge.
    const CRawImage step = Step(20, 12, 10, 0, 200);
    ASSERT_EQ(Canny_TEV(11, 30, 3, false).Process(&step, out), 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(out.m_ppRows[y][x], x == 9 ? 255 : 0) << x << "," << y;
}

#ifdef CARDIVEX_HAVE_OPENCV
cv::Mat View(const CRawImage& img) {
    return cv::Mat(img.m_nHeight, img.m_nWidth, CV_8UC1, img.m_pBits, static_cast<size_t>(img.m_nRowBytes));
}

// Outer ring rule: the derivatives replicate the border, so the outermost pixels are judged like
// the rest (as OpenCV does); the comparison covers every pixel.
TEST(CannyTEV, EqualsOpenCvCanny) {
    cv::setNumThreads(1);
    struct Case {
        int w, h;
        double low, high;
        bool l2;
    } cases[] = {{400, 300, 11, 30, false}, {333, 217, 11, 30, false}, {400, 300, 30, 90, false},
                 {257, 199, 20, 60, true}};
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.low << "/" << c.high << (c.l2 ? " L2" : ""));
        const CRawImage img = NoisyCard(c.w, c.h, seed++);
        CRawImage out;
        ASSERT_EQ(Canny_TEV(c.low, c.high, 3, c.l2).Process(&img, out), 1);
        cv::Mat want;
        cv::Canny(View(img), want, c.low, c.high, 3, c.l2);
        int differ = 0, edges = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                differ += out.m_ppRows[y][x] != want.at<unsigned char>(y, x);
                edges += out.m_ppRows[y][x] == 255;
            }
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(edges, 500);
    }
}

TEST(MatrixFilters, SobelAndScharrEqualOpenCv) {
    const CRawImage img = NoisyCard(131, 97, 9);
    MatData<int> gx, gy;
    for (int scharr = 0; scharr < 2; ++scharr) {
        ASSERT_TRUE(scharr ? Scharr(gx, gy, &img) : Sobel(gx, gy, &img));
        cv::Mat wx, wy;
        if (scharr) {
            cv::Scharr(View(img), wx, CV_16S, 1, 0, 1, 0, cv::BORDER_REPLICATE);
            cv::Scharr(View(img), wy, CV_16S, 0, 1, 1, 0, cv::BORDER_REPLICATE);
        } else {
            cv::Sobel(View(img), wx, CV_16S, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
            cv::Sobel(View(img), wy, CV_16S, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        }
        int differ = 0;
        for (int y = 0; y < img.m_nHeight; ++y)
            for (int x = 0; x < img.m_nWidth; ++x)
                differ += gx.rowPtr[y][x] != wx.at<short>(y, x) || gy.rowPtr[y][x] != wy.at<short>(y, x);
        EXPECT_EQ(differ, 0) << (scharr ? "Scharr" : "Sobel");
    }
}
#endif

}  // namespace
