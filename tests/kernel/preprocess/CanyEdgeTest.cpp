// Canny edges: uniform images, the border, the kernel, an edge's column, unusable sigmas, the
// threshold estimate, and loose agreement with OpenCV's detector on rendered cards.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "SyntheticCard.h"
#include "TestSupport.h"
#include "kernel/preprocess/CanyEdge.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using libRURuzuKernal::CCanyEdge;

namespace {

// Counts the black (edge) pixels of an edge image.
int EdgeCount(const CRawImage& edges) {
    int count = 0;
    for (int y = 0; y < edges.m_nHeight; ++y) {
        for (int x = 0; x < edges.m_nWidth; ++x) count += edges.m_ppRows[y][x] == 0;
    }
    return count;
}

#ifdef CARDIVEX_HAVE_OPENCV
// The grey picture of the card-like colour fixture.
CRawImage RenderedCard(int width, int height) {
    CRawImage card = testsupport::MakeImage(
        width, height, 24, [=](int x, int y, int c) { return fixtures::CardPixel(x, y, 2 - c, width, height); });
    card.TrueColorToGray(nullptr, 0);
    return card;
}
#endif

}  // namespace

TEST(CanyEdge, UniformImagesHaveNoEdges) {
    for (int value : {0, 128, 255}) {
        CRawImage image = testsupport::MakeImage(40, 30, 8, [=](int, int, int) { return value; });
        CRawImage edges;
        EXPECT_EQ(CCanyEdge().CannyFilter(image, edges, 1.0, 0.5, 0.8), 1);
        ASSERT_EQ(edges.m_nBitCount, 8);
        EXPECT_EQ(edges.m_nWidth, 40);
        EXPECT_EQ(EdgeCount(edges), 0) << value;
    }
}

TEST(CanyEdge, KernelAndBorder) {
    const std::vector<double> kernel = CCanyEdge::MakeGauss(1.0);
    ASSERT_EQ(kernel.size(), 7u);
    EXPECT_NEAR(std::accumulate(kernel.begin(), kernel.end(), 0.0), 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(kernel[0], kernel[6]);
    EXPECT_GT(kernel[3], kernel[2]);
    EXPECT_EQ(CCanyEdge::MakeGauss(2.0).size(), 13u);

    // A busy picture keeps its outermost rows and columns white.
    CRawImage noise = testsupport::MakeImage(50, 40, 8, [](int x, int y, int) { return (x * 37 + y * 91) % 256; });
    CRawImage edges;
    CCanyEdge().CannyFilter(noise, edges, 1.0, 0.5, 0.8);
    EXPECT_GT(EdgeCount(edges), 0);
    for (int x = 0; x < 50; ++x) {
        EXPECT_EQ(edges.m_ppRows[0][x], 255);
        EXPECT_EQ(edges.m_ppRows[39][x], 255);
    }
    for (int y = 0; y < 40; ++y) {
        EXPECT_EQ(edges.m_ppRows[y][0], 255);
        EXPECT_EQ(edges.m_ppRows[y][49], 255);
    }
}

TEST(CanyEdge, AnEdgeLandsOnItsColumn) {
    // Dark left, light right, the middle value at column 39: the steepest change is there.
    CRawImage image = testsupport::MakeImage(80, 40, 24, [](int x, int, int) { return x < 39 ? 50 : x == 39 ? 125 : 200; });
    CRawImage edges;
    ASSERT_EQ(CCanyEdge().CannyFilter(image, edges, 1.0, 0.5, 0.8), 1);
    EXPECT_EQ(image.m_nBitCount, 8);  // the caller's colour image was turned grey
    for (int y = 1; y < 39; ++y) {
        for (int x = 0; x < 80; ++x) EXPECT_EQ(edges.m_ppRows[y][x] == 0, x == 39) << x << "," << y;
    }
    // The same at 1 bit, where the edge falls between columns 39 and 40.
    CRawImage binary = testsupport::MakeImage(80, 40, 1, [](int x, int, int) { return x < 40; });
    CCanyEdge().CannyFilter(binary, edges, 1.0, 0.5, 0.8);
    for (int x = 0; x < 80; ++x) EXPECT_EQ(edges.m_ppRows[20][x] == 0, x == 39 || x == 40) << x;
}

TEST(CanyEdge, SigmaWithoutTapsLeavesPixelsUnsmoothed) {
    const int width = 9, height = 7;
    std::vector<unsigned char> pixels(width * height);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 29 % 256);
    for (double sigma : {-1.0, -2.0 / 3.0, 0.0, std::nan("")}) {
        std::vector<unsigned char> smoothed(pixels.size(), 0xAB);
        CCanyEdge().GaussianSmooth(pixels.data(), width, height, sigma, smoothed.data());
        EXPECT_EQ(smoothed, pixels) << sigma;
    }
    // A sigma far wider than the image gives the image's mean everywhere (up to truncation).
    std::vector<unsigned char> wide(pixels.size());
    CCanyEdge().GaussianSmooth(pixels.data(), width, height, 1e9, wide.data());
    const double mean = std::accumulate(pixels.begin(), pixels.end(), 0.0) / pixels.size();
    for (unsigned char v : wide) EXPECT_NEAR(v, mean, 1.0);
}

TEST(CanyEdge, ThresholdEstimate) {
    // Candidates of magnitudes 1 .. 10, ten of each: 80 % of them are reached at magnitude 8.
    const int width = 100, height = 1;
    std::vector<int> magnitude(width);
    std::vector<unsigned char> edges(width, 128);
    for (int i = 0; i < width; ++i) magnitude[i] = i / 10 + 1;
    int high = 0, low = 0;
    CCanyEdge().EstimateThreshold(magnitude.data(), width, height, &high, &low, edges.data(), 0.8, 0.5);
    EXPECT_EQ(high, 8);
    EXPECT_EQ(low, 4);
    // A top of 2 gives the high threshold 1; the top itself is never reached.
    std::fill(magnitude.begin(), magnitude.end(), 2);
    CCanyEdge().EstimateThreshold(magnitude.data(), width, height, &high, &low, edges.data(), 0.8, 0.5);
    EXPECT_EQ(high, 1);
    std::fill(magnitude.begin(), magnitude.end(), 9);
    magnitude[0] = 3;
    CCanyEdge().EstimateThreshold(magnitude.data(), width, height, &high, &low, edges.data(), 0.8, 0.5);
    EXPECT_EQ(high, 8);
}

TEST(CanyEdge, AgreesLooselyWithOpenCV) {
#ifndef CARDIVEX_HAVE_OPENCV
    GTEST_SKIP() << "OpenCV is not installed";
#else
    const double corners[4][2] = {{60, 50}, {520, 70}, {40, 330}, {510, 350}};
    const CRawImage cards[] = {RenderedCard(480, 320), testsupport::RenderCardPhoto(600, 400, 8, 430, 270, corners)};
    for (const CRawImage& card : cards) {
        const int w = card.m_nWidth, h = card.m_nHeight;
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) std::copy(card.m_ppRows[y], card.m_ppRows[y] + w, &pixels[static_cast<size_t>(y) * w]);

        // OpenCV's suppression and hysteresis are given our smoothed gradients and thresholds, so
        // that the two differ only in how they thin and follow edges.
        CCanyEdge canny;
        const size_t count = pixels.size();
        std::vector<unsigned char> smoothed(count), ours(count);
        std::vector<int> gx(count), gy(count), magnitude(count);
        canny.GaussianSmooth(pixels.data(), w, h, 1.0, smoothed.data());
        canny.DirGrad(smoothed.data(), w, h, gx.data(), gy.data());
        canny.GradMagnitude(gx.data(), gy.data(), w, h, magnitude.data());
        canny.NonmaxSuppress(magnitude.data(), gx.data(), gy.data(), w, h, ours.data());
        int high = 0, low = 0;
        canny.EstimateThreshold(magnitude.data(), w, h, &high, &low, ours.data(), 0.8, 0.5);
        canny.Canny(pixels.data(), w, h, ours.data(), 1.0, 0.5, 0.8);

        cv::Mat dx(h, w, CV_16SC1), dy(h, w, CV_16SC1), theirs;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                dx.at<short>(y, x) = static_cast<short>(gx[static_cast<size_t>(y) * w + x]);
                dy.at<short>(y, x) = static_cast<short>(gy[static_cast<size_t>(y) * w + x]);
            }
        }
        cv::Canny(dx, dy, theirs, low - 0.5, high - 0.5, true);

        // Share of the edge pixels of one map that have an edge pixel of the other within 1.
        auto near = [&](const unsigned char* a, const cv::Mat& b, bool aIsOurs) {
            int total = 0, matched = 0;
            for (int y = 2; y < h - 2; ++y) {
                for (int x = 2; x < w - 2; ++x) {
                    const bool edge = aIsOurs ? a[static_cast<size_t>(y) * w + x] != 0 : b.at<unsigned char>(y, x) != 0;
                    if (!edge) continue;
                    ++total;
                    bool found = false;
                    for (int dy = -1; dy <= 1 && !found; ++dy) {
                        for (int dx = -1; dx <= 1 && !found; ++dx) {
                            found = aIsOurs ? b.at<unsigned char>(y + dy, x + dx) != 0
                                            : a[static_cast<size_t>(y + dy) * w + x + dx] != 0;
                        }
                    }
                    matched += found;
                }
            }
            return total ? static_cast<double>(matched) / total : 1.0;
        };
        const double oursInTheirs = near(ours.data(), theirs, true), theirsInOurs = near(ours.data(), theirs, false);
        RecordProperty("ours_near_opencv", std::to_string(oursInTheirs));
        RecordProperty("opencv_near_ours", std::to_string(theirsInOurs));
        std::printf("Canny agreement on a %dx%d card: ours near OpenCV %.3f, OpenCV near ours %.3f\n", w, h,
                    oursInTheirs, theirsInOurs);
        EXPECT_GT(oursInTheirs, 0.85);
        EXPECT_GT(theirsInOurs, 0.85);

        // OpenCV's whole detector (Gaussian, Sobel about four times our central difference) on
        // the plain photographed card; the fixture card's textured background has many weak
        // edges that our estimate keeps and the Sobel smoothing loses, so it is left out here.
        if (&card != &cards[1]) continue;
        cv::Mat blurred, whole;
        cv::GaussianBlur(cv::Mat(h, w, CV_8UC1, pixels.data()), blurred, cv::Size(7, 7), 1.0, 1.0,
                         cv::BORDER_REPLICATE);
        cv::Canny(blurred, whole, 4.0 * low, 4.0 * high, 3, true);
        EXPECT_GT(near(ours.data(), whole, true), 0.85);
        EXPECT_GT(near(ours.data(), whole, false), 0.85);
    }
#endif
}
