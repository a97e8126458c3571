// The card rectangle from the one to four sides found around the text (SelectLinesEx).
#include "CloudFixture.h"

namespace {

using cloudtest::Line;
using cloudtest::Plain;
using Lines = CCloudGeneral::Lines;

struct Engine : CCloudGeneral {
    Engine(int w, int h, float ratio) {
        m_nWorkWidth = w;
        m_nWorkHeight = h;
        m_fDstRatio = ratio;
        m_bDstRatioValid = ratio > 0.0f;
        m_fScale = 1.0f;
        m_imgSrc = Plain(w, h, 8, 200);
    }
};

struct Outcome {
    bool answer;
    std::vector<FOUR_POINTS> corners;
    int srcWidth, srcHeight;
};

Outcome Select(Engine& engine, tagRECT text, Lines v, Lines h) {
    Outcome o;
    o.corners.resize(2);  // emptied first
    o.answer = engine.SelectLinesEx(text, v, h, o.corners);
    o.srcWidth = engine.m_imgSrc.m_nWidth;
    o.srcHeight = engine.m_imgSrc.m_nHeight;
    return o;
}

void ExpectRect(const Outcome& o, int64_t l, int64_t t, int64_t r, int64_t b) {
    ASSERT_EQ(o.corners.size(), 1u);
    const FOUR_POINTS& c = o.corners[0];
    EXPECT_EQ(c.pt[0].x, l);
    EXPECT_EQ(c.pt[0].y, t);
    EXPECT_EQ(c.pt[1].x, r);
    EXPECT_EQ(c.pt[2].y, b);
    EXPECT_EQ(c.pt[3].x, r);
    EXPECT_EQ(c.pt[3].y, b);
    EXPECT_EQ(o.srcWidth, int(r - l));
    EXPECT_EQ(o.srcHeight, int(b - t));
}

TEST(CloudSidesRect, SideSearchReachAndScores) {
    Engine engine(2000, 1500, 1.5f);
    const tagRECT text{500, 500, 800, 600};  // 300 x 100: reach 150
    // Vertical lines left of the text: middle 150, 151 and 0 pixels outside; one 200 long and
    // 40 outside scores 140.
    Lines v{Line(350, 300, 350, 350), Line(349, 300, 349, 800), Line(500, 500, 500, 520), Line(460, 400, 460, 600)};
    Lines h;
    std::vector<FOUR_POINTS> corners;
    engine.SelectLinesEx(text, v, h, corners);
    // The left search sorted the list; the right search, run last, found no competitor and
    // left every score at -10000.
    for (const LIINE_INFO& l : v) EXPECT_EQ(l.nExtra1, -10000);
    EXPECT_EQ(v[0].ptStart.x, 460);
    EXPECT_EQ(v[0].nLength, 200);

    // The same lines mirrored to the right of the text, where the right search runs last.
    Lines right{Line(950, 300, 950, 350), Line(951, 300, 951, 800), Line(800, 500, 800, 520), Line(840, 400, 840, 600)};
    engine.SelectLinesEx(text, right, h, corners);
    // Sorted by descending score: 140 (200 long, 40 out), 20 (on the edge), -175 (150 out), then
    // the 151-out line that does not compete.
    ASSERT_EQ(right.size(), 4u);
    EXPECT_EQ(right[0].nExtra1, 140);
    EXPECT_EQ(right[0].ptStart.x, 840);
    EXPECT_EQ(right[1].nExtra1, 20);
    EXPECT_EQ(right[2].nExtra1, -175);
    EXPECT_EQ(right[3].nExtra1, -10000);
    EXPECT_EQ(right[3].ptStart.x, 951);
}

TEST(CloudSidesRect, TopSideOnlyCropsTheSource) {
    Engine engine(2000, 1500, 1.5f);
    Outcome o = Select(engine, tagRECT{300, 400, 900, 600}, {}, {Line(250, 200, 950, 204)});
    EXPECT_FALSE(o.answer);
    ExpectRect(o, 150, 200, 1050, 800);

    // 300 x 200 is below the 500 x 400 minimum: nothing appended, nothing cropped.
    Engine small(2000, 1500, 1.5f);
    Outcome s = Select(small, tagRECT{100, 200, 500, 300}, {}, {Line(80, 150, 520, 152)});
    EXPECT_FALSE(s.answer);
    EXPECT_TRUE(s.corners.empty());
    EXPECT_EQ(s.srcWidth, 2000);

    // The scale takes the rectangle back to the source image.
    Engine scaled(2000, 1500, 1.5f);
    scaled.m_fScale = 0.5f;
    scaled.m_imgSrc = Plain(4000, 3000, 8, 200);
    Outcome h = Select(scaled, tagRECT{300, 400, 900, 600}, {}, {Line(250, 200, 950, 204)});
    ExpectRect(h, 300, 400, 2100, 1600);
    Engine tiny(2000, 1500, 1.5f);
    tiny.m_fScale = 0.09f;
    EXPECT_TRUE(Select(tiny, tagRECT{300, 400, 900, 600}, {}, {Line(250, 200, 950, 204)}).corners.empty());
}

TEST(CloudSidesRect, RatioToleranceByNumberOfSides) {
    // Left and top sides, each mirrored about the text (no ratio completion): 500 high and
    // 1200 - 2 x leftX wide against r = 1.5, within 0.3.
    struct Case {
        int64_t leftX;
        bool taken;
    };
    const Case cases[] = {{175, true}, {160, true}, {150, false}};  // 1.7, 1.76, 1.8
    for (const Case& c : cases) {
        Engine engine(2000, 1500, 1.5f);
        Outcome o = Select(engine, tagRECT{300, 400, 900, 600}, {Line(c.leftX, 300, c.leftX, 700)},
                        {Line(320, 250, 880, 250)});
        EXPECT_EQ(o.corners.size(), c.taken ? 1u : 0u) << c.leftX;
        if (c.taken) ExpectRect(o, c.leftX, 250, 1200 - c.leftX, 750);
    }
    // Three sides (left, right, top): the bottom follows from the ratio; cut at the image's
    // edge it leaves 1200 x 699 (1.72), beyond the three-side tolerance 0.2.
    for (int H : {2000, 900}) {
        Engine three(2000, H, 1.5f);
        Outcome o = Select(three, tagRECT{300, 300, 1300, 500}, {Line(200, 250, 200, 450), Line(1400, 250, 1400, 450)},
                        {Line(250, 200, 1350, 200)});
        if (H == 2000) {
            ExpectRect(o, 200, 200, 1400, 1000);
        } else {
            EXPECT_TRUE(o.corners.empty());
        }
    }
}

TEST(CloudSidesRect, FourSides) {
    const tagRECT text{400, 400, 1000, 700};
    Lines v{Line(200, 250, 200, 850), Line(1300, 250, 1300, 850)};
    Lines h{Line(250, 200, 1250, 200), Line(250, 900, 1250, 900)};
    // Crossings inside, wider than high: the corners, answer true, nothing cropped.
    Engine wide(2000, 1500, 1.5f);
    Outcome o = Select(wide, text, v, h);
    EXPECT_TRUE(o.answer);
    ASSERT_EQ(o.corners.size(), 1u);
    EXPECT_EQ(o.corners[0].pt[0].x, 200);
    EXPECT_EQ(o.corners[0].pt[3].y, 900);
    EXPECT_EQ(o.srcWidth, 2000);

    // Higher than wide: false, nothing appended, the source unchanged.
    Lines tv{Line(300, 250, 300, 1150), Line(900, 250, 900, 1150)};
    Lines th{Line(350, 350, 850, 350), Line(350, 1050, 850, 1050)};
    Engine tall(2000, 1500, 1.5f);
    Outcome t = Select(tall, tagRECT{400, 500, 800, 900}, tv, th);
    EXPECT_FALSE(t.answer);
    EXPECT_TRUE(t.corners.empty());
    EXPECT_EQ(t.srcWidth, 2000);

    // A crossing outside the image: the lines' rectangle without ratio or scale tests.
    Lines sv{Line(200, 250, 200, 850), Line(1290, 250, 1295, 850)};
    Lines sh{Line(250, 200, 1250, 200), Line(250, 900, 1250, 1000)};
    Engine outside(1310, 1000, 1.0f);
    outside.m_fScale = 1.0f;
    Outcome x = Select(outside, text, sv, sh);
    EXPECT_FALSE(x.answer);
    ExpectRect(x, 200, 200, 1295, 1000);
}

TEST(CloudSidesRect, NoRatioCompletesUnbounded) {
    // r = 0 and only a left side: the height from the ratio reaches the image's top and bottom;
    // the card then passes only when its width is below 0.3 of that height.
    for (int64_t leftX : {800, 700}) {
        Engine engine(2000, 2000, 0.0f);
        Outcome o = Select(engine, tagRECT{800, 900, 1200, 1000}, {Line(leftX, 850, leftX, 1050)}, {});
        if (leftX == 800) {
            ExpectRect(o, 800, 0, 1200, 1999);  // 400 wide: 0.2 of 1999
        } else {
            EXPECT_TRUE(o.corners.empty());  // 600 wide: 0.3
        }
    }
    Engine none(2000, 2000, 1.5f);
    EXPECT_FALSE(Select(none, tagRECT{800, 900, 1000, 1000}, {}, {}).answer);
    EXPECT_TRUE(none.checkCropSize(tagRECT{0, 0, 400, 500}));
    EXPECT_FALSE(none.checkCropSize(tagRECT{0, 0, 399, 500}));
}

}  // namespace
