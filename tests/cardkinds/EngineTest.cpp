// The card-kind engine: members, pre-scaling, the dispatcher and its post-processing.
#include "CloudFixture.h"
#include "IdCardPhoto.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

TEST(CloudEngine, EveryMemberStartsWithAValue) {
    CCloudGeneral engine;
    EXPECT_EQ(engine.m_nDstWidth, 0);
    EXPECT_EQ(engine.m_nDstHeight, 0);
    EXPECT_FLOAT_EQ(engine.m_fAngle, 0.0f);
    EXPECT_EQ(engine.m_nBackBottom, 0);
    EXPECT_FALSE(engine.m_bBigAngle);
    EXPECT_FALSE(engine.m_bTopMRZ);
    EXPECT_FALSE(engine.m_bAngleRotated);
    EXPECT_FLOAT_EQ(engine.m_fScale, 1.0f);
    EXPECT_FLOAT_EQ(engine.m_fCharHeight, 10.0f);
    EXPECT_FLOAT_EQ(engine.m_fCharWidth, 7.0f);
    EXPECT_EQ(engine.m_ptCorners[3].x, 0);
}

TEST(CloudEngine, PreProcessScalesByPixelCount) {
    struct Case {
        int w, h;
        float scale;
    };
    const Case cases[] = {{1000, 700, 1.0f}, {999, 700, 1.2f}, {1000, 600, 1.2f}, {999, 600, 1.5f},
                          {600, 500, 1.8f},  {500, 500, 2.0f}, {2010, 1000, 0.9f}, {5000, 3002, 0.2f}};
    for (const Case& c : cases) {
        CCloudGeneral engine;
        engine.m_imgWork = Plain(c.w, c.h);
        bool resized = false;
        float scale = 0.0f;
        ASSERT_EQ(engine.PreProcess(resized, scale), 0);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.w << " x " << c.h;
        EXPECT_EQ(resized, c.scale != 1.0f);
        EXPECT_EQ(engine.m_nWorkWidth, engine.m_imgWork.m_nWidth);
        EXPECT_EQ(engine.m_nWorkWidth, int(c.w * c.scale + 0.5f)) << c.w << " x " << c.h;
    }
}

TEST(CloudEngine, PreProcessKeepsColourUnlessItScales) {
    CCloudGeneral engine;
    engine.m_imgWork = Plain(1000, 700, 24);
    bool resized = false;
    float scale = 0.0f;
    ASSERT_EQ(engine.PreProcess(resized, scale), 0);
    EXPECT_EQ(engine.m_imgWork.m_nBitCount, 24);
    engine.m_imgWork = Plain(500, 500, 24);
    ASSERT_EQ(engine.PreProcess(resized, scale), 0);
    EXPECT_EQ(engine.m_imgWork.m_nBitCount, 8);
    EXPECT_EQ(engine.m_nWorkWidth, 1000);

    CCloudGeneral empty;
    scale = 5.0f;
    EXPECT_EQ(empty.PreProcess(resized, scale), -1);
    EXPECT_FLOAT_EQ(scale, 1.0f);
}

TEST(CloudEngine, PreProcessJudgesTheRequestedRatio) {
    struct Case {
        int w, h;
        bool valid;
        float ratio;
    };
    const Case cases[] = {{856, 540, true, 856.0f / 540.0f}, {1000, 400, false, 0.0f}, {0, 540, false, 0.0f},
                          {270, 540, true, 0.5f}};
    for (const Case& c : cases) {
        CCloudGeneral engine;
        engine.m_imgWork = Plain(1000, 700);
        engine.m_nDstWidth = c.w;
        engine.m_nDstHeight = c.h;
        bool resized = false;
        float scale = 0.0f;
        engine.PreProcess(resized, scale);
        EXPECT_EQ(engine.m_bDstRatioValid, c.valid) << c.w;
        EXPECT_FLOAT_EQ(engine.m_fDstRatio, c.ratio) << c.w;
    }
}

TEST(CloudEngine, GreyAndBinaryByDepth) {
    CCloudGeneral engine;
    CRawImage grey, binary;
    engine.GetGrayBinImg(grey, binary);
    EXPECT_TRUE(grey.IsEmpty());
    for (int bits : {1, 8, 24}) {
        engine.m_imgWork = Plain(64, 48, bits, bits == 1 ? 0 : 200);
        CRawImage g, b;
        engine.GetGrayBinImg(g, b);
        EXPECT_EQ(g.m_nBitCount, 8) << bits;
        EXPECT_EQ(b.m_nBitCount, 1) << bits;
        CRawImage g2, b2;
        engine.GetGrayBinImgDV(g2, b2);
        EXPECT_EQ(g2.m_nWidth, 64) << bits;
    }
}

// Each kind reaches its own road.  On a blank picture the identity-card, temporary-card and
// licence roads find no card (-5), the passport road refuses (-1), and the general road (the
// Japanese licence's and every other kind's) takes the picture whole.  On a photographed
// identity card the identity-card road finds the card but not both sides (-6), while the
// temporary card's road crops it at the size asked for.  The identity-card, temporary-card and
// licence entries start from fresh members (on the blank picture the character height is back
// at 10); the others keep them.  A failing road leaves no crop.
TEST_F(CloudTest, ProcessAllDispatchesByKind) {
    testsupport::IdCardPhotoDesc desc;
    CRawImage card;
    double corners[4][2];
    const bool haveCard = testsupport::IdCardPhoto(desc, card, corners);
    CRawImage blank = Plain(200, 150);
    struct Case {
        int kind;
        int blankAnswer, cardAnswer;
        bool reset;
    };
    const Case cases[] = {{0, -5, -6, true},     {4, -5, 4, true},        {5, -5, -5, true},
                          {6, -5, -5, true},     {13, -1, -1, false},     {2051, 2051, 2051, false},
                          {3, 3, 3, false},      {1, 1, 1, false},        {12, 12, 12, false}};
    for (const Case& c : cases) {
        for (bool onCard : {false, true}) {
            if (onCard && !haveCard) continue;
            SCOPED_TRACE(std::to_string(c.kind) + (onCard ? " card" : " blank"));
            CCloudGeneral engine;
            engine.m_fCharHeight = 33.0f;
            std::vector<CRawImage> out{Plain(10, 10)};
            const int answer = engine.ProcessAll(out, onCard ? card : blank, c.kind, 540, 856);
            EXPECT_EQ(answer, onCard ? c.cardAnswer : c.blankAnswer);
            if (answer < 0) {
                EXPECT_TRUE(out.empty());
            } else {
                ASSERT_EQ(out.size(), 1u);
                // The general road takes a blank picture whole (as the engine enlarged it, twice);
                // cards come at the size asked for.
                EXPECT_EQ(out[0].m_nWidth, onCard ? 856 : 400);
            }
            // On the blank picture no road measures characters.
            if (!onCard) {
                EXPECT_FLOAT_EQ(engine.m_fCharHeight, c.reset ? 10.0f : 33.0f);
            }
        }
    }
}

TEST_F(CloudTest, RoadFailuresPassThrough) {
    CRawImage image = Plain(200, 150);
    std::vector<CRawImage> out;
    for (int kind : {0, 4, 5, 6}) {
        CCloudGeneral engine;
        EXPECT_EQ(engine.ProcessAll(out, image, kind, 540, 856), -5) << kind;
    }
    // The passport road's other answers are returned as they are: a picture too small for it.
    CCloudGeneral passport;
    EXPECT_EQ(passport.ProcessAll(out, image, 13, 540, 856), -1);
    // The road of the general kinds is the engine's own: a blank picture without lines is taken
    // whole.
    CCloudGeneral bare;
    EXPECT_EQ(bare.ProcessAll(out, image, 3, 540, 856), 3);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(CloudTest, CropsFarFromTheRequestedWidthAreResized) {
    // The temporary card's road cuts the photographed card as it lies, 671 pixels wide; the entry
    // scales a crop whose width is more than a fifth off the requested one to that width.
    testsupport::IdCardPhotoDesc desc;
    CRawImage card;
    double corners[4][2];
    if (!testsupport::IdCardPhoto(desc, card, corners)) GTEST_SKIP() << "font missing";
    struct Case {
        int width, expected;
    };
    // 856 / 671 = 1.28 and 500 / 671 = 0.75 are scaled; 760 / 671 = 1.13 and 600 / 671 = 0.89
    // are kept.
    for (const Case& c : {Case{856, 856}, Case{760, 671}, Case{1300, 1300}, Case{600, 671}, Case{500, 500}}) {
        SCOPED_TRACE(c.width);
        const int height = c.width * 540 / 856;
        CCloudGeneral road;
        std::vector<CRawImage> direct;
        ASSERT_EQ(road.ProcessTemporaryRURuzuFast(direct, card, 4, height, c.width), 4);
        ASSERT_EQ(direct.size(), 1u);
        EXPECT_EQ(direct[0].m_nWidth, 671);
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        ASSERT_EQ(engine.ProcessAll(out, card, 4, height, c.width), 4);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].m_nWidth, c.expected);
    }
}

TEST_F(CloudTest, ToBigAngleWarpsWithTheVideoCorners) {
    struct Video : cardkinds::VideoCornerPort {
        int answer = 1;
        int width = 0, height = 0;
        int RTFindFourConers(CRawImage&, int w, int h, int c[8]) override {
            width = w;
            height = h;
            const int v[8] = {10, 10, 189, 10, 10, 139, 189, 139};
            for (int i = 0; i < 8; ++i) c[i] = v[i];
            return answer;
        }
    } video;
    cardkinds::SetVideoCornerPort(&video);
    CCloudGeneral engine;
    CRawImage out;
    EXPECT_TRUE(engine.ToBigAngle(Plain(200, 150), out, 540, 856));
    EXPECT_EQ(video.width, 856);
    EXPECT_EQ(video.height, 540);
    EXPECT_EQ(out.m_nWidth, 856);
    EXPECT_EQ(out.m_nHeight, 540);
    video.answer = 0;
    CRawImage none;
    EXPECT_FALSE(engine.ToBigAngle(Plain(200, 150), none, 540, 856));
    EXPECT_TRUE(none.IsEmpty());
}

TEST(CloudEngine, LayoutHelpers) {
    CCloudGeneral engine;
    tagRECT r;
    EXPECT_EQ(engine.GetDLCropRect(500, 400, -5, 10, 600, 12, 3, 390, 480, 450, r), 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.bottom, 400);

    // Ten lines, four in the upper half of a tall box: not enough for two cards; five are.
    auto lines = [](int upper, int total) {
        CCloudGeneral::TextLines v(total);
        for (int i = 0; i < total; ++i) v[i].rcLine = tagRECT{0, i < upper ? 10 : 300, 100, i < upper ? 20 : 310};
        return v;
    };
    bool vertical = false;
    EXPECT_TRUE(engine.CheckIsSingle(tagRECT{0, 0, 100, 400}, lines(4, 9), vertical));
    EXPECT_TRUE(engine.CheckIsSingle(tagRECT{0, 0, 100, 400}, lines(7, 10), vertical));
    EXPECT_FALSE(engine.CheckIsSingle(tagRECT{0, 0, 100, 400}, lines(5, 10), vertical));
    EXPECT_TRUE(vertical);

    // Neighbours on one line: similar heights, a small gap, the same middle.
    EXPECT_TRUE(engine.VsIsValidNNC(tagRECT{0, 0, 20, 30}, tagRECT{25, 1, 45, 32}, true));
    EXPECT_FALSE(engine.VsIsValidNNC(tagRECT{0, 0, 20, 30}, tagRECT{25, 1, 45, 32}, false));
    EXPECT_FALSE(engine.VsIsValidNNC(tagRECT{0, 0, 20, 30}, tagRECT{50, 1, 70, 32}, true));
    EXPECT_FALSE(engine.VsIsValidNNC(tagRECT{0, 0, 20, 30}, tagRECT{25, 0, 45, 45}, true));
    EXPECT_FALSE(engine.VsIsValidNNC(tagRECT{0, 0, 20, 30}, tagRECT{25, 12, 45, 42}, true));
}

}  // namespace
