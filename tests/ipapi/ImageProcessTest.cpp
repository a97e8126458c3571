// The image-processing object: intake, setters, the reset of its locator adapters, the
// side-line confirmation with its miss counter and region checks, the image checks and the
// automatic and photo-side crops with their mapping back.  The checks are the real detectors and
// corner checks, on drawn cards and number lines.
#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoxImages.h"
#include "IdCardPhoto.h"
#include "SyntheticCard.h"
#include "OutsideLibraries.h"
#include "corners/ConfirmSideByID.h"
#include "corners/DetectRegionValid.h"
#include "corners/EvaluateBinary.h"
#include "corners/SkewCalculate.h"
#include "crop/AutoCrop.h"
#include "detect/ImageScale.h"
#include "detect/QXLineDetector.h"
#include "ipapi/IPRecog.h"
#include "ipapi/ImageProcess.h"

namespace {

using testsupport::Rect;

// A white 1000 x 700 page with a plain card of grey 110 at kCard (right and bottom exclusive) and,
// when asked, an identity-number line of 18 black blocks (12 x 24, 18 apart, each `drop` rows
// below the one before) from (393, 484): the card that line stands for is about kCard.
const tagRECT kCard = Rect(150, 120, 850, 580);
// The card's edges lie 60 and 40 pixels outside this region: inside the search bands of a
// margin divisor of 8 (72 and 47 pixels), outside those of 16 (36 and 23).
const tagRECT kRoi = Rect(210, 160, 790, 540);
// The card's proportion, which the general and driving-licence detectors hold a frame to.
constexpr double kCardRatio = 700.0 / 460.0;

CRawImage CardPage(int bitCount, bool numberLine = false, int drop = 0) {
    CRawImage grey;
    grey.Init(1000, 700, 8, 300);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 1000; ++x) {
            const bool card = x >= kCard.left && x < kCard.right && y >= kCard.top && y < kCard.bottom;
            grey.m_ppRows[y][x] = card ? 110 : 255;
        }
    for (int i = 0; numberLine && i < 18; ++i)
        for (int y = 484 + drop * i; y < 508 + drop * i; ++y)
            for (int x = 393 + 18 * i; x < 405 + 18 * i; ++x) grey.m_ppRows[y][x] = 0;
    if (bitCount == 8) return grey;
    CRawImage colour;
    grey.GrayToTrueColor(&colour);
    return colour;
}

// A white 1000 x 700 page holding only the number line of 18 blocks from (300, 500): the card it
// stands for is about (57, 136, 746, 582), and no frame line is near any side of kIdRoi.
const tagRECT kIdRoi = Rect(57, 128, 746, 582);
CRawImage NumberLinePage() {
    std::vector<tagRECT> boxes;
    for (int i = 0; i < 18; ++i) boxes.push_back(Rect(300 + 18 * i, 500, 312 + 18 * i, 524));
    CRawImage grey;
    testsupport::BinaryWithBoxes(1000, 700, boxes).BinToGray(&grey);
    return grey;
}

// The caller's packed pixel block of an image.
std::vector<unsigned char> BlockOf(const CRawImage& image) {
    std::vector<unsigned char> block(size_t(image.m_nRowBytes) * image.m_nHeight);
    for (int y = 0; y < image.m_nHeight; ++y)
        std::copy(image.m_ppRows[y], image.m_ppRows[y] + image.m_nRowBytes,
                  block.begin() + ptrdiff_t(y) * image.m_nRowBytes);
    return block;
}

std::vector<int64_t> Sides(const tagRECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// What a frame-line detector of the card's proportion finds on its own (scale 0.4, as the object
// runs it): the corners clockwise from the top-left, and the detector for its angles.
struct FrameFind {
    CQXLineDetector detector;
    int corners[4][2] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}};
    bool found = false;
    FrameFind(bool licence, CRawImage& grey, tagRECT roi, int divisor) {
        detector.qxsetMinRegionInfo(300, 200, kCardRatio);
        int status[4] = {-1, 0, 0, 0};
        LIINE_INFO lines[4];
        found = licence ? detector.qxdetectFrameLineDrivingLicense(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, roi,
                                                                   0.4, divisor, status, lines, corners)
                        : detector.qxdetectFrameLine3(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, roi, 0.4, divisor,
                                                      status, lines, corners);
    }
};

class ImageProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        CImageProcess::ResetShared();
        CIPRecog::ResetState();
        process.SetMinRegionInfo(300, 200, kCardRatio);
    }
    void TearDown() override {
        CImageProcess::ResetShared();
        CIPRecog::ResetState();
        CAutoCrop::ResetVerification();
        ResetLocatorAdapters();
    }
    // A packed pixel block of width x height at bitCount with padded rows, every byte `value`.
    static std::vector<unsigned char> Block(int width, int height, int bitCount, unsigned char value = 128) {
        return std::vector<unsigned char>(size_t(CDib::RowBytesFor(width, bitCount)) * height, value);
    }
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
    // A number line without a card frame: the detector misses every time, and only the forced
    // side check on the tenth miss confirms the card from the line.
    CRawImage page = NumberLinePage();
    std::vector<unsigned char> block = BlockOf(page);
    process.SetDetectSideLineMethod(0);
    process.SetROI(int(kIdRoi.left), int(kIdRoi.top), int(kIdRoi.right), int(kIdRoi.bottom));
    float a1 = 9, a2 = 9, a3 = 9, a4 = 9;
    for (int miss = 1; miss <= 8; ++miss)
        EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 0) << miss;
    EXPECT_EQ(CImageProcess::m_nCount, 8);
    EXPECT_EQ(process.m_rcConfirm.right, 0);
    // Bad blocks run nothing; a depth the detectors cannot read counts as a blank image.
    EXPECT_EQ(process.ConfirmSideLine(nullptr, 1000, 700, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 0, 700, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(CImageProcess::m_nCount, 8);
    std::vector<unsigned char> binary = Block(1000, 700, 1, 0);
    EXPECT_EQ(process.ConfirmSideLine(binary.data(), 1000, 700, 1, a1, a2, a3, a4), 0);
    EXPECT_EQ(CImageProcess::m_nCount, 9);

    // The forced check confirms: result 1 though no lines were found, with the card the line
    // stands for, as the side checker itself gives it.
    CConfirmSideByID direct;
    tagRECT card{};
    float angle = 7;
    bool turned = true;
    ASSERT_EQ(direct.ConfirmSide(page, kIdRoi, 8, card, angle, turned, true), 2);
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 1);
    EXPECT_EQ(CImageProcess::m_nCount, 0);
    EXPECT_EQ(Sides(process.m_rcConfirm), Sides(card));
    EXPECT_NEAR(double(process.m_rcConfirm.bottom), 582.0, 12.0);
    EXPECT_EQ(a1, 0.0f);
    EXPECT_EQ(a2, 0.0f);
    EXPECT_EQ(a3, 0.0f);
    EXPECT_EQ(a4, angle);
    // The count starts again: the next miss is the first.
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 0);
    EXPECT_EQ(CImageProcess::m_nCount, 1);
}

TEST_F(ImageProcessTest, MarginDivisorFollowsColourAndMethod) {
    // The card's edges lie where a divisor of 8 searches and 16 does not: found means 8.
    struct Case {
        int method, bitCount;
        bool loaded;
        int divisor;
    } cases[] = {{0, 24, false, 16}, {0, 8, false, 8}, {3, 24, false, 8}, {1, 24, false, 16},
                 {7, 24, false, 16}, {0, 24, true, 16}, {3, 24, true, 8}, {2, 8, true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.bitCount) + " " + std::to_string(c.loaded));
        CRawImage page = CardPage(c.bitCount);
        std::vector<unsigned char> block = BlockOf(page);
        CImageProcess::ResetShared();
        process.SetDetectSideLineMethod(c.method);
        process.SetROI(int(kRoi.left), int(kRoi.top), int(kRoi.right), int(kRoi.bottom));
        process.m_rcConfirm = tagRECT{};
        float a = 0, b = 0, d = 0, e = 0;
        int result;
        if (c.loaded) {
            ASSERT_EQ(process.LoadImageData(block.data(), 1000, 700, c.bitCount), 1);
            result = process.ConfirmSideLine(c.bitCount == 24 ? 1 : 0, a);
        } else {
            result = process.ConfirmSideLine(block.data(), 1000, 700, c.bitCount, a, b, d, e);
        }
        EXPECT_EQ(result, c.divisor == 8 ? 1 : 0);
        if (c.divisor == 8) {
            EXPECT_NEAR(double(process.m_rcConfirm.left), double(kCard.left), 4.0);
            EXPECT_NEAR(double(process.m_rcConfirm.bottom), double(kCard.bottom), 4.0);
        }
    }
}

TEST_F(ImageProcessTest, FoundLinesGiveTheInnerRectangleAndTheRegionCheck) {
    CRawImage page = CardPage(8);
    std::vector<unsigned char> block = BlockOf(page);
    process.SetROI(int(kRoi.left), int(kRoi.top), int(kRoi.right), int(kRoi.bottom));
    process.SetDetectSideLineMethod(1);
    // The driving-licence detector's own corners give the inner rectangle.
    FrameFind direct(true, page, kRoi, 8);
    ASSERT_TRUE(direct.found);
    const auto& c = direct.corners;
    const tagRECT inner{std::max(c[0][0], c[3][0]), std::max(c[0][1], c[1][1]), std::min(c[1][0], c[2][0]),
                        std::min(c[2][1], c[3][1])};
    float a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 1);
    int l, t, r, b;
    process.GetConfirmRegion(l, t, r, b);
    EXPECT_EQ(std::vector<int64_t>({l, t, r, b}), Sides(inner));
    float angles[4];
    direct.detector.qxgetLineAngle(angles[0], angles[1], angles[2], angles[3]);
    EXPECT_EQ(std::vector<float>({a1, a2, a3, a4}), std::vector<float>(angles, angles + 4));

    // With the region check asked for, method 1 is valid without a test; method 2 answers as
    // the check itself does on the found region, turned flag included.
    process.m_bDetectRegionValid = true;
    process.m_bDetect180Rotate = true;
    a4 = 5;
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4), 1);
    EXPECT_EQ(a4, 0.0f);
    process.SetDetectSideLineMethod(2);
    process.m_bRotateConfirmRegion = true;
    const int answer = process.ConfirmSideLine(block.data(), 1000, 700, 8, a1, a2, a3, a4);
    CDetectRegionValid check;
    check.m_bDetect180 = true;
    float value = 3;
    bool rotated = true;
    const bool valid = check.DetectValid(page, process.m_rcConfirm, 2, value, rotated);
    EXPECT_EQ(answer, valid ? 1 : 0);
    EXPECT_EQ(answer, 0);  // a plain card carries none of the printed marks the check looks for
    EXPECT_EQ(process.m_bRotateConfirmRegion, rotated);
    EXPECT_EQ(a4, value);

    // Method 0: the side check runs on every find, and its rejection answers 0.  A number line
    // tilted by about 6 degrees is rejected; a level one confirms the card it stands for.
    process.m_bDetectRegionValid = false;
    process.SetDetectSideLineMethod(0);
    for (int drop : {2, 0}) {
        SCOPED_TRACE(drop);
        CRawImage card = CardPage(8, true, drop);
        std::vector<unsigned char> pixels = BlockOf(card);
        CImageProcess::m_nCount = 5;
        const int result = process.ConfirmSideLine(pixels.data(), 1000, 700, 8, a1, a2, a3, a4);
        EXPECT_EQ(CImageProcess::m_nCount, 0);
        CConfirmSideByID side;
        side.m_bDetect180 = true;
        tagRECT derived = process.m_rcConfirm;
        float angle = 0;
        bool upsideDown = false;
        const int expected = side.ConfirmSide(card, kRoi, 8, derived, angle, upsideDown, false);
        EXPECT_EQ(expected, drop == 0 ? 2 : 1);
        EXPECT_EQ(result, drop == 0 ? 1 : 0);
        if (drop == 0) {
            EXPECT_EQ(a1, 0.0f);
            EXPECT_EQ(a4, angle);
            EXPECT_NEAR(double(process.m_rcConfirm.left), double(kCard.left), 12.0);
        }
    }
}

TEST_F(ImageProcessTest, LoadedFormNeedsAnImageAndMethodFiveReadsTheCodeLine) {
    float out = 3;
    EXPECT_EQ(process.ConfirmSideLine(1, out), 0);
    // A card whose frame the line detectors find: method 5 reads the machine-readable code line
    // instead, and a plain card has none.
    CRawImage page = CardPage(8);
    std::vector<unsigned char> block = BlockOf(page);
    ASSERT_EQ(process.LoadImageData(block.data(), 1000, 700, 8), 1);
    process.SetROI(int(kRoi.left), int(kRoi.top), int(kRoi.right), int(kRoi.bottom));
    process.SetDetectSideLineMethod(1);
    EXPECT_EQ(process.ConfirmSideLine(0, out), 1);
    process.SetDetectSideLineMethod(5);
    EXPECT_EQ(process.ConfirmSideLine(0, out), 0);
}

TEST_F(ImageProcessTest, IdSideCheckOnPixelsGivesTheMidpointRectangle) {
    std::vector<unsigned char> blank = Block(1000, 700, 24, 255);
    process.SetROI(int(kIdRoi.left), int(kIdRoi.top), int(kIdRoi.right), int(kIdRoi.bottom));
    process.m_rcConfirm = tagRECT{1, 1, 1, 1};
    float angle = 0;
    EXPECT_EQ(process.ConfirmSideByID(blank.data(), 1000, 700, 24, angle), 0);
    EXPECT_EQ(process.m_rcConfirm.left, 1);
    // The number line's card, as the side checker's corner form gives it (divisor 8), becomes
    // the rectangle between the corners' midpoints.
    CRawImage page = NumberLinePage();
    CRawImage colour;
    page.GrayToTrueColor(&colour);
    std::vector<unsigned char> block = BlockOf(colour);
    int c[4][2] = {{-1, 0}, {0, 0}, {0, 0}, {0, 0}};
    float expectedAngle = 9;
    ASSERT_TRUE(CConfirmSideByID().ConfirmSide(page, kIdRoi, c, 8, expectedAngle));
    EXPECT_EQ(process.ConfirmSideByID(block.data(), 1000, 700, 24, angle), 1);
    EXPECT_EQ(Sides(process.m_rcConfirm), Sides(ipapi::MidpointRect(c, 1000, 700)));
    EXPECT_NEAR(double(process.m_rcConfirm.left), double(kIdRoi.left), 12.0);
    EXPECT_NEAR(double(process.m_rcConfirm.bottom), double(kIdRoi.bottom), 12.0);
    EXPECT_EQ(angle, expectedAngle);
}

// ---- image checks ----

TEST_F(ImageProcessTest, SkewIsMeasuredAtHalfSizeFromAMillionAndTenThousandPixels) {
    // Three rising lines of blocks 50 x 60: too large for the skew measure's characters at full
    // size (at most 40 x 50), the right size at half.
    std::vector<tagRECT> boxes;
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 11; ++i) {
            const int x = 60 + 80 * i, y = 300 + 250 * line - 4 * i;
            boxes.push_back(Rect(x, y, x + 50, y + 60));
        }
    for (int height : {1009, 1010}) {
        SCOPED_TRACE(height);
        CRawImage page = testsupport::BinaryWithBoxes(1000, height, boxes);
        std::vector<unsigned char*> rows(page.m_ppRows, page.m_ppRows + height);
        float angle = 9;
        EXPECT_EQ(process.SkewImage(rows.data(), 1000, height, 1, angle, 6), 0);
        if (height == 1009) {
            EXPECT_EQ(angle, 0.0f);
            continue;
        }
        CRawImage half;
        CImageScale::ImageScale(page, half, 0.5, 0.5, 1);
        double expected = 0;
        ASSERT_EQ(CSkewCalculate().CalculateSkew(half, expected), 1);
        EXPECT_EQ(angle, float(expected));
        EXPECT_GT(angle, 0.03f);  // rising 4 pixels in 80
    }
}

TEST_F(ImageProcessTest, EvaluateBinaryAndTextDirectionRefuseBadInput) {
    std::vector<unsigned char> block = Block(20, 10, 8);
    std::vector<unsigned char*> rows(10);
    for (int y = 0; y < 10; ++y) rows[y] = block.data() + size_t(y) * 20;
    CRawImage image;
    ASSERT_TRUE(ipapi::ImageFromRows(rows.data(), 20, 10, 8, image));
    EXPECT_EQ(process.EvaluateBinary(rows.data(), 20, 10, 8, 3), CEvaluateBinary().Evaluelate(image, 3));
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
    // A dark 1000 x 800 image with one bright 40 x 20 spot at `spot`.
    const auto glare = [](const tagRECT& spot) {
        std::vector<unsigned char> block = Block(1000, 800, 8, 40);
        for (int64_t y = spot.top; y < spot.bottom; ++y)
            for (int64_t x = spot.left; x < spot.right; ++x) block[size_t(y) * 1000 + size_t(x)] = 255;
        return block;
    };
    std::vector<unsigned char> block = glare(Rect(730, 530, 770, 550));
    int l = 0, t = 0, r = 1000, b = 800;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // nothing loaded
    ASSERT_EQ(process.LoadImageData(block.data(), 1000, 800, 8), 1);
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // no region of interest
    process.SetROI(250, 200, 750, 550);
    l = 300;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), -1);  // does not contain it
    EXPECT_EQ(l, 300);

    // The spot the glare detector finds comes back; 1 when it touches the region, else 2.
    struct Case {
        tagRECT spot;
        int answer;
    } cases[] = {{Rect(730, 530, 770, 550), 1}, {Rect(800, 50, 840, 70), 2}, {Rect(100, 600, 140, 620), 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot.left);
        std::vector<unsigned char> pixels = glare(c.spot);
        ASSERT_EQ(process.LoadImageData(pixels.data(), 1000, 800, 8), 1);
        l = 0, t = 0, r = 1000, b = 800;
        EXPECT_EQ(process.DetectLightspot(l, t, r, b), c.answer);
        EXPECT_NEAR(l, c.spot.left, 1);
        EXPECT_NEAR(b, c.spot.bottom, 1);
    }
    // An even image has no spot: 0, the search rectangle left as it was.
    std::vector<unsigned char> even = Block(1000, 800, 8, 40);
    ASSERT_EQ(process.LoadImageData(even.data(), 1000, 800, 8), 1);
    l = 0, t = 0, r = 1000, b = 800;
    EXPECT_EQ(process.DetectLightspot(l, t, r, b), 0);
    EXPECT_EQ(r, 1000);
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
    // The card's edges lie outside the bands of divisor 16 around kRoi: not found.  Around a
    // region 20 pixels inside the card they are found, and the general detector's corners give
    // the rectangle between their midpoints.
    CRawImage page = CardPage(8);
    std::vector<unsigned char> block = BlockOf(page);
    process.SetDetectSideLineMethod(3);  // no business-card form here: the general detector
    float a1, a2, a3, a4;
    process.SetROI(int(kRoi.left), int(kRoi.top), int(kRoi.right), int(kRoi.bottom));
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, a1, a2, a3, a4), 0);
    const tagRECT near = Rect(170, 140, 830, 560);
    process.SetROI(int(near.left), int(near.top), int(near.right), int(near.bottom));
    const FrameFind general(false, page, near, 16);
    ASSERT_TRUE(general.found);
    EXPECT_EQ(process.ConfirmSideLine(block.data(), 1000, 700, a1, a2, a3, a4), 1);
    EXPECT_EQ(Sides(process.m_rcConfirm), Sides(ipapi::MidpointRect(general.corners, 1000, 700)));
    EXPECT_NEAR(double(process.m_rcConfirm.right), double(kCard.right), 4.0);

    // Method 2 takes the driving-licence detector, also with divisor 16.
    std::vector<unsigned char*> rows(page.m_ppRows, page.m_ppRows + 700);
    process.SetDetectSideLineMethod(2);
    process.SetROI(int(kRoi.left), int(kRoi.top), int(kRoi.right), int(kRoi.bottom));
    EXPECT_EQ(process.ConfirmSideLineEx(rows.data(), 1000, 700, 8, a1, a2, a3, a4), 0);
    process.SetROI(int(near.left), int(near.top), int(near.right), int(near.bottom));
    const FrameFind licence(true, page, near, 16);
    ASSERT_TRUE(licence.found);
    EXPECT_EQ(process.ConfirmSideLineEx(rows.data(), 1000, 700, 8, a1, a2, a3, a4), 1);
    EXPECT_EQ(Sides(process.m_rcConfirm), Sides(ipapi::MidpointRect(licence.corners, 1000, 700)));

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

// The line detectors on a rendered photo: a card of 686 x 432 pixels on a white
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

// The binarisation judgement is the corner checks' own: a page of clean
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
    CImageProcess process;
    for (bool specks : {false, true}) {
        CRawImage grey = page(specks);
        EXPECT_EQ(process.EvaluateBinary(grey.m_ppRows, 600, 400, 8, 7), specks ? 0 : 1) << specks;
    }
}

}  // namespace
