// The fast-marching inpainting and its queue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/preprocess/lines/Inpaint.h"
#include "tools/render/GlyphRender.h"

#ifdef CARDIVEX_HAVE_OPENCV_PHOTO
#include <opencv2/photo.hpp>
#endif

using namespace libRURuzuKernal;
using ByteMat = CInpaint_::ByteMat;

namespace {

void Fill(ByteMat& m, int width, int height, unsigned char v) {
    // A fatal assertion in a helper only returns from the helper, not from the test that called
    // it, and it needs a function returning void.
    ASSERT_TRUE(m.Create(width, height));
    // One byte per element, so the element count is also the byte count and the matrix can be
    // filled in one go.
    std::memset(m.m_pData, v, size_t(m.m_nSize));
}

bool Same(const ByteMat& a, const ByteMat& b) {
    // Only the total size and the bytes are compared, not width and height. A 2 x 6 and a 3 x 4
    // matrix with equal bytes would pass, so use it on matrices of the same shape.
    return a.m_nSize == b.m_nSize && std::memcmp(a.m_pData, b.m_pData, size_t(a.m_nSize)) == 0;
}

// A grey scene: a smooth ramp with a dark disc, and a 3-row band through it to repaint.
void Scene(ByteMat& image, ByteMat& mask) {
    ASSERT_TRUE(image.Create(120, 80));
    // The loop below writes only the masked pixels. The others have to be zero already when Create
    // returns.
    ASSERT_TRUE(mask.Create(120, 80));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const double d = std::hypot(x - 60.0, y - 40.0);
            // The ramp runs from 120 at the left edge to 239 at the right, so it fits in a byte
            // and stays clearly lighter than the disc at 40.
            image(y, x) = (unsigned char)(d < 20 ? 40 : 120 + x);
            // Rows 38 to 40 and columns 10 to 109, 300 pixels in all. The band passes through the
            // disc's centre, so the repainting has to continue both the smooth ramp and the sharp
            // edge.
            if (y >= 38 && y <= 40 && x >= 10 && x < 110) mask(y, x) = 255;
        }
}

}  // namespace

TEST(InpaintQueue, OrderExhaustionAndEmptyPop) {
    ByteMat m;
    // The queue takes its capacity from the non-zero cells of this matrix: four ones give room for
    // four nodes, and the all-zero matrix at the end makes Init fail.
    Fill(m, 2, 2, 1);
    CPriorityQueueFloat_ q;
    ASSERT_TRUE(q.Init(m));
    EXPECT_EQ(q.Capacity(), 4);
    EXPECT_TRUE(q.Push(0, 0, 2.0f));
    EXPECT_TRUE(q.Push(0, 1, 1.0f));
    EXPECT_TRUE(q.Push(1, 0, 2.0f));
    EXPECT_TRUE(q.Push(1, 1, 1.0f));
    EXPECT_FALSE(q.Push(9, 9, 0.0f));  // pool exhausted
    const int expected[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};  // equal keys first in, first out
    for (const auto& e : expected) {
        // The odd start values reveal whether Pop wrote its outputs. After the failing Pop below
        // they must still be -7.
        int r = -7, c = -7;
        ASSERT_TRUE(q.Pop(&r, &c));
        EXPECT_EQ(r, e[0]);
        EXPECT_EQ(c, e[1]);
    }
    int r = -7, c = -7;
    EXPECT_FALSE(q.Pop(&r, &c));
    EXPECT_EQ(r, -7);
    EXPECT_EQ(c, -7);
    EXPECT_TRUE(q.Push(3, 3, 0.5f));  // popped nodes are reused
    ByteMat empty;
    Fill(empty, 3, 3, 0);
    EXPECT_FALSE(q.Init(empty));
}

TEST(InpaintFmm, EmptyMaskAnswersFalseAndLeavesTheImage) {
    ByteMat src, mask, dst;
    Scene(src, mask);
    // The output starts as a copy of the source, so the comparison after the refused call shows
    // that nothing was written. Scene also refills the mask, which is why the mask is cleared only
    // afterwards.
    Scene(dst, mask);
    Fill(mask, 120, 80, 0);
    EXPECT_FALSE(CInpaint_().process(src, mask, dst, 3));
    EXPECT_TRUE(Same(src, dst));
    ByteMat wrong;
    // A mask of 10 x 10 for an image of 120 x 80 is refused, although all of it is set.
    Fill(wrong, 10, 10, 255);
    EXPECT_FALSE(CInpaint_().process(src, wrong, dst, 3));
}

TEST(InpaintFmm, WhiteStaysWhiteAndRadiusIsClamped) {
    ByteMat src, mask, dst;
    Fill(src, 40, 30, 255);
    Fill(dst, 40, 30, 255);
    Fill(mask, 40, 30, 0);
    for (int x = 5; x < 35; ++x) mask(15, x) = 255;
    // Source and output differ at this one pixel. It has to end up 255, which shows that masked
    // pixels are computed from the surroundings and the old output value does not survive.
    dst(15, 10) = 0;  // the old ink under the mask
    ASSERT_TRUE(CInpaint_().process(src, mask, dst, 3));
    for (int x = 5; x < 35; ++x) EXPECT_EQ(dst(15, x), 255) << x;

    ByteMat scene, sceneMask, a, b;
    Scene(scene, sceneMask);
    Scene(a, sceneMask);
    Scene(b, sceneMask);
    // Radius 0 has to give the same picture as radius 1, the lower bound. The pair below does the
    // same at the top, with 500 acting as 100.
    ASSERT_TRUE(CInpaint_().process(scene, sceneMask, a, 0));
    ASSERT_TRUE(CInpaint_().process(scene, sceneMask, b, 1));
    EXPECT_TRUE(Same(a, b));
    Scene(a, sceneMask);
    Scene(b, sceneMask);
    // A radius beyond the image's size: the outward ring is empty, the inpainting still runs.
    ASSERT_TRUE(CInpaint_().process(scene, sceneMask, a, 500));
    ASSERT_TRUE(CInpaint_().process(scene, sceneMask, b, 100));
    EXPECT_TRUE(Same(a, b));
}

TEST(InpaintFmm, CloseToOpenCvTelea) {
#ifndef CARDIVEX_HAVE_OPENCV_PHOTO
    GTEST_SKIP() << "OpenCV's photo module is not installed";
#else
    // Two scenes: the ramp with a disc, and rendered text with a rule through it.
    std::vector<std::pair<ByteMat*, ByteMat*>> scenes;
    // The list of scenes holds only pointers, so both pairs of matrices are declared at this level
    // to stay alive through the comparison loop.
    ByteMat rampImage, rampMask;
    Scene(rampImage, rampMask);
    scenes.push_back({&rampImage, &rampMask});
    ByteMat textImage, textMask;
    auto font = render::Font::Open(render::DejaVuSansPath());
    ASSERT_TRUE(font);
    render::LineOptions options;
    options.pixelSize = 40;
    options.ink = 30;
    options.paper = 220;
    render::RenderedLine line;
    ASSERT_TRUE(render::RenderLine(*font, U"Hygiene 2024", options, line));
    const int w = line.image.m_nWidth, h = line.image.m_nHeight;
    ASSERT_TRUE(textImage.Create(w, h));
    ASSERT_TRUE(textMask.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) textImage(y, x) = line.image.m_ppRows[y][x];
    // The rule covers three rows, from bottom - 3 to bottom - 1 of the first character, so the
    // mask cuts through the feet of the letters and not only through paper.
    const int ruleY = line.boxes[0].bottom - 2;
    for (int y = ruleY - 1; y <= ruleY + 1; ++y)
        for (int x = 4; x < w - 4; ++x) textMask(y, x) = 255;
    scenes.push_back({&textImage, &textMask});
    for (auto& [image, mask] : scenes) {
        ByteMat dst;
        ASSERT_TRUE(dst.Create(image->m_nWidth, image->m_nHeight));
        // Pixels outside the mask are not repainted, so the output has to hold the source
        // beforehand for the equality check on them to succeed.
        std::memcpy(dst.m_pData, image->m_pData, size_t(image->m_nSize));
        ASSERT_TRUE(CInpaint_().process(*image, *mask, dst, 3));
        // These headers wrap the existing memory without copying. No row step is given, so OpenCV
        // takes the rows to follow each other without padding.
        cv::Mat cvSrc(image->m_nHeight, image->m_nWidth, CV_8U, image->m_pData);
        cv::Mat cvMask(mask->m_nHeight, mask->m_nWidth, CV_8U, mask->m_pData);
        cv::Mat cvDst;
        cv::inpaint(cvSrc, cvMask, cvDst, 3, cv::INPAINT_TELEA);
        double sum = 0;
        int worst = 0, n = 0;
        for (int y = 0; y < image->m_nHeight; ++y)
            for (int x = 0; x < image->m_nWidth; ++x) {
                if (!(*mask)(y, x)) {
                    EXPECT_EQ(dst(y, x), (*image)(y, x));
                    continue;
                }
                // Only masked pixels reach the statistics. The two implementations may differ
                // slightly there, on average by half a grey level and at worst by 4.
                const int d = std::abs(int(dst(y, x)) - int(cvDst.at<uint8_t>(y, x)));
                sum += d;
                worst = std::max(worst, d);
                ++n;
            }
        std::printf("inpainting against OpenCV Telea on %dx%d, %d masked pixels: mean |diff| %.3f, max %d\n",
                    image->m_nWidth, image->m_nHeight, n, sum / n, worst);
        EXPECT_LE(sum / n, 0.5);
        EXPECT_LE(worst, 4);
    }
#endif
}

TEST(InpaintFmm, SquareDilationMatchesTheGeneralOne) {
    ByteMat src, fast, general;
    ASSERT_TRUE(src.Create(37, 23));
    // A fixed seed gives the same scattered pixels on each run, so a failure can be repeated. The
    // sequence relies on unsigned wrap-around, which is well defined.
    uint32_t seed = 7;
    for (int i = 0; i < src.m_nSize; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat quickly. About
        // one pixel in 23 is set, some 37 of the 851.
        src.m_pData[i] = (seed >> 16) % 23 == 0 ? 2 : 0;
    }
    // The largest radius makes a window of 61 x 61, wider and taller than the 37 x 23 image, so
    // clipping at all borders is covered as well.
    for (int r : {1, 3, 8, 30}) {
        ASSERT_TRUE(fast.Create(37, 23));
        ASSERT_TRUE(general.Create(37, 23));
        CInpaint_::IntMat square;
        ASSERT_TRUE(square.Create(2 * r + 1, 2 * r + 1));
        // The element has side 2r + 1 and its centre at (r, r): 3 x 3 around (1, 1) for radius 1.
        // The same point is the anchor in dilate, otherwise the result would be shifted against
        // the fast version.
        ASSERT_TRUE(CInpaint_::setStructuringElement(square, r, r, 2));
        CInpaint_::DilateSquare(src, fast, r);
        ASSERT_TRUE(CInpaint_::dilate(src, general, square, tagPOINT{r, r}));
        EXPECT_TRUE(Same(fast, general)) << r;
    }
}
