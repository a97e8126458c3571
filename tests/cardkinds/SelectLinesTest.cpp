// The choice of four side lines and the cut, for identity cards, temporary identity cards and
// licences.  The work image is the source (scale 1): a card of grey 50 at (100, 100, 900, 600)
// on white.
#include "CloudFixture.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;
using Lines = CCloudGeneral::Lines;

// A segment with the detectors' angle.
LIINE_INFO L(int x1, int y1, int x2, int y2) {
    LIINE_INFO l = cloudtest::Line(x1, y1, x2, y2);
    l.nAngle = LineAngleOf(l.ptStart, l.ptEnd);
    return l;
}

const tagRECT kCard{100, 100, 900, 600};

class Selection : public CloudTest {
protected:
    CCloudGeneral engine;
    Lines left, right, top, bottom;
    CCloudGeneral::Images out;

    void SetUp() override {
        engine.m_nWorkWidth = engine.m_nWorkHeight = 1000;
        engine.m_imgSrc = Plain(1000, 1000);
        for (int y = 100; y < 600; ++y)
            for (int x = 100; x < 900; ++x) engine.m_imgSrc.m_ppRows[y][x] = 50;
        engine.m_nDstWidth = 400;
        engine.m_nDstHeight = 250;
        engine.m_fCharHeight = 40.0f;
    }
    // A key line of `count` characters `w` wide at a pitch of 20 from x = 300, `y` .. `y` + 40.
    void Key(int y, int count = 20, int w = 18) {
        engine.m_vecIDRects = {tagRECT{300, y, 300 + 20 * (count - 1) + w, y + 40}};
        for (int i = 0; i < count; ++i) engine.m_vecIDRects.push_back(tagRECT{300 + 20 * i, y, 300 + 20 * i + w, y + 40});
    }
    enum Family { Id, Temporary, Licence };
    bool Select(Family f, tagRECT rc = kCard, bool keyed = true) {
        switch (f) {
            case Id: return engine.SelectLineRURuzu(rc, left, right, top, bottom, out, keyed);
            case Temporary: return engine.SelectLineTemporaryRURuzu(rc, left, right, top, bottom, out, keyed);
            default: return engine.SelectLineDVCard(rc, left, right, top, bottom, out, keyed);
        }
    }
};

TEST_F(Selection, KeyRectangleAndLineFromTheStoredKeyText) {
    tagRECT rect{1, 2, 3, 4};
    LIINE_INFO line = L(1, 1, 2, 2);
    EXPECT_FALSE(engine.GetIDRectAndLine(rect, line));
    EXPECT_EQ(rect.left, 1);

    // Characters falling to the right: the line runs from the first character's bottom left to
    // the last one's bottom right, held inside the work image.
    engine.m_vecIDRects = {tagRECT{300, 480, 1010, 540}, tagRECT{980, 500, 1010, 540}, tagRECT{300, 480, 320, 520}};
    ASSERT_TRUE(engine.GetIDRectAndLine(rect, line));
    EXPECT_EQ(engine.m_vecIDRects[2].left, 980);
    EXPECT_EQ(rect.left, 300);
    EXPECT_EQ(rect.bottom, 540);
    EXPECT_EQ(line.ptStart.x, 300);
    EXPECT_EQ(line.ptStart.y, 520);
    EXPECT_EQ(line.ptEnd.x, 999);
    EXPECT_EQ(line.ptEnd.y, 540);
    EXPECT_EQ(line.nAngle, -1);  // atan(20 / 699) = 1.6 degrees, downwards

    // One stored rectangle: the line runs along its bottom.
    engine.m_vecIDRects = {tagRECT{300, 480, 700, 520}};
    ASSERT_TRUE(engine.GetIDRectAndLine(rect, line));
    EXPECT_EQ(line.ptStart.x, 300);
    EXPECT_EQ(line.ptEnd.x, 700);
    EXPECT_EQ(line.nAngle, 0);
}

TEST_F(Selection, FourLinesWarpTheCardToTheRequestedSize) {
    Key(480);
    left = {L(100, 95, 100, 605)};
    right = {L(900, 95, 900, 605)};
    top = {L(90, 100, 910, 100)};
    bottom = {L(90, 600, 910, 600)};
    for (Family f : {Id, Temporary}) {
        out.assign(1, Plain(3, 3));
        ASSERT_TRUE(Select(f));
        ASSERT_EQ(out.size(), 2u);
        const CRawImage& card = out[1];
        ASSERT_EQ(card.m_nWidth, 400);
        ASSERT_EQ(card.m_nHeight, 250);
        for (auto p : {std::pair<int, int>{2, 2}, {397, 2}, {2, 247}, {397, 247}, {200, 125}})
            EXPECT_NEAR(card.m_ppRows[p.second][p.first], 50, 2) << p.first << "," << p.second;
    }
    // Lengths and scores are written into the candidates.
    EXPECT_EQ(bottom[0].nLength, 820);
    EXPECT_EQ(bottom[0].nExtra1, 820);  // the temporary card's score: len - 4 x 0
    EXPECT_EQ(left[0].nAngle, 0);       // 270 as a deviation
}

TEST_F(Selection, KeyTextDecidesTheSideLines) {
    // Left 150 (a shorter line at 500 crosses the key text), right 850, bottom 580; no top.
    struct Case {
        int keyCount;  // characters of the key line (1: a line of 8 pixels)
        tagRECT rc;
        tagRECT crop;
    } cases[] = {
        {20, kCard, {150, 100, 850, 580}},
        {1, kCard, {100, 100, 900, 600}},                  // no candidate passes a short key line
        {20, {100, 100, 600, 600}, {150, 100, 698, 580}},  // the right edge reaches the key's end
    };
    for (const Case& c : cases) {
        Key(480, c.keyCount, c.keyCount == 1 ? 8 : 18);
        left = {L(500, 400, 500, 600), L(150, 95, 150, 605)};
        right = {L(850, 95, 850, 605)};
        top.clear();
        bottom = {L(90, 580, 910, 580)};
        if (c.rc.right == 600) right.clear();
        out.clear();
        ASSERT_TRUE(Select(Id, c.rc)) << c.keyCount;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].m_nWidth, int(c.crop.right - c.crop.left)) << c.keyCount << " " << c.rc.right;
        EXPECT_EQ(out[0].m_nHeight, int(c.crop.bottom - c.crop.top)) << c.keyCount << " " << c.rc.right;
    }
    // The crossing line keeps its rejection score.
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].nExtra1, -100000);
}

TEST_F(Selection, BackBottomRejectsBottomLinesAboveIt) {
    for (int backBottom : {0, 500}) {
        engine.m_nBackBottom = backBottom;
        bottom = {L(100, 450, 900, 450), L(300, 600, 700, 600)};
        left = right = top = {};
        out.clear();
        ASSERT_TRUE(Select(Id, kCard, false));
        EXPECT_EQ(out[0].m_nHeight, backBottom ? 500 : 350);
    }
}

TEST_F(Selection, StraightSidesPickTheTopNearestTheRectangle) {
    for (bool straight : {true, false}) {
        left = {straight ? L(100, 95, 100, 605) : L(100, 95, 153, 605)};
        right = {L(900, 95, 900, 605)};
        bottom = {L(90, 600, 910, 600)};
        // Long 20 above, short 5 below rc.top, and one slanted by 10 degrees.
        top = {L(90, 80, 910, 80), L(300, 105, 450, 105), L(300, 110, 500, 145)};
        out.clear();
        ASSERT_TRUE(Select(Id, kCard, false));
        // From the lowest up: the slanted one (skipped when straight), the short, the long.
        ASSERT_EQ(top.size(), straight ? 2u : 3u);
        const size_t s = straight ? 0 : 1;
        EXPECT_EQ(top[s].ptStart.y, 105);
        EXPECT_EQ(top[s].nExtra1, straight ? 995 : 150 - 30);
        EXPECT_EQ(top[s + 1].nExtra1, straight ? 980 : 820 - 120);
        if (!straight) {
            EXPECT_EQ(top[0].nExtra1, -100000);
        }
    }
}

TEST_F(Selection, LongSidesEndTheThinning) {
    // Left: from the right end inwards up to the first line longer than 0.6 x 500; right: from
    // the left end up to the first longer than 0.8 x 500.
    left = {L(120, 100, 120, 400), L(300, 100, 300, 420), L(200, 100, 200, 250)};
    right = {L(700, 100, 700, 500), L(880, 100, 880, 580), L(600, 100, 600, 380)};
    ASSERT_TRUE(Select(Id, kCard, false));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].ptStart.x, 300);
    ASSERT_EQ(right.size(), 3u);
    EXPECT_EQ(right[2].ptStart.x, 880);
}

TEST_F(Selection, InvertedRectangleCropsNothing) {
    for (Family f : {Id, Temporary, Licence}) {
        out.assign(1, Plain(3, 3));
        left = right = top = bottom = {};
        EXPECT_FALSE(Select(f, tagRECT{900, 100, 100, 600}, false)) << f;
        EXPECT_EQ(out.size(), 1u) << f;
    }
}

TEST_F(Selection, TemporaryCardsTakeShorterBottomsAndMoveThemDown) {
    struct Case {
        LIINE_INFO line;
        int rcBottom;
        int idHeight, temporaryHeight;
    } cases[] = {
        {L(90, 570, 910, 570), 600, 470, 500},  // 30 above the bottom: moved onto it
        {L(400, 580, 580, 580), 640, 540, 480}, // 180 long: only the temporary card takes it
        {L(90, 550, 910, 550), 600, 450, 450},  // 50 above: stays
    };
    for (const Case& c : cases)
        for (Family f : {Id, Temporary}) {
            bottom = {c.line};
            left = right = top = {};
            out.clear();
            ASSERT_TRUE(Select(f, tagRECT{100, 100, 900, c.rcBottom}, false));
            EXPECT_EQ(out[0].m_nHeight, f == Id ? c.idHeight : c.temporaryHeight) << c.line.ptStart.y << " " << f;
        }
}

TEST_F(Selection, LicencesAnchorTheTopUnderTheTitle) {
    Key(150, 10);
    top = {L(110, 100, 890, 100), L(50, 95, 950, 95), L(110, 60, 890, 60), L(110, 160, 890, 160)};
    left = {L(100, 50, 100, 650), L(120, 100, 120, 600)};
    right = {L(880, 100, 880, 600)};
    bottom = {L(110, 615, 890, 595), L(110, 590, 890, 590)};
    out.clear();
    ASSERT_TRUE(Select(Licence));
    EXPECT_EQ(top[0].nExtra1, 1560);  // 2 x 780
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(top[i].nExtra1, -100000) << i;
    // No thinning on the left, largest mid x first; a side longer than the card is refused.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].ptStart.x, 120);
    EXPECT_EQ(left[1].nExtra1, -100000);
    // Straight sides: the bottom whose farther end lies nearest rc.bottom wins, in mid-y order.
    EXPECT_EQ(bottom[0].ptStart.y, 590);
    EXPECT_EQ(bottom[0].nExtra1, 1000 - 10);
    EXPECT_EQ(bottom[1].nExtra1, 1000 - 15);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 400);
}

}  // namespace

namespace {

TEST_F(Selection, LicenceSelectionAppendsOnlyACropWithPixels) {
    out.clear();
    EXPECT_TRUE(engine.SelectLineDVCard(tagRECT{100, 100, 300, 200}, left, right, top, bottom, out, false));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, 200);
    EXPECT_FALSE(engine.SelectLineDVCard(tagRECT{300, 100, 100, 200}, left, right, top, bottom, out, false));
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
