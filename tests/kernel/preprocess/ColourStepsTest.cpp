// Colour, binarisation and simple filter steps: grey conversion over an image set, combined
// binarisations, inversion of a clipped rectangle, the fixed shape correction and the filters.
#include <gtest/gtest.h>

#include "PreprocessFixtures.h"
#include "TextPage.h"
#include "kernel/preprocess/ColourSteps.h"

using namespace libRURuzuKernal;
using preprocesstest::Grey;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::OnlyStep;
using preprocesstest::ReadSteps;
using testsupport::XmlNode;

namespace {

// Passing null for blocks leaves nBlockNum out of the element altogether, so a test can see what
// the reader puts in its place.
XmlNode Param(const char* method, const char* blocks) {
    testsupport::XmlAttrs attrs;
    if (blocks) attrs.push_back({"nBlockNum", blocks});
    attrs.push_back({"nMethod", method});
    return XmlNode("BINARYPARAM", attrs);
}

// Builds a step list with one binarisation step. The rectangle stands behind the parameter list on
// purpose: it is read correctly only if the reader ends up past the whole list, however many
// parameters that holds.
std::vector<CProcessImage> Binariser(std::vector<XmlNode> params) {
    return ReadSteps({Holder(2, {XmlNode("CGrayToBinaryEx", {},
                                         {XmlNode("vecBinaryParam", {{"nFusionMethod", "1"}}, std::move(params)),
                                          preprocesstest::Rect(1, 2, 3, 4)})})});
}

// Gives the reference for one parameter by calling the block binarisation directly, so the tests
// can compare a step's result with it pixel by pixel.
CRawImage Binarised(const CRawImage& grey, int blocks, int method) {
    CRawImage source(grey), result;
    source.GrayToBinaryBlock(&result, blocks, method);
    return result;
}

}  // namespace

TEST(BinariseStep, ResultsCombineByAnd) {
    const CRawImage page = testsupport::MakeTextPage().grey;
    const CRawImage a = Binarised(page, 1, 6), b = Binarised(page, 4, 2);
    std::vector<CProcessImage> steps = Binariser({Param("6", "1"), Param("2", "4")});
    auto* step = OnlyStep<CIDGrayToBinaryEx>(steps);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->m_nFusionMethod, 1);
    EXPECT_EQ(step->m_rcProcess.left, 1);  // the rectangle after the list
    EXPECT_EQ(step->m_rcProcess.bottom, 4);
    ASSERT_EQ(step->m_vecBinaryParam.size(), 2u);
    EXPECT_EQ(step->m_vecBinaryParam[1].nBlockNum, 4);
    EXPECT_EQ(step->m_vecBinaryParam[1].nMethod, 2);

    CRawImage image(page);
    EXPECT_EQ(step->Process(image), 0);
    ASSERT_EQ(image.m_nBitCount, 1);
    // Count the pixels that are black in just one of the two references. If both stayed 0, the AND
    // check in the loop would also pass for a step that used only one of its parameters.
    int onlyA = 0, onlyB = 0;
    for (int y = 0; y < page.m_nHeight; ++y) {
        for (int x = 0; x < page.m_nWidth; ++x) {
            const bool inA = testsupport::Black(a, x, y), inB = testsupport::Black(b, x, y);
            ASSERT_EQ(testsupport::Black(image, x, y), inA && inB) << x << "," << y;
            onlyA += inA && !inB;
            onlyB += inB && !inA;
        }
    }
    EXPECT_GT(onlyA + onlyB, 0);  // the two binarisations differ, so the combination is seen

    // With a single parameter there is nothing to combine, so the step must give exactly what the
    // direct call gives.
    std::vector<CProcessImage> single = Binariser({Param("6", "1")});
    CRawImage alone(page);
    OnlyStep<CIDGrayToBinaryEx>(single)->Process(alone);
    EXPECT_TRUE(testsupport::SamePixels(alone, a));
}

TEST(BinariseStep, NoStripsGiveWhite) {
    const CRawImage page = testsupport::MakeTextPage().grey;
    // The cast is needed because a braced list must have one element type, and a plain nullptr
    // next to a string literal would not compile. The first parameter is a normal one and the
    // second has 0 strips or no strip count. Since black survives only where both results are
    // black, one white result is enough to make the whole page white.
    for (const char* blocks : {"0", static_cast<const char*>(nullptr)}) {
        std::vector<CProcessImage> steps = Binariser({Param("6", "1"), Param("6", blocks)});
        CRawImage image(page);
        OnlyStep<CIDGrayToBinaryEx>(steps)->Process(image);
        int black = 0, white = 0;
        image.GetBlackCount(black, white);
        EXPECT_EQ(black, 0);
        EXPECT_EQ(white, page.m_nWidth * page.m_nHeight);
    }
}

TEST(BinariseStep, ReadingAndImagesItCannotBinarise) {
    // Without "vecBinaryParam" the step keeps no parameter and the list reads on.
    std::vector<CProcessImage> steps = ReadSteps(
        {Holder(2, {XmlNode("CGrayToBinaryEx", {}, {preprocesstest::Rect(0, 0, 10, 10)})}),
         Holder(13, {XmlNode("CInvertImage")})});
    // Two entries show that the incomplete element did not stop the reading: the inversion step
    // behind it is still found.
    ASSERT_EQ(steps.size(), 2u);
    // The pointer does not own the step, so the list must outlive it.
    auto* empty = dynamic_cast<CIDGrayToBinaryEx*>(steps[0].m_pProcess.get());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->m_vecBinaryParam.empty());
    CRawImage grey = Grey(10, 10, 90);
    empty->Process(grey);
    EXPECT_EQ(grey.m_nBitCount, 8);
    EXPECT_TRUE(dynamic_cast<CInvertImage*>(steps[1].m_pProcess.get()));

    // A colour image is kept, not lost.
    std::vector<CProcessImage> binariser = Binariser({Param("6", "1")});
    // The largest value is 11 * 20 + 2 = 222, so no byte wraps and each column and channel has its
    // own value.
    CRawImage colour = testsupport::MakeImage(12, 8, 24, [](int x, int, int c) { return x * 20 + c; });
    const CRawImage before(colour);
    OnlyStep<CIDGrayToBinaryEx>(binariser)->Process(colour);
    EXPECT_TRUE(testsupport::SamePixels(colour, before));
}

TEST(GreyStep, ConvertsOnlyColourImagesOfTheSet) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(1, {XmlNode("CTrueColorToGrayEx", {{"nFilter", "-1"}})})});
    ASSERT_EQ(steps.size(), 1u);
    // Only channel 2 differs, so the expected grey value shows which byte gets which weight.
    // Swapping the weights of channels 0 and 2 would change the result.
    CRawImage colour = testsupport::MakeImage(6, 4, 24, [](int, int, int c) { return c == 2 ? 200 : 100; });
    std::vector<CRawImagePlus> images = ImageSet({colour, Grey(5, 5, 77)});
    steps[0].ProcessImageALL(images, 0);
    ASSERT_EQ(images[0].m_WorkImage.m_nBitCount, 8);
    // The weights add up to 256, so grey cannot pass 255. Here (15400 + 15000 + 2900) / 256 =
    // 33300 / 256, which is cut to 130.
    EXPECT_EQ(images[0].m_WorkImage.m_ppRows[0][0], (77 * 200 + 150 * 100 + 29 * 100) / 256);
    EXPECT_EQ(images[1].m_WorkImage.m_ppRows[0][0], 77);  // filled, left grey
    EXPECT_EQ(steps[0].m_pProcess->m_vecProcessed, std::vector<int>{0});
    // The step remembers index 0 as processed, so putting a colour image back by hand does not get
    // it converted again. It stays at 24 bits until the record is cleared.
    images[0].m_WorkImage = colour;  // a second run without reset converts nothing new
    steps[0].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_nBitCount, 24);
    CTrueColorToGrayEx direct;
    CRawImage grey = Grey(3, 3, 1);
    // Called directly, Process bypasses the record of handled images, and its return value tells
    // whether it converted: 0 for an image that is already grey, 1 for a colour one.
    EXPECT_EQ(direct.Process(grey), 0);
    EXPECT_EQ(direct.Process(colour), 1);
}

TEST(InvertStep, RectangleRules) {
    // Rectangles are given in ten-thousandths of the image size. On 10 pixels 5000 becomes 5 and
    // 30000 becomes 30, and the right and bottom sides are exclusive. An inverted pixel goes from
    // 10 to 255 - 10 = 245.
    struct Case {
        std::vector<XmlNode> rect;
        int insideValue;  // pixel (2, 2) after the run on 10 x 10 of value 10
        int cornerValue;  // pixel (9, 9)
    } cases[] = {
        {{}, 245, 245},                                              // no rectangle: the whole image
        {{preprocesstest::Rect(0, 1000, 0, 10000)}, 10, 10},         // left = right = 0: nothing
        {{preprocesstest::Rect(0, 0, 5000, 5000)}, 245, 10},         // [0, 5) x [0, 5)
        {{preprocesstest::Rect(5000, 5000, 30000, 30000)}, 10, 245}, // reaches outside: clipped
        {{preprocesstest::Rect(20000, 0, 30000, 10000)}, 10, 10},    // wholly outside: nothing
    };
    for (const Case& c : cases) {
        std::vector<CProcessImage> steps = ReadSteps({Holder(13, {XmlNode("CInvertImage", {}, c.rect)})});
        ASSERT_EQ(steps.size(), 1u);
        // Must come before the run, as it turns the relative rectangle into pixels for a 10 x 10
        // image. The 7 x 7 image then shares those pixel values: [5, 30) covers its columns 5 and
        // 6.
        steps[0].Convert(10, 10);
        std::vector<CRawImagePlus> images = ImageSet({Grey(10, 10, 10), Grey(7, 7, 10)});
        steps[0].ProcessImageALL(images, 0);
        EXPECT_EQ(images[0].m_WorkImage.m_ppRows[2][2], c.insideValue);
        EXPECT_EQ(images[0].m_WorkImage.m_ppRows[9][9], c.cornerValue);
        // The rectangle converted for image 0 is clipped to the smaller image 1.
        EXPECT_EQ(images[1].m_WorkImage.m_ppRows[6][6], c.cornerValue);
    }
    CInvertImage step;
    // An image without pixels must be accepted and answered with 0, not treated as a failure.
    CRawImage none;
    EXPECT_EQ(step.Process(none), 0);
}

TEST(ShapeStep, NeedsAnImageThatHoldsItsCorners) {
    CCorrectImgShape step;
    // The gradient gives neighbouring pixels different values, so a shift or a crop would show in
    // the comparison.
    CRawImage small = testsupport::MakeImage(400, 300, 8, [](int x, int y, int) { return (x + y) & 255; });
    const CRawImage before(small);
    EXPECT_EQ(step.Process(small), 0);
    EXPECT_TRUE(testsupport::SamePixels(small, before));

    CRawImage scan = testsupport::MakeImage(600, 400, 24, [](int x, int y, int c) { return (x + y + c) & 255; });
    step.Process(scan);
    EXPECT_EQ(scan.m_nWidth, 572);
    EXPECT_EQ(scan.m_nHeight, 376);
    // This image is as large as the scan above, so it is the depth of 1 bit, not the size, that
    // leaves it unchanged.
    CRawImage binary = testsupport::MakeImage(600, 400, 1, [](int x, int, int) { return x & 1; });
    const CRawImage binaryBefore(binary);
    step.Process(binary);
    EXPECT_TRUE(testsupport::SamePixels(binary, binaryBefore));
}

TEST(FilterSteps, DepthsAndDefaults) {
    std::vector<CProcessImage> steps = ReadSteps({Holder(6, {XmlNode("CBlurAverage")}), Holder(7, {XmlNode("CMedianFilterEx")})});
    ASSERT_EQ(steps.size(), 2u);
    auto* blur = dynamic_cast<CBlurAverage*>(steps[0].m_pProcess.get());
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->m_nType, 0);
    CRawImage colour = testsupport::MakeImage(8, 8, 24, [](int x, int, int) { return x * 30; });
    const CRawImage before(colour);
    // The answer is 1 although the colour image is not touched, so callers cannot take the return
    // value as a sign of change.
    EXPECT_EQ(blur->Process(colour), 1);
    EXPECT_TRUE(testsupport::SamePixels(colour, before));

    // A lone dark pixel goes under the median filter; the mean filter spreads it.
    auto speck = [](int x, int y, int) { return x == 5 && y == 5 ? 0 : 200; };
    // One 0 among many values of 200 can never be the median, so it vanishes. A mean that includes
    // it must lie strictly between 0 and 200, which the blur checks below rely on.
    std::vector<CRawImagePlus> images = ImageSet({testsupport::MakeImage(11, 11, 8, speck)});
    steps[1].ProcessImageALL(images, 0);
    EXPECT_EQ(images[0].m_WorkImage.m_ppRows[5][5], 200);
    std::vector<CRawImagePlus> blurred = ImageSet({testsupport::MakeImage(11, 11, 8, speck)});
    steps[0].ProcessImageALL(blurred, 0);
    EXPECT_GT(blurred[0].m_WorkImage.m_ppRows[5][5], 0);
    EXPECT_LT(blurred[0].m_WorkImage.m_ppRows[5][5], 200);
}
