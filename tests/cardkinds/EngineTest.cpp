// The card-kind engine: members, pre-scaling, the dispatcher and its post-processing.
#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;
using cloudtest::ScriptedRoads;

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

TEST_F(CloudTest, ProcessAllDispatchesByKind) {
    struct Case {
        int kind;
        const char* road;
        int answer;
    };
    // The general road answers its kind; kind 0 without any crop ends in the side filter's -6.
    const Case cases[] = {{0, "id:0:540:856", -6},    {4, "temp:4:540:856", 0},  {5, "dl:5:540:856", 0},
                          {6, "vl:6:540:856", 0},     {13, "passport:13:540:856", 13},
                          {2051, "jpdl:2051:540:856", 2051}, {3, "general:3:540:856", 3},
                          {1, "general:1:540:856", 1}, {12, "general:12:540:856", 12}};
    CRawImage image = Plain(200, 150);
    for (const Case& c : cases) {
        ScriptedRoads roads;
        roads.answer = c.kind == 13 ? 13 : 0;
        cardkinds::SetRoadPort(&roads);
        CCloudGeneral engine;
        std::vector<CRawImage> out{Plain(10, 10)};
        EXPECT_EQ(engine.ProcessAll(out, image, c.kind, 540, 856), c.answer) << c.kind;
        ASSERT_FALSE(roads.log.empty());
        EXPECT_EQ(roads.log.front(), c.road);
        if (c.kind == 2051) {
            EXPECT_EQ(roads.log.back(), "recheckTY:-1");
        }
        if (c.kind == 3) {
            EXPECT_EQ(roads.log.back(), "recheckTY:3");
        }
        if (c.kind == 13) {
            EXPECT_EQ(roads.log.back(), "recheck");
        }
        EXPECT_TRUE(out.empty()) << c.kind;
    }
}

TEST_F(CloudTest, RoadFailuresPassThroughAndOwnCropsSkipTheRecheck) {
    ScriptedRoads roads;
    cardkinds::SetRoadPort(&roads);
    CRawImage image = Plain(200, 150);
    std::vector<CRawImage> out;
    for (int kind : {0, 4, 5, 6, 3, 2051}) {
        roads.answer = -5;
        CCloudGeneral engine;
        EXPECT_EQ(engine.ProcessAll(out, image, kind, 540, 856), -5) << kind;
    }
    roads.log.clear();
    roads.answer = 0;
    roads.ptCropped = true;
    CCloudGeneral engine;
    EXPECT_EQ(engine.ProcessAll(out, image, 7, 540, 856), 7);
    EXPECT_EQ(roads.log.size(), 1u);

    // The passport road's other answers are returned as they are.
    roads.answer = -2;
    CCloudGeneral passport;
    EXPECT_EQ(passport.ProcessAll(out, image, 13, 540, 856), -2);
    // The default road of the general kinds is the engine's own: a blank picture without lines
    // is taken whole.
    cardkinds::ResetCloudPorts();
    CCloudGeneral bare;
    EXPECT_EQ(bare.ProcessAll(out, image, 3, 540, 856), 3);
    EXPECT_EQ(out.size(), 1u);
}

TEST_F(CloudTest, EntriesResetBeforeTheirRoad) {
    ScriptedRoads roads;
    cardkinds::SetRoadPort(&roads);
    CRawImage image = Plain(200, 150);
    std::vector<CRawImage> out;
    for (int kind : {4, 5, 6}) {
        CCloudGeneral engine;
        engine.m_fCharHeight = 33.0f;
        engine.m_nDstWidth = 77;
        engine.ProcessAll(out, image, kind, 540, 856);
        EXPECT_FLOAT_EQ(roads.charHeightSeen, 10.0f) << kind;
        EXPECT_EQ(roads.dstWidthSeen, 0) << kind;
    }
    CCloudGeneral general;
    general.m_fCharHeight = 33.0f;
    general.ProcessAll(out, image, 3, 540, 856);
    EXPECT_FLOAT_EQ(roads.charHeightSeen, 33.0f);
}

TEST_F(CloudTest, CropsFarFromTheRequestedWidthAreResized) {
    ScriptedRoads roads;
    roads.crops = {Plain(1000, 600), Plain(0, 0)};
    cardkinds::SetRoadPort(&roads);
    CRawImage image = Plain(200, 150);
    struct Case {
        int width, expected;
    };
    // 1200 / 1000 rounds to a single-precision 1.2 that lies above the double 1.2: resized.
    for (const Case& c : {Case{856, 1000}, Case{760, 760}, Case{1300, 1300}, Case{1200, 1200}}) {
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        ASSERT_EQ(engine.ProcessAll(out, image, 5, 540, c.width), 0);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].m_nWidth, c.expected) << c.width;
        EXPECT_TRUE(out[1].IsEmpty());
    }
}

TEST_F(CloudTest, ASinglePassportPageIsScaledToTheRequestedSize) {
    ScriptedRoads roads;
    roads.answer = 13;
    cardkinds::SetRoadPort(&roads);
    CRawImage image = Plain(200, 150);
    roads.crops = {Plain(300, 200)};
    CCloudGeneral one;
    std::vector<CRawImage> out;
    ASSERT_EQ(one.ProcessAll(out, image, 13, 540, 856), 13);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 856);
    EXPECT_EQ(out[0].m_nHeight, 540);

    roads.crops = {Plain(300, 200), Plain(310, 210)};
    CCloudGeneral two;
    ASSERT_EQ(two.ProcessAll(out, image, 13, 540, 856), 13);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].m_nWidth, 310);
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
