// The image-processing object's sharpness measures and gate, the still and video corner searches
// and the card-kind corner roads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../corners/CornerDoubles.h"
#include "IdCardPhoto.h"
#include "SyntheticCard.h"
#include "cardkinds/CloudPorts.h"
#include "corners/CalRegionGradient.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "detect/ImageScale.h"
#include "ipapi/ImageProcess.h"
#include "kernel/preprocess/AutoCropService.h"
#include "kernel/preprocess/CardLocatorService.h"

namespace {

// A fresh object with the class-wide history cleared, for each test.
class ImageProcessCorners : public ::testing::Test {
protected:
    void SetUp() override { CImageProcess::ResetShared(); }
    void TearDown() override { CImageProcess::ResetShared(); }
    CImageProcess ip;
};

// An image of w x h at bits whose pixels follow a ramp with noise (sharp enough to measure).
CRawImage Pattern(int w, int h, int bits) {
    CRawImage image;
    image.Init(w, h, bits, 300);
    const int bytes = w * bits / 8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < bytes; ++x) image.m_ppRows[y][x] = static_cast<unsigned char>((x * 37 + y * 91) % 251);
    return image;
}

TEST_F(ImageProcessCorners, GateRelaxesAfterFourRefusalsAndAPassClearsTheHistory) {
    EXPECT_EQ(ip.m_nPixClear, 80);
    for (int s : {50, 60, 70, 75}) EXPECT_FALSE(ip.JudgeSharpness(s)) << s;
    // min(80, trunc(0.85 x 75)) = 63: 60 is refused.
    EXPECT_FALSE(ip.JudgeSharpness(60));
    EXPECT_EQ(CImageProcess::m_nPix1, 60);
    EXPECT_EQ(CImageProcess::m_nPix2, 75);
    EXPECT_EQ(CImageProcess::m_nPix3, 70);
    EXPECT_EQ(CImageProcess::m_nPixFalseNum, 5);
    // 64 clears the relaxed threshold 63.
    CImageProcess other;  // the history is class-wide
    EXPECT_TRUE(other.JudgeSharpness(64));
    EXPECT_EQ(CImageProcess::m_nPix1 + CImageProcess::m_nPix2 + CImageProcess::m_nPix3, 0);
    EXPECT_EQ(CImageProcess::m_nPixFalseNum, 0);
    // With the plain threshold, equal is refused and 81 passes after a refusal.
    EXPECT_FALSE(ip.JudgeSharpness(80));
    EXPECT_TRUE(ip.JudgeSharpness(81));
    EXPECT_EQ(CImageProcess::m_nPixFalseNum, 0);
}

TEST_F(ImageProcessCorners, GateMeasuresTheRectangleOfTheImage) {
    const CRawImage sharp = Pattern(200, 100, 8);
    CRawImage flat = cornertest::Grey(200, 100, 128);
    const tagRECT r{20, 20, 180, 80};
    const int s = CCalRegionGradient().CheckPixClear(sharp, r, 0);
    ASSERT_GT(s, 1);
    ip.SetPixClear(s - 1);
    EXPECT_TRUE(ip.PassSharpnessGate(sharp, r));
    EXPECT_FALSE(ip.PassSharpnessGate(flat, r));
    EXPECT_EQ(CImageProcess::m_nPixFalseNum, 1);
}

TEST_F(ImageProcessCorners, RegionGradientReadsUnpaddedGreyRowsAndPaddedColourRows) {
    const CRawImage grey = Pattern(10, 12, 8);
    std::vector<unsigned char> packed;  // rows of exactly 10 bytes
    for (int y = 0; y < 12; ++y) packed.insert(packed.end(), grey.m_ppRows[y], grey.m_ppRows[y] + 10);
    // A region 2 pixels wide is not measured.
    ip.SetGradientRegion(2, 2, 4, 10);
    EXPECT_EQ(ip.GetRegionGradient(packed.data(), 10, 12, 8, 0), 0);
    ip.SetGradientRegion(1, 1, 9, 11);
    CRawImage copy = grey;
    for (int method : {0, 2}) {
        SCOPED_TRACE(method);
        const int expected = CCalRegionGradient().GetRegionGradient(copy, ip.m_rcGradient, method);
        ASSERT_GT(expected, 0);
        EXPECT_EQ(ip.GetRegionGradient(packed.data(), 10, 12, 8, method), expected);
        // The loaded form on the same image.
        ASSERT_EQ(ip.LoadImageData(grey.m_pBits, 10, 12, 8), 1);
        EXPECT_EQ(ip.GetRegionGradient(method), expected);
    }
    // 24-bit rows are padded (30 bytes to 32) and measured in grey.
    CRawImage colour = Pattern(10, 12, 24), asGrey = colour;
    asGrey.TrueColorToGray(nullptr, 0);
    EXPECT_EQ(ip.GetRegionGradient(colour.m_pBits, 10, 12, 24, 0),
              CCalRegionGradient().GetRegionGradient(asGrey, ip.m_rcGradient, 0));
    // Other depths and missing images measure nothing.
    EXPECT_EQ(ip.GetRegionGradient(packed.data(), 10, 12, 32, 0), 0);
    EXPECT_EQ(ip.GetRegionGradient(nullptr, 10, 12, 8, 0), 0);
    ip.LoadImageData(nullptr, 10, 12, 8);
    EXPECT_EQ(ip.GetRegionGradient(0), 0);
}

TEST(ImageProcessCornerOrder, DirectionCodesAndAnswerMapping) {
    const std::vector<tagPOINT> p = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
    const int expected[5][4] = {{1, 2, 3, 4}, {3, 1, 4, 2}, {4, 3, 2, 1}, {2, 4, 1, 3}, {1, 2, 3, 4}};
    for (int d = 0; d <= 4; ++d) {
        SCOPED_TRACE(d);
        std::vector<tagPOINT> c = p;
        EXPECT_EQ(CImageProcess::RTGetRectCorners(c, d), d < 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c[size_t(i)].x, expected[d][i]);
    }
    std::vector<tagPOINT> three = {{1, 1}, {2, 2}, {3, 3}};
    EXPECT_FALSE(CImageProcess::RTGetRectCorners(three, 0));
    const int answers[][2] = {{1, 13}, {2, 1010}, {3, 1013}, {4, 2}, {5, 3}, {6, 6}, {7, 7}, {0, 0}, {-202, -202}};
    for (const auto& a : answers) EXPECT_EQ(CImageProcess::RTGetRet(a[0]), a[1]) << a[0];
}

TEST_F(ImageProcessCorners, StillRoadReducesLargeImagesAndKeepsTheStoredRegion) {
    CRawImage big = cornertest::Grey(2000, 1200, 128);
    ASSERT_EQ(ip.LoadImageData(big.m_pBits, 2000, 1200, 8), 1);
    ip.SetROI(100, 200, 1900, 1000);
    ip.m_imgCornerWork = ip.m_imgInput;
    bool scaled = false;
    double factor = 1.0;
    EXPECT_EQ(ip.VsPreProcess(scaled, factor), 0);
    EXPECT_TRUE(scaled);
    EXPECT_DOUBLE_EQ(factor, 1.5625);
    EXPECT_EQ(ip.m_imgCornerWork.m_nWidth, 1280);
    EXPECT_EQ(ip.m_imgCornerWork.m_nHeight, 768);
    std::vector<tagPOINT> c = {{100, 64}, {1180, 64}, {100, 704}, {1179, 703}};
    int v[8];
    ip.VSGetFourPoints(true, factor, c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    const int scaledUp[8] = {156, 100, 1843, 100, 156, 1100, 1842, 1098};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], scaledUp[i]) << i;
    EXPECT_EQ(c[3].x, 1842);
    // Two searches leave the stored region of interest as the caller set it.
    for (int i = 0; i < 2; ++i) ip.FindRURuzuCorners(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(ip.m_rcROI.left, 100);
    EXPECT_EQ(ip.m_rcROI.bottom, 1000);

    // 2000 x 1000: the shorter side is not above 1000, so no reduction.
    CRawImage wide = cornertest::Grey(2000, 1000, 128);
    ip.LoadImageData(wide.m_pBits, 2000, 1000, 8);
    ip.m_imgCornerWork = ip.m_imgInput;
    scaled = false;
    factor = 1.0;
    ip.VsPreProcess(scaled, factor);
    EXPECT_FALSE(scaled);
    EXPECT_EQ(ip.m_imgCornerWork.m_nWidth, 2000);
}

TEST_F(ImageProcessCorners, StillRoadRefusesKindsAndMissingImages) {
    int v[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(ip.FindRURuzuCorners(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -101);
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -101);
    CRawImage image = cornertest::Grey(400, 300, 128);
    ip.LoadImageData(image.m_pBits, 400, 300, 8);
    ip.SetVideoStreamDetectSideLineMethod(4);
    std::fill(v, v + 8, 7);
    EXPECT_EQ(ip.FindRURuzuCorners(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -1);
    EXPECT_EQ(v[0] + v[7], 14);  // untouched
    int w = 5, h = 5, b = 5;
    CRawImage out;
    EXPECT_EQ(ip.GetPerspectiveImgData(out, w, h, b), -144);
    EXPECT_EQ(w + h, 0);
    EXPECT_EQ(b, 5);
}

// A rendered camera frame: a light card with a number line warped into a dark 1280 x 720 frame.
const double kFrameCorners[4][2] = {{260, 120}, {1010, 128}, {255, 595}, {1005, 602}};

CRawImage CameraFrame() {
    CRawImage card = cornertest::Grey(856, 540, 230);
    for (int i = 0; i < 18; ++i)
        for (int y = 450; y < 480; ++y)
            for (int x = 300 + i * 28; x < 320 + i * 28; ++x) card.m_ppRows[y][x] = 10;
    return testsupport::WarpCardPhoto(card, 1280, 720, 8, kFrameCorners, 40);
}

TEST_F(ImageProcessCorners, VideoRoadKeepsDrawCornersOfAFrameNotYetStable) {
    cornertest::PortScope scope;
    scope.recog.script = u"公民";
    const CRawImage frame = CameraFrame();
    ASSERT_EQ(ip.LoadImageData(frame.m_pBits, 1280, 720, 8), 1);
    // Kind 5 is refused by the setter yet stored.
    EXPECT_EQ(ip.SetVideoStreamDetectSideLineMethod(5), -1);
    EXPECT_EQ(ip.m_nVideoKind, 5);
    ip.SetVideoStreamDetectSideLineMethod(0);
    int v[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -202);
    for (int x : v) EXPECT_EQ(x, 0);
    int d[8];
    ASSERT_TRUE(ip.GetDrawCorners(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]));
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(std::hypot(d[2 * i] - kFrameCorners[i][0], d[2 * i + 1] - kFrameCorners[i][1]), 12.0) << i;
    // The same frame again is stable: the card is checked, corrected and gated.
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 2);  // 4 mapped
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(std::hypot(v[2 * i] - kFrameCorners[i][0], v[2 * i + 1] - kFrameCorners[i][1]), 12.0) << i;
    CRawImage card;
    int w = 0, h = 0, b = 0;
    EXPECT_EQ(ip.GetPerspectiveImgData(card, w, h, b), 1);
    EXPECT_GT(w, h);
    EXPECT_EQ(card.m_nWidth, w);
    // A threshold no card meets: the stable frame is refused as blurred with the outputs 0.
    ip.SetPixClear(1 << 30);
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -202);
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -143);
    for (int x : v) EXPECT_EQ(x, 0);
    EXPECT_EQ(CImageProcess::m_nPixFalseNum, 1);
    // An empty frame of the same size finds no sides and drops the draw corners.
    CRawImage blank = cornertest::Grey(1280, 720, 128);
    ip.LoadImageData(blank.m_pBits, 1280, 720, 8);
    EXPECT_LT(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 0);
    EXPECT_FALSE(ip.GetDrawCorners(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]));
    for (int x : d) EXPECT_EQ(x, 0);
}

// The camera frame at 1920 x 1080 in colour (blue weaker than green and red), the card moved
// right by `shift` pixels.
CRawImage LargeColourFrame(int shift) {
    CRawImage card = cornertest::Grey(856, 540, 230);
    for (int i = 0; i < 18; ++i)
        for (int y = 450; y < 480; ++y)
            for (int x = 300 + i * 28; x < 320 + i * 28; ++x) card.m_ppRows[y][x] = 10;
    double at[4][2];
    for (int i = 0; i < 4; ++i) {
        at[i][0] = kFrameCorners[i][0] * 1.5 + shift;
        at[i][1] = kFrameCorners[i][1] * 1.5;
    }
    CRawImage grey = testsupport::WarpCardPhoto(card, 1920, 1080, 8, at, 40), colour;
    grey.GrayToTrueColor(&colour);
    for (int y = 0; y < colour.m_nHeight; ++y)
        for (int x = 0; x < colour.m_nWidth; ++x) {
            unsigned char& blue = colour.m_ppRows[y][3 * x];
            blue = static_cast<unsigned char>(blue * 9 / 10);
        }
    return colour;
}

// The frame in grey (filter 0) reduced to 1280 pixels wide, as the road made it in place before.
void ExpectReducedGrey(const CRawImage& colour, const CRawImage& work) {
    CRawImage expected = colour;
    expected.TrueColorToGray(nullptr, 0);
    CImageScale::ResizeImage(expected, float(1280.0 / 1920));
    ASSERT_EQ(work.m_nWidth, expected.m_nWidth);
    ASSERT_EQ(work.m_nHeight, expected.m_nHeight);
    ASSERT_EQ(work.m_nBitCount, 8);
    for (int y = 0; y < work.m_nHeight; ++y)
        ASSERT_EQ(std::memcmp(work.m_ppRows[y], expected.m_ppRows[y], size_t(work.m_nRowBytes)), 0) << y;
}

TEST_F(ImageProcessCorners, VideoRoadReusesItsWorkImagesFromFrameToFrame) {
    cornertest::PortScope scope;
    scope.recog.script = u"公民";
    ip.SetVideoStreamDetectSideLineMethod(0);
    int v[8], d[8];
    const CRawImage first = LargeColourFrame(0), second = LargeColourFrame(6);
    ASSERT_EQ(ip.LoadImageData(first.m_pBits, 1920, 1080, 24), 1);
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -202);
    ExpectReducedGrey(first, ip.m_imgCornerWork);
    const unsigned char* pixels[4] = {ip.m_imgInput.m_pBits, ip.m_imgFrameGrey.m_pBits, ip.m_imgCornerWork.m_pBits,
                                      ip.m_rtWork.grey.m_pBits};
    // The next frame, the card a few pixels on, is stable and goes through the same pixels.
    ASSERT_EQ(ip.LoadImageData(second.m_pBits, 1920, 1080, 24), 1);
    EXPECT_EQ(ip.RTFindFourConers(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), 2);  // 4 mapped
    ExpectReducedGrey(second, ip.m_imgCornerWork);
    const unsigned char* again[4] = {ip.m_imgInput.m_pBits, ip.m_imgFrameGrey.m_pBits, ip.m_imgCornerWork.m_pBits,
                                     ip.m_rtWork.grey.m_pBits};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(again[i], pixels[i]) << i;
    ASSERT_TRUE(ip.GetDrawCorners(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]));
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(std::hypot(d[2 * i] - kFrameCorners[i][0] * 1.5 - 6, d[2 * i + 1] - kFrameCorners[i][1] * 1.5), 18.0)
            << i;
}

TEST_F(ImageProcessCorners, ConnectedServicesReachTheImageProcessObjects) {
    cornertest::PortScope scope;
    // The shipped services: nothing installed in the card-kind, cropper and locator seams.
    corners::SetRecogPort(nullptr);
    cardkinds::ResetCloudPorts();
    libRURuzuKernal::ResetAutoCropService();
    libRURuzuKernal::SetCardLocatorService(nullptr);
    CRawImage frame = CameraFrame();
    m_gImageProcess.m_vecDrawCorners.clear();  // earlier suites in the process may have drawn some
    int c[8] = {};
    // General-card kind 7 with the locator's threshold: the card's corners in the frame.
    EXPECT_GT(cardkinds::VideoCorners().RTFindFourConers(frame, 856, 540, c), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(std::hypot(c[2 * i] - kFrameCorners[i][0], c[2 * i + 1] - kFrameCorners[i][1]), 12.0) << i;
    // The global object is not involved.
    EXPECT_TRUE(m_gImageProcess.m_vecDrawCorners.empty());
    // The pre-processing steps reach the global object's roads and crop lists.
    CRawImage narrow = cornertest::Grey(50, 2000, 128);
    std::vector<CRawImage> cards(1);
    EXPECT_EQ(libRURuzuKernal::CardLocatorService().IPPTFindFourCorners(cards, &narrow, 0, 896, 569), -140);
    m_gImageProcess.m_vecCropRect = {tagRECT{1, 2, 3, 4}};
    m_gImageProcess.m_vecCropDirect = {2};
    m_gImageProcess.m_vecCropAngle = {0.5f};
    int l = 0, t = 0, r = 0, b = 0, d = 0;
    float a = 0;
    EXPECT_EQ(libRURuzuKernal::AutoCropService().IPGetCropRegion(0, l, t, r, b, d, a), 0);
    EXPECT_EQ(r + d, 5);
    cardkinds::ResetCloudPorts();
    libRURuzuKernal::ResetAutoCropService();
    libRURuzuKernal::SetCardLocatorService(nullptr);
}

// ---- card-kind roads ----

class ImageProcessRoads : public ImageProcessCorners {
protected:
    void SetUp() override {
        ImageProcessCorners::SetUp();
        photo = cornertest::Grey(400, 300, 128);
    }
    void TearDown() override {
        cardkinds::ResetCloudPorts();
        ImageProcessCorners::TearDown();
    }
    CRawImage photo;
    std::vector<CRawImage> list = std::vector<CRawImage>(4);
};

TEST_F(ImageProcessRoads, InputChecksComeBeforeTheKind) {
    CRawImage narrow = cornertest::Grey(50, 2000, 128), none;
    struct Case {
        CRawImage* image;
        int kind, width, height, answer;
        size_t listAfter;
    } cases[] = {
        {&narrow, 0, 896, 569, -140, 4}, {&narrow, 1, 896, 569, -140, 4}, {&none, 0, 896, 569, -101, 4},
        {nullptr, 0, 896, 569, -101, 4}, {&photo, 0, 0, 569, -101, 4},    {&photo, 1, 896, 569, -100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.kind);
        list.resize(4);
        EXPECT_EQ(ip.CloudPTFindCorners(list, c.image, c.kind, c.width, c.height), c.answer);
        EXPECT_EQ(list.size(), c.listAfter);
    }
}

TEST_F(ImageProcessRoads, LocatorGetsHeightFirstAndIdCardsFallBackToThePhotoFinder) {
    // A plain photograph: the licence road finds no card and its answer comes back.
    EXPECT_EQ(ip.CloudPTFindCorners(list, &photo, 5, 896, 569), -5);
    // Kind 0: the locator fails and the photographed ID-card finder looks for the card; a plain
    // photograph has none.
    EXPECT_EQ(ip.CloudPTFindCorners(list, &photo, 0, 896, 569), 0);
    EXPECT_TRUE(list.empty());
    testsupport::IdCardPhotoDesc desc;
    CRawImage card;
    double corners[4][2] = {};
    if (!testsupport::IdCardPhoto(desc, card, corners)) GTEST_SKIP() << "font missing";
    // The locator takes the height first: the temporary card's road crops the card as it lies and
    // the crop is scaled to the width asked for, 896 (569 would have kept it).
    EXPECT_EQ(ip.CloudPTFindCorners(list, &card, 4, 896, 569), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_nWidth, 896);
    EXPECT_EQ(list[0].m_nHeight, 466);
    // On a photographed ID card the card-kind roads find the card themselves (kind 0 the
    // identity-card road, which keeps the card's proportion); the object form sends kinds 0, 2
    // and 3 straight to the photographed ID-card finder, which answers its image count, each
    // image of the size asked for.  It confirms the card's side from its number line, which the
    // image-processing side's reader (a stand-in here: every character reads '1') reads as digits.
    cornertest::ScriptedRecog reader;
    corners::SetRecogPort(&reader);
    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(ip.CloudPTFindCorners(list, &card, kind, 896, 569), 1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].m_nWidth, 896);
        EXPECT_EQ(list[0].m_nHeight, kind == 0 ? 489 : 569);
        EXPECT_EQ(ip.CloudPTFindCorners(ip, list, &card, kind, 896, 569), 1);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].m_nWidth, 896);
        EXPECT_EQ(list[0].m_nHeight, 569);
    }
    corners::ResetCornerPorts();
    EXPECT_EQ(ip.CloudPTFindCorners(ip, list, &photo, 4, 896, 569), -100);
    // Kind 13 with a failing locator asks the passport finder; its answer 0 hands back the
    // corrected copy.
    EXPECT_EQ(ip.CloudPTFindCorners(list, &photo, 13, 896, 569), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].IsEmpty());
}

TEST_F(ImageProcessRoads, OutsideLocatorRoadsRefuseKindsAndUnpreparedLocators) {
    const wchar_t* dir = L"/nonexistent/";
    EXPECT_EQ(ip.CloudPTFindCornersDL(dir, list, &photo, 0, 896, 569), -100);
    EXPECT_EQ(ip.CloudPTFindCornersDL(dir, list, nullptr, 0, 896, 569), -101);
    EXPECT_EQ(ip.CloudPTFindEightCornersDL(dir, list, &photo, 1, 896, 569, 1, 2, 0, L""), -100);
    EXPECT_EQ(ip.PhonePTFindCornersObjDetect(dir, &photo, 5, 896, 569), -100);
    EXPECT_EQ(ip.CloudPTFindCornersObjDetect(dir, list, &photo, 4, 896, 569), -100);
    int v[8] = {};
    std::vector<unsigned char> pixels(size_t(400) * 1000, 128);
    EXPECT_EQ(ip.VATCloud(pixels.data(), 399, 1000, 8, 1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), -140);
    EXPECT_EQ(ip.CloudHCPFindCorners(pixels.data(), 99, 1000, 8, 1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]),
              -140);
}

TEST_F(ImageProcessRoads, CropPositionsAreHandedOutOnceWhenComplete) {
    std::vector<int> out = {42};
    ip.m_vecCropPos.assign(8, 1);
    EXPECT_EQ(ip.GetCropPos(out), 0);
    EXPECT_EQ(out, std::vector<int>{42});
    EXPECT_TRUE(ip.m_vecCropPos.empty());
    ip.m_vecCropPos.assign(9, 2);
    EXPECT_EQ(ip.GetCropPos(out), 1);
    EXPECT_EQ(out.size(), 9u);
    EXPECT_EQ(ip.GetCropPos(out), 0);
    int x[8] = {};
    EXPECT_EQ(ip.GetCloudPTFourCorners(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7]), 0);
}

}  // namespace

namespace {

TEST_F(ImageProcessCorners, StillRoadFailureClearsTheConfirmedRegion) {
    // A blank frame has no side lines (-104); on the card the lines are found but the front
    // check fails, the reader reading no key characters (-139).  Either failure clears the
    // outputs and the confirmed region.
    cornertest::PortScope scope;
    const CRawImage card = CameraFrame();
    const CRawImage blank = cornertest::Grey(1280, 720, 40);
    for (const auto& [frame, answer] : {std::pair<const CRawImage*, int>{&blank, -104}, {&card, -139}}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(ip.LoadImageData(frame->m_pBits, 1280, 720, 8), 1);
        ip.SetROI(200, 80, 1080, 650);
        ip.m_rcConfirm = tagRECT{1, 2, 3, 4};
        int v[8] = {5, 5, 5, 5, 5, 5, 5, 5};
        EXPECT_EQ(ip.FindRURuzuCorners(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]), answer);
        for (int x : v) EXPECT_EQ(x, 0);
        EXPECT_EQ(ip.m_rcConfirm.right, 0);
        EXPECT_EQ(CImageProcess::m_nPixFalseNum, 0);  // not gated
    }
}

}  // namespace
