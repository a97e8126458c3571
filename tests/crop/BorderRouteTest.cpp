// The border route of the cropper: entry checks and the background, the big-angle pre-check, the
// card-size table, the integral image, pair spacing of the fallback search, the band test that
// drops lines, the passport page's direction, whole detections on rendered 1920 x 1080 scans, and
// cards photographed on a table in phone frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "CameraFrames.h"
#include "CardKinds.h"
#include "CardOnPage.h"
#include "IdCardPhoto.h"
#include "crop/AutoCrop.h"
#include "crop/border/BorderJudge.h"
#include "detect/ImageScale.h"
#include "MrzPages.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

CRawImage Grey(int w, int h, int value) {
    CRawImage img;
    img.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y) std::memset(img.m_ppRows[y], value, static_cast<size_t>(img.m_nRowBytes));
    return img;
}

void FillRect(CRawImage& img, int l, int t, int r, int b, int value) {
    for (int y = std::max(t, 0); y < std::min(b, img.m_nHeight); ++y)
        for (int x = std::max(l, 0); x < std::min(r, img.m_nWidth); ++x) img.m_ppRows[y][x] = static_cast<unsigned char>(value);
}

// Rows of 20 x 20 black squares, 30 pixels apart, rising by angle degrees (positive: the right end higher).
CRawImage TiltedRows(double degrees) {
    CRawImage img = Grey(1000, 700, 255);
    const double k = std::tan(degrees * 3.141592653589793 / 180);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 20; ++i) {
            const int x = 100 + 30 * i, y = 200 + 120 * row - static_cast<int>(std::lround(k * 30 * i));
            FillRect(img, x, y, x + 20, y + 20, 0);
        }
    return img;
}

LIINE_INFO Line(int x1, int y1, int x2, int y2) {
    LIINE_INFO l;
    l.ptStart = tagPOINT{x1, y1};
    l.ptEnd = tagPOINT{x2, y2};
    l.nLength = SegmentLength(l.ptStart, l.ptEnd);
    return l;
}

struct BorderFixture : ::testing::Test {
    void SetUp() override {
        CAutoCrop::ResetVerification();
        border::ResetBorderJudge();
    }
    void TearDown() override {
        CAutoCrop::ResetVerification();
        border::ResetBorderJudge();
    }
    // A 1920-wide capture at scale 1 with a line image of w x h.
    static void Geometry(CAutoCrop& crop, int w, int h) {
        crop.m_nProdImageWidth = 1920;
        crop.m_fProdScale = 1.0f;
        crop.m_nWidth = w;
        crop.m_nHeight = h;
    }
};

struct Outputs {
    bool valid = true, special = true;
    int c[8] = {7, 7, 7, 7, 7, 7, 7, 7};
};

int Detect(CAutoCrop& crop, CRawImage& img, Outputs& o, bool frameFilter = false) {
    return crop.ProdDetectCardBorder(img, o.valid, o.special, o.c[0], o.c[1], o.c[2], o.c[3], o.c[4], o.c[5], o.c[6],
                                     o.c[7], false, 1.0f, frameFilter);
}

TEST_F(BorderFixture, TooSmallImagesAnswerZeroAndTouchNothing) {
    for (const auto& size : {std::make_pair(799, 600), std::make_pair(800, 599)}) {
        CAutoCrop crop;
        crop.m_fAngle = 0.5f;
        crop.m_nProdImageWidth = 42;
        CRawImage img = Grey(size.first, size.second, 128);
        Outputs o;
        EXPECT_EQ(Detect(crop, img, o), 0);
        EXPECT_TRUE(o.valid);
        EXPECT_TRUE(o.special);
        EXPECT_EQ(o.c[0], 7);
        EXPECT_EQ(crop.m_fAngle, 0.5f);
        EXPECT_EQ(crop.m_nProdImageWidth, 42);
    }
    CAutoCrop crop;
    CRawImage empty;
    Outputs o;
    EXPECT_EQ(Detect(crop, empty, o), 0);
}

TEST_F(BorderFixture, BackgroundIsUsedOnlyAtEqualSizeAndDepth) {
    // A dark card on a bright page: with the page itself as background the difference holds no
    // line at all; a background of another depth or size is ignored and the card's lines count.
    CRawImage img = Grey(1000, 700, 200);
    FillRect(img, 200, 150, 800, 550, 40);
    struct Case {
        int w, h, bits;
        bool sameAsImage;
    };
    for (const Case& c : {Case{1000, 700, 8, true}, Case{1000, 700, 24, false}, Case{1000, 699, 8, false}}) {
        CAutoCrop crop;
        CRawImage background;
        background.Init(c.w, c.h, c.bits, 300);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                for (int k = 0; k < c.bits / 8; ++k)
                    background.m_ppRows[y][x * (c.bits / 8) + k] = y < img.m_nHeight ? img.m_ppRows[y][x] : 0;
        ASSERT_EQ(crop.LoadImageDataBackGround(background.m_ppRows, c.w, c.h, c.bits), 0);
        Outputs o;
        const int r = Detect(crop, img, o, true);
        if (c.sameAsImage) EXPECT_EQ(r, -302);
        else EXPECT_NE(r, -302) << c.w << "x" << c.h << "x" << c.bits;
    }
}

TEST_F(BorderFixture, LoadBackgroundCopiesOnlyTheCallersRowsAndChecksArguments) {
    // Unpadded rows of 3 pixels: each row buffer holds exactly 3 bytes.
    std::vector<std::vector<unsigned char>> rows = {{1, 2, 3}, {4, 5, 6}};
    unsigned char* table[] = {rows[0].data(), rows[1].data()};
    CAutoCrop crop;
    ASSERT_EQ(crop.LoadImageDataBackGround(table, 3, 2, 8), 0);
    EXPECT_EQ(crop.m_imgBackGround.m_ppRows[1][2], 6);
    EXPECT_EQ(crop.LoadImageDataBackGround(nullptr, 3, 2, 8), -1);
    EXPECT_TRUE(crop.m_imgBackGround.IsEmpty());
    EXPECT_EQ(crop.LoadImageDataBackGround(table, 3, 2, 16), -1);
    EXPECT_EQ(crop.LoadImageDataBackGround(table, 0, 2, 8), -1);
}

TEST_F(BorderFixture, BigAnglePreCheck) {
    struct Case {
        double degrees;
        bool strict, big;
    };
    for (const Case& c : {Case{3, false, true}, Case{3, true, true}, Case{-3, false, true}, Case{1, false, false},
                          Case{1, true, true}, Case{0, true, false}}) {
        CAutoCrop::m_bIsVerification = c.strict;
        CAutoCrop crop;
        CRawImage rows = TiltedRows(c.degrees), binary;
        rows.GrayToBinary(&binary, 6);
        float ignored = 0;
        EXPECT_EQ(crop.ProdPreIsBigAngle(binary, ignored), c.big) << c.degrees << (c.strict ? " strict" : "");
        if (c.degrees == 3) {
            EXPECT_NEAR(crop.m_fAngle, 3 * 3.14159265 / 180, 0.01);
        }
        if (c.big) {  // the entry answers 2 with no corners written
            CAutoCrop entry;
            Outputs o;
            EXPECT_EQ(Detect(entry, rows, o), 2);
            EXPECT_FALSE(o.valid);
            EXPECT_FALSE(o.special);
            for (int v : o.c) EXPECT_EQ(v, -1);
        }
    }
    // Chains shorter than four boxes give no group.
    CAutoCrop crop;
    CRawImage img = Grey(1000, 700, 255), binary;
    for (int i = 0; i < 3; ++i) FillRect(img, 100 + 30 * i, 200 + 5 * i, 120 + 30 * i, 220 + 5 * i, 0);
    img.GrayToBinary(&binary, 6);
    float ignored = 0;
    EXPECT_FALSE(crop.ProdPreIsBigAngle(binary, ignored));
    EXPECT_EQ(crop.m_fAngle, 0.0f);
}

TEST_F(BorderFixture, CardSizeBands) {
    CAutoCrop crop;
    Geometry(crop, 1920, 1600);
    struct Case {
        int w, h;
        bool ok;
    };
    for (const Case& c : {Case{1600, 1100, true}, Case{1100, 1600, true}, Case{1700, 1150, true},
                          Case{1150, 1700, false}, Case{1000, 700, false}, Case{800, 1200, true},
                          Case{1200, 760, true}, Case{679, 1000, false}}) {
        const tagRECT r{100, 100, 100 + c.w, 100 + c.h};
        EXPECT_EQ(crop.ProdCheckRcValidEx(r), c.ok) << c.w << "x" << c.h;
    }
    // The area floor: 0.28 of the line image.
    Geometry(crop, 4000, 3000);
    EXPECT_FALSE(crop.ProdCheckRcValidEx(tagRECT{0, 0, 1600, 1100}));
}

TEST_F(BorderFixture, CrossPointAndPolygon) {
    CAutoCrop crop;
    const tagPOINT p = crop.GetCrossPoint({10, 0}, {10, 100}, {0, 20}, {100, 20});
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    const tagPOINT q = crop.GetCrossPoint({0, 0}, {10, 0}, {0, 5}, {10, 5});
    EXPECT_EQ(q.x, -1);
    EXPECT_EQ(q.y, -1);
    // Square (0,0)-(10,10) listed top-left, bottom-left, bottom-right, top-right.
    const tagPOINT a{0, 0}, b{0, 10}, c{10, 10}, d{10, 0};
    EXPECT_TRUE(crop.PtInRect({5, 5}, a, b, c, d));
    EXPECT_FALSE(crop.PtInRect({15, 5}, a, b, c, d));
    EXPECT_TRUE(crop.PtInRect({5, 0}, a, b, c, d));  // on the top edge: counted by the right side only
    EXPECT_FALSE(crop.PtInRect({5, -1}, a, b, c, d));
}

TEST_F(BorderFixture, ClosureToleratesOvershootUpTo35Pixels) {
    CAutoCrop crop;
    Geometry(crop, 1920, 1600);
    for (int overshoot : {35, 36}) {
        FOUR_LIINES c;
        c.lines[0] = Line(200, 200, 200, 1300);  // left
        c.lines[1] = Line(1800, 200, 1800, 1300);
        c.lines[2] = Line(200 - overshoot, 200, 1800, 200);  // top runs past the top-left corner
        c.lines[3] = Line(200, 1300, 1800, 1300);
        FOUR_POINTS corners;
        const bool closed = crop.CheckClosedRect(c, corners);
        EXPECT_EQ(closed, overshoot <= 35);
        if (closed) {
            EXPECT_EQ(c.nMaxOffset, 35);
        }
    }
}

TEST_F(BorderFixture, IntegralImage) {
    CRawImage img = Grey(37, 23, 0);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) img.m_ppRows[y][x] = static_cast<unsigned char>((x * 7 + y * 13) % 256);
    border::IntegralImage table(37, 23);
    CAutoCrop crop;
    crop.ProdGetIntegralImage(img, table.Rows());
    unsigned** I = table.Rows();
#ifdef CARDIVEX_HAVE_OPENCV
    cv::Mat src(23, 37, CV_8U), sum;
    for (int y = 0; y < 23; ++y) std::memcpy(src.ptr(y), img.m_ppRows[y], 37);
    cv::integral(src, sum, CV_32S);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(I[y][x], static_cast<unsigned>(sum.at<int>(y + 1, x + 1)));
#else
    unsigned expected = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) expected += img.m_ppRows[y][x];
    EXPECT_EQ(I[22][36], expected);
#endif
    EXPECT_EQ(border::IntegralSum(I, 4, 9, 2, 12),
              I[9][12] - I[9][2] - I[4][12] + I[4][2]);
}

TEST_F(BorderFixture, FallbackPairSpacing) {
    // Vertical pairs at gap g with horizontal lines 'across' apart; the rectangle fits a card band
    // whenever the pair is formed.  Line ends stay clear of each other so that no three-line
    // rectangle is added.
    struct Case {
        int gap, across;
        bool paired;
    };
    for (const Case& c : {Case{728, 1200, false}, Case{729, 1200, true}, Case{960, 1350, false},
                          Case{1049, 1470, true}}) {
        CAutoCrop crop;
        Geometry(crop, 1920, 1600);
        const int left = 100, top = 60, right = left + c.gap, bottom = top + c.across;
        std::vector<LIINE_INFO> hor{Line(left + 10, top, right - 10, top), Line(left + 10, bottom, right - 10, bottom)};
        std::vector<LIINE_INFO> ver{Line(left, top + 100, left, bottom - 100), Line(right, top + 100, right, bottom - 100)};
        std::vector<tagRECT> list;
        crop.ProdSelectByLines(hor, ver, list);
        const bool found = std::any_of(list.begin(), list.end(), [&](const tagRECT& r) {
            return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
        });
        EXPECT_EQ(found, c.paired) << c.gap;
    }
}

TEST_F(BorderFixture, LineOnTheFirstRowIsDropped) {
    // Bright upper part, dark lower part: a line on the boundary separates bright from dark and
    // stays; a line on row 0 has no strip above it and is dropped.
    CRawImage grey = Grey(1000, 600, 50);
    FillRect(grey, 0, 0, 1000, 300, 200);
    border::IntegralImage table(1000, 600);
    CAutoCrop crop;
    crop.ProdGetIntegralImage(grey, table.Rows());
    Geometry(crop, 1000, 600);
    for (int row : {0, 300}) {
        std::vector<LIINE_INFO> hor{Line(100, row, 900, row)}, ver;
        tagRECT rect{-1, -1, -1, -1};
        crop.GetRectAfterDropLines(table.Rows(), grey, hor, ver, rect);
        EXPECT_EQ(rect.left != -1, row == 300) << row;
    }
}

TEST_F(BorderFixture, BestRectangleChoice) {
    CRawImage grey = Grey(1000, 600, 100);
    FillRect(grey, 100, 100, 500, 400, 220);  // a bright card
    border::IntegralImage table(1000, 600);
    CAutoCrop crop;
    crop.ProdGetIntegralImage(grey, table.Rows());
    Geometry(crop, 1000, 600);
    std::vector<tagRECT> list{{600, 100, 900, 400}, {100, 100, 500, 400}};
    tagRECT rect{};
    ASSERT_TRUE(crop.ProdGetBestRect(rect, grey, list, table.Rows()));
    EXPECT_EQ(rect.left, 100);
    // Rectangles without area have no usable value: no choice, reported as a failure.
    std::vector<tagRECT> flat{{100, 100, 100, 400}, {200, 300, 600, 300}};
    rect = tagRECT{1, 2, 3, 4};
    EXPECT_FALSE(crop.ProdGetBestRect(rect, grey, flat, table.Rows()));
    EXPECT_EQ(rect.left, 1);
}

TEST_F(BorderFixture, PassportPageDirection) {
    // A layout line of 44 boxes as the zone; long frame lines left, right, above and below.
    const int W = 1600, H = 1200;
    CRawImage binary;
    binary.Init(W, H, 1, 300);
    for (bool upsideDown : {false, true}) {
        CAutoCrop crop;
        Geometry(crop, W, H);
        libIPLayout::CAutoLayout layout;
        libIPLayout::TextLineInfo zone;
        const int zt = upsideDown ? 200 : 950;
        zone.rcLine = tagRECT{250, zt, 1350, zt + 40};
        for (int i = 0; i < 44; ++i) zone.vecCharRect.push_back(tagRECT{250 + 25 * i, zt, 270 + 25 * i, zt + 40});
        layout.m_vecLines.push_back(zone);
        std::vector<LIINE_INFO> hor{Line(150, 100, 1450, 100), Line(150, 1100, 1450, 1100)};
        std::vector<LIINE_INFO> ver{Line(150, 100, 150, 1100), Line(1450, 100, 1450, 1100)};
        crop.ProdReSetLines(hor, ver);
        tagRECT rect{};
        const int r = crop.ProdGetPassPortRC(binary, layout, hor, ver, H, W, true, rect);
        EXPECT_EQ(crop.m_nProdDirect, upsideDown ? 2 : 0);
        EXPECT_FALSE(crop.m_bProdJudgeDirect);
        // Upright the left side stays at 1, so the page covers more than 69 % of the image and the
        // zone lies low (1); upside down the page is 1300 x 1000 (below 69 %: 2).
        EXPECT_EQ(r, upsideDown ? 2 : 1);
        if (upsideDown) {
            EXPECT_EQ(rect.left, 150);
            EXPECT_EQ(rect.top, 100);
        } else {
            EXPECT_EQ(rect.right, 1450);
            EXPECT_EQ(rect.bottom, 1100);
        }
    }
}

TEST_F(BorderFixture, ZoneRunsAndThreeLineReduction) {
    CAutoCrop crop;
    std::vector<tagRECT> five, four;
    for (int i = 0; i < 5; ++i) five.push_back(tagRECT{10 + 12 * i, 0, 20 + 12 * i, 15});
    four.assign(five.begin(), five.begin() + 4);
    crop.FiltCCNByValid(five);
    EXPECT_EQ(five.size(), 4u);
    crop.FiltCCNByValid(four);
    EXPECT_TRUE(four.empty());

    CAutoCrop::TextLines lines(3);
    lines[0].rcLine = tagRECT{0, 0, 500, 20};
    lines[1].rcLine = tagRECT{0, 100, 500, 120};
    lines[2].rcLine = tagRECT{0, 125, 500, 145};
    crop.ProdCheck3Valid(lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rcLine.top, 100);
}

TEST_F(BorderFixture, RenderedPassportZoneGivesLinesOf44Boxes) {
    std::mt19937 random(5);
    testsupport::MrzPageOptions options;
    options.maxAngleDegrees = 0;
    options.noise = 0;
    options.jpegQuality = 0;
    options.otherText = false;
    testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    if (page.image.IsEmpty()) GTEST_SKIP() << "OCR-B face missing";
    CRawImage binary;
    page.image.GrayToBinary(&binary, 6);
    libIPLayout::CAutoLayout layout;
    layout.SetLayoutAtttib(true, true);
    ASSERT_EQ(layout.Analyze(binary, tagRECT{1, 1, binary.m_nWidth - 1, binary.m_nHeight - 1}, 300), 0);
    CAutoCrop crop;
    std::vector<CAutoCrop::Rects> groups;
    const bool found = crop.GetPassportMRZ(groups, layout, binary);
    std::printf("rendered TD3 zone: %zu zone groups, boxes:", groups.size());
    for (const auto& g : groups) std::printf(" %zu", g.size() - 1);
    std::printf("\n");
    ASSERT_TRUE(found);
    for (const auto& g : groups) EXPECT_EQ(g.size(), 45u);  // the zone line and its 44 boxes
    // Without the analyser's lines the components around the longest line form one group.
    std::vector<CAutoCrop::Rects> fromComponents;
    EXPECT_LE(crop.GetMRZNEW(fromComponents, layout, binary), 1);
}

TEST_F(BorderFixture, MilitaryFramePairs) {
    CAutoCrop crop;
    Geometry(crop, 1920, 1200);
    crop.m_nProdSize2 = 1000;
    const tagRECT text{500, 300, 1100, 900};
    {  // a pair at the expected spacing outside the text, and a long line in the top 15 %
        std::vector<LIINE_INFO> ver{Line(400, 50, 400, 1150), Line(1400, 50, 1400, 1150), Line(800, 50, 800, 1150)};
        std::vector<LIINE_INFO> hor{Line(400, 100, 1400, 100)};
        crop.ProdReSetLines(hor, ver);
        tagRECT rect{};
        ASSERT_TRUE(crop.ProdSelectMilRect(text, hor, ver, rect));
        EXPECT_EQ(rect.left, 400);
        EXPECT_EQ(rect.right, 1400);
        EXPECT_EQ(rect.top, 100);
        EXPECT_EQ(rect.bottom, 1199);
    }
    {  // no pair: the longest line left of the text starts a card s2 wide; top falls back to 1
        std::vector<LIINE_INFO> ver{Line(300, 50, 300, 1150), Line(700, 500, 700, 600)};
        std::vector<LIINE_INFO> hor{Line(400, 600, 1400, 600)};
        crop.ProdReSetLines(hor, ver);
        tagRECT rect{};
        ASSERT_TRUE(crop.ProdSelectMilRect(text, hor, ver, rect));
        EXPECT_EQ(rect.left, 300);
        EXPECT_EQ(rect.right, 1300);
        EXPECT_EQ(rect.top, 1);
    }
    {  // the longest line inside the text span forms no frame
        std::vector<LIINE_INFO> ver{Line(800, 50, 800, 1150)}, hor;
        crop.ProdReSetLines(hor, ver);
        tagRECT rect{};
        EXPECT_FALSE(crop.ProdSelectMilRect(text, hor, ver, rect));
    }
}

struct RecordingJudge : border::BorderJudge {
    int lastMode = -1, answer = 0;
    int JudgeDirect2017(CRawImage&, int mode, int) override {
        lastMode = mode;
        return answer;
    }
};

TEST_F(BorderFixture, DirectionJudgeModeFollowsTheRectangle) {
    RecordingJudge judge;
    border::SetBorderJudge(&judge);
    CRawImage grey = Grey(1000, 800, 128);
    CAutoCrop crop;
    tagRECT portrait{100, 50, 500, 700}, landscape{100, 100, 900, 600};
    judge.answer = 3;
    crop.ProdJudgeDirect(grey, portrait);
    EXPECT_EQ(judge.lastMode, 3);
    EXPECT_EQ(crop.m_nProdDirect, 3);
    judge.answer = 2;
    crop.ProdJudgeDirect(grey, landscape);
    EXPECT_EQ(judge.lastMode, 2);
    EXPECT_EQ(crop.m_nProdDirect, 2);
}

TEST_F(BorderFixture, AngleFromBorderLines) {
    CAutoCrop crop;
    const tagRECT rect{100, 100, 900, 600};
    std::vector<LIINE_INFO> hor{Line(100, 110, 900, 110)}, ver{Line(95, 100, 95, 600)};
    hor[0].nAngle = 2;
    ver[0].nAngle = 2;
    ASSERT_TRUE(crop.ProdGetAngleByRCLines(rect, hor, ver));
    EXPECT_NEAR(crop.m_fAngle, 2 * 3.14159265 / 180, 1e-6);
    ver[0].ptStart.x = ver[0].ptEnd.x = 200;  // 100 away: only one side line qualifies
    EXPECT_FALSE(crop.ProdGetAngleByRCLines(rect, hor, ver));
}

TEST_F(BorderFixture, DeviceThreeLineCleaning) {
    CAutoCrop crop;
    const tagRECT text{300, 300, 700, 500};
    {
        std::vector<LIINE_INFO> hor{Line(100, 400, 900, 400), Line(100, 100, 900, 100)};
        std::vector<LIINE_INFO> ver{Line(500, 100, 500, 700), Line(200, 100, 200, 700)};
        crop.RemoveLineInRC(crop.m_imgWork, hor, ver, text);
        ASSERT_EQ(hor.size(), 1u);
        EXPECT_EQ(hor[0].ptStart.y, 100);
        ASSERT_EQ(ver.size(), 1u);
        EXPECT_EQ(ver[0].ptStart.x, 200);
    }
    {  // two collinear pieces 20 pixels apart merge; a vertical line inside the span goes
        CRawImage grey = Grey(1000, 800, 128);
        std::vector<LIINE_INFO> hor{Line(100, 700, 200, 701), Line(220, 701, 320, 702)};
        std::vector<LIINE_INFO> ver{Line(500, 100, 500, 700), Line(200, 100, 200, 700)};
        tagRECT t = text;
        crop.RemoveAndMergeFR(grey, hor, ver, t);
        ASSERT_EQ(hor.size(), 1u);
        EXPECT_EQ(hor[0].ptStart.x, 100);
        EXPECT_EQ(hor[0].ptEnd.x, 320);
        ASSERT_EQ(ver.size(), 1u);
        EXPECT_EQ(ver[0].ptStart.x, 200);
    }
}

TEST_F(BorderFixture, FrameFilterDropsLinesWithABlackStripOutside) {
    for (int strip : {0, 200}) {
        CRawImage grey = Grey(1000, 700, 128);
        FillRect(grey, 0, 0, 1000, 30, strip);
        CAutoCrop crop;
        crop.m_nWidth = 1000;
        crop.m_nHeight = 700;
        std::vector<LIINE_INFO> hor{Line(100, 35, 900, 35)}, ver{Line(500, 100, 500, 600)};
        hor[0].nAngle = 0;
        ver[0].nAngle = 270;
        crop.ProdFiltRoteLine(grey, hor, ver);
        EXPECT_EQ(hor.size(), strip == 0 ? 0u : 1u) << strip;
        EXPECT_EQ(ver.size(), 1u);
    }
}

// ---- whole detections on rendered 1920 x 1080 scans ----

struct Scan {
    CRawImage image;
    tagRECT card;
};

Scan CardScan(int kind, tagRECT card, unsigned variant, int surface = 60) {
    testsupport::CardOnPageDesc desc;
    desc.pageWidth = 1920;
    desc.pageHeight = 1080;
    desc.kind = kind;
    desc.variant = variant;
    desc.card = card;
    desc.surface = surface;
    desc.seed = variant + 1;
    return Scan{testsupport::CardOnPage(desc), card};
}

TEST_F(BorderFixture, IdCardOnAPlateAccuracy) {
  for (bool half : {false, true}) {
    const tagRECT places[] = {{360, 160, 1560, 920}, {300, 200, 1500, 960}, {420, 120, 1640, 890}};
    // The rendered print turns by up to 3 degrees on the card: the pre-check reports the cards
    // whose text leans by more than 2 degrees as tilted (result 2, no corners).
    int found = 0, tilted = 0, fourLine = 0, total = 0;
    double worstFourLine = 0, sum = 0, worst = 0, ms = 0;
    for (int kind = 0; kind < 5; ++kind)
        for (size_t p = 0; p < 3; ++p) {
            Scan scan = CardScan(kind, places[p], unsigned(kind * 3 + p));
            CAutoCrop crop;
            Outputs o;
            const auto t0 = std::chrono::steady_clock::now();
            const int r = crop.ProdDetectCardBorder(scan.image, o.valid, o.special, o.c[0], o.c[1], o.c[2], o.c[3],
                                                    o.c[4], o.c[5], o.c[6], o.c[7], half, 0.5f, false);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            ++total;
            const tagRECT& c = scan.card;
            const double truth[8] = {double(c.left), double(c.top), double(c.right), double(c.top),
                                     double(c.left), double(c.bottom), double(c.right), double(c.bottom)};
            double err = 0;
            for (int i = 0; i < 8; ++i) err = std::max(err, std::fabs(o.c[i] - truth[i]));
            if (std::getenv("CROP_DUMP"))
                std::printf("kind %d place %zu: result %d valid %d error %.1f angle %.2f deg\n", kind, p, r, o.valid,
                            err, crop.m_fAngle * 180 / 3.14159265);
            ASSERT_TRUE(r == 1 || r == 2) << kind << " " << p;
            if (r == 2) {
                ++tilted;
                EXPECT_GT(std::fabs(crop.m_fAngle), 2 * 3.14159265 / 180);
                continue;
            }
            ++found;
            sum += err;
            worst = std::max(worst, err);
            if (o.valid) ++fourLine, worstFourLine = std::max(worstFourLine, err);
        }
    std::printf("%s", half ? "working images at half size: " : "full size: ");
    std::printf("border route, 1200 x 760 cards on a dark plate (1920 x 1080): %d of %d found (%d by four lines), "
                "%d tilted; corner error mean %.1f px, max %.1f (four-line max %.1f); %.0f ms per scan "
                "(sanitizer build)\n",
                found, total, fourLine, tilted, found ? sum / found : 0.0, worst, worstFourLine, ms / total);
    EXPECT_EQ(found + tilted, total);
    EXPECT_GE(fourLine, half ? 6 : 7);
    EXPECT_LE(worstFourLine, half ? 3.0 : 2.0);
  }
}

TEST_F(BorderFixture, ScaledWorkingImagesReportCallerPixels) {
    Scan scan = CardScan(3, tagRECT{360, 160, 1560, 920}, 9);
    CAutoCrop crop;
    crop.SetProdCardType(0, 200, 100);
    Outputs o;
    ASSERT_EQ(crop.ProdDetectCardBorder(scan.image, o.valid, o.special, o.c[0], o.c[1], o.c[2], o.c[3], o.c[4],
                                        o.c[5], o.c[6], o.c[7], true, 0.5f, false),
              1);
    EXPECT_EQ(crop.m_nProdSize2, 100);  // scaled once
    EXPECT_EQ(crop.m_nProdSize1, 50);
    const int truth[8] = {360, 160, 1560, 160, 360, 920, 1560, 920};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(o.c[i], truth[i], 4) << i;

    // A colour scan gives the same corners and keeps its colour.
    CRawImage colour;
    colour.Init(scan.image.m_nWidth, scan.image.m_nHeight, 24, 300);
    for (int y = 0; y < colour.m_nHeight; ++y)
        for (int x = 0; x < colour.m_nWidth; ++x)
            for (int k = 0; k < 3; ++k) colour.m_ppRows[y][3 * x + k] = scan.image.m_ppRows[y][x];
    CAutoCrop again;
    Outputs c;
    ASSERT_EQ(again.ProdDetectCardBorder(colour, c.valid, c.special, c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5],
                                         c.c[6], c.c[7], true, 0.5f, false),
              1);
    EXPECT_EQ(colour.m_nBitCount, 24);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(c.c[i], truth[i], 4) << i;
}

// A frame larger than the route works at is searched in a reduced copy: the same card in a scan
// enlarged to 3840 x 2160 is found at the same place, in the caller's pixels, whether or not the
// caller asked for a reduction; and the next, ordinary frame works at its own scale again.
TEST_F(BorderFixture, LargeFramesAreSearchedReducedAndReportCallerPixels) {
    Scan scan = CardScan(3, tagRECT{360, 160, 1560, 920}, 9);
    CRawImage large;
    ASSERT_TRUE(CImageScale::ImageScale(scan.image, large, 2.0, 2.0, 1));
    ASSERT_GT(std::max(large.m_nWidth, large.m_nHeight), border::kLongestWorkingSide);
    const int truth[8] = {720, 320, 3120, 320, 720, 1840, 3120, 1840};
    CAutoCrop crop;
    for (const bool scaled : {false, true}) {
        Outputs o;
        ASSERT_EQ(crop.ProdDetectCardBorder(large, o.valid, o.special, o.c[0], o.c[1], o.c[2], o.c[3], o.c[4], o.c[5],
                                            o.c[6], o.c[7], scaled, 0.9f, false),
                  1)
            << scaled;
        EXPECT_TRUE(o.valid) << scaled;
        EXPECT_LT(crop.m_fProdScale, 0.7f) << scaled;
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(o.c[i], truth[i], 8) << scaled << " " << i;
    }
    Outputs o;
    ASSERT_EQ(Detect(crop, scan.image, o), 1);
    EXPECT_EQ(crop.m_fProdScale, 1.0f);
    const int small[8] = {360, 160, 1560, 160, 360, 920, 1560, 920};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(o.c[i], small[i], 2) << i;
}

// The four-line searches pair every line while their pairs of pairs stay within the bound (a card
// on a table with its text: some 300 lines one way, a few the other); beyond it, the longest lines
// of each direction, as many as fit, in position order.
TEST_F(BorderFixture, FourLineSearchesPairTheLongestLinesWithinTheirBound) {
    const auto pairs = [](size_t n) { return 0.5 * double(n) * (double(n) - 1); };
    // n lines across the axis, lengths varying with the position (never two alike).
    const auto lines = [](size_t n, bool vertical) {
        CAutoCrop::Lines out;
        for (size_t i = 0; i < n; ++i) {
            const int at = 10 + 3 * int(i), length = 200 + int((i * 37) % n) * 5;
            out.push_back(vertical ? Line(at, 10, at, 10 + length) : Line(10, at, 10 + length, at));
        }
        return out;
    };
    struct Case {
        size_t hor, ver;
    };
    for (const Case c : {Case{315, 6}, Case{6, 315}, Case{40, 40}, Case{400, 400}, Case{1000, 12}}) {
        const CAutoCrop::Lines hor = lines(c.hor, false), ver = lines(c.ver, true);
        CAutoCrop::Lines pairedHor, pairedVer;
        border::PairedLines(hor, ver, pairedHor, pairedVer);
        const size_t h = pairedHor.size(), v = pairedVer.size();
        if (pairs(c.hor) * pairs(c.ver) <= border::kFourLineTrials) {
            EXPECT_EQ(h, c.hor) << c.hor << " x " << c.ver;
            EXPECT_EQ(v, c.ver) << c.hor << " x " << c.ver;
            continue;
        }
        EXPECT_LE(pairs(h) * pairs(v), border::kFourLineTrials) << c.hor << " x " << c.ver;
        const double bound = border::kFourLineTrials;
        EXPECT_TRUE((h < c.hor && pairs(h + 1) * pairs(v) > bound) || (v < c.ver && pairs(h) * pairs(v + 1) > bound))
            << "as many as fit: " << h << " x " << v;
        for (const bool vertical : {false, true}) {
            const CAutoCrop::Lines& all = vertical ? ver : hor;
            const CAutoCrop::Lines* kept = vertical ? &pairedVer : &pairedHor;
            const auto across = [vertical](const LIINE_INFO& l) { return vertical ? l.ptStart.x : l.ptStart.y; };
            int shortestKept = std::numeric_limits<int>::max();
            for (size_t i = 0; i < kept->size(); ++i) {
                shortestKept = std::min(shortestKept, (*kept)[i].nLength);
                if (i > 0) {
                    EXPECT_LT(across((*kept)[i - 1]), across((*kept)[i])) << "in position order";
                }
            }
            size_t longer = 0;
            for (const LIINE_INFO& l : all) longer += l.nLength > shortestKept ? 1 : 0;
            EXPECT_LT(longer, kept->size()) << "every line longer than a kept one is kept";
        }
    }
}

TEST_F(BorderFixture, SpecialKinds) {
    Scan scan = CardScan(0, tagRECT{360, 160, 1560, 920}, 1);
    {  // household register: the whole image less one pixel
        CAutoCrop crop;
        crop.SetProdCardType(3, 60, 60);
        Outputs o;
        EXPECT_EQ(Detect(crop, scan.image, o, true), 1);
        EXPECT_TRUE(o.special);
        EXPECT_FALSE(o.valid);
        const int expected[8] = {1, 1, 1919, 1, 1, 1079, 1919, 1079};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(o.c[i], expected[i]) << i;
    }
    {  // an unknown kind with sizes: no rectangle
        CAutoCrop crop;
        crop.SetProdCardType(5, 51, 51);
        Outputs o;
        EXPECT_EQ(Detect(crop, scan.image, o, true), -303);
    }
    {  // small sizes send kind 2 down the general road
        CAutoCrop crop;
        crop.SetProdCardType(2, 60, 50);
        Outputs o;
        Detect(crop, scan.image, o);
        EXPECT_FALSE(crop.m_bProdSpecial);
    }
}

TEST_F(BorderFixture, DarkUpperStripsClearTheResult) {
    // Upper side strips at 60, lower ones at 120 and 130, a bright card in the middle.
    CRawImage img = Grey(1920, 1080, 60);
    FillRect(img, 0, 540, 960, 1080, 120);
    FillRect(img, 960, 540, 1920, 1080, 130);
    Scan scan = CardScan(0, tagRECT{360, 160, 1560, 920}, 2);
    for (int y = 160; y < 920; ++y) std::memcpy(img.m_ppRows[y] + 360, scan.image.m_ppRows[y] + 360, 1200);
    CAutoCrop crop;
    bool big = true;
    border::IntegralImage table(1920, 1080);
    crop.ProdCheckIsBigCard(img, img, table.Rows(), big);
    EXPECT_TRUE(big);
    EXPECT_FALSE(crop.m_bProdResult);
    Outputs o;
    EXPECT_EQ(Detect(crop, img, o), 2);
}

// ---- cards photographed on a table ----

// Phone frames (CameraFrames.h): an identity card on a wood table with clutter, under uneven
// light, turned by up to 6 degrees and tilted by up to 12, in landscape 1920 x 1080 and portrait
// 1080 x 1920 frames, some with a thumb over one of its edges or a printed sheet beside it.  The
// road finds the card's four corners within 1 % of its diagonal.  Each frame once met a
// different way out: the pre-check judged the turned card's text tilted (2, no corners), the
// text judged was the sheet's, the card-size table of a scanner took a wrong rectangle or a
// wrong four-line card, or no rectangle was found (-303).
TEST_F(BorderFixture, CardPhotographedOnATable) {
    struct Case {
        const char* name;
        bool portrait, hand, sheet, scaled;
        unsigned seed;
        bool renderedCard;  // the rendered card with a dark band along its top, else the ID card's front
    };
    const Case cases[] = {
        {"turned, pre-check", false, false, false, false, 300, false},
        {"wrong rectangle", false, false, false, false, 200, true},
        {"thumb, no rectangle", false, true, false, false, 101, false},
        {"portrait, wrong four-line card", true, false, false, false, 310, false},
        {"portrait, thumb, pre-check", true, true, false, true, 211, true},
        {"sheet's text, pre-check", false, false, true, false, 900, false},
    };
    for (const Case& c : cases) {
        CRawImage card;
        if (c.renderedCard) {
            const std::vector<unsigned char> pixels = testsupport::CardKindPixels(2, 1020, 660, 3, false);
            if (pixels.empty() || !card.Init(1020, 660, 8, 300)) GTEST_SKIP() << "font missing";
            for (int y = 0; y < 660; ++y) std::memcpy(card.m_ppRows[y], pixels.data() + size_t(y) * 1020, 1020);
        } else if (!testsupport::IdCardFrontImage(card)) {
            GTEST_SKIP() << "font missing";
        }
        testsupport::CameraScene scene;
        scene.width = c.portrait ? 1080 : 1920;
        scene.height = c.portrait ? 1920 : 1080;
        scene.documentShare = c.portrait ? 0.8 : 0.5;
        scene.hand = c.hand;
        scene.printedSheet = c.sheet;
        scene.seed = c.seed;
        testsupport::CameraStream camera(card, scene);
        testsupport::CameraFrame frame;
        ASSERT_TRUE(camera.Next(frame)) << c.name;
        CAutoCrop crop;
        Outputs o;
        const int r = crop.ProdDetectCardBorder(frame.image, o.valid, o.special, o.c[0], o.c[1], o.c[2], o.c[3],
                                                o.c[4], o.c[5], o.c[6], o.c[7], c.scaled, 0.5f, false);
        EXPECT_EQ(r, 1) << c.name;
        EXPECT_TRUE(o.valid) << c.name;
        EXPECT_FALSE(o.special) << c.name;
        EXPECT_LE(testsupport::CornerErrorShare(o.c, frame.corners), 0.01) << c.name;
    }
}

}  // namespace
