// The line normal form and text-clear filter, the four-line checks and the two four-line roads.
#include <cmath>

#include "CloudFixture.h"
#include "detect/QXLineDetector.h"

namespace {

using cloudtest::Line;
using cloudtest::Plain;
using Lines = CCloudGeneral::Lines;

// A line with its length field set, as the detector leaves it.
LIINE_INFO Seg(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    LIINE_INFO l = Line(x1, y1, x2, y2);
    l.nLength = SegmentLength(l.ptStart, l.ptEnd);
    return l;
}

FOUR_LIINES Four(LIINE_INFO left, LIINE_INFO right, LIINE_INFO top, LIINE_INFO bottom) {
    FOUR_LIINES set{};
    set.lines[0] = left;
    set.lines[1] = right;
    set.lines[2] = top;
    set.lines[3] = bottom;
    return set;
}

// The axis-parallel rectangle (l, t)-(r, b) with its four sides as lines.
FOUR_LIINES Box(int64_t l, int64_t t, int64_t r, int64_t b) {
    return Four(Seg(l, t, l, b), Seg(r, t, r, b), Seg(l, t, r, t), Seg(l, b, r, b));
}

struct Engine : CCloudGeneral {
    Engine(int w, int h, float ratio = 0.0f) {
        m_nWorkWidth = w;
        m_nWorkHeight = h;
        m_fDstRatio = ratio;
        m_bDstRatioValid = ratio > 0.0f;
    }
};

// Text boxes spread over a rectangle's inside.
std::vector<tagRECT> TextInside(int64_t l, int64_t t, int64_t r, int64_t b) {
    std::vector<tagRECT> boxes;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) {
            const int64_t x = l + (r - l) * i / 5, y = t + (b - t) * j / 4;
            boxes.push_back(tagRECT{x - 5, y - 5, x + 5, y + 5});
        }
    return boxes;
}

using cloudtest::CloudTest;

// ---- normal form and filters ----

TEST(CloudLineFilter, NormalFormThenFilterByDeviationAndText) {
    Engine engine(1000, 1000);
    struct Case {
        int direction;
        bool horizontal;
        int deviation;
        bool kept;
    };
    const Case cases[] = {{350, true, 10, false}, {171, true, 9, true}, {0, true, 0, true},
                          {189, true, 9, true},   {275, false, 5, true}, {260, false, 10, false}};
    for (const Case& c : cases) {
        // Ends given backwards, far from the text.
        Lines v, h;
        (c.horizontal ? h : v).push_back(c.horizontal ? Line(900, 800, 700, 810, c.direction)
                                                       : Line(900, 990, 910, 700, c.direction));
        engine.ResetLinePoint(v, h);
        const LIINE_INFO& l = c.horizontal ? h[0] : v[0];
        EXPECT_EQ(l.nAngle, c.deviation) << c.direction;
        if (c.horizontal)
            EXPECT_LE(l.ptStart.x, l.ptEnd.x);
        else
            EXPECT_LE(l.ptStart.y, l.ptEnd.y);
        engine.FilterLines(tagRECT{5, 5, 100, 100}, v, h);
        EXPECT_EQ(v.size() + h.size(), c.kept ? 1u : 0u) << c.direction;
    }
}

TEST(CloudLineFilter, GrownTextRectangleKeepsLinesOnItsBorder) {
    Engine big(2000, 2000);
    // Text (5, 5, 100, 100) grows to (0, 0, 110, 110).
    Lines v{Line(50, 50, 50, 300), Line(0, 50, 0, 90), Line(110, 20, 110, 300), Line(109, 20, 109, 300)};
    Lines h{Line(1, 1, 300, 1), Line(0, 109, 300, 109)};
    big.FilterLines(tagRECT{5, 5, 100, 100}, v, h);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].ptStart.x, 0);
    EXPECT_EQ(v[1].ptStart.x, 110);
    EXPECT_EQ(h.size(), 1u);  // (0, 109) is on the border; (1, 1) lies inside

    // In a 100 x 80 image (50, 40, 95, 78) grows to (40, 30, 99, 79): the right edge is W - 1,
    // not W, and the bottom H - 1.
    Engine small(100, 80);
    Lines sv{Line(99, 50, 99, 60), Line(98, 50, 98, 60), Line(41, 31, 41, 35), Line(40, 31, 40, 35)};
    Lines sh{Line(60, 79, 70, 79), Line(60, 78, 70, 78), Line(60, 30, 70, 30)};
    small.FilterLines(tagRECT{50, 40, 95, 78}, sv, sh);
    ASSERT_EQ(sv.size(), 2u);
    EXPECT_EQ(sv[0].ptStart.x, 99);
    EXPECT_EQ(sv[1].ptStart.x, 40);
    ASSERT_EQ(sh.size(), 2u);
    EXPECT_EQ(sh[0].ptStart.y, 79);
    EXPECT_EQ(sh[1].ptStart.y, 30);

    Lines none, noneH;
    small.FilterLines(tagRECT{50, 40, 95, 78}, none, noneH);
    EXPECT_TRUE(none.empty() && noneH.empty());
}

TEST(CloudLineFilter, HelpersWithoutCaller) {
    Engine engine(320, 160);
    Lines v{Seg(10, 10, 10, 50)}, h{Seg(5, 20, 200, 22), Seg(5, 120, 200, 120)};
    engine.AddLines(v, h);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[2].ptStart.x, 319);
    EXPECT_EQ(v[2].nLength, 160);
    EXPECT_EQ(h.size(), 2u);  // two lines already: nothing added

    tagRECT all{};
    EXPECT_TRUE(engine.CalcAllLineRect(v, h, all));
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.right, 319);
    EXPECT_EQ(all.bottom, 159);
    Lines e1, e2;
    EXPECT_FALSE(engine.CalcAllLineRect(e1, e2, all));
    EXPECT_EQ(all.right, 0);

    // min(320, 160) / 16 = 10: a line of length 9 goes, 10 stays.
    Lines fv{Seg(0, 0, 0, 9), Seg(0, 0, 0, 10)}, fh;
    engine.FilterLinesByLength(fv, fh);
    ASSERT_EQ(fv.size(), 1u);
    EXPECT_EQ(fv[0].nLength, 10);

    tagRECT r{1, 2, 3, 4};
    engine.GetOutOfRect(r, {});
    EXPECT_EQ(r.right, 3);
    engine.GetOutOfRect(r, {tagRECT{10, 10, 20, 20}, tagRECT{5, 15, 12, 40}});
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 40);
}

// ---- checks ----

TEST(CloudLineChecks, ClosureAtTheImageEdgeAndParallelLines) {
    Engine engine(1000, 800);
    FOUR_POINTS c{};
    EXPECT_TRUE(engine.CheckClosedRect(Box(100, 100, 999, 600), c));
    EXPECT_EQ(c.pt[3].x, 999);
    EXPECT_EQ(c.pt[3].y, 600);
    EXPECT_FALSE(engine.CheckClosedRect(Box(100, 100, 1000, 600), c));

    // A left line parallel to the top line has no crossing: every check fails.
    FOUR_LIINES parallel = Box(100, 100, 900, 600);
    parallel.lines[0] = Seg(100, 300, 300, 300);
    std::vector<tagPOINT> centres{tagPOINT{500, 300}};
    FOUR_LIINES a = parallel, b = parallel, d = parallel;
    EXPECT_FALSE(engine.Check4LinesValidNew(a, centres, true, 70, 90));
    EXPECT_FALSE(engine.Check4LinesValidNewForDV(b, true, 70, 1.0f));
    EXPECT_FALSE(engine.SlantCheck4LinesValid(d));
}

TEST(CloudLineChecks, CornerAnglesSixtyToOneTwenty) {
    Engine engine(1000, 1000);
    struct Case {
        int64_t lx, ly;
        bool ok;
    };
    // A parallelogram from (100, 100) with top (100, 0) and left side (lx, ly): all four angles
    // between side directions equal.
    const Case cases[] = {{33, 60, true}, {35, 60, false}, {-60, 101, true}, {-60, 97, false}, {0, 50, true}};
    for (const Case& c : cases) {
        FOUR_POINTS p{};
        p.pt[0] = tagPOINT{100, 100};
        p.pt[1] = tagPOINT{200, 100};
        p.pt[2] = tagPOINT{100 + c.lx, 100 + c.ly};
        p.pt[3] = tagPOINT{200 + c.lx, 100 + c.ly};
        EXPECT_EQ(engine.CheckAngle(p), c.ok) << c.lx << "," << c.ly;
    }
    FOUR_POINTS degenerate{};
    EXPECT_FALSE(engine.CheckAngle(degenerate));
}

TEST(CloudLineChecks, OppositeSidesSizeAndCoverage) {
    // Right side 140 against left side 100 passes (ratio 1.4), 141 fails.
    for (int64_t rightEnd : {240, 241}) {
        Engine engine(600, 300);
        FOUR_LIINES set =
            Four(Seg(100, 100, 100, 200), Seg(500, 100, 500, rightEnd), Seg(100, 100, 500, 100), Seg(100, 200, 500, rightEnd));
        EXPECT_EQ(engine.SlantCheck4LinesValid(set), rightEnd == 240);
    }
    // Exactly 0.15 of the image is small.
    Engine engine(100, 100);
    FOUR_POINTS p{};
    p.pt[0] = tagPOINT{0, 0};
    p.pt[1] = tagPOINT{50, 0};
    p.pt[2] = tagPOINT{0, 30};
    p.pt[3] = tagPOINT{50, 30};
    EXPECT_TRUE(engine.IsImgRectSmall(p));
    p.pt[1].x = p.pt[3].x = 51;
    EXPECT_FALSE(engine.IsImgRectSmall(p));

    // Full coverage (100) passes; lines covering 60 % fail the minimum of 70.
    Engine big(1000, 800);
    std::vector<tagPOINT> centres{tagPOINT{400, 300}};
    FOUR_LIINES full = Box(100, 100, 700, 500);
    EXPECT_TRUE(big.Check4LinesValidNew(full, centres, true, 70, 90));
    EXPECT_EQ(full.nPerimeter, 2000);
    EXPECT_EQ(full.nLineSum, 2000);
    EXPECT_EQ(CCloudGeneral::TextInside(full), 100);
    EXPECT_EQ(full.points.bWide, 1);
    FOUR_LIINES part = Box(100, 100, 700, 500);
    part.lines[2] = Seg(300, 100, 500, 100);  // 200 of 600
    part.lines[3] = Seg(300, 500, 500, 500);
    EXPECT_FALSE(big.Check4LinesValidNew(part, centres, false, 70, 90));
    EXPECT_EQ(part.nLineSum, 1200);  // finished before the coverage test

    // No text centres: nothing inside, so any positive minimum fails.
    std::vector<tagPOINT> none;
    FOUR_LIINES empty = Box(100, 100, 700, 500);
    EXPECT_FALSE(big.Check4LinesValidNew(empty, none, true, 70, 1));
    EXPECT_EQ(CCloudGeneral::TextInside(empty), 0);
}

TEST(CloudLineChecks, LinesAreClippedAtTheirCorners) {
    Engine engine(1000, 800);
    std::vector<tagPOINT> centres{tagPOINT{400, 300}};
    FOUR_LIINES set = Box(100, 100, 700, 500);
    set.lines[2] = Seg(50, 100, 760, 100);  // runs past both top corners
    set.lines[0] = Seg(100, 150, 100, 400); // stops short: not extended
    EXPECT_FALSE(engine.Check4LinesValidNew(set, centres, true, 95, 90));  // covers 92 %
    EXPECT_EQ(set.lines[2].ptStart.x, 100);
    EXPECT_EQ(set.lines[2].ptEnd.x, 700);
    EXPECT_EQ(set.lines[0].ptStart.y, 150);
    EXPECT_EQ(set.nLineSum, 600 + 250 + 400 + 600);
}

TEST(CloudLineChecks, RatioTestsOfTheVariants) {
    // Portrait 400 x 600 against the wanted 0.67: the slant check measures 400 / 600, the text
    // check the longer over the shorter side.
    Engine engine(1000, 1000, 0.67f);
    std::vector<tagPOINT> centres{tagPOINT{300, 400}};
    FOUR_LIINES slant = Box(100, 100, 500, 700), text = Box(100, 100, 500, 700);
    EXPECT_TRUE(engine.SlantCheck4LinesValid(slant));
    EXPECT_NEAR(slant.fRatioDiff, 0.0033, 1e-3);
    EXPECT_EQ(slant.points.bWide, 0);
    EXPECT_FALSE(engine.Check4LinesValidNew(text, centres, true, 70, 90));
    EXPECT_NEAR(text.fRatioDiff, 0.83, 1e-3);
    EXPECT_EQ(text.nPerimeter, 0);  // not finished

    // The licence check always applies its given ratio.
    FOUR_LIINES dv = Box(100, 100, 500, 700);
    EXPECT_TRUE(engine.Check4LinesValidNewForDV(dv, true, 70, 1.5f));
    dv = Box(100, 100, 500, 700);
    EXPECT_FALSE(engine.Check4LinesValidNewForDV(dv, true, 70, 1.0f));

    // Without a wanted ratio the field is not written.
    Engine free(1000, 1000);
    FOUR_LIINES set = Box(100, 100, 500, 700);
    set.fRatioDiff = 7.0f;
    EXPECT_TRUE(free.SlantCheck4LinesValid(set));
    EXPECT_EQ(set.fRatioDiff, 7.0f);
}

TEST(CloudLineChecks, SpanTestNeedsMidpointsBetweenTheOtherLines) {
    Engine engine(1000, 800);
    std::vector<tagPOINT> centres{tagPOINT{400, 300}};
    // A top line lying right of the right line's x: its midpoint is outside.
    FOUR_LIINES set = Box(100, 100, 700, 500);
    set.lines[2] = Seg(720, 100, 900, 100);
    FOUR_LIINES copy = set;
    EXPECT_FALSE(engine.Check4LinesValidNew(set, centres, true, 0, 0));
    EXPECT_TRUE(engine.Check4LinesValidNew(copy, centres, false, 0, 0));
}

TEST_F(CloudTest, CornersMappedBackByDirection) {
    Engine engine(100, 50);
    FOUR_POINTS in{}, out{};
    for (int i = 0; i < 4; ++i) in.pt[i] = tagPOINT{10, 20};
    in.pt[3] = tagPOINT{0, 0};
    struct Case {
        int direction;
        int64_t x, y;
    };
    const Case cases[] = {{0, 20, 40}, {1, 40, 178}, {2, 178, 58}, {3, 58, 20}};
    for (const Case& c : cases) {
        engine.m_nDirect = c.direction;
        out = FOUR_POINTS{};
        out.bWide = 9;
        engine.PointGetDirectPoints(out, 0.5f, in);
        EXPECT_EQ(out.pt[0].x, c.x) << c.direction;
        EXPECT_EQ(out.pt[0].y, c.y) << c.direction;
        EXPECT_EQ(out.bWide, 9);
    }
    engine.m_nDirect = 5;
    out.pt[0] = tagPOINT{-3, -4};
    engine.PointGetDirectPoints(out, 0.5f, in);
    EXPECT_EQ(out.pt[0].x, -3);
}

TEST(CloudLineChecks, TemporaryCardImages) {
    CCloudGeneral engine;
    CRawImage grey = Plain(4, 4), binary = Plain(4, 4, 1, 0);
    engine.GetGrayBinImgTemporaryID(grey, binary);  // no work image
    EXPECT_EQ(grey.m_nWidth, 4);
    engine.m_imgWork = Plain(20, 20, 16, 0);
    engine.GetGrayBinImgTemporaryID(grey, binary);
    EXPECT_EQ(grey.m_nWidth, 4);
    EXPECT_EQ(binary.m_nBitCount, 1);

    // An 8-bit work image: grey and binary as GetGrayBinImg makes them, the binary then eroded
    // horizontally by a window of one pixel, which keeps even a one-pixel stroke.
    CRawImage work = Plain(40, 40, 8, 255);
    for (int y = 5; y < 35; ++y) work.m_ppRows[y][20] = 0;
    engine.m_imgWork = work;
    CRawImage g2, b2;
    engine.GetGrayBinImgTemporaryID(g2, b2);
    ASSERT_EQ(b2.m_nBitCount, 1);
    EXPECT_EQ(g2.m_nBitCount, 8);
    EXPECT_EQ((b2.m_ppRows[20][20 / 8] >> (7 - 20 % 8)) & 1, 1);
}

// ---- selection ----

TEST(CloudLineSelect, PairingLimitsAndGaps) {
    // 50 lines of each orientation are paired; 51 of either give nothing.
    for (int n : {50, 51}) {
        Engine engine(2000, 2000);
        Lines v, h;
        for (int i = 0; i < 50; ++i) {
            v.push_back(Seg(10 + 30 * i, 0, 10 + 30 * i, 1999));
            h.push_back(Seg(0, 10 + 30 * i, 1999, 10 + 30 * i));
        }
        if (n == 51) v.push_back(Seg(1990, 0, 1990, 1999));
        std::vector<FOUR_LIINES> candidates;
        engine.SelectByParallelLinesEx(v, h, candidates);
        EXPECT_EQ(candidates.empty(), n == 51);
        std::vector<FOUR_POINTS> corners;
        if (n == 51) {
            EXPECT_FALSE(engine.SelectLinesNew(v, h, corners, {}, true, 70, 90));
        }
    }
    // W = 500: midpoints 100 apart pair, 99 apart do not.
    for (int64_t gap : {100, 99}) {
        Engine engine(500, 500);
        Lines v{Seg(300, 0, 300, 400), Seg(300 - gap, 0, 300 - gap, 400)}, h{Seg(0, 10, 400, 10), Seg(0, 400, 400, 400)};
        std::vector<FOUR_LIINES> candidates;
        engine.SelectByParallelLinesEx(v, h, candidates);
        EXPECT_EQ(candidates.size(), gap == 100 ? 1u : 0u);
        // The lists come back sorted.
        EXPECT_LT(v[0].ptStart.x, v[1].ptStart.x);
    }
}

TEST(CloudLineSelect, PairingAroundTheText) {
    Engine engine(1000, 1000);
    const tagRECT text{200, 300, 600, 400};  // height 100
    struct Case {
        int64_t leftX, topY, bottomY;
        bool paired;
    };
    const Case cases[] = {{200, 300, 400, true},    // mids on the text's edges
                          {201, 300, 400, false},   // left line's mid inside the text
                          {100, 301, 400, false},   // top line's mid inside the text
                          {100, 300, 399, false}};  // bottom line's mid inside the text
    for (const Case& c : cases) {
        Lines v{Seg(c.leftX, 0, c.leftX, 900), Seg(700, 0, 700, 900)};
        Lines h{Seg(0, c.bottomY, 900, c.bottomY), Seg(0, c.topY, 900, c.topY)};
        std::vector<FOUR_LIINES> candidates;
        engine.SelectByParallelLines(text, v, h, candidates);
        EXPECT_EQ(candidates.size(), c.paired ? 1u : 0u) << c.leftX << " " << c.topY << " " << c.bottomY;
    }
    Lines one{Seg(100, 0, 100, 900)}, none;
    std::vector<FOUR_POINTS> corners(3);
    EXPECT_FALSE(engine.SelectLines(text, none, none, corners, {}));
    EXPECT_EQ(corners.size(), 3u);  // early refusal leaves the list
    EXPECT_FALSE(engine.SelectLines(text, one, none, corners, {}));
    EXPECT_TRUE(corners.empty());
}

TEST(CloudLineSelect, Scores) {
    const std::vector<tagRECT> boxes = TextInside(100, 100, 700, 500);
    struct Case {
        float ratio;
        float score;
    };
    // Full coverage, every centre inside: 100 without the ratio or at deviation 0; 95 at 0.3.
    const Case cases[] = {{0.0f, 100.0f}, {1.5f, 100.0f}, {1.8f, 95.0f}};
    for (const Case& c : cases) {
        Engine engine(1000, 800, c.ratio);
        std::vector<FOUR_LIINES> candidates{Box(100, 100, 700, 500)};
        std::vector<FOUR_POINTS> corners(2);
        ASSERT_TRUE(engine.SelectBestLinesNew(candidates, corners, boxes, true, 70, 90));
        EXPECT_NEAR(candidates[0].fScore, c.score, 1e-4) << c.ratio;
        ASSERT_EQ(corners.size(), 1u);
        EXPECT_EQ(corners[0].pt[3].x, 700);
    }
    // The second road: coverage 100 plus share 100 over an area share of 0.5.
    Engine engine(1000, 800);
    std::vector<FOUR_LIINES> candidates{Box(100, 100, 900, 600)};
    std::vector<FOUR_POINTS> corners;
    ASSERT_TRUE(engine.SelectBestLines(candidates, corners, TextInside(100, 100, 900, 600)));
    EXPECT_FLOAT_EQ(candidates[0].fScore, 300.0f);
    // Without boxes there is no text term.
    candidates = {Box(100, 100, 900, 600)};
    ASSERT_TRUE(engine.SelectBestLines(candidates, corners, {}));
    EXPECT_FLOAT_EQ(candidates[0].fScore, 100.0f);
}

// The Japanese licence's four-line road: 5 x (1 - ratio deviation / 0.3) + 40 x coverage + 55 x
// the share of text inside with the ratio, 50 x coverage + half the share without it.
TEST(CloudLineSelect, LicenceFourLineScoreWeighsCoverageAndText) {
    // Two outlines of the licence's proportions 1.5: one with full sides, one whose top and
    // bottom cover 420 of 600 (82 % of its perimeter), 20 pixels lower right.
    auto outlines = [] {
        FOUR_LIINES shorter = Box(120, 120, 720, 520);
        shorter.lines[2] = Seg(210, 120, 630, 120);
        shorter.lines[3] = Seg(210, 520, 630, 520);
        return std::vector<FOUR_LIINES>{shorter, Box(100, 100, 700, 500)};
    };
    const std::vector<tagRECT> both = TextInside(120, 120, 700, 500);
    std::vector<tagRECT> withStrip = both;  // as many again in the strip only the shorter holds
    for (int i = 0; i < 12; ++i) withStrip.push_back(tagRECT{150 + 45 * i, 505, 160 + 45 * i, 515});

    Engine engine(1000, 800, 1.5f);
    std::vector<FOUR_POINTS> corners;
    std::vector<FOUR_LIINES> candidates = outlines();
    ASSERT_TRUE(engine.SelectBestLinesJPDL(candidates, corners, both, true, 70, 90));
    ASSERT_EQ(candidates.size(), 2u);  // the valid ones, best first
    EXPECT_FLOAT_EQ(candidates[0].fScore, 100.0f);
    EXPECT_LT(candidates[1].fScore, 95.0f);
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0].pt[0].x, 100);  // coverage decides
    // Half the text outside the full outline: 5 + 40 + 27 = 72 loses to the shorter one.
    candidates = outlines();
    ASSERT_TRUE(engine.SelectBestLinesJPDL(candidates, corners, withStrip, true, 70, 50));
    EXPECT_FLOAT_EQ(candidates[1].fScore, 72.0f);
    EXPECT_EQ(corners[0].pt[0].x, 120);
    EXPECT_EQ(corners[0].pt[3].y, 520);

    Engine noRatio(1000, 800);
    candidates = {Box(100, 100, 700, 500)};
    ASSERT_TRUE(noRatio.SelectBestLinesJPDL(candidates, corners, withStrip, true, 70, 50));
    EXPECT_FLOAT_EQ(candidates[0].fScore, 50.0f + 25.0f);

    // From the line lists: the lines are paired, then scored.
    Lines vertical{Seg(100, 100, 100, 500), Seg(700, 100, 700, 500)};
    Lines horizontal{Seg(100, 500, 700, 500), Seg(100, 100, 700, 100)};
    ASSERT_TRUE(engine.SelectLinesJPDL(vertical, horizontal, corners, both, true, 70, 90));
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0].pt[0].y, 100);
    EXPECT_EQ(corners[0].pt[3].x, 700);
    // One vertical line: false, and the corner output is not touched.
    Lines one{Seg(100, 100, 100, 500)};
    EXPECT_FALSE(engine.SelectLinesJPDL(one, horizontal, corners, both, true, 70, 90));
    EXPECT_EQ(corners.size(), 1u);
}

// A rectangle drawn among clutter, found by the frame-line detector: the four-line road gives
// its corners.
TEST(CloudLineSelect, DrawnRectangleAmongClutter) {
    const int W = 800, H = 600;
    CRawImage grey = Plain(W, H, 8, 235);
    auto rect = [&](int l, int t, int r, int b, unsigned char v) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) grey.m_ppRows[y][x] = v;
    };
    rect(120, 90, 680, 470, 90);                // the card
    rect(20, 520, 300, 524, 20);                // clutter below it
    rect(720, 40, 724, 200, 20);                // clutter right of it
    rect(300, 250, 480, 253, 200);              // a text-like bar inside
    CQXLineDetector detector;
    Lines h, v;
    ASSERT_EQ(detector.qxlsdFrameLineForCG(grey.m_ppRows, W, H, 1.0, h, v), 0);
    Engine engine(W, H);
    engine.ResetLinePoint(v, h);
    std::vector<FOUR_POINTS> corners;
    ASSERT_TRUE(engine.SelectLinesNew(v, h, corners, TextInside(120, 90, 680, 470), true, 70, 90));
    ASSERT_EQ(corners.size(), 1u);
    const int64_t want[4][2] = {{120, 90}, {680, 90}, {120, 470}, {680, 470}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(double(corners[0].pt[i].x), double(want[i][0]), 3.0) << i;
        EXPECT_NEAR(double(corners[0].pt[i].y), double(want[i][1]), 3.0) << i;
    }
}

}  // namespace

namespace {

// ---- members without a caller ----

TEST(CloudLineChecks, OlderChecksAndPointHelpers) {
    Engine engine(1000, 800);
    FOUR_LIINES wide = Box(100, 100, 700, 500), tall = Box(100, 100, 400, 700);
    EXPECT_TRUE(engine.Check4LinesValid(wide));
    EXPECT_EQ(wide.points.bWide, 1);
    EXPECT_FALSE(engine.Check4LinesValid(tall));  // higher than wide

    // A line may run past its corner by at most 20 pixels.
    FOUR_POINTS c{};
    EXPECT_TRUE(engine.SlantCheckClosedRect(Box(100, 100, 700, 500), c));
    FOUR_LIINES longTop = Box(100, 100, 700, 500);
    longTop.lines[2] = Seg(79, 100, 700, 100);
    EXPECT_FALSE(engine.SlantCheckClosedRect(longTop, c));
    longTop.lines[2] = Seg(80, 100, 700, 100);
    EXPECT_TRUE(engine.SlantCheckClosedRect(longTop, c));

    tagPOINT inside{999, 0}, outside{1000, -2};
    EXPECT_TRUE(engine.CheckPointValid(inside));
    EXPECT_FALSE(engine.CheckPointValid(outside));
    EXPECT_EQ(outside.x, 999);
    EXPECT_EQ(outside.y, 0);

    struct Ratio {
        int w, h;
        bool valid;
    };
    for (const Ratio& r : {Ratio{600, 400, true}, Ratio{800, 400, true}, Ratio{801, 400, false}, Ratio{0, 400, false}}) {
        engine.m_nDstWidth = r.w;
        engine.m_nDstHeight = r.h;
        engine.GetCGRatio();
        EXPECT_EQ(engine.m_bDstRatioValid, r.valid) << r.w;
        EXPECT_EQ(engine.m_fDstRatio, r.valid ? float(double(r.w) / r.h) : 0.0f);
    }
}

TEST(CloudLineSelect, OneParallelPairCompletedByTheRatio) {
    // A vertical pair around the text and a top line reaching both: the bottom is placed the
    // pair's separation / 1.5 below it.
    Engine engine(1000, 1000, 1.5f);
    const tagRECT text{300, 300, 600, 400};
    Lines v{Seg(200, 150, 200, 500), Seg(800, 150, 800, 500)}, h{Seg(210, 150, 790, 150)};
    std::vector<FOUR_LIINES> candidates;
    engine.SelectByOnePar(text, v, h, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].lines[2].ptStart.y, 150);
    EXPECT_EQ(candidates[0].lines[3].ptStart.y, 550);
    EXPECT_EQ(candidates[0].lines[3].ptEnd.x, 800);

    // The same turned: a horizontal pair and a left line; the right side lies 200 x 1.5 away.
    Lines tv{Seg(150, 210, 150, 390)}, th{Seg(150, 200, 900, 200), Seg(150, 400, 900, 400)};
    candidates.clear();
    engine.SelectByOnePar(tagRECT{300, 250, 600, 350}, tv, th, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].lines[0].ptStart.x, 150);
    EXPECT_EQ(candidates[0].lines[1].ptStart.x, 450);
    EXPECT_EQ(candidates[0].lines[1].ptEnd.y, 400);
    EXPECT_EQ(candidates[0].lines[2].ptStart.y, 200);
}

TEST(CloudLineSelect, LicenceTextRectangle) {
    Engine engine(2000, 2000);
    // Boxes 20 x 10 around the mean centre (110, 105): the probe lies at (310, 185).
    std::vector<tagRECT> boxes{tagRECT{90, 100, 110, 110}, tagRECT{110, 100, 130, 110}}, kept;
    std::vector<tagRECT> more{tagRECT{300, 180, 320, 190}, tagRECT{500, 500, 520, 520}};
    tagRECT text{};
    engine.GetProximateRectForDV(text, kept, boxes, more);
    EXPECT_EQ(kept.size(), 2u);
    ASSERT_EQ(more.size(), 1u);
    EXPECT_EQ(text.left, 90);
    EXPECT_EQ(text.right, 320);
    EXPECT_EQ(text.bottom, 190);

    // Layout of a page of square characters.
    CRawImage grey = Plain(600, 300, 8, 255), binary;
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 8; ++i)
            for (int y = 50 + 60 * row; y < 80 + 60 * row; ++y)
                for (int x = 40 + 40 * i; x < 70 + 40 * i; ++x) grey.m_ppRows[y][x] = 0;
    grey.GrayToBinary(&binary, 6);
    libIPLayout::CAutoLayout layout;
    std::vector<tagRECT> chars;
    tagRECT all{}, longest{}, quartiles{};
    ASSERT_TRUE(engine.AutoLayout(binary, layout, chars, all, longest, quartiles));
    EXPECT_EQ(chars.size(), 24u);
    EXPECT_EQ(all.left, 40);
    EXPECT_EQ(all.top, 50);
    EXPECT_EQ(quartiles.left, 40 + 40 * 2);
    CRawImage tiny = Plain(2, 9, 1, 0);
    EXPECT_FALSE(engine.AutoLayout(tiny, layout, chars, all, longest, quartiles));
}

}  // namespace
