// Tilt correction: measuring on the reference image, turning the whole set by the same angle
// inside the band only, the class-wide angle, the enable mode and mapping points back.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "PreprocessFixtures.h"
#include "TurnedTextPage.h"
#include "kernel/preprocess/TiltCorrection.h"

using namespace libRURuzuKernal;
using preprocesstest::Holder;
using preprocesstest::ImageSet;
using preprocesstest::ReadSteps;
using testsupport::XmlNode;

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979;

std::vector<CProcessImage> Tilt(const std::string& enable = "-", const char* minAngle = "0.01") {
    return ReadSteps({Holder(8,
                             {XmlNode("CTiltCorrection", {{"bSameSize", "1"},
                                                          {"nFilledType", "1"},
                                                          {"nMinAngle", minAngle},
                                                          {"nMaxAngle", "0.3"}})},
                             enable)});
}

// The skew of a grey page as the step measures it.
double Skew(const CRawImage& grey) {
    CRawImage binary(grey);
    binary.GrayToBinary(nullptr, 6);
    return binary.CalculateSkew();
}

class TiltStep : public ::testing::Test {
protected:
    void SetUp() override {
        CTiltCorrection::ResetPosAngle();
        page = testsupport::MakeInkPage(testsupport::TextPageLayout{});
    }
    void TearDown() override { CTiltCorrection::ResetPosAngle(); }

    std::vector<CRawImagePlus> TurnedSet(double radians) {
        const CRawImage grey = testsupport::TurnedGrey(page, radians * kDegreesPerRadian);
        return ImageSet({grey, grey});
    }

    testsupport::InkPage page;
};

}  // namespace

TEST_F(TiltStep, ReadsItsBand) {
    std::vector<CProcessImage> steps = Tilt();
    auto* step = preprocesstest::OnlyStep<CTiltCorrection>(steps);
    ASSERT_TRUE(step);
    EXPECT_TRUE(step->m_bSameSize);
    EXPECT_EQ(step->m_nFilledType, 1);
    EXPECT_DOUBLE_EQ(step->m_dMinAngle, 0.01);
    EXPECT_DOUBLE_EQ(step->m_dMaxAngle, 0.3);
    CTiltCorrection built;
    built.m_bSameSize = true;
    built.SetParams(0.02, 0.2, 0);
    EXPECT_FALSE(built.m_bSameSize);
}

TEST_F(TiltStep, StraightensEveryImageByTheReferenceAngle) {
    std::vector<CProcessImage> steps = Tilt();
    std::vector<CRawImagePlus> images = TurnedSet(-0.05);
    steps[0].ProcessImageALL(images, 0);
    auto& step = dynamic_cast<CTiltCorrection&>(*steps[0].m_pProcess);
    EXPECT_NEAR(step.m_dAngle, -0.05, 0.003);
    double angle = 0;
    EXPECT_EQ(CTiltCorrection().GetPosAngle(angle), 1);
    EXPECT_DOUBLE_EQ(angle, step.m_dAngle);
    EXPECT_NEAR(Skew(images[0].m_WorkImage), 0.0, 0.003);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_WorkImage, images[1].m_WorkImage));
    EXPECT_EQ(images[0].m_WorkImage.m_nWidth, images[0].m_ColorImage.m_nWidth);  // kept size

    // A second run without reset neither measures nor turns.
    const CRawImage once(images[1].m_WorkImage);
    steps[0].ProcessImageALL(images, 0);
    EXPECT_TRUE(testsupport::SamePixels(images[1].m_WorkImage, once));
}

TEST_F(TiltStep, ASmallSkewIsLeftAlone) {
    CTiltCorrection::return_angle = 0.2;  // from an earlier document
    std::vector<CProcessImage> steps = Tilt();
    std::vector<CRawImagePlus> images = TurnedSet(0.005);
    steps[0].ProcessImageALL(images, 0);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_WorkImage, images[0].m_ColorImage));
    EXPECT_TRUE(testsupport::SamePixels(images[1].m_WorkImage, images[1].m_ColorImage));
    EXPECT_EQ(CTiltCorrection::return_angle, 0.2);
    tagPOINT point{100, 200};
    EXPECT_EQ(steps[0].InverseMappingPoint(images, point), 1);
    EXPECT_EQ(point.x, 100);
    EXPECT_EQ(point.y, 200);

    // A new image set forgets the angle of the previous one.
    steps[0].RemoveTemporaryData();
    double angle = 1;
    CTiltCorrection().GetPosAngle(angle);
    EXPECT_EQ(angle, 0);
}

TEST_F(TiltStep, SwitchedOffByTheHolder) {
    std::vector<CProcessImage> steps = Tilt("0");
    std::vector<CRawImagePlus> images = TurnedSet(-0.05);
    steps[0].ProcessImageALL(images, 0);
    EXPECT_TRUE(testsupport::SamePixels(images[0].m_WorkImage, images[0].m_ColorImage));
    EXPECT_EQ(steps[0].m_pProcess->m_vecProcessed, (std::vector<int>{0, 1}));
    tagPOINT point{10, 20};
    steps[0].InverseMappingPoint(images, point);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, 20);
    std::vector<CRawImagePlus> none;
    EXPECT_EQ(steps[0].m_pProcess->ProcessImageALL(none, 0), 0);
    EXPECT_EQ(steps[0].m_pProcess->ProcessImageALL(images, 2), 1);
}

TEST_F(TiltStep, PointMappingAboutTheCentre) {
    CTiltCorrection step;
    step.SetParams(0, 0.3, 1);
    step.m_vecProcessed = {0};
    for (int width : {100, 101}) {
        std::vector<CRawImagePlus> images = ImageSet({preprocesstest::Grey(width, width + 1, 200)});
        images[0].m_WorkImage = images[0].m_ColorImage;
        step.m_dAngle = 0;  // inside a band that includes 0: every point maps to itself
        for (tagPOINT p : {tagPOINT{0, 0}, tagPOINT{width - 1, width}, tagPOINT{37, 12}}) {
            tagPOINT q = p;
            EXPECT_EQ(step.InverseMappingPoint(images, q), 1);
            EXPECT_EQ(q.x, p.x) << width;
            EXPECT_EQ(q.y, p.y) << width;
        }
        // A quarter of a turn (outside the band, so by calcInvertMappingPoint) takes the
        // right-middle point to the top-middle one.
        step.m_dAngle = 3.14159265358979 / 2;
        tagPOINT q{width - 1, width / 2};
        step.calcInvertMappingPoint(images[0].m_WorkImage, q);
        EXPECT_NEAR(static_cast<double>(q.x), (width - 1) / 2.0, 1.0);
        EXPECT_NEAR(static_cast<double>(q.y), 0, 1.0);
    }
}

TEST_F(TiltStep, MeasuredOverARenderedSet) {
    // Pages turned by known angles inside the band (and within the few degrees the skew
    // estimate covers): the angle found and the skew left after the correction.
    double worstFound = 0, worstLeft = 0;
    for (double radians : {-0.08, -0.015, 0.03, 0.06}) {
        std::vector<CProcessImage> steps = Tilt();
        std::vector<CRawImagePlus> images = TurnedSet(radians);
        steps[0].ProcessImageALL(images, 0);
        const double found = dynamic_cast<CTiltCorrection&>(*steps[0].m_pProcess).m_dAngle;
        worstFound = std::max(worstFound, std::fabs(found - radians));
        worstLeft = std::max(worstLeft, std::fabs(Skew(images[1].m_WorkImage)));
    }
    std::printf("Tilt over 4 rendered pages: worst angle error %.4f rad, worst skew left %.4f rad\n", worstFound,
                worstLeft);
    EXPECT_LT(worstFound, 0.004);
    EXPECT_LT(worstLeft, 0.004);
}
