// Side lines, video corners and the acquisition signal: the side-line roads, the sharpness, the side
// lines and the video corner roads on the image-processing side itself (a rendered card photograph,
// a rendered camera frame, rendered zone pages; the eight-corner locator's stand-in library).
#include <dlfcn.h>

#include <algorithm>
#include <vector>

#include "../corners/CornerDoubles.h"
#include "FrontEndFixture.h"
#include "MrzPages.h"
#include "SyntheticCard.h"
#include "cardivex/image_process.h"
#include "OutsideLibraries.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/LocatorAdapters.h"
#include "kernel/preprocess/AutoProcessSteps.h"
#include "kernel/preprocess/DLCornerSteps.h"
#include "kernel/preprocess/WarpSteps.h"

namespace fetest {
namespace {

class SideLine : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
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
    // A type-24 step: side-line method `method`, half-turn detection and region validity on, a card
    // of 856 x 540.
    static libRURuzuKernal::CAutoProcess PerspectiveStep(int method = 7) {
        auto warp = std::make_unique<libRURuzuKernal::PerspectiveTransformRURuzu>();
        warp->m_nType = method;
        warp->m_bIs180Rotate = true;
        warp->m_bIsValid = true;
        warp->m_nWidth = 856;
        warp->m_nHeight = 540;
        warp->m_nOffsetLeft = 2;
        warp->CalculateDestImageCrossCorners();
        return AutoStep(24, std::move(warp));
    }
    // A step of that type holding a side-line step with that method.
    static libRURuzuKernal::CAutoProcess SideLineStep(int type = 23, int method = 9) {
        auto sides = std::make_unique<libRURuzuKernal::CRURuzuAutoProcessEx2>();
        sides->m_nCropType = method;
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
    // A camera frame: a light card with a number line warped into a dark 1280 x 720 frame, its
    // corners at kFrameCorners.
    static constexpr double kFrameCorners[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};
    static CRawImage CameraFrame() {
        CRawImage card = cornertest::Grey(856, 540, 230);
        for (int i = 0; i < 18; ++i)
            for (int y = 450; y < 480; ++y)
                for (int x = 300 + i * 28; x < 320 + i * 28; ++x) card.m_ppRows[y][x] = 10;
        return testsupport::WarpCardPhoto(card, 1280, 720, 8, kFrameCorners, 40);
    }
    // Every corner of c within 12 pixels of the frame's card.
    static bool AtTheCard(const int* c) {
        for (int i = 0; i < 4; ++i)
            if (std::hypot(c[2 * i] - kFrameCorners[i][0], c[2 * i + 1] - kFrameCorners[i][1]) > 12) return false;
        return true;
    }
    void LoadFrame(const CRawImage& frame) {
        process->m_vecImage = {ImageEntry(0, frame)};
        process->m_bImageLoaded = true;
    }
    // The image-processing side holds the loaded frame.
    bool HandedOver() const {
        return testsupport::SamePixels(m_gImageProcess.m_imgInput, process->m_vecImage.front().m_ColorImage);
    }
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
    // No mode of the template matches: the side lines (method 4) confirm the card photograph, and
    // its inner rectangle becomes the card's rectangle.
    AddSteps({});
    process->m_nProcessMode = 5;
    process->SetROI(150, 110, 850, 570);
    LoadFrame(CardPhoto());
    EXPECT_EQ(process->ConfirmSideLineEx(3), 0);
    EXPECT_TRUE(HandedOver());
    EXPECT_EQ(m_gImageProcess.m_nSideLineMethod, 4);
    EXPECT_NEAR(process->m_rcCard.left, 160, 3);
    EXPECT_NEAR(process->m_rcCard.top, 132, 3);
    EXPECT_NEAR(process->m_rcCard.right, 838, 3);
    EXPECT_NEAR(process->m_rcCard.bottom, 551, 3);
    // The lines' angle: the card turns by about a degree (12 pixels over 685).
    EXPECT_NEAR(process->m_fVideoAngle, -1.0, 0.2);
    // A page without a card: not confirmed.
    LoadFrame(FilledImage(1000, 700, 8, 255));
    EXPECT_EQ(process->ConfirmSideLineEx(3), -4);
}

TEST_F(SideLine, SideLineRoadPassesZoneCodesOn) {
    // A side-line step of method 5 looks for a machine-readable zone in the region of interest:
    // the zone's format code is the answer, and the zone becomes the card's rectangle.
    for (const auto& [kind, code] : std::vector<std::pair<int, int>>{{3, 1034}, {2, 1036}, {1, 1033}}) {
        std::mt19937 random(60);
        testsupport::MrzPageOptions options;
        options.maxAngleDegrees = 0;
        const testsupport::MrzPage page = testsupport::MakeMrzPage(random, kind, options);
        if (page.image.IsEmpty()) GTEST_SKIP() << "OCR-B face missing";
        process->m_vecTemplate.clear();
        AddSteps({SideLineStep(23, 5)});
        LoadFrame(page.image);
        process->SetROI(20, static_cast<int>(page.zone.top) - 60, page.image.m_nWidth - 20,
                        page.image.m_nHeight - 20);
        EXPECT_EQ(process->ConfirmSideLineEx(0), code) << kind;
        EXPECT_LE(process->m_rcCard.left, page.zone.left) << kind;
        EXPECT_GE(process->m_rcCard.right, page.zone.right) << kind;
        EXPECT_LE(process->m_rcCard.top, page.zone.top) << kind;
        EXPECT_LT(process->m_rcCard.bottom, page.image.m_nHeight - 20) << kind;
        EXPECT_NEAR(process->m_fVideoAngle, 0.0f, 0.01f) << kind;
    }
}

TEST_F(SideLine, DeepLearningCornersClassifyAndSwapLastTwo) {
    // The eight-corner locator of identity cards (the stand-in corner-model library, loaded by
    // name) finds a card's front: its corners, in 1/128 of the frame, become the crop positions.
    CCornerModelAdapter::SetLibraryPath(testsupport::StubFolder("cornermodel") + "libdeepkernel.so");
    struct RestorePath {
        ~RestorePath() { CCornerModelAdapter::SetLibraryPath(""); }
    } restore;
    CEightCornersCrop& locator = m_gImageProcess.m_EightCornersCrop;
    ASSERT_TRUE(locator.LoadDll());
    const auto output = reinterpret_cast<void (*)(const int*, int)>(
        dlsym(locator.m_hLibrary.Handle(), "CornerStubOutput"));
    ASSERT_NE(output, nullptr);
    auto eight = EightCornerStep();
    static_cast<libRURuzuKernal::CPerspectiveEightCornersDLEx*>(eight.m_pProcess.get())->m_nType = 0;
    std::vector<libRURuzuKernal::CAutoProcess> steps;
    steps.push_back(std::move(eight));
    AddSteps(std::move(steps));
    process->m_strDataDir = data->WidePath();
    LoadFrame(FilledImage(256, 128, 24, 120));
    // One card (the second slot empty) at (32, 32), (224, 32), (32, 96), (224, 96).
    const int found[18] = {0, -1, 16, 32, 112, 32, 16, 96, 112, 96};
    output(found, 18);
    EXPECT_EQ(process->ConfirmSideLineEx(0), 2);
    EXPECT_TRUE(process->m_bClassified);
    EXPECT_EQ(process->m_nMainID, 2);
    EXPECT_EQ(process->m_nSubID, 1);
    const std::vector<int> expected = {32, 32, 224, 32, 224, 96, 32, 96};
    EXPECT_EQ(std::vector<int>(process->m_nCorners, process->m_nCorners + 8), expected);
    int corners[8] = {};
    EXPECT_EQ(process->GetRealTimeFourConersEx(corners), 1);
    EXPECT_EQ(std::vector<int>(corners, corners + 8), expected);
    // A locator that finds no card: its failure is the answer.
    const int none[18] = {-1, -1};
    output(none, 18);
    EXPECT_EQ(process->ConfirmSideLineEx(0), -2);
}

TEST_F(SideLine, PerspectiveRoadAsksForTheCorners) {
    // The camera frame through the still road (video crop type 0) and the video road (type 1) of
    // each method: the road's answer is passed on, with its corners.
    struct Case {
        int videoCropType, method;
        std::vector<int> answers;  // frame after frame
        bool found;                // corners at the card, in both corner sets for the video road
    };
    const std::vector<Case> cases = {
        {0, 7, {-1}, false},         // the still road takes no general card
        {0, 1, {-104}, false},       // nor an identity card it cannot read
        {1, 7, {7}, true},           // a general card on the first frame
        {1, 1, {-202, 13}, true},    // a card kind on the second, stable frame
        {1, 2, {-202, 1010}, true},
    };
    const CRawImage frame = CameraFrame();
    process->SetROI(4, 5, 1276, 715);
    process->SetPixClear(66);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.videoCropType * 10 + c.method);
        process->m_vecTemplate.clear();
        AddSteps({SideLineStep(), PerspectiveStep(c.method)});
        m_gImageProcess.m_bDetect180Rotate = false;
        m_gImageProcess.m_nVideoKind = m_gImageProcess.m_nCardScaleW = m_gImageProcess.m_nCardScaleH = 0;
        m_gImageProcess.m_nPixClear = 0;
        m_gImageProcess.m_bROISet = false;
        m_gImageProcess.m_rcROI = tagRECT{};
        std::fill(process->m_nCorners, process->m_nCorners + 8, 9);
        std::fill(process->m_nVideoCorners, process->m_nVideoCorners + 8, 9);
        process->m_rcCard = tagRECT{1, 2, 3, 4};
        process->SetVideoStreamCropType(c.videoCropType);
        for (int answer : c.answers) {
            LoadFrame(frame);
            m_gImageProcess.m_imgInput.Unload();
            EXPECT_EQ(process->ConfirmSideLineEx(0), answer);
            EXPECT_TRUE(HandedOver());
        }
        // The settings handed over first: half turn, method, scale, clearness, and the region of
        // interest for the still road.
        EXPECT_TRUE(m_gImageProcess.m_bDetect180Rotate);
        EXPECT_EQ(m_gImageProcess.m_nVideoKind, c.method);
        EXPECT_EQ(m_gImageProcess.m_nCardScaleW, 856);
        EXPECT_EQ(m_gImageProcess.m_nCardScaleH, 540);
        EXPECT_EQ(m_gImageProcess.m_nPixClear, 66);
        EXPECT_EQ(m_gImageProcess.m_bROISet, c.videoCropType == 0);
        if (c.videoCropType == 0) {
            EXPECT_EQ(m_gImageProcess.m_rcROI.right, 1276);
        }
        EXPECT_TRUE(process->m_bPerspectiveFound);
        EXPECT_EQ(AtTheCard(process->m_nCorners), c.found);
        if (c.videoCropType == 0) EXPECT_EQ(process->m_nVideoCorners[0], 9);  // not asked for
        else EXPECT_EQ(AtTheCard(process->m_nVideoCorners), c.found);
        EXPECT_FALSE(process->m_bClassified);
        EXPECT_EQ(process->m_rcCard.right, 3);  // the side-line road was not taken
    }

    // The step is kept as a copy: the destination corners and size outlive the templates.
    process->m_vecTemplate.clear();
    const frontend::PerspectiveStepCopy& kept = process->m_perspectiveStep;
    EXPECT_TRUE(kept.bPresent);
    EXPECT_EQ(kept.nWidth, 856);
    EXPECT_EQ(kept.nHeight, 540);
    EXPECT_EQ(std::vector<int>(kept.nCorners, kept.nCorners + 8), (std::vector<int>{2, 0, 855, 0, 2, 539, 855, 539}));

    // A frame already on the image-processing side is not handed over again.
    AddSteps({PerspectiveStep()});
    process->m_bIPImageLoaded = true;
    m_gImageProcess.m_imgInput.Unload();
    process->ConfirmSideLineEx(0);
    EXPECT_TRUE(m_gImageProcess.m_imgInput.IsEmpty());
    EXPECT_FALSE(process->m_bIPImageLoaded);
}

TEST_F(SideLine, IdentityCardOnTheVideoRoadIsClassified) {
    // The video road reads the card's number line (the corner checks' character reader answers
    // as scripted here): on the stable frame an identity card's front (main type 2).
    cornertest::PortScope scope;
    scope.recog.script = u"公民";
    AddSteps({PerspectiveStep(0)});
    process->SetVideoStreamCropType(1);
    const CRawImage frame = CameraFrame();
    for (int answer : {-202, 2}) {
        LoadFrame(frame);
        EXPECT_EQ(process->ConfirmSideLineEx(0), answer);
    }
    EXPECT_TRUE(process->m_bClassified);
    EXPECT_EQ(process->m_nMainID, 2);
    EXPECT_EQ(process->m_nSubID, 1);
    EXPECT_TRUE(AtTheCard(process->m_nCorners));
}

TEST_F(SideLine, PerspectiveStepOfAnotherClassKeepsNoStep) {
    AddSteps({PerspectiveStep(), SideLineStep(24)});
    EXPECT_LT(process->ConfirmSideLineEx(0), 0);  // the still road finds no card on the empty frame
    EXPECT_TRUE(process->m_bPerspectiveFound);
    EXPECT_FALSE(process->m_perspectiveStep.bPresent);
    EXPECT_EQ(m_gImageProcess.m_nVideoKind, 9);  // the method of the later step
}

TEST_F(SideLine, UnavailableLocatorLeavesThePerspectiveRoad) {
    // The eight-corner locator's library is not in the data directory: the perspective road
    // answers, the side-line road is not taken.
    auto eight = EightCornerStep();
    static_cast<libRURuzuKernal::CPerspectiveEightCornersDLEx*>(eight.m_pProcess.get())->m_nType = 3;
    std::vector<libRURuzuKernal::CAutoProcess> steps;
    steps.push_back(PerspectiveStep());
    steps.push_back(std::move(eight));
    AddSteps(std::move(steps));
    process->m_strDataDir = data->WidePath();
    process->SetVideoStreamCropType(1);
    LoadFrame(CameraFrame());
    process->m_rcCard = tagRECT{1, 2, 3, 4};
    EXPECT_EQ(process->ConfirmSideLineEx(0), 7);
    EXPECT_TRUE(AtTheCard(process->m_nCorners));
    EXPECT_EQ(process->m_rcCard.right, 3);
}

TEST_F(SideLine, UnavailableLocatorFallsToTheSideLines) {
    process->m_strDataDir = data->WidePath();
    process->SetROI(150, 110, 850, 570);
    for (const auto& [kind, expected] : std::vector<std::pair<int, int>>{{3, 0}, {7, -100}}) {
        auto eight = EightCornerStep();
        static_cast<libRURuzuKernal::CPerspectiveEightCornersDLEx*>(eight.m_pProcess.get())->m_nType = kind;
        std::vector<libRURuzuKernal::CAutoProcess> steps;
        steps.push_back(std::move(eight));
        process->m_vecTemplate.clear();
        AddSteps(std::move(steps));
        LoadFrame(CardPhoto());
        // An identity card's locator missing: the side lines confirm the card.  Any other failure
        // of the locator is the answer: it takes no general cards.
        EXPECT_EQ(process->ConfirmSideLineEx(0), expected) << kind;
        if (expected == 0) {
            EXPECT_NEAR(process->m_rcCard.left, 160, 3);
        }
    }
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
