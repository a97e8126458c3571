// The image-processing object: intake, setters, the reset of its locator adapters, the
// side-line confirmation with its miss counter and region checks, the image checks and the
// automatic and photo-side crops with their mapping back.
#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxImages.h"
#include "IdCardPhoto.h"
#include "SyntheticCard.h"
#include "OutsideLibraries.h"
#include "crop/AutoCrop.h"
#include "detect/ImageScale.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"
#include "ipapi/SideCheckPorts.h"

namespace {

// Scripted checks: the detector finds lines when `found` (corners as given), every check
// answers as scripted and each call is logged.
class ScriptedChecks : public ipapi::SideCheckPort {
public:
    bool DetectFrameLine(CQXLineDetector&, int method, unsigned char** rows, int width, int, tagRECT, double scale,
                         int marginDivisor, int* status, LIINE_INFO*, int (*corners)[2]) override {
        log.push_back("lines " + std::to_string(method) + " " + std::to_string(marginDivisor) + " " +
                      std::to_string(width) + (rows ? "" : " no-rows"));
        lastScale = scale;
        EXPECT_EQ(status[0], -1);
        if (found)
            for (int i = 0; i < 4; ++i) {
                corners[i][0] = quad[i][0];
                corners[i][1] = quad[i][1];
            }
        return found;
    }
    int ConfirmSide(CRawImage&, tagRECT, int marginDivisor, tagRECT& rect, float& value, bool& rotated, bool force,
                    bool halfTurn) override {
        log.push_back("side " + std::to_string(marginDivisor) + (force ? " forced" : "") + (halfTurn ? " half" : "") +
                      " " + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
                      std::to_string(rect.right) + "," + std::to_string(rect.bottom));
        value = 0.75f;
        rotated = sideRotated;
        return sideAnswer;
    }
    int ConfirmSideCorners(CRawImage&, tagRECT, int (*corners)[2], int marginDivisor, float& value) override {
        log.push_back("side-corners " + std::to_string(marginDivisor));
        for (int i = 0; i < 4; ++i) {
            corners[i][0] = quad[i][0];
            corners[i][1] = quad[i][1];
        }
        value = 0.5f;
        return sideAnswer;
    }
    int DetectValid(CRawImage&, tagRECT rect, int method, float& value, bool& rotated, bool halfTurn) override {
        log.push_back("valid " + std::to_string(method) + (halfTurn ? " half" : "") + " " + std::to_string(rect.left));
        value = 0.0f;
        rotated = true;
        return 3;
    }
    int DetectLightspot(CRawImage&, tagRECT search, tagRECT& out) override {
        log.push_back("spot " + std::to_string(search.left));
        out = spot;
        return spotFound;
    }
    int CalculateSkew(CRawImage& binary, double& angle) override {
        log.push_back("skew " + std::to_string(binary.m_nWidth) + "x" + std::to_string(binary.m_nHeight) + " " +
                      std::to_string(binary.m_nBitCount));
        angle = 0.125;
        return 1;
    }
    int Evaluelate(CRawImage& image, int parameter) override { return image.m_nBitCount * 100 + parameter; }

    bool found = false;
    int quad[4][2] = {{10, 20}, {300, 22}, {302, 200}, {12, 198}};
    int sideAnswer = 0;
    bool sideRotated = false;
    int spotFound = 0;
    tagRECT spot{};
    double lastScale = 0;
    std::vector<std::string> log;
};

class ImageProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ipapi::SetSideCheckPort(&checks);
        CImageProcess::ResetShared();
        CIPRecog::ResetState();
    }
    void TearDown() override {
        ipapi::ResetSideCheckPort();
        CImageProcess::ResetShared();
        CIPRecog::ResetState();
        CAutoCrop::ResetVerification();
        ResetLocatorAdapters();
    }
    // A packed pixel block of width x height at bitCount with padded rows, every byte `value`.
    static std::vector<unsigned char> Block(int width, int height, int bitCount, unsigned char value = 128) {
        return std::vector<unsigned char>(size_t(CDib::RowBytesFor(width, bitCount)) * height, value);
    }
    ScriptedChecks checks;
    CImageProcess process;
};

TEST_F(ImageProcessTest, LoadImageDataCopiesPaddedRowsAndFailsCleanly) {
    // 10 pixels of 24 bits make rows of 32 bytes: the caller's block must use that stride.
    std::vector<unsigned char> block = Block(10, 3, 24, 0);
    for (int y = 0; y < 3; ++y) block[size_t(y) * 32] = static_cast<unsigned char>(10 + y);
    ASSERT_EQ(process.LoadImageData(block.data(), 10, 3, 24), 1);
    EXPECT_EQ(process.m_imgInput.m_nRowBytes, 32);
    EXPECT_EQ(process.m_imgInput.m_nXDpi, 300);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(process.m_imgInput.m_ppRows[y][0], 10 + y);

    // The next frame of the same size is copied into the same pixels, its padding cleared even
    // where the caller's block holds other bytes there.
    const unsigned char* pixels = process.m_imgInput.m_pBits;
    std::vector<unsigned char> next = Block(10, 3, 24, 0xA5);
    ASSERT_EQ(process.LoadImageData(next.data(), 10, 3, 24), 1);
    EXPECT_EQ(process.m_imgInput.m_pBits, pixels);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(process.m_imgInput.m_ppRows[y][29], 0xA5);
        EXPECT_EQ(process.m_imgInput.m_ppRows[y][30], 0);
        EXPECT_EQ(process.m_imgInput.m_ppRows[y][31], 0);
    }
    // Another size or depth takes the new geometry.
    ASSERT_EQ(process.LoadImageData(next.data(), 9, 3, 8), 1);
    EXPECT_EQ(process.m_imgInput.m_nRowBytes, 12);
    EXPECT_EQ(process.m_imgInput.m_ppRows[2][8], 0xA5);
    EXPECT_EQ(process.m_imgInput.m_ppRows[2][9], 0);

    // A null block unloads what was there.
    EXPECT_EQ(process.LoadImageData(nullptr, 10, 3, 24), 0);
    EXPECT_TRUE(process.m_imgInput.IsEmpty());
    ASSERT_EQ(process.LoadImageData(block.data(), 10, 3, 24), 1);
    EXPECT_EQ(process.LoadImageData(block.data(), 0, 3, 24), 0);
    EXPECT_TRUE(process.m_imgInput.IsEmpty());
    EXPECT_EQ(process.LoadImageData(block.data(), 10, 3, 16), 0);
}

TEST_F(ImageProcessTest, SettersStoreWhatTheyAreGiven) {
    const int types[][2] = {{1, 4}, {2, 5}, {3, 0}, {0, 0}, {-1, 0}};
    for (const auto& t : types) {
        EXPECT_EQ(process.SetRURuzuType(t[0]), 0);
        EXPECT_EQ(process.m_nRURuzuType, t[1]) << t[0];
    }
    for (int kind : {0, 1, 2, 3, 6}) EXPECT_EQ(process.SetVideoStreamDetectSideLineMethod(kind), 0);
    EXPECT_EQ(process.SetVideoStreamDetectSideLineMethod(5), -1);
    EXPECT_EQ(process.m_nVideoKind, 5);

    EXPECT_EQ(process.SetParameter(1, 1, 0), 0);
    EXPECT_FALSE(CAutoCrop::m_bIsVerification);
    process.SetParameter(0, 7, 0);
    EXPECT_TRUE(CAutoCrop::m_bIsVerification);

    process.SetROI(1, 2, 3, 4);
    EXPECT_TRUE(process.m_bROISet);
    process.SetMinROI_Ratio(-0.5, 0.2, 1.5, 0.9);
    EXPECT_EQ(process.m_dMinROIRatio[0], 0.0);
    EXPECT_EQ(process.m_dMinROIRatio[2], 1.0);
    EXPECT_EQ(process.m_dMinROIRatio[3], 0.9);

    process.SetSubKernalTypeTY(4);
    EXPECT_EQ(CIPRecog::m_nKernalSubType, 17);
    process.SetCardOrBCPlatform(1);
    EXPECT_EQ(CIPRecog::m_currPlatform, 1u);
    wchar_t dir[] = L"/engine/";
    process.SetKernalDirectory(dir);
    EXPECT_EQ(CIPRecog::m_currPlatform, 0u);
    EXPECT_STREQ(CIPRecog::lpInstallDir, "/engine/");
}

TEST_F(ImageProcessTest, ResetInitFreesOnlyTheEightCornerModel) {
    CCornerModelAdapter::SetLibraryPath(testsupport::StubFolder("cornermodel") + "libdeepkernel.so");
    ASSERT_EQ(process.m_EightCornersCrop.InitEightCornersLocate(1, 2, L"/m/", L"", false, 0), 0);
    ASSERT_EQ(process.m_FourCornersCrop.InitFourCornersLocate(3, 4, L"/m/", L"", false, 0), 0);
    auto calls = reinterpret_cast<const char* (*)()>(
        dlsym(process.m_FourCornersCrop.m_hLibrary.Handle(), "CornerStubCalls"));
    ASSERT_NE(calls, nullptr);

    process.ResetInit();
    EXPECT_TRUE(process.m_EightCornersCrop.m_vecModelKey.empty());
    EXPECT_FALSE(process.m_EightCornersCrop.m_hLibrary.IsOpen());
    // The four-corner model is still there and runs without being prepared again.
    CRawImage colour;
    colour.Init(8, 8, 24, 300);
    int out[10] = {};
    EXPECT_EQ(process.m_FourCornersCrop.ProcessFourCornersLocate(colour, 3, 4, out), 0);
    EXPECT_EQ(process.m_EightCornersCrop.ProcessEightCornersLocate(colour, 1, 2, out), 2);
    EXPECT_EQ(std::string(calls()), "init ep 1 2 /m/DLKernel/\ninit fu 3 4 /m/DLKernel/\nuninit ep 1 2\n"
                                    "recognize fu 3 4 8x8 24 first 0\n");
    process.m_FourCornersCrop.Free();
}

// ---- side-line confirmation ----

TEST_F(ImageProcessTest, TenthIdCardMissForcesTheSideCheck) {
    std::vector<unsigned char> block = Block(40, 30, 8);
    process.SetDetectSideLineMethod(0);
    float a1 = 9, a2 = 9, a3 = 9, a4 = 9;
    for (int miss = 1; miss <= 9; ++miss) EXPECT_EQ(process.ConfirmSideLine(block.data(), 40, 30, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(CImageProcess::m_nCount, 9);
    EXPECT_EQ(checks.log.size(), 9u);  // detector runs only
    // Bad blocks run nothing; a depth the detectors cannot read counts as a blank image.
    EXPECT_EQ(process.ConfirmSideLine(nullptr, 40, 30, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 0, 30, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(CImageProcess::m_nCount, 9);
    EXPECT_EQ(checks.log.size(), 9u);
    CImageProcess::m_nCount = 8;
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 40, 30, 1, a1, a2, a3, a4), 0);
    EXPECT_EQ(checks.log.back(), "lines 0 8 40");
    EXPECT_EQ(CImageProcess::m_nCount, 9);
    checks.log.clear();
    checks.sideAnswer = 2;  // the forced check confirms: result 1 though no lines were found
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 40, 30, 8, a1, a2, a3, a4), 1);
    EXPECT_EQ(checks.log, (std::vector<std::string>{"lines 0 8 40", "side 8 forced 0,0,0,0"}));
    EXPECT_EQ(CImageProcess::m_nCount, 0);
    EXPECT_EQ(a1, 0.0f);
    EXPECT_EQ(a2, 0.0f);
    EXPECT_EQ(a3, 0.0f);
    EXPECT_EQ(a4, 0.75f);
    EXPECT_EQ(checks.lastScale, 0.4);
}

TEST_F(ImageProcessTest, MarginDivisorFollowsColourAndMethod) {
    struct Case {
        int method, bitCount;
        bool loaded;
        int divisor;
    } cases[] = {{0, 24, false, 16}, {0, 8, false, 8}, {3, 24, false, 8}, {1, 24, false, 16},
                 {7, 24, false, 16}, {0, 24, true, 16}, {3, 24, true, 8}, {2, 8, true, 8}};
    for (const Case& c : cases) {
        std::vector<unsigned char> block = Block(40, 30, c.bitCount);
        process.SetDetectSideLineMethod(c.method);
        checks.log.clear();
        float a = 0, b = 0, d = 0, e = 0;
        if (c.loaded) {
            ASSERT_EQ(process.LoadImageData(block.data(), 40, 30, c.bitCount), 1);
            process.ConfirmSideLine(c.bitCount == 24 ? 1 : 0, a);
        } else {
            process.ConfirmSideLine(block.data(), 40, 30, c.bitCount, a, b, d, e);
        }
        ASSERT_FALSE(checks.log.empty());
        EXPECT_EQ(checks.log[0], "lines " + std::to_string(c.method) + " " + std::to_string(c.divisor) + " 40")
            << c.method << " " << c.bitCount << " " << c.loaded;
    }
}

TEST_F(ImageProcessTest, FoundLinesGiveTheInnerRectangleAndTheRegionCheck) {
    std::vector<unsigned char> block = Block(400, 300, 8);
    checks.found = true;
    process.SetDetectSideLineMethod(1);
    float a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 400, 300, 8, a1, a2, a3, a4), 1);
    int l, t, r, b;
    process.GetConfirmRegion(l, t, r, b);
    EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({12, 22, 300, 198}));

    process.m_bDetectRegionValid = true;
    process.m_bDetect180Rotate = true;
    checks.log.clear();
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 400, 300, 8, a1, a2, a3, a4), 3);
    EXPECT_EQ(checks.log.back(), "valid 1 half 12");
    EXPECT_TRUE(process.m_bRotateConfirmRegion);

    // Method 0: the side check runs on every find, and its rejection answers 0.
    process.SetDetectSideLineMethod(0);
    CImageProcess::m_nCount = 5;
    checks.sideAnswer = 1;
    checks.log.clear();
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 400, 300, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(checks.log, (std::vector<std::string>{"lines 0 8 400", "side 8 half 12,22,300,198"}));
    EXPECT_EQ(CImageProcess::m_nCount, 0);
}

TEST_F(ImageProcessTest, LoadedFormNeedsAnImageAndMethodFiveReadsTheCodeLine) {
    float out = 3;
    EXPECT_EQ(process.ConfirmSideLine(1, out), 0);
    EXPECT_TRUE(checks.log.empty());
    std::vector<unsigned char> block = Block(50, 40, 1, 0);
    ASSERT_EQ(process.LoadImageData(block.data(), 50, 40, 1), 1);
    process.SetDetectSideLineMethod(5);
    EXPECT_EQ(process.ConfirmSideLine(0, out), 0);
    EXPECT_TRUE(checks.log.empty());  // the code detector, not the line detector
}

TEST_F(ImageProcessTest, IdSideCheckOnPixelsGivesTheMidpointRectangle) {
    std::vector<unsigned char> block = Block(304, 202, 24);
    process.m_rcConfirm = tagRECT{1, 1, 1, 1};
    float angle = 0;
    EXPECT_EQ(process.ConfirmSideByID(block.data(), 304, 202, 24, angle), 0);
    EXPECT_EQ(process.m_rcConfirm.left, 1);
    checks.sideAnswer = 1;
    EXPECT_EQ(process.ConfirmSideByID(block.data(), 304, 202, 24, angle), 1);
    // (10 + 12) / 2, (20 + 22) / 2, min((300 + 302) / 2, 299), min((200 + 198) / 2, 197)
    EXPECT_EQ(process.m_rcConfirm.left, 11);
    EXPECT_EQ(process.m_rcConfirm.top, 21);
    EXPECT_EQ(process.m_rcConfirm.right, 299);
    EXPECT_EQ(process.m_rcConfirm.bottom, 197);
    EXPECT_EQ(angle, 0.5f);
    EXPECT_EQ(checks.log.back(), "side-corners 8");
}

// ---- image checks ----

TEST_F(ImageProcessTest, SkewIsMeasuredAtHalfSizeFromAMillionAndTenThousandPixels) {
    for (int height : {1009, 1010}) {
        std::vector<unsigned char> block = Block(1000, height, 1, 0);
        std::vector<unsigned char*> rows;
        for (int y = 0; y < height; ++y) rows.push_back(block.data() + size_t(y) * CDib::RowBytesFor(1000, 1));
        float angle = 0;
        EXPECT_EQ(process.SkewImage(rows.data(), 1000, height, 1, angle, 6), 0);
        EXPECT_FLOAT_EQ(angle, 0.125f);
    }
    EXPECT_EQ(checks.log, (std::vector<std::string>{"skew 1000x1009 1", "skew 500x505 1"}));
}

TEST_F(ImageProcessTest, EvaluateBinaryAndTextDirectionRefuseBadInput) {
    std::vector<unsigned char> block = Block(20, 10, 8);
    std::vector<unsigned char*> rows(10);
    for (int y = 0; y < 10; ++y) rows[y] = block.data() + size_t(y) * 20;
    EXPECT_EQ(process.EvaluateBinary(rows.data(), 20, 10, 8, 3), 803);
    EXPECT_EQ(process.EvaluateBinary(nullptr, 20, 10, 8, 3), -1);
    EXPECT_EQ(process.EvaluateBinary(rows.data(), 20, 0, 8, 3), -1);

    int direction = 5;
    EXPECT_EQ(process.JudgeTextDirect(block.data(), 20, 10, 8, 4, direction), 1);
    EXPECT_EQ(direction, 0);
    direction = 5;
    EXPECT_EQ(process.JudgeTextDirect(nullptr, 20, 10, 8, 1, direction), 0);
    EXPECT_EQ(direction, 0);
}

TEST_F(ImageProcessTest, SideLinesOfAPlainImageAreAllMissing) {
    int v[16];
    EXPECT_FALSE(process.GetSideLine(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                     v[13], v[14], v[15]));
    std::vector<unsigned char> block = Block(200, 150, 8, 140);
    ASSERT_EQ(process.LoadImageData(block.data(), 200, 150, 8), 1);
    for (int& x : v) x = 7;
    EXPECT_FALSE(process.GetSideLine(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                     v[13], v[14], v[15]));
    for (int x : v) EXPECT_EQ(x, -1);
}

TEST_F(ImageProcessTest, GlareSpotNeedsASearchRectangleAroundTheRegionOfInterest) {
    std::vector<unsigned char> block = Block(200, 150, 8);
    int l = 0, t = 0, r = 200, b = 150;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // nothing loaded
    ASSERT_EQ(process.LoadImageData(block.data(), 200, 150, 8), 1);
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // no region of interest
    process.SetROI(50, 40, 150, 110);
    l = 60;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // does not contain it
    EXPECT_TRUE(checks.log.empty());

    struct Case {
        tagRECT spot;
        int answer;
    } cases[] = {{{150, 110, 160, 120}, 1}, {{151, 20, 170, 30}, 2}, {{0, 0, 10, 10}, 2}};
    for (const Case& c : cases) {
        l = 0, t = 0, r = 200, b = 150;
        checks.spotFound = 1;
        checks.spot = c.spot;
        EXPECT_EQ(process.DetectLightspot(l, t, r, b), c.answer);
        EXPECT_EQ(l, c.spot.left);
        EXPECT_EQ(b, c.spot.bottom);
    }
    checks.spotFound = 0;
    l = 0, t = 0, r = 200, b = 150;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), 0);
    EXPECT_EQ(r, 200);
}

// ---- automatic crop and photo-side crop ----

TEST(ImageProcessCrop, WorkingScaleByKindAndPixelCount) {
    struct Case {
        int kind;
        long long n;
        float factor;
    } cases[] = {{0, 16000000, 0.25f}, {0, 15009999, 0.3f}, {3, 10009999, 0.4f}, {4, 7009999, 0.5f},
                 {5, 5009999, 0.6f},   {6, 3009999, 0.9f},  {0, 2009999, 1.0f},  {0, 800000, 1.0f},
                 {0, 799999, 1.5f},    {2, 5010000, 0.5f},  {2, 15010000, 0.5f}, {1, 5009999, 1.0f},
                 {7, 100, 1.0f},       {7, 20000000, 1.0f}, {-1, 100, 1.0f}};
    for (const Case& c : cases) EXPECT_EQ(ipapi::AutoCropScale(c.kind, c.n), c.factor) << c.kind << " " << c.n;
}

TEST(ImageProcessCrop, RectanglesMapBackInsideTheCallersImage) {
    tagRECT r{10, 20, 1000, 700};
    ipapi::MapCropBack(r, 0.25f, 4000, 4000);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.right, 3999);
    EXPECT_EQ(r.bottom, 2800);
    // 0.3 divides as single precision: 300 / 0.300000012 = 999.99996 truncates to 999, 3 to 9.
    tagRECT s{0, 3, 300, 30};
    ipapi::MapCropBack(s, 0.3f, 5000, 5000);
    EXPECT_EQ(s.left, 1);
    EXPECT_EQ(s.top, 9);
    EXPECT_EQ(s.right, 999);
    EXPECT_EQ(s.bottom, 99);
}

TEST_F(ImageProcessTest, AutoCropOfAnUnknownKindFailsWithEmptyLists) {
    std::vector<unsigned char> block = Block(120, 90, 8, 255);
    std::vector<unsigned char*> rows(90);
    for (int y = 0; y < 90; ++y) rows[y] = block.data() + size_t(y) * 120;
    process.m_vecCropRect.assign(2, tagRECT{});
    int count = -1;
    bool flag = false;
    EXPECT_EQ(process.AutoCropImage(rows.data(), 120, 90, 8, 7, count, flag), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(process.m_vecCropRect.empty());
    EXPECT_EQ(CIPRecog::m_nKernalSubType, 7);

    count = -1;
    flag = false;
    EXPECT_EQ(process.AutoCropImage(rows.data(), 0, 90, 8, 0, count, flag), 0);
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(flag);
    int l, t, r, b, d;
    float a = 1;
    EXPECT_EQ(process.GetCropRegion(0, l, t, r, b, d, a), 0);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(a, 0.0f);
}

TEST_F(ImageProcessTest, CropPostProcessTurnsEachCropByItsDirection) {
    // A 200 x 100 page whose pixel (x, y) is x / 2 + y (mod 256).
    CRawImage page;
    page.Init(200, 100, 8, 300);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) page.m_ppRows[y][x] = static_cast<unsigned char>(x / 2 + y);
    process.m_vecCropRect = {{10, 20, 50, 40}, {10, 20, 50, 40}, {10, 20, 50, 40}, {10, 20, 50, 40}};
    process.m_vecCropDirect = {1, 3, 2, 9};
    process.m_vecCropAngle = {0.0f, 0.6f, 0.0f, 0.2f};  // outside the window, or a code without turn
    process.CropPostProcess(page, true);
    ASSERT_EQ(process.m_vecCropImage.size(), 4u);
    const CRawImage& plain = process.m_vecCropImage[0];
    const CRawImage& half = process.m_vecCropImage[1];
    const CRawImage& quarter = process.m_vecCropImage[2];
    ASSERT_EQ(plain.m_nWidth, 40);
    ASSERT_EQ(plain.m_nHeight, 20);
    EXPECT_EQ(plain.m_ppRows[0][0], 10 / 2 + 20);
    ASSERT_EQ(half.m_nWidth, 40);
    EXPECT_EQ(half.m_ppRows[19][39], plain.m_ppRows[0][0]);  // turned a half turn
    EXPECT_EQ(quarter.m_nWidth, 20);
    EXPECT_EQ(quarter.m_nHeight, 40);
    EXPECT_EQ(process.m_vecCropImage[3].m_ppRows[5][5], plain.m_ppRows[5][5]);

    std::vector<unsigned char> pixels(size_t(40) * 20);
    std::vector<unsigned char*> rows(20);
    for (int y = 0; y < 20; ++y) rows[y] = pixels.data() + size_t(y) * 40;
    int w, h, bits;
    bool turned = false;
    EXPECT_EQ(process.GetCropImage(1, rows.data(), w, h, bits, turned), 0);
    EXPECT_EQ(std::vector<int>({w, h, bits}), std::vector<int>({40, 20, 8}));
    EXPECT_TRUE(turned);
    EXPECT_EQ(pixels[size_t(19) * 40 + 39], plain.m_ppRows[0][0]);
    EXPECT_EQ(process.GetCropImage(4, rows.data(), w, h, bits, turned), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(process.GetConfirmImage(rows.data(), w, h, bits), 0);
}

TEST_F(ImageProcessTest, PlainSideLineFormsUseDivisorSixteenAndTheMidpointRectangle) {
    std::vector<unsigned char> block = Block(400, 300, 8);
    checks.found = true;
    process.SetDetectSideLineMethod(3);  // no business-card form here: the general detector
    float a1, a2, a3, a4;
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 400, 300, a1, a2, a3, a4), 1);
    EXPECT_EQ(checks.log, (std::vector<std::string>{"lines 0 16 400"}));
    EXPECT_EQ(process.m_rcConfirm.left, 11);
    EXPECT_EQ(process.m_rcConfirm.right, 301);
    EXPECT_EQ(process.m_rcConfirm.bottom, 199);
    std::vector<unsigned char*> rows(300);
    for (int y = 0; y < 300; ++y) rows[y] = block.data() + size_t(y) * 400;
    process.SetDetectSideLineMethod(2);
    checks.found = false;
    EXPECT_EQ(process.ConfirmSideLineEx(rows.data(), 400, 300, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(checks.log.back(), "lines 2 16 400");

    const int subTypes[][2] = {{0, 18}, {1, 7}, {2, 12}, {4, 18}, {5, 18}, {6, 17}, {7, 7}, {8, 7}, {-2, 7}};
    for (const auto& k : subTypes) {
        process.SetSubKernalTypeVS(k[0]);
        EXPECT_EQ(CIPRecog::m_nKernalSubType, k[1]) << k[0];
    }
}

TEST_F(ImageProcessTest, PhotoSideOfASmallImageIsTheWholeImage) {
    std::vector<unsigned char> block = Block(99, 2000, 8);
    EXPECT_EQ(process.ConfirmPhotoSide(nullptr, 99, 2000, 8), -1);
    EXPECT_EQ(process.ConfirmPhotoSide(block.data(), 99, 2000, 8), -2);
    int l, t, r, b, d;
    float a;
    EXPECT_EQ(process.GetConfirmPhotoInfo(l, t, r, b, d, a), 1);
    EXPECT_EQ(std::vector<int>({l, t, r, b, d}), std::vector<int>({0, 0, 99, 2000, 0}));
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(process.GetCropRegion(1, l, t, r, b, d, a), 0);  // only one entry
    EXPECT_EQ(l, -1);

    // Any side-line method but 3 runs no photo road: 0 and empty lists.
    std::vector<unsigned char> big = Block(200, 200, 8);
    process.SetDetectSideLineMethod(0);
    EXPECT_EQ(process.ConfirmPhotoSide(big.data(), 200, 200, 8), 0);
    EXPECT_EQ(process.GetConfirmPhotoInfo(l, t, r, b, d, a), 0);
}

}  // namespace

namespace {

// A rendered ID card on a page of 800,000 pixels is cropped as it is; on one of 799,999 pixels
// (1000 x 799: 799,000) at 1.5 times the size, and comes back in the page's coordinates as the
// cropper found it on the enlarged copy.
TEST(ImageProcessCrop, IdCardPhotoIsCroppedAtItsWorkingSizeAndMappedBack) {
    for (int height : {800, 799}) {
        testsupport::IdCardPhotoDesc desc;
        desc.pageHeight = height;
        CRawImage page;
        double corners[4][2];
        if (!testsupport::IdCardPhoto(desc, page, corners)) GTEST_SKIP() << "DejaVu Sans is not installed";
        std::vector<unsigned char*> rows(page.m_ppRows, page.m_ppRows + page.m_nHeight);
        CImageProcess process;
        int count = 0;
        bool flag = false;
        const long found = process.AutoCropImage(rows.data(), page.m_nWidth, page.m_nHeight, 8, 0, count, flag);

        const float factor = height == 800 ? 1.0f : 1.5f;
        CRawImage working = page;
        if (factor != 1.0f) CImageScale::ImageScale(page, working, factor, factor, 1);
        CAutoCrop direct;
        EXPECT_EQ(found, direct.AutoCrop(working, 0) ? 1 : 0);
        ASSERT_EQ(size_t(count), direct.m_vecCropRect.size());
        ASSERT_EQ(count, 1) << height;
        tagRECT expected = direct.m_vecCropRect[0];
        if (factor != 1.0f) ipapi::MapCropBack(expected, factor, page.m_nWidth, page.m_nHeight);
        int l, t, r, b, d;
        float a;
        process.GetCropRegion(0, l, t, r, b, d, a);
        EXPECT_EQ(std::vector<long>({l, t, r, b}), std::vector<long>({long(expected.left), long(expected.top),
                                                                     long(expected.right), long(expected.bottom)}));
        EXPECT_EQ(d, direct.m_vecDirect[0]);
        // Unscaled, the card is found within a few pixels; the enlarged copy is the cropper's
        // affair (printed below).
        if (factor == 1.0f) {
            EXPECT_NEAR(l, desc.card.left, 12);
            EXPECT_NEAR(b, desc.card.bottom, 12);
        }
        std::printf("page 1000 x %d: card (200 150 740 %ld) cropped as (%d %d %d %d)\n", height,
                    long(desc.card.bottom), l, t, r, b);
    }
}

}  // namespace

namespace {

// The line detectors themselves (no scripted checks): a card of 686 x 432 pixels on a white
// page is confirmed with its inner rectangle.
TEST(ImageProcessSideLines, RealDetectorConfirmsACardOnAPage) {
    const double corners[4][2] = {{160, 120}, {845, 132}, {153, 551}, {838, 563}};  // TL, TR, BL, BR
    CRawImage page = testsupport::RenderCardPhoto(1000, 700, 8, 686, 432, corners);
    ASSERT_FALSE(page.IsEmpty());
    std::vector<unsigned char> block(size_t(page.m_nRowBytes) * 700);
    for (int y = 0; y < 700; ++y) std::copy(page.m_ppRows[y], page.m_ppRows[y] + page.m_nRowBytes,
                                            block.begin() + ptrdiff_t(y) * page.m_nRowBytes);
    CImageProcess process;
    process.SetROI(150, 110, 850, 570);
    process.SetMinRegionInfo(300, 200, 686.0 / 432.0);
    process.SetDetectSideLineMethod(7);
    float a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    ASSERT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 1);
    int l, t, r, b;
    process.GetConfirmRegion(l, t, r, b);
    // Inner rectangle: max of the left xs, max of the top ys, min of the right xs, min of the
    // bottom ys, within the detector's 3 pixels.
    EXPECT_NEAR(l, 160, 3);
    EXPECT_NEAR(t, 132, 3);
    EXPECT_NEAR(r, 838, 3);
    EXPECT_NEAR(b, 551, 3);
    EXPECT_NEAR(std::fabs(a1), 90 - std::atan(7.0 / 431) * 180 / M_PI, 0.3);
}

// Without scripted checks the binarisation judgement is the corner checks' own: a page of clean
// text lines is usable, the same page with specks beside every character is not.
TEST(ImageProcessSideLines, BinarisationJudgementIsTheCornerChecks) {
    const auto page = [](bool specks) {
        std::vector<tagRECT> boxes;
        for (int line = 0; line < 6; ++line) {
            const int top = 40 + 55 * line;
            for (int i = 0; i < 15; ++i) boxes.push_back(testsupport::Rect(40 + 16 * i, top, 50 + 16 * i, top + 20));
            for (int i = 0; specks && i < 80; ++i) {
                const int x = 300 + 6 * (i % 40), y = top + 4 + 6 * (i / 40);
                boxes.push_back(testsupport::Rect(x, y, x + 2, y + 2));
            }
        }
        CRawImage binary = testsupport::BinaryWithBoxes(600, 400, boxes);
        CRawImage grey;
        binary.BinToGray(&grey);
        return grey;
    };
    ipapi::ResetSideCheckPort();
    CImageProcess process;
    for (bool specks : {false, true}) {
        CRawImage grey = page(specks);
        EXPECT_EQ(process.EvaluateBinary(grey.m_ppRows, 600, 400, 8, 7), specks ? 0 : 1) << specks;
    }
}

}  // namespace
