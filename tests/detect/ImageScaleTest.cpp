// Image resampling: output sizes, identity, agreement with a bilinear warp, and depth rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestSupport.h"
#include "detect/ImageScale.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Checks CImageScale's resampling on generated images whose pixels follow a known formula. Small
// sources go through ImageScale, ResizeImage and ResizeImageEx, and the results are compared with
// expected sizes, unchanged copies, hand-computed blends or an OpenCV warp. The calls share one
// geometry: output pixel j is read at source position j / factor, with no half-pixel shift. They
// differ in how they round sizes and in the depths they accept, so an expectation for one does not
// carry over to another.
CRawImage Smooth(int w, int h, int bits) {
    return testsupport::MakeImage(w, h, bits, [](int x, int y, int c) {
        if (c < 0) return 0;
        return (x * 3 + y * 2 + c * 50) % 256;
    });
}

// The pointers lead into the vector's own storage, so it must outlive them and must not be
// resized. Rows are packed without padding, and the cast makes the offset a size_t before the
// multiplication can overflow an int.
std::vector<unsigned char*> RowsOf(std::vector<unsigned char>& pixels, int w, int h, int channels) {
    std::vector<unsigned char*> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * w * channels;
    return rows;
}

// Halving 101 x 51 gives 50.5 x 25.5. ImageScale drops the halves and returns 50 x 25, whereas
// ResizeImage returns 51 x 26.
TEST(ImageScale, OutputSizes) {
    CRawImage src = Smooth(101, 51, 8), dst;
    ASSERT_EQ(CImageScale::ImageScale(src, dst, 0.5, 0.5, 1), 1);
    EXPECT_EQ(dst.m_nWidth, 50);
    EXPECT_EQ(dst.m_nHeight, 25);
    CRawImage resized = src;
    ASSERT_EQ(CImageScale::ResizeImage(resized, 0.5f), 1);
    EXPECT_EQ(resized.m_nWidth, 51);
    EXPECT_EQ(resized.m_nHeight, 26);
    // ResizeImageEx writes through row pointers into memory sized by the caller. At factor 0.5
    // output pixel (49, 24) lies exactly on source (98, 48), so it is a plain copy with no
    // blending.
    std::vector<unsigned char> out(50 * 25, 7);
    auto rows = RowsOf(out, 50, 25, 1);
    ASSERT_EQ(CImageScale::ResizeImageEx(src.m_ppRows, 101, 51, 8, rows.data(), 0.5f), 1);
    EXPECT_EQ(out[0], src.m_ppRows[0][0]);
    EXPECT_EQ(out[24 * 50 + 49], src.m_ppRows[48][98]);

    // A factor that leaves no pixel gives an empty image.
    EXPECT_EQ(CImageScale::ImageScale(src, dst, 0.001, 0.5, 1), 1);
    // 101 x 0.001 truncates to width 0. The call still returns 1, and dst loses the 50 x 25 image
    // it held from the first call.
    EXPECT_TRUE(dst.IsEmpty());
}

TEST(ImageScale, FactorOneIsTheIdentity) {
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        CRawImage src = Smooth(37, 23, bits), dst;
        ASSERT_EQ(CImageScale::ImageScale(src, dst, 1.0, 1.0, 1), 1);
        EXPECT_TRUE(testsupport::SamePixels(src, dst));
    }
    CRawImage image = Smooth(37, 23, 24);
    // Set so that the check below can tell whether resizing by 1 keeps the resolution as well as
    // the pixels.
    image.m_nXDpi = 200;
    const CRawImage before = image;
    EXPECT_EQ(CImageScale::ResizeImage(image, 1.0f), 1);
    EXPECT_TRUE(testsupport::SamePixels(image, before));
    EXPECT_EQ(image.m_nXDpi, 200);
    std::vector<unsigned char> out(37 * 23, 9);
    auto rows = RowsOf(out, 37, 23, 1);
    CRawImage grey = Smooth(37, 23, 8);
    // Factor 1 returns 1 without touching the output, so a result of 1 does not mean that the rows
    // were filled.
    EXPECT_EQ(CImageScale::ResizeImageEx(grey.m_ppRows, 37, 23, 8, rows.data(), 1.0f), 1);
    EXPECT_EQ(out, std::vector<unsigned char>(37 * 23, 9));  // nothing written
}

TEST(ImageScale, DepthRules) {
    CRawImage bits = Smooth(20, 10, 1);
    const CRawImage before = bits;
    EXPECT_EQ(CImageScale::ResizeImage(bits, 0.5f), 0);
    EXPECT_TRUE(testsupport::SamePixels(bits, before));
    unsigned char* none = nullptr;
    // The row table holds a null row, so depth 1 has to be refused before a pixel is read.
    EXPECT_EQ(CImageScale::ResizeImageEx(&none, 1, 1, 1, &none, 0.5f), 0);

    // 1-bit bilinear: one black neighbour of weight 0.25 makes a black pixel.
    CRawImage dot = testsupport::MakeImage(2, 2, 1, [](int x, int y, int) { return x == 1 && y == 1; });
    CRawImage up;
    ASSERT_EQ(CImageScale::ImageScale(dot, up, 2.0, 2.0, 1), 1);
    EXPECT_TRUE(testsupport::Black(up, 1, 1));   // source (0.5, 0.5): weight 0.25
    // Source (0, 0) is hit exactly, so the black pixel has weight 0 here.
    EXPECT_FALSE(testsupport::Black(up, 0, 0));
    EXPECT_TRUE(testsupport::Black(up, 3, 3));

    // 24-bit upscaling by 2: the last column repeats the last pixel's colour, channels unmixed.
    CRawImage colour = testsupport::MakeImage(3, 2, 24, [](int x, int, int c) { return x == 2 ? 10 + 100 * c : 0; });
    ASSERT_EQ(CImageScale::ResizeImage(colour, 2.0f), 1);
    ASSERT_EQ(colour.m_nWidth, 6);
    // Column 5 maps to 5 / 2 = 2.5, past the last column 2. Both neighbours are clamped to column
    // 2, which gives 10, 110 and 210.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(colour.m_ppRows[1][3 * 5 + c], 10 + 100 * c);
}

// The fixed-point resize blends the four neighbours of j / factor with 11-bit weights (2048ths,
// truncated), the last row and column clamped; every pixel of grey and colour images at
// reducing, enlarging and odd factors has exactly that value.
TEST(ImageScale, ResizeIsTheFixedPointBilinearBlend) {
    for (int bits : {8, 24}) {
        const CRawImage src = testsupport::MakeImage(97, 61, bits, [](int x, int y, int c) {
            // The unsigned product wraps, and its top byte gives noise from 0 to 255. Neighbouring
            // pixels differ strongly, so a wrong neighbour or weight shows up.
            return c < 0 ? 0 : static_cast<int>((x * 7919u + y * 104729u + c * 31u) * 2654435761u >> 24);
        });
        const int channels = bits / 8;
        for (float factor : {0.25f, 0.3f, 2.0f / 3.0f, 1.0f / 1.5f, 0.97f, 1.6f}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, factor " << factor);
            CRawImage resized;
            ASSERT_EQ(CImageScale::ResizeImage(src, resized, factor), 1);
            const double f = factor;
            // Gives the two source indices for output index o and the weight of the second. The
            // float factor is widened, not corrected: 1.6f lies slightly above 1.6, so o = 1 gives
            // 0.62499999 and a weight of 1279, not 1280.
            const auto tap = [f](int o, int size, int& a, int& b, long long& w1) {
                const double s = o / f;
                const int i0 = static_cast<int>(s);
                w1 = static_cast<long long>((s - i0) * 2048);
                a = std::min(i0, size - 1);
                b = std::min(i0 + 1, size - 1);
            };
            for (int y = 0; y < resized.m_nHeight; ++y) {
                int ya, yb, xa, xb;
                long long wy, wx;
                tap(y, src.m_nHeight, ya, yb, wy);
                for (int x = 0; x < resized.m_nWidth; ++x) {
                    tap(x, src.m_nWidth, xa, xb, wx);
                    for (int c = 0; c < channels; ++c) {
                        const auto at = [&](int row, int column) { return static_cast<long long>(src.m_ppRows[row][column * channels + c]); };
                        const long long top = (2048 - wx) * at(ya, xa) + wx * at(ya, xb);
                        const long long bottom = (2048 - wx) * at(yb, xa) + wx * at(yb, xb);
                        // Each pair of weights adds up to 2048 = 2^11, so the two passes scale by
                        // 2^22 and the shift takes that out, dropping the fraction. One neighbour
                        // of 255 among zeros, weighted 1024 both ways, gives 63.75 and so 63.
                        const long long v = std::min(255LL, ((2048 - wy) * top + wy * bottom) >> 22);
                        ASSERT_EQ(resized.m_ppRows[y][x * channels + c], v) << x << "," << y << " channel " << c;
                    }
                }
            }
        }
    }
}

#ifdef CARDIVEX_HAVE_OPENCV
TEST(ImageScale, InnerPixelsAgreeWithABilinearWarp) {
    // The resamplers take source position j / factor: OpenCV's bilinear warp by the same map
    // (INTER_LINEAR) samples there too.
    CRawImage src = testsupport::MakeImage(160, 120, 8, [](int x, int y, int) {
        // Values stay within 27 to 227, so clamping at 0 or 255 cannot hide a difference.
        return static_cast<int>(127 + 100 * std::sin(x * 0.11) * std::cos(y * 0.07));
    });
    cv::Mat mat(120, 160, CV_8UC1);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) mat.at<unsigned char>(y, x) = src.m_ppRows[y][x];
    for (double f : {0.5, 0.75, 1.6}) {
        SCOPED_TRACE(f);
        CRawImage scaled;
        CImageScale::ImageScale(src, scaled, f, f, 1);
        CRawImage resized = src;
        CImageScale::ResizeImage(resized, static_cast<float>(f));
        cv::Mat warped;
        // warpAffine takes the forward map and inverts it itself, so a matrix that scales by f
        // samples output j at j / f.
        const cv::Mat map = (cv::Mat_<double>(2, 3) << f, 0, 0, 0, f, 0);
        cv::warpAffine(mat, warped, map, cv::Size(scaled.m_nWidth, scaled.m_nHeight), cv::INTER_LINEAR);
        // The outermost pixels are left out because the warp blends in its constant border there.
        // At 1.6, row 191 maps to 119.375, and its lower neighbour 120 is outside the source.
        for (int y = 1; y + 2 < scaled.m_nHeight; ++y) {
            for (int x = 1; x + 2 < scaled.m_nWidth; ++x) {
                ASSERT_NEAR(scaled.m_ppRows[y][x], warped.at<unsigned char>(y, x), 1) << x << "," << y;
                ASSERT_NEAR(resized.m_ppRows[y][x], warped.at<unsigned char>(y, x), 1) << x << "," << y;
            }
        }
    }
}
#endif

}  // namespace
