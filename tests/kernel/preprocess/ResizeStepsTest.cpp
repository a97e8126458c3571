// Resizing steps and the general scaler: the target-size examples, whole-factor enlargement
// and block-mean reduction, the width-ratio step, the percentage resizer, refused sizes, and
// OpenCV as an oracle of the interpolation where installed.
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "PreprocessFixtures.h"
#include "kernel/preprocess/ImageScaleRURuzu.h"
#include "kernel/preprocess/ResizeSteps.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace libRURuzuKernal;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::OnlyStep;
using preprocesstest::ReadSteps;
using testsupport::XmlNode;

namespace {

// A smooth but varied grey (or colour) picture.
CRawImage Smooth(int width, int height, int bits = 8) {
    return testsupport::MakeImage(width, height, bits, [](int x, int y, int c) {
        return static_cast<int>(128 + 90 * std::sin(x / 7.0 + c) * std::cos(y / 5.0));
    });
}

#ifdef CARDIVEX_HAVE_OPENCV
cv::Mat ToMat(const CRawImage& image) {
    cv::Mat mat(image.m_nHeight, image.m_nWidth, image.m_nBitCount == 24 ? CV_8UC3 : CV_8UC1);
    const size_t bytes = static_cast<size_t>(image.m_nWidth) * (image.m_nBitCount / 8);
    for (int y = 0; y < image.m_nHeight; ++y) std::copy(image.m_ppRows[y], image.m_ppRows[y] + bytes, mat.ptr(y));
    return mat;
}

// Largest difference between ours and OpenCV's over the pixels at least margin from the border
// of ours (OpenCV's image may be larger where it rounds the size up).
int InnerDifference(const CRawImage& ours, const cv::Mat& theirs, int margin) {
    EXPECT_LE(ours.m_nWidth, theirs.cols);
    EXPECT_LE(ours.m_nHeight, theirs.rows);
    if (ours.m_nWidth > theirs.cols || ours.m_nHeight > theirs.rows) return 256;
    const int channels = ours.m_nBitCount / 8;
    int worst = 0;
    for (int y = margin; y < ours.m_nHeight - margin; ++y) {
        for (int x = margin * channels; x < (ours.m_nWidth - margin) * channels; ++x) {
            worst = std::max(worst, std::abs(ours.m_ppRows[y][x] - theirs.ptr(y)[x]));
        }
    }
    return worst;
}
#endif

}  // namespace

TEST(ReSizeImageStep, TargetSizeExamples) {
    struct Case {
        int width, height, bits, targetWidth, targetHeight;
        int outWidth, outHeight, ratio;
    } cases[] = {
        {640, 480, 8, 1280, 960, 1280, 960, 2},
        {1000, 800, 8, 1280, 960, 1000, 800, 0},
        {900, 600, 24, 1280, 960, 1800, 1200, 2},
        {1000, 800, 8, 1450, 960, 1000, 800, 1},  // 1.45 rounds to 1: nothing done
        {4000, 3000, 8, 1280, 960, 1333, 1000, -3},
        {400, 300, 8, 0, 960, 400, 300, 0},        // no usable target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CReSizeImage step;
        EXPECT_EQ(step.SetParams(c.targetWidth, c.targetHeight), 1);
        CRawImage image = Smooth(c.width, c.height, c.bits);
        EXPECT_EQ(step.Process(image), 0);
        EXPECT_EQ(image.m_nWidth, c.outWidth);
        EXPECT_EQ(image.m_nHeight, c.outHeight);
        EXPECT_EQ(image.m_nBitCount, c.bits);
        EXPECT_EQ(step.GetRatio(), c.ratio);
#ifdef CARDIVEX_HAVE_OPENCV
        const cv::Mat source = ToMat(Smooth(c.width, c.height, c.bits));
        cv::Mat theirs;
        if (c.ratio == 2) {  // sampled at x / 2: an affine warp by 2 with bilinear reading
            const cv::Mat scale = (cv::Mat_<double>(2, 3) << 2, 0, 0, 0, 2, 0);
            cv::warpAffine(source, theirs, scale, cv::Size(c.outWidth, c.outHeight), cv::INTER_LINEAR,
                           cv::BORDER_REPLICATE);
            EXPECT_LE(InnerDifference(image, theirs, 2), 1);
        } else if (c.ratio == -3) {  // 3 x 3 block means
            cv::resize(source(cv::Rect(0, 0, 3999, 3000)), theirs, cv::Size(1333, 1000), 0, 0, cv::INTER_AREA);
            EXPECT_LE(InnerDifference(image, theirs, 0), 1);
        }
#endif
    }
}

TEST(ReSizeImageStep, EnlargingByTwo) {
    CRawImage image = testsupport::MakeImage(7, 3, 24, [](int x, int y, int c) { return x * 31 + y * 7 + c * 3; });
    const CRawImage source(image);
    CReSizeImage step;
    EXPECT_EQ(step.ResizeImage(image, 1.5f), 0);
    ASSERT_EQ(image.m_nWidth, 14);
    for (int x = 0; x < 14; ++x) {
        for (int c = 0; c < 3; ++c) {
            const int left = source.m_ppRows[1][(x / 2) * 3 + c];
            const int right = source.m_ppRows[1][std::min(x / 2 + 1, 6) * 3 + c];
            EXPECT_EQ(image.m_ppRows[2][x * 3 + c], x % 2 ? (left + right) / 2 : left) << x;
        }
    }
    EXPECT_EQ(step.GetRatio(), 2);
    CRawImage kept(source);
    EXPECT_EQ(step.ResizeImage(kept, 0.3f), 1);  // a factor below 1 is refused
    EXPECT_TRUE(testsupport::SamePixels(kept, source));
    CRawImage binary = testsupport::MakeImage(8, 8, 1, [](int x, int, int) { return x & 1; });
    EXPECT_EQ(step.ResizeImage(binary, 2.0f), 0);
    EXPECT_EQ(binary.m_nWidth, 8);
}

TEST(ReSizeImageStep, ReadingAndTheImageSet) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(19, {XmlNode("CReSizeImage", {{"nWidth", "40"}})})});
    auto* step = OnlyStep<CReSizeImage>(steps);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->m_nWidth, 40);
    EXPECT_EQ(step->m_nHeight, 0);  // a missing attribute reads 0, not the default
    step->SetParams(40, 30);
    std::vector<CRawImagePlus> images = ImageSet({Smooth(20, 15), Smooth(10, 10)});
    EXPECT_EQ(step->ProcessImageALL(images, 0), 1);
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, 40);
    EXPECT_EQ(images[1].m_WorkImage.m_nWidth, 40);  // s = 4: enlarged by 4
    EXPECT_EQ(step->ProcessImageALL(images, 2), 1);
    EXPECT_EQ(steps[0].GetRatio(), 0);  // the holder reports the base's ratio
}

TEST(ReSizeImageExStep, ScalesByTheWidthRatio) {
    CReSizeImageEx step;
    CRawImage near = Smooth(2000, 40);
    step.Process(near);
    EXPECT_EQ(near.m_nWidth, 2000);
    CRawImage image = Smooth(1900, 40);
    step.Process(image);
    const double x = static_cast<double>(2048.0f / 1900);
    EXPECT_EQ(image.m_nWidth, static_cast<int>(1900 * x));
    EXPECT_EQ(image.m_nHeight, static_cast<int>(40 * x));
#ifdef CARDIVEX_HAVE_OPENCV
    cv::Mat theirs;
    const cv::Mat scale = (cv::Mat_<double>(2, 3) << x, 0, 0, 0, x, 0);
    cv::warpAffine(ToMat(Smooth(1900, 40)), theirs, scale, cv::Size(image.m_nWidth, image.m_nHeight),
                   cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    EXPECT_LE(InnerDifference(image, theirs, 2), 1);
#endif
    step.m_nHeight = 0;
    CRawImage unchanged = Smooth(1900, 40);
    step.Process(unchanged);
    EXPECT_EQ(unchanged.m_nWidth, 1900);
}

TEST(ImageResizerStep, Percentages) {
    std::vector<CProcessImage> steps =
        ReadSteps({Holder(23, {XmlNode("CImageResizer", {{"nScaleX", "50"}, {"nScaleY", "50"}})})});
    auto* step = OnlyStep<CImageResizer>(steps);
    ASSERT_TRUE(step);
    CRawImage image = Smooth(101, 101);
    EXPECT_EQ(step->Process(image), 0);
    EXPECT_EQ(image.m_nWidth, 50);
    EXPECT_EQ(image.m_nHeight, 50);
#ifdef CARDIVEX_HAVE_OPENCV
    cv::Mat theirs;
    // By the factor itself (OpenCV rounds the size to 51, ours truncates to 50).
    cv::resize(ToMat(Smooth(101, 101)), theirs, cv::Size(), 0.5, 0.5, cv::INTER_LINEAR);
    EXPECT_LE(InnerDifference(image, theirs, 1), 1);
    CImageResizer twice;
    twice.m_fScaleX = twice.m_fScaleY = 2.0f;
    CRawImage larger = Smooth(60, 40);
    twice.Process(larger);
    cv::resize(ToMat(Smooth(60, 40)), theirs, cv::Size(), 2.0, 2.0, cv::INTER_LINEAR);
    EXPECT_LE(InnerDifference(larger, theirs, 1), 1);
#endif

    // At 200 % the first column takes 1.25 and -0.25 of the first two source columns.
    CImageResizer twice2;
    twice2.m_fScaleX = 2.0f;
    twice2.m_fScaleY = 1.0f;
    CRawImage ramp = testsupport::MakeImage(4, 1, 8, [](int x, int, int) { return x == 0 ? 100 : 200; });
    twice2.Process(ramp);
    ASSERT_EQ(ramp.m_nWidth, 8);
    EXPECT_EQ(ramp.m_ppRows[0][0], 75);  // 1.25 x 100 - 0.25 x 200
    CRawImage steep = testsupport::MakeImage(4, 1, 8, [](int x, int, int) { return x == 0 ? 10 : 250; });
    twice2.Process(steep);
    EXPECT_EQ(steep.m_ppRows[0][0], 0);  // below 0: clamped

    CRawImage colour = Smooth(10, 10, 24);
    EXPECT_EQ(step->Process(colour), -1);
    EXPECT_EQ(colour.m_nWidth, 10);
    // A missing percentage or one too small for the image is refused.
    std::vector<CProcessImage> missing = ReadSteps({Holder(23, {XmlNode("CImageResizer", {{"nScaleX", "50"}})})});
    CRawImage kept = Smooth(30, 30);
    EXPECT_EQ(OnlyStep<CImageResizer>(missing)->Process(kept), -1);
    EXPECT_EQ(kept.m_nHeight, 30);
    CImageResizer tiny;
    tiny.m_fScaleX = tiny.m_fScaleY = 0.01f;
    EXPECT_EQ(tiny.Process(kept), -1);
    EXPECT_EQ(kept.m_nWidth, 30);
}

TEST(ImageScaler, ModesAndDepths) {
    CImageScaleRURuzu scaler;
    CRawImage grey = Smooth(101, 51), out;
    EXPECT_EQ(scaler.ImageScaleRURuzu(grey, out, 0.5, 0.5, 1), 1);
    EXPECT_EQ(out.m_nWidth, 50);
    EXPECT_EQ(out.m_nHeight, 25);
    EXPECT_EQ(out.m_nXDpi, 300);
    EXPECT_EQ(scaler.ImageScaleRURuzu(grey, out, 1.0, 1.0, 1), 1);
    EXPECT_TRUE(testsupport::SamePixels(out, grey));
    // Nearest grey: source (int)(x / 0.5) ... the pixel at twice the position.
    scaler.ImageScaleRURuzu(grey, out, 0.5, 0.5, 0);
    EXPECT_EQ(out.m_ppRows[10][7], grey.m_ppRows[20][14]);
    // 1 bit: one black neighbour of weight 0.25 makes the pixel black.
    CRawImage dot = testsupport::MakeImage(4, 4, 1, [](int x, int y, int) { return x == 1 && y == 1; });
    scaler.ImageScaleRURuzu(dot, out, 2.0, 2.0, 1);
    ASSERT_EQ(out.m_nBitCount, 1);
    EXPECT_TRUE(testsupport::Black(out, 1, 1));  // source (0.5, 0.5): share 0.25
    EXPECT_FALSE(testsupport::Black(out, 0, 0));
    // Factors that leave no pixel give an empty output; an unsupported depth leaves it alone.
    EXPECT_EQ(scaler.ImageScaleRURuzu(grey, out, 0.001, 1.0, 1), 1);
    EXPECT_TRUE(out.IsEmpty());
    CRawImage none;
    EXPECT_EQ(scaler.ImageScaleRURuzu(none, out, 2.0, 2.0, 1), 0);
}
