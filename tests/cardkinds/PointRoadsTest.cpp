// The business-card and general-card corner roads on drawn cards photographed on a white desk,
// with the direction judge's characters and their grouping into lines (both the
// image-processing interface's) scripted.
#include "CloudFixture.h"
#include "SyntheticCard.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

tagRECT Box(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

// The judge reads the scripted characters upright; they are grouped into lines by rows.
class ScriptedText : public corners::OrientationPort, public cloudtest::RowGrouping {
public:
    std::vector<tagRECT> upright;
    bool Auto180Judge(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, std::vector<tagRECT>& up,
                      std::vector<tagRECT>& down) override {
        up = upright;
        down.clear();
        return false;
    }
    // Rows of n characters 20 x 22 at a pitch of 150 from (x, y), rows 250 apart, scaled.
    void Rows(int rows, int n, int x = 250, int y = 250, double scale = 1.0) {
        upright.clear();
        for (int row = 0; row < rows; ++row)
            for (int i = 0; i < n; ++i) {
                const int l = x + 150 * i, t = y + 250 * row;
                upright.push_back(Box(int64_t(l * scale), int64_t(t * scale), int64_t((l + 20) * scale),
                                      int64_t((t + 22) * scale)));
            }
    }
};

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

class PointRoads : public CloudTest {
protected:
    ScriptedText text;
    void SetUp() override {
        corners::SetOrientationPort(&text);
        cardkinds::SetTextLinePort(&text);
        text.Rows(2, 4);
    }
};

// A card of 850 x 540 turned a little on a 1200 x 900 desk (1,080,000 pixels: worked at full size).
constexpr double kTruth[4][2] = {{150, 120}, {1000, 130}, {140, 660}, {990, 670}};

void ExpectCorners(const Outcome& o, double scale = 1.0, double tolerance = 4.0) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(o.c[2 * i], kTruth[i][0] * scale, tolerance) << i;
        EXPECT_NEAR(o.c[2 * i + 1], kTruth[i][1] * scale, tolerance) << i;
    }
}

TEST_F(PointRoads, TheCardsCornersOrTheWholePicture) {
    CRawImage photo = testsupport::RenderCardPhoto(1200, 900, 8, 850, 540, kTruth);
    Outcome o = RunGeneral(photo);
    EXPECT_EQ(o.answer, 21);
    ExpectCorners(o);

    // A picture of the card's proportions is the card.
    CRawImage framed = testsupport::RenderCardPhoto(1200, 755, 8, 850, 540, kTruth);
    o = RunGeneral(framed);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[6], 1199);
    EXPECT_EQ(o.c[7], 754);

    // No side line at all: the whole picture.
    CRawImage blank = Plain(1200, 900);
    o = RunGeneral(blank);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[2], 1199);
    EXPECT_EQ(o.c[5], 899);

    // A weak text region (four characters, or a row more than four times as wide as high)
    // with two lines each way is no card; with rules only one way, the whole picture.
    text.Rows(1, 4);
    EXPECT_EQ(RunGeneral(photo).answer, -5);
    text.Rows(1, 5);
    EXPECT_EQ(RunGeneral(photo).answer, -5);
    CRawImage rules = Plain(1200, 900);
    for (int y : {200, 700})
        for (int yy = y; yy < y + 4; ++yy)
            for (int x = 0; x < 1200; ++x) rules.m_ppRows[yy][x] = 0;
    text.Rows(1, 4);
    o = RunGeneral(rules);
    EXPECT_EQ(o.answer, 21);
    EXPECT_EQ(o.c[5], 899);
    // Strong text under a single rule and no card around it: no four lines to take.
    CRawImage rule = Plain(1200, 900);
    for (int yy = 200; yy < 204; ++yy)
        for (int x = 0; x < 1200; ++x) rule.m_ppRows[yy][x] = 0;
    text.Rows(2, 4);
    EXPECT_EQ(RunGeneral(rule).answer, -5);
}

TEST_F(PointRoads, BusinessCardRoad) {
    CRawImage photo = testsupport::RenderCardPhoto(1200, 900, 8, 850, 540, kTruth);
    CCloudGeneral engine;
    bool flag = true;
    float angle = 9.0f;
    Outcome o{};
    o.answer = engine.BCProcess(photo, 2, flag, angle, o.c[0], o.c[1], o.c[2], o.c[3], o.c[4], o.c[5], o.c[6], o.c[7]);
    EXPECT_EQ(o.answer, 2);
    ExpectCorners(o);
    // A card wider than high, without text lines to measure: level.
    EXPECT_FALSE(flag);
    EXPECT_FLOAT_EQ(angle, 0.0f);
    EXPECT_EQ(engine.m_nDstWidth, 850);
    EXPECT_EQ(engine.m_nDstHeight, 535);
    EXPECT_TRUE(engine.m_bDstRatioValid);
}

TEST_F(PointRoads, RefuseSmallPicturesAndScaleLargeOnes) {
    CRawImage small = Plain(99, 300);
    EXPECT_EQ(RunGeneral(small).answer, -1);
    CCloudGeneral engine;
    bool flag = true;
    float angle = 3.0f;
    int c[8];
    EXPECT_EQ(engine.BCProcess(small, 2, flag, angle, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]), -1);
    EXPECT_FALSE(flag);
    EXPECT_FLOAT_EQ(angle, 0.0f);

    // 3000 x 2250 pixels are worked at half size and the corners come back at full size.
    double big[4][2];
    for (int i = 0; i < 4; ++i) big[i][0] = kTruth[i][0] * 2.5, big[i][1] = kTruth[i][1] * 2.5;
    CRawImage large = testsupport::RenderCardPhoto(3000, 2250, 8, 2125, 1350, big);
    text.Rows(2, 4, 250, 250, 1.25);
    const Outcome o = RunGeneral(large);
    EXPECT_EQ(o.answer, 21);
    ExpectCorners(o, 2.5, 8.0);
}

// Nothing installed: the judge and the grouping of the image-processing interface find no
// text on a plain picture, which is then the card.
TEST_F(CloudTest, PointRoadsWithTheRealServicesAnswerThePicture) {
    CRawImage photo = Plain(300, 200, 8, 128);
    EXPECT_EQ(RunGeneral(photo).answer, 21);
}

}  // namespace
