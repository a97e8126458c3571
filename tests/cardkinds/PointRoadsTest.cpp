// The business-card and general-card corner roads with scripted helpers.
#include "CloudFixture.h"
#include "SyntheticCard.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Line;
using cloudtest::Plain;

// Helpers with scripted findings; corners map back by the scale alone (the judge finds no turn
// on these pictures), as a test double of the real mapping.
class Helpers : public cardkinds::HelperPort {
public:
    int textRects = 8;
    tagRECT region{100, 100, 700, 400};
    bool cropped = false;
    bool lines = true;
    int horizontal = 3, vertical = 3;
    std::vector<FOUR_POINTS> candidates;
    double greyMean = -1;
    int angleCalls = 0;

    void GetProximateRect(CCloudGeneral&, tagRECT& r, std::vector<tagRECT>& t, std::vector<tagRECT>&,
                          std::vector<tagRECT>&) override {
        r = region;
        t.assign(size_t(textRects), tagRECT{0, 0, 10, 10});
    }
    bool CheckIsCropedRect(CCloudGeneral&, tagRECT, std::vector<tagRECT>&, int mode) override {
        EXPECT_EQ(mode, -1);
        return cropped;
    }
    bool DetectSideLine(CCloudGeneral&, CRawImage& grey, cardkinds::Lines& v, cardkinds::Lines& h,
                        float scale) override {
        EXPECT_FLOAT_EQ(scale, 0.5f);
        double sum = 0;
        for (int y = 0; y < grey.m_nHeight; ++y)
            for (int x = 0; x < grey.m_nWidth; ++x) sum += grey.m_ppRows[y][x];
        greyMean = sum / (double(grey.m_nWidth) * grey.m_nHeight);
        h.assign(size_t(horizontal), Line(0, 0, 100, 0));
        v.assign(size_t(vertical), Line(0, 0, 0, 100));
        return lines;
    }
    void SelectLineProcess(CCloudGeneral&, tagRECT, std::vector<tagRECT>&, cardkinds::Lines&, cardkinds::Lines&,
                           std::vector<FOUR_POINTS>& out) override {
        out = candidates;
    }
    void PointGetBCAngleVV(CCloudGeneral&, CRawImage&, CRawImage&, FOUR_POINTS&, bool& flag, float& angle) override {
        ++angleCalls;
        flag = true;
        angle = 0.25f;
    }
    int PointGetDirectPoints(CCloudGeneral&, FOUR_POINTS& out, float scale, FOUR_POINTS& in) override {
        for (int i = 0; i < 4; ++i) out.pt[i] = tagPOINT{int64_t(in.pt[i].x / scale), int64_t(in.pt[i].y / scale)};
        return 0;
    }
};

FOUR_POINTS Quad(int x0, int y0, int x1, int y1) {
    FOUR_POINTS q;
    q.pt[0] = tagPOINT{x0, y0};
    q.pt[1] = tagPOINT{x1, y0};
    q.pt[2] = tagPOINT{x0, y1};
    q.pt[3] = tagPOINT{x1, y1};
    return q;
}

struct Outcome {
    int answer;
    int c[8];
};

Outcome RunGeneral(CRawImage& image, int kind = 21) {
    CCloudGeneral engine;
    Outcome o{};
    o.answer = engine.HCPProcess(image, kind, o.c[0], o.c[1], o.c[2], o.c[3], o.c[4], o.c[5], o.c[6], o.c[7]);
    return o;
}

TEST_F(CloudTest, PointRoadsAnswerTheWholePictureOrTheBestCandidate) {
    const double truth[4][2] = {{150, 120}, {1000, 130}, {140, 660}, {990, 670}};
    CRawImage photo = testsupport::RenderCardPhoto(1200, 800, 24, 856, 540, truth);  // 960,000 px: scale 1
    Helpers helpers;
    cardkinds::SetHelperPort(&helpers);

    helpers.cropped = true;
    Outcome o = RunGeneral(photo);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[6], 1199);
    EXPECT_EQ(o.c[7], 799);

    helpers.cropped = false;
    helpers.lines = false;  // no side line at all: the whole picture
    o = RunGeneral(photo);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[2], 1199);

    helpers.lines = true;
    helpers.textRects = 4;  // a weak text region
    o = RunGeneral(photo);
    EXPECT_EQ(o.answer, -5);
    helpers.vertical = 1;
    o = RunGeneral(photo);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[5], 799);
    helpers.vertical = 3;
    helpers.textRects = 8;
    helpers.region = tagRECT{100, 100, 900, 290};  // more than four times as wide as high: weak
    EXPECT_EQ(RunGeneral(photo).answer, -5);

    helpers.region = tagRECT{100, 100, 700, 400};
    EXPECT_EQ(RunGeneral(photo).answer, -5);  // no candidate
    helpers.candidates = {Quad(150, 125, 995, 665), Quad(0, 0, 10, 10)};
    o = RunGeneral(photo);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[0], 150);
    EXPECT_EQ(o.c[7], 665);
    EXPECT_EQ(helpers.angleCalls, 0);

    // The business card takes its flag and angle from the first candidate.
    CCloudGeneral engine;
    bool flag = false;
    float angle = 9.0f;
    int c[8];
    EXPECT_EQ(engine.BCProcess(photo, 2, flag, angle, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), 2);
    EXPECT_TRUE(flag);
    EXPECT_FLOAT_EQ(angle, 0.25f);
    EXPECT_EQ(engine.m_nDstWidth, 850);
    EXPECT_EQ(engine.m_nDstHeight, 535);
    EXPECT_TRUE(engine.m_bDstRatioValid);
}

TEST_F(CloudTest, PointRoadsRefuseSmallPicturesAndScaleLargeOnes) {
    Helpers helpers;
    cardkinds::SetHelperPort(&helpers);
    CRawImage small = Plain(99, 300);
    Outcome o = RunGeneral(small);
    EXPECT_EQ(o.answer, -1);
    CCloudGeneral engine;
    bool flag = true;
    float angle = 3.0f;
    int c[8];
    EXPECT_EQ(engine.BCProcess(small, 2, flag, angle, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), -1);
    EXPECT_FALSE(flag);
    EXPECT_FLOAT_EQ(angle, 0.0f);

    // 3000 x 2000 pixels are worked at half size and the corners come back at full size.
    CRawImage large = Plain(3000, 2000, 8, 128);
    helpers.candidates = {Quad(60, 30, 1200, 900)};
    o = RunGeneral(large);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[0], 120);
    EXPECT_EQ(o.c[6], 2400);
}

// A dark card with rows of light characters.
CRawImage LightOnDark() {
    CRawImage image = Plain(600, 400, 8, 30);
    for (int row = 0; row < 6; ++row)
        for (int ch = 0; ch < 14; ++ch)
            for (int y = 50 + row * 50; y < 50 + row * 50 + 24; ++y)
                for (int x = 60 + ch * 34; x < 60 + ch * 34 + 20; ++x) image.m_ppRows[y][x] = 230;
    return image;
}

TEST_F(CloudTest, OnlyTheBusinessCardRoadTurnsLightOnDarkIntoItsNegative) {
    Helpers helpers;
    cardkinds::SetHelperPort(&helpers);
    CRawImage card = LightOnDark();
    RunGeneral(card);
    EXPECT_LT(helpers.greyMean, 128.0);
    CCloudGeneral engine;
    bool flag;
    float angle;
    int c[8];
    engine.BCProcess(card, 2, flag, angle, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    EXPECT_GT(helpers.greyMean, 128.0);
}

TEST_F(CloudTest, PointRoadsWithoutConnectedHelpersAnswerThePicture) {
    CRawImage photo = Plain(300, 200, 8, 128);
    EXPECT_EQ(RunGeneral(photo).answer, 21);
}

}  // namespace
