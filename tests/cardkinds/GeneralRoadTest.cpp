// The general card road: a drawn ID-1 card photographed on a white desk, with the direction
// judge's characters and the text-line grouping (both the image-processing interface's) scripted;
// the crop prediction of the travel permits with a scripted character reader.
#include <cmath>
#include <cstdint>
#include <string>

#include "CloudFixture.h"
#include "SyntheticCard.h"
#include "TurnedTextPage.h"
#include "cardkinds/CloudRoadSteps.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

constexpr int kCardW = 856, kCardH = 540;

tagRECT Box(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

// The direction judge's evidence: characters read upright, and whether the picture is upside down.
class ScriptedJudge : public corners::OrientationPort {
public:
    std::vector<tagRECT> upright;
    bool upsideDown = false;
    bool Auto180Judge(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, std::vector<tagRECT>& up,
                      std::vector<tagRECT>& down) override {
        up = upright;
        down.clear();
        return upsideDown;
    }
};

// Reads the characters of each line in order as the scripted text (nothing past its end), and
// records each line asked for as the union of its boxes (the kernel is started once a line).
class LineReader : public corners::RecogPort {
public:
    std::wstring reading;
    std::vector<tagRECT> linesRead;
    size_t next = 0;
    int RecogKernerInit(int, int, int, int) override {
        linesRead.push_back(tagRECT{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN});
        next = 0;
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        tagRECT& line = linesRead.back();
        line = tagRECT{std::min(line.left, box.left), std::min(line.top, box.top), std::max(line.right, box.right),
                       std::max(line.bottom, box.bottom)};
        if (next >= reading.size()) return -1;
        result.wCandidate[0] = uint16_t(reading[next++]);
        return 0;
    }
};

// A photo of 1000 x 800 showing a mid-grey card of 856 x 540 with corner markers, slightly
// turned, on white; the judge reads eight characters on the card in two rows.
struct CardScene {
    double corners[4][2] = {{72, 128}, {926, 138}, {66, 668}, {921, 676}};
    CRawImage photo = testsupport::RenderCardPhoto(1000, 800, 8, kCardW, kCardH, corners);
    ScriptedJudge judge;
    cloudtest::RowGrouping rows;

    CardScene() {
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 4; ++i)
                judge.upright.push_back(Box(200 + 150 * i, 250 + 300 * row, 220 + 150 * i, 272 + 300 * row));
        corners::SetOrientationPort(&judge);
        cardkinds::SetTextLinePort(&rows);
    }
};

double MeanAbsDiff(const CRawImage& a, const CRawImage& b) {
    double sum = 0;
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < a.m_nWidth; ++x) sum += std::abs(int(a.m_ppRows[y][x]) - int(b.m_ppRows[y][x]));
    return sum / (double(a.m_nWidth) * a.m_nHeight);
}

}  // namespace

TEST_F(CloudTest, GeneralRoadCutsTheCardAlongItsBorderLines) {
    CardScene scene;
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    ASSERT_EQ(engine.ProcessAll(out, scene.photo, 2, kCardH, kCardW), 2);
    EXPECT_TRUE(engine.m_bPtCropped);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].m_nWidth, kCardW);
    ASSERT_EQ(out[0].m_nHeight, kCardH);
    const double flat[4][2] = {{0, 0}, {kCardW - 1, 0}, {0, kCardH - 1}, {kCardW - 1, kCardH - 1}};
    const CRawImage card = testsupport::RenderCardPhoto(kCardW, kCardH, 8, kCardW, kCardH, flat);
    EXPECT_LT(MeanAbsDiff(out[0], card), 6.0);
    double cx = 0, cy = 0;
    ASSERT_TRUE(testsupport::DarkCentroid(out[0], testsupport::kCardMarkerInset, testsupport::kCardMarkerInset, 30,
                                          cx, cy));
    EXPECT_NEAR(cx, testsupport::kCardMarkerInset, 3.0);
    EXPECT_NEAR(cy, testsupport::kCardMarkerInset, 3.0);
}

TEST_F(CloudTest, GeneralRoadTurnsByTheJudgeExceptKind2080) {
    for (int kind : {2, 2080}) {
        CardScene scene;
        scene.judge.upsideDown = true;
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        engine.ProcessTY(out, scene.photo, kind, kCardH, kCardW);
        EXPECT_EQ(engine.m_nDirect, kind == 2080 ? 0 : 2) << kind;
    }
}

TEST_F(CloudTest, GeneralRoadRefusesSmallAndBinaryPictures) {
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    CRawImage narrow = Plain(49, 300);
    EXPECT_EQ(engine.ProcessAll(out, narrow, 2, kCardH, kCardW), -1);
    CRawImage binary = Plain(400, 300, 1, 0);
    EXPECT_EQ(engine.ProcessAll(out, binary, 2, kCardH, kCardW), -1);
    EXPECT_TRUE(out.empty());
    // A picture already of the card's proportions is the card, at the working scale (1.5 for
    // under 700,000 pixels).
    CRawImage whole = Plain(856, 540);
    EXPECT_EQ(engine.ProcessAll(out, whole, 3, kCardH, kCardW), 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 1284);
}

namespace {

class FoundCorners : public cardkinds::VideoCornerPort {
public:
    int answer = 1;
    int RTFindFourConers(CRawImage&, int, int, int c[8]) override {
        const int corners[8] = {72, 128, 926, 138, 66, 668, 921, 676};
        std::copy(corners, corners + 8, c);
        return answer;
    }
};

}  // namespace

TEST_F(CloudTest, WeakTextFallsBackToTheLargeAngleSearch) {
    // No characters read: the text is weak, and the card's four borders are found.
    CardScene scene;
    scene.judge.upright.clear();
    FoundCorners video;
    video.answer = 0;
    cardkinds::SetVideoCornerPort(&video);
    CCloudGeneral engine;
    std::vector<CRawImage> out{Plain(5, 5)};
    EXPECT_EQ(engine.ProcessAll(out, scene.photo, 2, kCardH, kCardW), -5);
    EXPECT_TRUE(out.empty());
    video.answer = 1;
    EXPECT_EQ(engine.ProcessAll(out, scene.photo, 2, kCardH, kCardW), 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, kCardW);
    EXPECT_FALSE(engine.m_bPtCropped);
}

TEST_F(CloudTest, TravelPermitOutlineIsPredictedFromItsTitle) {
    LineReader reader;
    corners::SetRecogPort(&reader);
    CCloudGeneral engine;
    engine.m_nWorkWidth = 900;
    engine.m_nWorkHeight = 700;
    // One printed line of twelve blocks.
    CRawImage binary = Plain(900, 700, 1, 0);
    for (int i = 0; i < 12; ++i)
        for (int y = 100; y < 124; ++y)
            for (int x = 300 + 32 * i; x < 320 + 32 * i; ++x) binary.Setpointcolor(y, x, true);
    CRawImage grey = Plain(900, 700);
    const std::wstring title = L"\u6E2F\u6FB3\u5C45\u6C11\u6765\u5F80\u5185\u5730\u901A\u884C\u8BC1";

    struct Case {
        int kind;
        std::wstring reading;
        bool predicted;
        double kl, kt, kr, kb;  // left = L - kl w, top = T - kt h, right = L + kr w, bottom = B + kb h
    };
    const Case cases[] = {
        {14, title, true, 67.0 / 205, 1.0, 272.0 / 205, 11.0},
        {14, title.substr(0, 6), true, 67.0 / 205, 1.0, 272.0 / 205, 11.0},  // 6 of 11 is enough
        {14, title.substr(0, 5), false, 0, 0, 0, 0},                        // 5 of 11 is not
        {14, L"H0123456789", true, 410.0 / 213, 41.0 / 23, 263.0 / 213, 358.0 / 23},
        {25, L"\u53F0\u6E7E\u5C45\u6C11\u6765\u5F80\u5927\u9646\u901A\u884C\u8BC1", true, 84.0 / 307, 1.0,
         166.0 / 123, 532.0 / 47},
        {2, title, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        reader.reading = c.reading;
        reader.linesRead.clear();
        tagRECT card{};
        ASSERT_EQ(engine.predCropPos(binary, grey, c.kind, card), c.predicted) << c.kind;
        if (!c.predicted) continue;
        ASSERT_FALSE(reader.linesRead.empty());
        const tagRECT L = reader.linesRead.front();
        const double w = double(L.right - L.left), h = double(L.bottom - L.top);
        auto clampTo = [](int64_t v, int64_t limit) { return v <= 0 ? 0 : (v >= limit ? limit - 1 : v); };
        EXPECT_EQ(card.left, clampTo(int64_t(L.left - c.kl * w), 900));
        EXPECT_EQ(card.top, clampTo(int64_t(L.top - c.kt * h), 700));
        EXPECT_EQ(card.right, clampTo(int64_t(L.left + c.kr * w), 900));
        EXPECT_EQ(card.bottom, clampTo(int64_t(L.bottom + c.kb * h), 700));
    }
}

TEST_F(CloudTest, WholeImageAndTextAreaAcceptance) {
    CCloudGeneral engine;
    engine.m_imgSrc = Plain(900, 560);
    engine.m_nDstWidth = 856;
    engine.m_nDstHeight = 540;
    engine.m_nWorkWidth = 900;
    engine.m_nWorkHeight = 560;
    engine.m_fDstRatio = 856.0f / 540.0f;
    std::vector<tagRECT> four(4), three(3);
    // Within 0.1 of the wanted proportions: the whole image, except for the travel permits.
    EXPECT_TRUE(engine.CheckIsCropedRect(Box(0, 0, 5, 5), three, 2));
    EXPECT_FALSE(engine.CheckIsCropedRect(Box(0, 0, 5, 5), four, 14));
    // Text over 60 % of the picture, which is near the wanted proportions.
    EXPECT_TRUE(engine.CheckIsCropedRect(Box(0, 0, 800, 400), four, 25));
    EXPECT_FALSE(engine.CheckIsCropedRect(Box(0, 0, 800, 370), four, 25));
    EXPECT_FALSE(engine.CheckIsCropedRect(Box(0, 0, 800, 400), three, 25));
}

TEST_F(CloudTest, PerspectiveStepRefusesMissingInput) {
    CCloudGeneral engine;
    engine.m_nDstWidth = 100;
    engine.m_nDstHeight = 60;
    engine.m_nWorkWidth = 400;
    engine.m_nWorkHeight = 300;
    std::vector<CRawImage> out{Plain(5, 5)};
    std::vector<FOUR_POINTS> none, one(1);
    EXPECT_EQ(engine.PtProcess(out, Plain(400, 300), none, 1.0f), -5);
    EXPECT_EQ(engine.PtProcess(out, CRawImage(), one, 1.0f), -5);
    EXPECT_EQ(engine.PtProcess(out, Plain(400, 300), one, 0.0f), -5);
    EXPECT_EQ(out.size(), 1u);
    // Corners beyond the work image are clamped into it.
    one[0].pt[0] = tagPOINT{-50, -50};
    one[0].pt[1] = tagPOINT{900, -5};
    one[0].pt[2] = tagPOINT{-5, 900};
    one[0].pt[3] = tagPOINT{900, 900};
    EXPECT_EQ(engine.PtProcess(out, Plain(400, 300), one, 1.0f), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 100);
    EXPECT_TRUE(engine.m_bPtCropped);
}

namespace {

// Grey pages of glyph lines: `upper` rows turned by upperDegrees above `lower` rows turned by
// lowerDegrees, each band its own page turned about its own centre.
CRawImage TwoBandPage(int upper, double upperDegrees, int lower, double lowerDegrees) {
    CRawImage page = Plain(1500, upper + lower);
    int y0 = 0;
    for (auto band : {std::make_pair(upper, upperDegrees), std::make_pair(lower, lowerDegrees)}) {
        testsupport::TextPageLayout layout;
        layout.height = band.first;
        layout.top = 80;
        layout.lines = (band.first - 160) / layout.lineSpacing + 1;
        const CRawImage turned = testsupport::TurnedGrey(testsupport::MakeInkPage(layout), band.second);
        for (int y = 0; y < band.first; ++y)
            std::copy(turned.m_ppRows[y], turned.m_ppRows[y] + 1500, page.m_ppRows[y0 + y]);
        y0 += band.first;
    }
    return page;
}

// The engine's skew of a picture (positive: text rising to the right), in degrees.
double SkewOf(const CRawImage& image) {
    CRawImage grey, binary;
    cardkinds::GreyBinaryOf(image, grey, binary);
    CCloudGeneral engine;
    engine.GetAngle(grey, binary);
    return engine.m_fAngle * 180.0 / M_PI;
}

CRawImage Turned(CRawImage image, double degrees) {
    image.RotateEx(nullptr, 0, float(degrees * M_PI / 180.0), 1, 0, 1);
    return image;
}

}  // namespace

TEST_F(CloudTest, RechecksDeskewByTheTextAngle) {
    CCloudGeneral engine;
    // The general re-check measures the whole card: a page turned by 3 degrees is turned back on
    // a grown canvas; a picture without text is left alone.
    const CRawImage page = TwoBandPage(900, 3.0, 300, 3.0);
    std::vector<CRawImage> out{page, Plain(200, 100, 24)};
    engine.ReCheckImgTY(out, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_GT(out[0].m_nWidth, 1500);
    EXPECT_EQ(out[1].m_nWidth, 200);
    EXPECT_EQ(out[1].m_nHeight, 100);
    EXPECT_NEAR(SkewOf(out[0]), 0.0, 0.5);

    // The passport re-check measures the page's lower 30 percent, where its zone lies: lines
    // turned one way above and the other way there; the page turns by the lower lines' angle.
    const CRawImage passport = TwoBandPage(840, -4.0, 360, 4.0);
    CRawImage lower(passport);
    lower.Crop(nullptr, tagRECT{0, 840, 1499, 1199});
    const double lowerSkew = SkewOf(lower);
    EXPECT_NEAR(lowerSkew, 4.0, 0.5);
    EXPECT_LT(SkewOf(passport), 0.0);  // the whole page leans the upper lines' way
    out = {passport};
    engine.ReCheckImg(out);
    ASSERT_EQ(out.size(), 1u);
    const CRawImage expected = Turned(passport, lowerSkew);
    ASSERT_EQ(out[0].m_nWidth, expected.m_nWidth);
    ASSERT_EQ(out[0].m_nHeight, expected.m_nHeight);
    EXPECT_EQ(MeanAbsDiff(out[0], expected), 0.0);
}
