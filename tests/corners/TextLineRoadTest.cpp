// The text-line road: the number row, the card region derived from it, the text rectangle, the
// back's side lines, the road's failures, and corners of photographed identity-card fronts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TextRoadDoubles.h"

namespace {

using textroad::BlockRow;
using textroad::Line;
using textroad::Rect;

// A row of 18 blocks (15 x 30) with gaps of `gap` after the ninth block and 2 elsewhere.
std::vector<tagRECT> DigitRow(int64_t top, int middleGap, int count = 18) {
    std::vector<tagRECT> row;
    int64_t x = 100;
    for (int i = 0; i < count; ++i) {
        row.push_back(Rect(x, top, x + 15, top + 30));
        x += 15 + (i == 8 ? middleGap : 2);
    }
    return row;
}

TEST(TextLineRoad, NumberRowNeedsSixteenToNineteenCloseBlocks) {
    CConfirmRURuzuCorners engine;
    CRawImage page = cornertest::Grey(1000, 800, 255);
    struct Case {
        std::vector<tagRECT> blocks;
        size_t expected;
    } cases[] = {
        {DigitRow(600, 2), 18},       // tolerance (90 + 2) / 5 = 18
        {DigitRow(600, 18), 18},
        {DigitRow(600, 19), 0},       // breaks into two runs of 9
        {DigitRow(600, 2, 20), 0},    // a run of 20 is discarded
        {DigitRow(600, 2, 15), 0},    // rows need 16 blocks
        {DigitRow(100, 2), 18},       // upper half: read right to left
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::vector<tagRECT> number;
        CConfirmRURuzuCorners::TextRows rows;
        engine.CalIDPos(page, cases[i].blocks, number, 400, rows);
        EXPECT_EQ(number.size(), cases[i].expected) << i;
    }
    // Read right to left, the upper row starts with its rightmost block.
    std::vector<tagRECT> blocks = DigitRow(100, 2), number;
    CConfirmRURuzuCorners::TextRows rows;
    engine.CalIDPos(page, blocks, number, 400, rows);
    ASSERT_FALSE(number.empty());
    EXPECT_GT(number.front().left, number.back().left);

    // Profile bands: a band reaching the end of the profile is not closed.
    double profile[] = {0, 0.6, 1, 0.5, 0.2, 0, 0.9, 0.9};
    std::vector<tagRECT> bands;
    EXPECT_EQ(engine.CalWordLinePos(profile, 8, 50, bands), 1);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].top, 1);
    EXPECT_EQ(bands[0].bottom, 4);
    EXPECT_EQ(bands[0].right, 49);
}

TEST(TextLineRoad, CardRegionFromTheNumberRow) {
    // Mean and runner-up heights 29: c = 540, d = 834.
    std::vector<tagRECT> number;
    for (int i = 0; i < 18; ++i) number.push_back(Rect(400 + i * 20, 700, 400 + i * 20 + 15, 729));
    CConfirmRURuzuCorners engine;
    engine.m_nDirect = 0;
    tagRECT region{};
    engine.CalCardRegionByID(number, 1000, 900, region);
    EXPECT_EQ(region.left, 106);
    EXPECT_EQ(region.top, 259);
    EXPECT_EQ(region.right, 940);
    EXPECT_EQ(region.bottom, 799);
    // Upside down the region lies below and right of the row (first block is the rightmost).
    std::reverse(number.begin(), number.end());
    engine.m_nDirect = 2;
    engine.CalCardRegionByID(number, 2000, 2000, region);
    EXPECT_EQ(region.bottom, 729 + 441);
    EXPECT_EQ(region.right, 755 + 294);
    EXPECT_EQ(region.top, 729 + 441 - 540);
    EXPECT_EQ(region.left, 755 + 294 - 834);
    // A single block gives c = 0; clamps keep the region inside the image.
    std::vector<tagRECT> one{Rect(5, 5, 20, 34)};
    engine.m_nDirect = 0;
    engine.CalCardRegionByID(one, 100, 100, region);
    EXPECT_EQ(region.left, 5);
    EXPECT_EQ(region.top, 5);
    // The direction: the row above the rectangle's middle is upside down.
    engine.CalCardDirect(number, Rect(0, 0, 1000, 1000));
    EXPECT_EQ(engine.m_nDirect, 0);
    engine.CalCardDirect(number, Rect(0, 0, 1000, 1600));
    EXPECT_EQ(engine.m_nDirect, 2);
}

TEST(TextLineRoad, TextRectangleAroundTheRows) {
    CConfirmRURuzuCorners engine;
    engine.m_nDirect = 0;
    std::vector<tagRECT> number = BlockRow(18, 300, 440, 17, 29, 4);
    CConfirmRURuzuCorners::TextRows rows{{Rect(100, 70, 120, 96), Rect(140, 150, 160, 176), Rect(150, 160, 170, 186)},
                                         number};
    tagRECT text{};
    engine.FindTextLineSide(rows, number, Rect(0, 0, 856, 540), text);
    EXPECT_EQ(text.left, 120);   // the pair 140, 150
    EXPECT_EQ(text.top, 130);    // the pair 150, 160
    EXPECT_EQ(text.bottom, 469);
    EXPECT_EQ(text.right, number.back().right + 20);
    // Fewer than two blocks inside: the region.
    CConfirmRURuzuCorners::TextRows few{{Rect(100, 70, 120, 96)}};
    engine.FindTextLineSide(few, number, Rect(0, 0, 856, 540), text);
    EXPECT_EQ(text.left, 0);
    EXPECT_EQ(text.right, 856);
}

TEST(TextLineRoad, BackSideLinesInABoxAroundTheCard) {
    CConfirmRURuzuCorners engine;
    const tagRECT card = Rect(200, 200, 600, 450);  // w8 50, h8 31
    // A line outside the card's box is dropped unless the image is 1024 x 768.
    CConfirmRURuzuCorners::Lines left{Line(60, 200, 60, 450, 90, 250)};
    EXPECT_FALSE(engine.SelectLineForRURuzu_Back(left, Rect(0, 0, 999, 799), card, 1));
    left = {Line(60, 200, 60, 450, 90, 250), Line(240, 200, 240, 450, 90, 250)};
    ASSERT_TRUE(engine.SelectLineForRURuzu_Back(left, Rect(0, 0, 1023, 767), card, 1));
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].ptStart.x, 240);  // dist 10 beats dist 190
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(left[0]), 20 * 250 - 50 * 10);
    // Lines shorter than 0.12 of the card's size (here its height) are dropped; other sides
    // answer false.
    CConfirmRURuzuCorners::Lines top{Line(300, 180, 329, 180, 0, 29)};
    EXPECT_FALSE(engine.SelectLineForRURuzu_Back(top, Rect(0, 0, 999, 799), card, 3));
    top = {Line(300, 180, 400, 180, 0, 100)};
    EXPECT_FALSE(engine.SelectLineForRURuzu_Back(top, Rect(0, 0, 999, 799), card, 6));
    EXPECT_TRUE(top.empty());
}

TEST(TextLineRoad, RoadFailures) {
    textroad::RoadScope scope;
    CRawImage blank = cornertest::Grey(600, 400, 220);
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.FindCorners(blank, Rect(50, 50, 550, 350), 3, false), -1);
    EXPECT_EQ(engine.FindCorners(blank, Rect(50, 50, 550, 350), 4, false), -121);
    // Side mode 0 without a number row takes the back road: the detector finds no lines.
    EXPECT_EQ(engine.FindCorners(blank, Rect(50, 50, 550, 350), 0, false), -104);
    // A number row above the rectangle's middle with upside-down cards refused.
    std::vector<tagRECT> number = BlockRow(18, 100, 60, 17, 29, 4);
    CConfirmRURuzuCorners::TextRows rows{number};
    EXPECT_EQ(engine.FindFrontCorners(blank, blank, Rect(50, 50, 550, 350), false, number, rows), -102);
    // The back road on the outline of a card (dark strokes 4 pixels wide around (60, 60, 540,
    // 340)): the detector finds its four sides and the direction is judged.  An engine that has
    // not measured an image sets no corner (-115); this one has, so it takes the corners where
    // the lines cross and goes on to the back's key-word check, which the reader fails (-139).
    CRawImage outline = cornertest::Grey(600, 400, 220);
    cornertest::Paint(outline, 58, 58, 542, 62, 20);
    cornertest::Paint(outline, 58, 338, 542, 342, 20);
    cornertest::Paint(outline, 58, 58, 62, 342, 20);
    cornertest::Paint(outline, 538, 58, 542, 342, 20);
    const tagRECT card = Rect(50, 50, 550, 350);
    scope.orientation.direct = 0;
    CConfirmRURuzuCorners fresh;
    EXPECT_EQ(fresh.FindBackCorners(outline, outline, card, false, {}), -115);
    EXPECT_EQ(scope.orientation.backCalls, 1);
    EXPECT_TRUE(fresh.m_vecCorners.empty());
    EXPECT_EQ(engine.FindBackCorners(outline, outline, card, false, {}), -139);
    EXPECT_EQ(scope.orientation.backCalls, 2);
    ASSERT_EQ(engine.m_vecCorners.size(), 4u);
    for (const tagPOINT& p : engine.m_vecCorners) {
        EXPECT_TRUE(std::llabs(p.x - 60) <= 4 || std::llabs(p.x - 540) <= 4) << p.x;
        EXPECT_TRUE(std::llabs(p.y - 60) <= 4 || std::llabs(p.y - 340) <= 4) << p.y;
    }
    // A 1024 x 768 image uses the Edge Drawing detector, any other size the a-contrario one (the
    // two find different lines on a photographed card).
    for (int width : {1024, 1000}) {
        SCOPED_TRACE(width);
        double c[4][2];
        textroad::TiltedCorners(width / 2.0, 384, 600, 8, false, 2.0, c);
        CRawImage photo = testsupport::WarpCardPhoto(textroad::FrontFace(), width, 768, 8, c, 70);
        const tagRECT around = textroad::Around(c);
        CConfirmRURuzuCorners::Lines l, t, r, b, el, et, er, eb, al, at, ar, ab;
        int status[4] = {};
        CQXLineDetector ed, rnfa;
        ed.setXY_offScale(8);
        rnfa.setXY_offScale(8);
        ed.qxDetectCardLineBaseED(photo.m_ppRows, width, 768, around, 0.5, el, et, er, eb, status);
        rnfa.qxDetectCardLineBaseRNFALines(photo, around, al, at, ar, ab, status);
        const auto ends = [](const CConfirmRURuzuCorners::Lines& lines) {
            std::vector<int64_t> v;
            for (const LIINE_INFO& x : lines) v.insert(v.end(), {x.ptStart.x, x.ptStart.y, x.ptEnd.x, x.ptEnd.y});
            return v;
        };
        ASSERT_NE(ends(el), ends(al));
        CConfirmRURuzuCorners fresh;
        fresh.DetectSideLine(photo, around, l, t, r, b, nullptr);
        const bool edgeDrawing = width == 1024;
        EXPECT_EQ(ends(l), ends(edgeDrawing ? el : al));
        EXPECT_EQ(ends(t), ends(edgeDrawing ? et : at));
        EXPECT_EQ(ends(r), ends(edgeDrawing ? er : ar));
        EXPECT_EQ(ends(b), ends(edgeDrawing ? eb : ab));
    }
}

// ---- photographed fronts ----

using textroad::Around;
using textroad::WorstError;

TEST(TextLineRoad, PhotographedFrontsWithinFourPixels) {
    textroad::RoadScope scope;
    scope.recog.script = u"公民";
    textroad::ExpectPhotographedFronts(
        "text-line road", {{0, false}, {8, false}, {-8, false}, {15, false}, {-15, false}, {15, true}, {-15, true}}, 4,
        [](CConfirmRURuzuCorners& engine, CRawImage& photo, const double (&c)[4][2]) {
            return engine.FindCorners(photo, Around(c), 4, false);
        });
}

TEST(TextLineRoad, UpsideDownFrontAndPhotographedBack) {
    textroad::RoadScope scope;
    double c[4][2];
    textroad::TiltedCorners(500, 400, 600, 10, false, 2.0, c);
    // Upside down: refused unless allowed; the corners then come in the card's order.
    CRawImage turned = textroad::FrontFace();
    turned.Rotate(nullptr, 2, 0.0);
    CRawImage photo = testsupport::WarpCardPhoto(turned, 1000, 800, 8, c, 70);
    scope.recog.script = u"公民";
    EXPECT_EQ(CConfirmRURuzuCorners().FindCorners(photo, Around(c), 0, false), -102);
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.FindCorners(photo, Around(c), 0, true), 4);
    EXPECT_EQ(engine.m_nDirect, 2);
    const double cardOrder[4][2] = {{c[3][0], c[3][1]}, {c[2][0], c[2][1]}, {c[1][0], c[1][1]}, {c[0][0], c[0][1]}};
    std::vector<tagPOINT> found;
    engine.GetFourCorners(found);
    EXPECT_LE(WorstError(found, cardOrder), 4.0);

    // A back: the judge's direction, the back's side lines inside the rectangle, the back's key words.
    CRawImage back = testsupport::WarpCardPhoto(cornertest::CardFace(false), 1000, 800, 8, c, 70);
    scope.orientation.direct = 0;
    scope.recog.script = u"签发有效";
    CConfirmRURuzuCorners reader;
    EXPECT_EQ(reader.FindCorners(back, Around(c), 0, false), 5);
    reader.GetFourCorners(found);
    EXPECT_LE(WorstError(found, c), 4.0);
    // The key-word check answering 0 (nothing recognised as a key) gives -138.
    scope.recog.script = u"";
    scope.recog.rest = u'x';
    EXPECT_EQ(CConfirmRURuzuCorners().FindCorners(back, Around(c), 5, false), -138);
}

TEST(TextLineRoad, CornersNeedAKnownDirection) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 800;
    engine.m_nImgHeight = 600;
    CConfirmRURuzuCorners::Lines left{Line(100, 50, 100, 550, 90, 500)}, right{Line(700, 50, 700, 550, 90, 500)};
    CConfirmRURuzuCorners::Lines top{Line(50, 100, 750, 100, 0, 700)}, bottom{Line(50, 500, 750, 500, 0, 700)};
    tagPOINT corners[4] = {};
    int flags[4] = {0, 0, 0, 0};
    engine.m_nDirect = -1;
    EXPECT_FALSE(engine.CornersOfSides(left, top, right, bottom, corners, flags));
    EXPECT_EQ(flags[0] + flags[1] + flags[2] + flags[3], 0);
    engine.m_nDirect = 0;
    ASSERT_TRUE(engine.CornersOfSides(left, top, right, bottom, corners, flags));
    EXPECT_EQ(corners[3].x, 700);
    EXPECT_EQ(corners[3].y, 500);
    // A crossing outside the image writes nothing.
    CConfirmRURuzuCorners::Lines far{Line(900, 50, 900, 550, 90, 500)};
    int none[4] = {0, 0, 0, 0};
    EXPECT_FALSE(engine.CornersOfSides(left, top, far, bottom, corners, none));
    EXPECT_EQ(none[0], 0);
}

}  // namespace
