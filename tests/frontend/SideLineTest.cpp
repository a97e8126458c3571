// Side lines, video corners and the acquisition signal: the still side-line road, the sharpness and
// the side lines on the image-processing side itself (a rendered card photograph), the video
// roads against a scripted image-processing side.
#include <algorithm>
#include <vector>

#include "FrontEndFixture.h"
#include "SyntheticCard.h"
#include "cardivex/image_process.h"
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
    // A card of 686 x 432 pixels on a white page of 1000 x 700, slightly turned: its corners are
    // (160, 120), (845, 132), (153, 551) and (838, 563); the grey rows one after another.
    static CRawImage CardPhoto() {
        const double corners[4][2] = {{160, 120}, {845, 132}, {153, 551}, {838, 563}};
        return testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
    }
    static std::vector<unsigned char> CardPage() {
        const CRawImage page = CardPhoto();
        std::vector<unsigned char> block;
        for (int y = 0; y < page.m_nHeight; ++y) block.insert(block.end(), page.m_ppRows[y], page.m_ppRows[y] + 1000);
        return block;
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
    // A card of 686 x 432 pixels photographed slightly turned on a white page: the line detectors
    // confirm it, and its inner rectangle becomes the card's rectangle.
    std::vector<unsigned char> page = CardPage();
    process->SetROI(150, 110, 850, 570);
    process->SetConfirmSideMethod(7);
    m_gImageProcess.SetROI(150, 110, 850, 570);
    float a = 0, b = 0, c = 0, d = 0;
    process->m_fSkewAngle = 9;
    EXPECT_EQ(process->ConfirmSideLine(page.data(), 1000, 700, 8, a, b, c, d), 1);
    EXPECT_NEAR(process->m_rcCard.left, 160, 3);
    EXPECT_NEAR(process->m_rcCard.top, 132, 3);
    EXPECT_NEAR(process->m_rcCard.right, 838, 3);
    EXPECT_NEAR(process->m_rcCard.bottom, 551, 3);
    EXPECT_FLOAT_EQ(process->m_fSkewAngle, d);
    // The smallest region accepted: seven tenths of the region of interest.
    EXPECT_EQ(m_gImageProcess.m_nMinRegionWidth, 490);
    EXPECT_EQ(m_gImageProcess.m_nMinRegionHeight, 322);
    // The loaded photograph is cut to it.
    const int width = static_cast<int>(process->m_rcCard.right - process->m_rcCard.left);
    process->m_vecImage.front().m_ColorImage = CardPhoto();
    EXPECT_EQ(process->CropBySideLine(), 0);
    EXPECT_EQ(process->m_vecImage.front().m_ColorImage.m_nWidth, width);
    // A page without a card: nothing confirmed, and no card rectangle.
    const std::vector<unsigned char> blank(1000 * 700, 255);
    EXPECT_EQ(process->ConfirmSideLine(const_cast<unsigned char*>(blank.data()), 1000, 700, 8, a, b, c, d), 0);
    EXPECT_EQ(process->m_rcCard.right - process->m_rcCard.left, 0);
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
    // The frame on the image-processing side: flat left of x = 50, stripes of that contrast from
    // there on.
    const auto load = [](int contrast) {
        const CRawImage frame = testsupport::MakeImage(100, 64, 8, [contrast](int x, int, int) {
            return x < 50 ? 100 : 100 + ((x / 2) % 2) * contrast;
        });
        ASSERT_EQ(IPLoadImageData(frame.m_pBits, 100, 64, 8), 1);
    };
    load(150);
    process->m_rcCard.left = 10, process->m_rcCard.top = 2, process->m_rcCard.right = 90, process->m_rcCard.bottom = 60;
    EXPECT_EQ(process->CheckPicIsClearEx(), -2);  // the flat half
    EXPECT_EQ(m_gImageProcess.m_rcGradient.left, 10);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.top, 2);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.right, 50);
    EXPECT_EQ(m_gImageProcess.m_rcGradient.bottom, 60);
    m_gImageProcess.m_bRotateConfirmRegion = true;
    EXPECT_EQ(process->CheckPicIsClearEx(), 0);  // the striped half
    EXPECT_EQ(m_gImageProcess.m_rcGradient.left, 50);
    // Clear means a sharpness above 80, whatever the contrast.
    int below = 0, above = 0;
    for (int contrast = 0; contrast <= 150; contrast += 3) {
        load(contrast);
        const int clear = process->CheckPicIsClearEx();
        const int measured = m_gImageProcess.GetRegionGradient(0);
        EXPECT_EQ(clear, measured > 80 ? 0 : -2) << contrast;
        ++(measured > 80 ? above : below);
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    process->m_bInit = false;
    EXPECT_EQ(process->CheckPicIsClearEx(), -1);
}

TEST_F(SideLine, FourSideLines) {
    int values[16] = {};
    EXPECT_EQ(process->GetFourSideLines(values), -2);  // no frame on the image-processing side
    EXPECT_EQ(values[15], -1);
    // The card page: each side's longest line, the left one near x = 153 .. 160.
    std::vector<unsigned char> page = CardPage();
    ASSERT_EQ(IPLoadImageData(page.data(), 1000, 700, 8), 1);
    m_gImageProcess.SetROI(150, 110, 850, 570);
    EXPECT_EQ(process->GetFourSideLines(values), 0);
    EXPECT_NEAR(values[0], 156, 6);
    EXPECT_NEAR(values[2], 156, 6);
    process->m_bInit = false;
    EXPECT_EQ(process->GetFourSideLines(values), -1);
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
