// Side lines, video corners and the acquisition signal against a scripted image-processing side.
#include <algorithm>
#include <vector>

#include "FrontEndFixture.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/AutoProcessSteps.h"
#include "kernel/preprocess/DLCornerSteps.h"
#include "kernel/preprocess/WarpSteps.h"

namespace fetest {
namespace {

class SideLine : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        side = &UseImageSide();
        process->m_bInit = true;
        CRawImage frame;
        frame.Init(40, 30, 24, 300);
        frontend::ImageSetEntry entry;
        entry.m_ColorImage = frame;
        process->m_vecImage = {entry};
        process->m_bImageLoaded = true;
        process->m_nProcessMainID = 2;
        process->m_nProcessMode = 1;
        CProcess::m_nStatus = 0;
        CProcess::m_nFramesCount = 0;
    }
    // A template group of main identifier 2 whose mode 1 holds the steps.
    void AddSteps(std::vector<libRURuzuKernal::CAutoProcess> steps) {
        process->m_vecTemplate.push_back(StepGroup(2, 1, std::move(steps)));
    }
    static libRURuzuKernal::CAutoProcess EightCornerStep() {
        auto eight = std::make_unique<libRURuzuKernal::CPerspectiveEightCornersDLEx>();
        eight->m_nType = 7;
        eight->m_nWidth = 856;
        eight->m_nHeight = 540;
        eight->m_vecDLKernalInfo.resize(1);
        eight->m_vecDLKernalInfo[0].nID = 11;
        eight->m_vecDLKernalInfo[0].nIndex = 12;
        return AutoStep(30, std::move(eight));
    }
    // A type-24 step: side-line method 5, half-turn detection and region validity on, 40 x 30.
    static libRURuzuKernal::CAutoProcess PerspectiveStep() {
        auto warp = std::make_unique<libRURuzuKernal::PerspectiveTransformRURuzu>();
        warp->m_nType = 5;
        warp->m_bIs180Rotate = true;
        warp->m_bIsValid = true;
        warp->m_nWidth = 40;
        warp->m_nHeight = 30;
        warp->m_nOffsetLeft = 2;
        warp->CalculateDestImageCrossCorners();
        return AutoStep(24, std::move(warp));
    }
    // A step of that type holding a side-line step with method 9.
    static libRURuzuKernal::CAutoProcess SideLineStep(int type = 23) {
        auto sides = std::make_unique<libRURuzuKernal::CRURuzuAutoProcessEx2>();
        sides->m_nCropType = 9;
        return AutoStep(type, std::move(sides));
    }
    // The image-processing side holds the loaded frame.
    bool HandedOver() const {
        return testsupport::SamePixels(m_gImageProcess.m_imgInput, process->m_vecImage.front().m_ColorImage);
    }
    bool Called(const std::string& name) const {
        return std::find(sideLog->calls.begin(), sideLog->calls.end(), name) != sideLog->calls.end();
    }
    ScriptedImageSide* side = nullptr;
};

TEST_F(SideLine, ConfirmSideLineKeepsRegionAndSkew) {
    process->SetROI(0, 0, 100, 50);
    side->confirm = 1;
    side->region.left = 3, side->region.top = 4, side->region.right = 30, side->region.bottom = 20;
    unsigned char pixels[16] = {};
    float a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(process->ConfirmSideLine(pixels, 4, 4, 8, a, b, c, d), 1);
    EXPECT_EQ(process->m_rcCard.right, 30);
    EXPECT_FLOAT_EQ(process->m_fSkewAngle, 0.25f);
    // The smallest region accepted.
    EXPECT_EQ(m_gImageProcess.m_nMinRegionWidth, 70);
    EXPECT_EQ(m_gImageProcess.m_nMinRegionHeight, 35);
    EXPECT_EQ(process->CropBySideLine(), 0);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, 27);
}

TEST_F(SideLine, ConfirmSideLineExRefusals) {
    EXPECT_EQ(process->ConfirmSideLineEx(0), -2);  // no template group
    process->m_bImageLoaded = false;
    EXPECT_EQ(process->ConfirmSideLineEx(0), -1);
    process->m_bImageLoaded = true;
    AddSteps({});
    // A frame the image-processing side cannot take (a 16-bit camera frame): -3.
    ASSERT_TRUE(process->m_vecImage.front().m_ColorImage.InitYUY2(40, 30, 16));
    EXPECT_EQ(process->ConfirmSideLineEx(0), -3);
}

TEST_F(SideLine, SideLineRoadWhenNoModeMatches) {
    AddSteps({});
    process->m_nProcessMode = 5;
    for (const auto& [confirmed, expected] : std::vector<std::pair<int, int>>{{1, 0}, {1034, 1034}, {7, -4}}) {
        side->confirm = confirmed;
        EXPECT_EQ(process->ConfirmSideLineEx(3), expected);
    }
    EXPECT_TRUE(HandedOver());
    EXPECT_TRUE(Called("ConfirmSideLineEx"));
    EXPECT_FLOAT_EQ(process->m_fVideoAngle, 0.5f);
}

TEST_F(SideLine, DeepLearningCornersClassifyAndSwapLastTwo) {
    AddSteps({EightCornerStep()});
    side->finder = 2;
    side->cropPos = {2, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(process->ConfirmSideLineEx(0), 2);
    EXPECT_TRUE(process->m_bClassified);
    EXPECT_EQ(process->m_nMainID, 2);
    EXPECT_EQ(process->m_nSubID, 1);
    const std::vector<int> expected = {1, 2, 3, 4, 7, 8, 5, 6};
    EXPECT_EQ(std::vector<int>(process->m_nCorners, process->m_nCorners + 8), expected);
    int corners[8] = {};
    EXPECT_EQ(process->GetRealTimeFourConersEx(corners), 1);
    EXPECT_EQ(std::vector<int>(corners, corners + 8), expected);
    // A finder that leaves fewer than nine positions has found nothing usable.
    side->cropPos = {2, 1, 2};
    EXPECT_EQ(process->ConfirmSideLineEx(0), -1);
}

TEST_F(SideLine, PerspectiveRoadAsksForTheCorners) {
    using Calls = std::vector<std::string>;
    using Args = std::vector<std::vector<int>>;
    struct Case {
        int videoCropType, corners, expected;
        Calls calls;
        Args args;
        bool videoCornersFilled;
    };
    const std::vector<Case> cases = {
        {0, 1, 1, {"GetFourCorners"}, {{}}, false},
        {0, -202, -202, {"GetFourCorners"}, {{}}, false},
        {1, 3, 3, {"GetFourCornersRT", "GetDrawCorners"}, {{}, {}}, true},
    };
    AddSteps({SideLineStep(), PerspectiveStep()});
    process->SetROI(4, 5, 36, 27);
    process->SetPixClear(66);
    const int found[8] = {1, 2, 38, 3, 2, 28, 37, 29};
    std::copy(found, found + 8, side->cornerValues);
    for (const Case& c : cases) {
        sideLog->calls.clear();
        side->args.clear();
        m_gImageProcess.m_bDetect180Rotate = false;
        m_gImageProcess.m_nVideoKind = m_gImageProcess.m_nCardScaleW = m_gImageProcess.m_nCardScaleH = 0;
        m_gImageProcess.m_nPixClear = 0;
        m_gImageProcess.m_bROISet = false;
        m_gImageProcess.m_rcROI = tagRECT{};
        std::fill(process->m_nVideoCorners, process->m_nVideoCorners + 8, 9);
        process->m_bClassified = false;
        process->SetVideoStreamCropType(c.videoCropType);
        side->corners = c.corners;
        m_gImageProcess.m_imgInput.Unload();
        EXPECT_EQ(process->ConfirmSideLineEx(0), c.expected) << c.corners;
        EXPECT_TRUE(HandedOver()) << c.corners;
        EXPECT_EQ(sideLog->calls, c.calls) << c.corners;
        EXPECT_EQ(side->args, c.args) << c.corners;
        // The settings handed over first: half turn, method, scale, clearness, and the region of
        // interest for the still road.
        EXPECT_TRUE(m_gImageProcess.m_bDetect180Rotate);
        EXPECT_EQ(m_gImageProcess.m_nVideoKind, 5);
        EXPECT_EQ(m_gImageProcess.m_nCardScaleW, 40);
        EXPECT_EQ(m_gImageProcess.m_nCardScaleH, 30);
        EXPECT_EQ(m_gImageProcess.m_nPixClear, 66);
        EXPECT_EQ(m_gImageProcess.m_bROISet, c.videoCropType == 0) << c.corners;
        if (c.videoCropType == 0) EXPECT_EQ(m_gImageProcess.m_rcROI.right, 36);
        EXPECT_TRUE(process->m_bPerspectiveFound);
        EXPECT_EQ(std::vector<int>(process->m_nCorners, process->m_nCorners + 8), std::vector<int>(found, found + 8));
        EXPECT_EQ(process->m_nVideoCorners[0], c.videoCornersFilled ? 1 : 9) << c.corners;
        EXPECT_EQ(process->m_bClassified, c.expected == 3) << c.corners;
    }
    EXPECT_EQ(process->m_nMainID, 3);
    EXPECT_EQ(process->m_nSubID, 1);

    // The step is kept as a copy: the destination corners and size outlive the templates.
    process->m_vecTemplate.clear();
    const frontend::PerspectiveStepCopy& kept = process->m_perspectiveStep;
    EXPECT_TRUE(kept.bPresent);
    EXPECT_EQ(kept.nWidth, 40);
    EXPECT_EQ(kept.nHeight, 30);
    EXPECT_EQ(std::vector<int>(kept.nCorners, kept.nCorners + 8), (std::vector<int>{2, 0, 39, 0, 2, 29, 39, 29}));

    // A frame already on the image-processing side is not handed over again.
    AddSteps({PerspectiveStep()});
    process->m_bIPImageLoaded = true;
    sideLog->calls.clear();
    process->ConfirmSideLineEx(0);
    EXPECT_FALSE(Called("LoadImageData"));
    EXPECT_FALSE(process->m_bIPImageLoaded);
}

TEST_F(SideLine, PerspectiveStepOfAnotherClassKeepsNoStep) {
    AddSteps({PerspectiveStep(), SideLineStep(24)});
    side->corners = 1;
    EXPECT_EQ(process->ConfirmSideLineEx(0), 1);
    EXPECT_TRUE(process->m_bPerspectiveFound);
    EXPECT_FALSE(process->m_perspectiveStep.bPresent);
    EXPECT_EQ(m_gImageProcess.m_nVideoKind, 9);  // the method of the later step
}

TEST_F(SideLine, UnavailableLocatorLeavesThePerspectiveRoad) {
    AddSteps({PerspectiveStep(), EightCornerStep()});
    side->finder = -301;
    side->corners = 2;
    EXPECT_EQ(process->ConfirmSideLineEx(0), 2);
    EXPECT_TRUE(Called("GetFourCorners"));
    EXPECT_FALSE(Called("ConfirmSideLineEx"));
    EXPECT_EQ(process->m_nMainID, 2);
}

TEST_F(SideLine, UnavailableLocatorFallsToTheSideLines) {
    AddSteps({EightCornerStep()});
    side->finder = -301;
    side->confirm = 1;
    EXPECT_EQ(process->ConfirmSideLineEx(0), 0);
    side->finder = -143;
    EXPECT_EQ(process->ConfirmSideLineEx(0), -143);
}

TEST_F(SideLine, CornersBeforeConfirmationAreZero) {
    int corners[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(process->GetRealTimeFourConersEx(corners), -1);
    EXPECT_EQ(std::count(corners, corners + 8, 0), 8);
}

TEST_F(SideLine, SharpnessThreshold) {
    process->m_rcCard.left = 10, process->m_rcCard.top = 2, process->m_rcCard.right = 30, process->m_rcCard.bottom = 9;
    side->sharpness = 80;
    EXPECT_EQ(process->CheckPicIsClearEx(), -2);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.left, 10);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.top, 2);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.right, 20);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.bottom, 9);
    side->sharpness = 81;
    m_gImageProcess.m_bRotateConfirmRegion = true;
    EXPECT_EQ(process->CheckPicIsClearEx(), 0);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.left, 20);
    process->m_bInit = false;
    EXPECT_EQ(process->CheckPicIsClearEx(), -1);
}

TEST_F(SideLine, FourSideLines) {
    int values[16] = {};
    EXPECT_EQ(process->GetFourSideLines(values), -2);
    side->sideLine = 1;
    EXPECT_EQ(process->GetFourSideLines(values), 0);
    EXPECT_EQ(values[15], 16);
}

// A grey frame whose signal window has the given mean and a deviation of spread.
std::vector<unsigned char> Frame(int mean, int spread, int width = 40, int height = 30) {
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<unsigned char>(i % 2 ? mean + spread : mean - spread);
    return grey;
}

TEST_F(SideLine, AcquireSignalOnTheFifthFrame) {
    auto absent = Frame(90, 11);
    auto present = Frame(91, 11);
    EXPECT_EQ(process->GetAcquireSignalType(absent.data(), 40, 30), 0);
    std::vector<int> answers;
    for (int i = 0; i < 6; ++i) answers.push_back(process->GetAcquireSignalType(present.data(), 40, 30));
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 1, 0}));
    auto flat = Frame(150, 10);
    EXPECT_EQ(process->GetAcquireSignalType(flat.data(), 40, 30), 0);
    EXPECT_EQ(CProcess::m_nStatus, 0);
    EXPECT_EQ(process->GetAcquireSignalType(nullptr, 40, 30), 0);
}

TEST_F(SideLine, AcquireSignalExCountsBlackTiles) {
    auto white = Frame(200, 0, 60, 60);
    std::vector<int> answers;
    for (int i = 0; i < 5; ++i) answers.push_back(process->GetAcquireSignalTypeEx(white.data(), 60, 60, 3));
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(process->GetAcquireSignalTypeEx(white.data(), 60, 60, 2), 0);
}

}  // namespace
}  // namespace fetest
