// The image set's minimum-size resize (the front end's ResizeImage) against OpenCV's warpAffine
// with the inverse map x / s and bilinear sampling.  It lives here because this suite has OpenCV.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "frontend/Process.h"
#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

#ifdef CARDIVEX_HAVE_OPENCV
TEST(ImageSetResize, AgreesWithOpenCVWarpAffine) {
    // A smooth picture: OpenCV places its samples on a 1/32-pixel grid, which moves values of
    // pixel noise by far more than the interpolation rule's own differences.
    for (const int bits : {8, 24}) {
        CRawImage image;
        image.Init(97, 61, bits, 300);
        for (int y = 0; y < image.m_nHeight; ++y)
            for (int x = 0; x < image.m_nWidth * bits / 8; ++x)
                image.m_ppRows[y][x] = static_cast<unsigned char>(128 + 100 * std::sin(x / 9.0) * std::cos(y / 7.0));
        const int type = bits == 8 ? CV_8UC1 : CV_8UC3;
        cv::Mat source(image.m_nHeight, image.m_nWidth, type);
        for (int y = 0; y < image.m_nHeight; ++y)
            std::copy(image.m_ppRows[y], image.m_ppRows[y] + image.m_nWidth * bits / 8, source.ptr<unsigned char>(y));
        ASSERT_EQ(CProcess::ResizeImage(image, 300, 150), 0);
        const double s = 300.0 / 97;
        cv::Mat expected;
        const cv::Mat map = (cv::Mat_<double>(2, 3) << 1 / s, 0, 0, 0, 1 / s, 0);
        cv::warpAffine(source, expected, map, cv::Size(image.m_nWidth, image.m_nHeight),
                       cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        ASSERT_EQ(image.m_nWidth, 300);
        ASSERT_EQ(image.m_nHeight, 189);
        int worst = 0;
        for (int y = 0; y < image.m_nHeight; ++y)
            for (int x = 0; x < image.m_nWidth * bits / 8; ++x)
                worst = std::max(worst, std::abs(image.m_ppRows[y][x] - expected.ptr<unsigned char>(y)[x]));
        EXPECT_LE(worst, 2) << bits;
    }
}
#endif

}  // namespace
