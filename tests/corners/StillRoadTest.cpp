// The still-image road: side-line detection order, scoring and the four-line choice, and the
// checks by card kind on rendered, photographed cards.
#include <gtest/gtest.h>

#include <cmath>

#include "CornerDoubles.h"
#include "SyntheticCard.h"
#include "corners/ConfirmRURuzuCorners.h"
#include "detect/QXLineDetector.h"

namespace {

using cornertest::PortScope;

using cornertest::Line;

CRawImage Blank(int w, int h) {
    CRawImage image;
    image.Init(w, h, 8, 300);
    return image;
}

// The corners run top left, top right, bottom left, bottom right, and ExpectCorners compares them
// index by index, so the engine has to return that order. kCardRect is their bounding box: x from
// 160 to 1030, y from 140 to 700.
const double kCorners[4][2] = {{180, 140}, {1010, 170}, {160, 680}, {1030, 700}};
const tagRECT kCardRect{160, 140, 1030, 700};

// The face is turned before it is warped, so the card lands on kCorners either way and only its
// print is upside down. One set of expected corners therefore serves both directions.
CRawImage Photo(bool front, bool upsideDown) {
    CRawImage card = cornertest::CardFace(front);
    if (upsideDown) card.Rotate(nullptr, 2, 0.0);
    return testsupport::WarpCardPhoto(card, 1200, 900, 8, kCorners, 60);
}

void ExpectCorners(CConfirmRURuzuCorners& engine, int tolerance) {
    std::vector<tagPOINT> corners;
    ASSERT_TRUE(engine.GetFourCorners(corners));
    ASSERT_EQ(corners.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::fabs(corners[i].x - kCorners[i][0]), tolerance) << i;
        EXPECT_LE(std::fabs(corners[i].y - kCorners[i][1]), tolerance) << i;
    }
}

TEST(StillRoad, SmallImagesAnswerMinus101WithoutCountingAFailure) {
    PortScope scope;
    CConfirmRURuzuCorners engine;
    CRawImage image = Blank(100, 500);
    EXPECT_EQ(engine.VsFindCorners(image, tagRECT{0, 0, 99, 499}, false, 1, 0), -101);
    EXPECT_EQ(CConfirmRURuzuCorners::DetectLine_count, 0);
}

// The side lines one detector finds around a rectangle, with the engine's offset scale.
struct SideLines {
    bool found = false;
    CConfirmRURuzuCorners::Lines left, top, right, bottom;
};

// Runs one detector directly, outside the engine. The offset scale of 8 must equal the
// m_nXYOffScale given to the engine further down, or the lines could not be compared.
SideLines Detect(bool edgeDrawing, CRawImage& grey, tagRECT rect) {
    CQXLineDetector detector;
    detector.setXY_offScale(8);
    int status[4] = {};
    SideLines s;
    s.found = edgeDrawing ? detector.qxDetectCardLineBaseED(grey.m_ppRows, grey.m_nWidth, grey.m_nHeight, rect, 0.5,
                                                            s.left, s.top, s.right, s.bottom, status)
                          : detector.qxDetectCardLineBaseRNFALines(grey, rect, s.left, s.top, s.right, s.bottom, status);
    return s;
}

// Flattens a result into numbers so that == compares it whole. The -1 before each side keeps the
// sides apart: one left line from (1, 2) to (3, 4) gives 1, -1, 1, 2, 3, 4, -1, -1, -1. Only line
// ends are compared, not angles or lengths.
std::vector<int64_t> Ends(const SideLines& s) {
    std::vector<int64_t> v{s.found};
    for (const auto* side : {&s.left, &s.top, &s.right, &s.bottom}) {
        v.push_back(-1);
        for (const LIINE_INFO& l : *side) v.insert(v.end(), {l.ptStart.x, l.ptStart.y, l.ptEnd.x, l.ptEnd.y});
    }
    return v;
}

TEST(StillRoad, DetectorSequenceOverFailures) {
    PortScope scope;
    CRawImage image = Blank(400, 300);
    // Count expected after each failure: it climbs to 3 and the fourth failure brings it back to
    // 0. Each pass builds a new engine, which shows that the count belongs to the class and
    // outlives the object.
    const int counts[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        CConfirmRURuzuCorners engine;
        EXPECT_EQ(engine.VsFindCorners(image, tagRECT{50, 50, 350, 250}, false, 1, 0), -104);
        EXPECT_EQ(CConfirmRURuzuCorners::DetectLine_count, counts[i]) << i;
    }
    // Business cards use the a-contrario detector alone and leave the count alone.
    CConfirmRURuzuCorners::DetectLine_count = 2;
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.VsFindCorners(image, tagRECT{50, 50, 350, 250}, false, 2, 0), -104);
    EXPECT_EQ(CConfirmRURuzuCorners::DetectLine_count, 2);

    // On a photographed card the two detectors give different lines: after two failures the
    // third search is Edge Drawing's, every other one the a-contrario detector's; a business card
    // always gets the a-contrario one.
    CRawImage photo = Photo(true, false);
    const std::vector<int64_t> rnfa = Ends(Detect(false, photo, kCardRect));
    const std::vector<int64_t> ed = Ends(Detect(true, photo, kCardRect));
    // If both detectors gave the same lines, the comparison below would pass whichever one the
    // engine picked.
    ASSERT_NE(rnfa, ed);
    for (int kind : {0, 2})
        for (int count = 0; count < 4; ++count) {
            SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(count));
            CConfirmRURuzuCorners::DetectLine_count = count;
            CConfirmRURuzuCorners found;
            found.m_nXYOffScale = 8;
            SideLines s;
            s.found = found.VsDetectSideLine(photo, kCardRect, kind, s.left, s.top, s.right, s.bottom);
            EXPECT_EQ(Ends(s), count == 2 && kind != 2 ? ed : rnfa);
        }
}

// A white 600 x 600 image with the outline of the square (100, 100, 500, 500) in black strokes
// 4 pixels wide; the left stroke `leftLength` long from the top.
CRawImage SquareOutline(int leftLength) {
    // Each stroke is centred on its edge, from 98 to 102 or 498 to 502. A leftLength of 404 closes
    // the outline (98 + 404 = 502); 20 leaves a stub that ends at row 118.
    CRawImage image = cornertest::Grey(600, 600, 255);
    cornertest::Paint(image, 100, 98, 502, 102, 0);
    cornertest::Paint(image, 100, 498, 502, 502, 0);
    cornertest::Paint(image, 498, 98, 502, 502, 0);
    cornertest::Paint(image, 98, 98, 102, 98 + leftLength, 0);
    return image;
}

TEST(StillRoad, SquareLinesGiveNoAcceptableSetAndBlankTextGivesMinus129) {
    PortScope scope;
    CRawImage image = SquareOutline(404);
    // A square: aspect error 0.585 for an identity card.
    CConfirmRURuzuCorners engine;
    // The side lines are found, but the set fails on shape: a card of 856 x 540 has the ratio
    // 1.585 and the square has 1.
    EXPECT_EQ(engine.VsFindCorners(image, tagRECT{100, 100, 500, 500}, false, 0, 0), -115);
    std::vector<tagPOINT> corners;
    EXPECT_FALSE(engine.GetFourCorners(corners));
    // Other kinds first look for text in the card region: a blank one has none.
    CConfirmRURuzuCorners other;
    EXPECT_EQ(other.VsFindCorners(image, tagRECT{100, 100, 500, 500}, false, 1, 0), -129);
    // A side whose lines are all too short is empty after the length filter.
    CRawImage shortSide = SquareOutline(20);
    CConfirmRURuzuCorners::DetectLine_count = 0;
    CConfirmRURuzuCorners shortEngine;
    EXPECT_EQ(shortEngine.VsFindCorners(shortSide, tagRECT{100, 100, 500, 500}, false, 0, 0), -104);
}

TEST(StillRoad, ScoringDeviationsAndTrim) {
    CConfirmRURuzuCorners engine;
    CRawImage image = Blank(1000, 800);
    // Scoring tests lines against the outer rectangle, which is derived here from the image and
    // the card rectangle, so this call has to come first.
    engine.VsGetMaxMinRegions(image, tagRECT{100, 100, 900, 700});
    // The deviation is the distance to the nearest upright or level direction: 100 is 10 from 90,
    // 265 is 5 from 270, 350 is 10 from 360. The sides are numbered left, right, top, bottom here,
    // unlike the left, top, right, bottom order of the detector's arguments.
    const struct {
        int side, angle, dev;
    } devs[] = {{1, 100, 10}, {2, 265, 5}, {3, 350, 10}, {4, 175, 5}, {3, 4, 4}};
    for (const auto& d : devs) {
        const bool vertical = d.side <= 2;
        const int64_t pos = d.side == 1 ? 225 : d.side == 2 ? 775 : d.side == 3 ? 200 : 600;
        CConfirmRURuzuCorners::Lines list{vertical ? Line(pos, 200, pos, 600, d.angle, 400)
                                                   : Line(200, pos, 800, pos, d.angle, 600)};
        // On success nAngle has been overwritten with the deviation, and LineScore reads it in
        // that form. Length 400 with deviation 10 scores 8000 - 2000 = 6000, so one degree costs
        // as much as ten pixels. A rejected line leaves the list, hence the ASSERT before list[0].
        ASSERT_TRUE(engine.VsSelectScoreLine(tagRECT{100, 100, 900, 700}, list, d.side));
        EXPECT_EQ(list[0].nAngle, d.dev) << d.angle;
        EXPECT_EQ(CConfirmRURuzuCorners::LineScore(list[0]), 20 * (vertical ? 400 : 600) - 200 * d.dev);
    }
    // A line whose end lies outside the outer rectangle is dropped.
    CConfirmRURuzuCorners::Lines outside{Line(225, 200, 1200, 600, 90, 400)};
    EXPECT_FALSE(engine.VsSelectScoreLine(tagRECT{100, 100, 900, 700}, outside, 1));
    // About half the lines survive, at most three: 1 keeps 1, 2 keeps 2, 3 keeps 3 / 2 + 1 = 2, 4
    // keeps 3, and 7 would keep 4 but is cut to 3.
    for (size_t n : {1u, 2u, 3u, 4u, 7u}) {
        CConfirmRURuzuCorners::Lines list(n);
        engine.VsFilterLinesByScore(list);
        EXPECT_EQ(list.size(), std::min<size_t>({n / 2 + 1, n, 3})) << n;
    }
}

TEST(StillRoad, PairsNeedDeviationsWithinTen) {
    CConfirmRURuzuCorners engine;
    // The left line deviates by 3, so 13 is exactly ten apart and still pairs, while 14 is eleven
    // apart. nAngle holds deviations at this stage, not directions. With one line per side there
    // is at most one set to build.
    for (int dev : {13, 14}) {
        CConfirmRURuzuCorners::Lines left{Line(0, 0, 0, 10, 3, 10)}, right{Line(9, 0, 9, 10, dev, 10)};
        CConfirmRURuzuCorners::Lines top{Line(0, 0, 9, 0, 0, 10)}, bottom{Line(0, 10, 9, 10, 0, 10)};
        std::vector<FOUR_LIINES> sets;
        engine.VsSelectByParallelLines(tagRECT{}, left, top, right, bottom, sets);
        EXPECT_EQ(sets.size(), dev == 13 ? 1u : 0u);
    }
}

TEST(StillRoad, SetWiderThanTheCardRectangleIsInvalid) {
    CConfirmRURuzuCorners engine;
    CRawImage image = Blank(1600, 1000);
    engine.VsGetMaxMinRegions(image, tagRECT{100, 100, 600, 400});
    // 1.3 x 500 / 300 = 2.167 equals the 650 / 300 of the set below, so the aspect cannot be the
    // reason for the refusal; the width of 650 against the rectangle's 500 is.
    engine.m_fWHRatio = 1.3f * 500 / 300;  // the aspect would be perfect
    FOUR_LIINES set;
    set.lines[0] = Line(100, 100, 100, 400, 0, 300);
    set.lines[1] = Line(750, 100, 750, 400, 0, 300);
    set.lines[2] = Line(100, 100, 750, 100, 0, 650);
    set.lines[3] = Line(100, 400, 750, 400, 0, 650);
    EXPECT_FALSE(engine.VsCheck4LinesValid(set, tagRECT{100, 100, 600, 400}));
    set.lines[1] = Line(600, 100, 600, 400, 0, 300);
    set.lines[2] = Line(100, 100, 600, 100, 0, 500);
    set.lines[3] = Line(600, 400, 100, 400, 0, 500);  // reversed: ordered inside the check
    engine.m_fWHRatio = 500.0f / 300;
    ASSERT_TRUE(engine.VsCheck4LinesValid(set, tagRECT{100, 100, 600, 400}));
    EXPECT_EQ(set.lines[3].ptStart.x, 100);
    // 2 x (500 + 300) between the corners and 300 + 300 + 500 + 500 over the lines agree because
    // each line runs from corner to corner.
    EXPECT_EQ(set.nPerimeter, 1600);
    EXPECT_EQ(set.nLineSum, 1600);
    EXPECT_EQ(set.points.pt[3].x, 600);
    EXPECT_EQ(set.points.pt[3].y, 400);
}

TEST(StillRoad, WarpedIdentityCardFrontGivesItsCornersAndDirection) {
    // Upright the number band passes (direction 0); upside down the turned band does (2).
    for (bool upsideDown : {false, true}) {
        PortScope scope;
        scope.recog.script = u"公民";
        CRawImage photo = Photo(true, upsideDown);
        CConfirmRURuzuCorners engine;
        EXPECT_EQ(engine.VsFindCorners(photo, kCardRect, false, 0, 0), 4);
        EXPECT_EQ(engine.m_nDirect, upsideDown ? 2 : 0);
        ExpectCorners(engine, 2);
    }
}

TEST(StillRoad, BackOfTheCardBySideMode) {
    PortScope scope;
    scope.recog.script = u"签发有效";
    CRawImage photo = Photo(false, false);
    // Front only: no candidate passes; the corners and the direction stay as they were.
    CConfirmRURuzuCorners frontOnly;
    // A marker corner: it must survive the failed call, which shows that a search without a
    // passing candidate does not write the corners.
    frontOnly.m_vecCorners = {tagPOINT{1, 2}};
    EXPECT_EQ(frontOnly.VsFindCorners(photo, kCardRect, false, 0, 4), -139);
    EXPECT_EQ(frontOnly.m_nDirect, -1);
    ASSERT_EQ(frontOnly.m_vecCorners.size(), 1u);
    EXPECT_EQ(frontOnly.m_vecCorners[0].y, 2);
    for (int mode : {0, 5}) {
        CConfirmRURuzuCorners engine;
        EXPECT_EQ(engine.VsFindCorners(photo, kCardRect, false, 0, mode), 5) << mode;
        EXPECT_EQ(engine.m_nDirect, 0);
        ExpectCorners(engine, 2);
    }
    CConfirmRURuzuCorners unknownMode;
    // Mode 3 answers like a search in which no candidate passed; it does not fall back to mode 0,
    // which would have given 5.
    EXPECT_EQ(unknownMode.VsFindCorners(photo, kCardRect, false, 0, 3), -139);
}

TEST(StillRoad, BusinessCardLandscapeTest) {
    CConfirmRURuzuCorners engine;
    FOUR_POINTS tall;
    tall.pt[0] = {0, 0};
    tall.pt[1] = {400, 0};
    // At 400 wide and 401 tall the card misses landscape by one pixel. The direction is still set
    // to 0 although the answer is a failure.
    tall.pt[2] = {0, 401};
    tall.pt[3] = {400, 401};
    std::vector<FOUR_POINTS> candidates{tall};
    EXPECT_EQ(engine.VsBCProcess(Blank(500, 500), tagRECT{0, 0, 400, 401}, candidates, false), -141);
    EXPECT_EQ(engine.m_nDirect, 0);
    std::vector<FOUR_POINTS> none;
    EXPECT_EQ(engine.VsBCProcess(Blank(500, 500), tagRECT{}, none, false), -1);
    tall.pt[2].y = tall.pt[3].y = 300;
    // The list holds a copy of the points, so it is filled again to take in the new height of 300.
    candidates = {tall};
    EXPECT_EQ(engine.VsBCProcess(Blank(500, 500), tagRECT{0, 0, 400, 300}, candidates, false), 2);
    EXPECT_EQ(engine.m_vecCorners.size(), 4u);
}

TEST(StillRoad, OtherCardsKeepDirectionWithoutTheFlag) {
    CConfirmRURuzuCorners engine;
    FOUR_POINTS wide;
    wide.pt[1] = {400, 0};
    wide.pt[2] = {0, 300};
    wide.pt[3] = {400, 300};
    std::vector<FOUR_POINTS> candidates{wide};
    std::vector<tagRECT> components{tagRECT{1, 1, 20, 20}};
    CConfirmRURuzuCorners::TextRows lines{{tagRECT{1, 1, 20, 20}}};
    EXPECT_EQ(engine.VsOthersProcess(Blank(400, 300), components, lines, candidates, 6, false), 6);
    EXPECT_EQ(engine.m_nDirect, 0);
    EXPECT_EQ(engine.m_vecCorners.size(), 4u);
    CConfirmRURuzuCorners::TextRows noLines;
    CConfirmRURuzuCorners fresh;
    EXPECT_EQ(fresh.VsOthersProcess(Blank(400, 300), components, noLines, candidates, 6, false), -1);
    EXPECT_EQ(fresh.m_nDirect, -1);
}

TEST(StillRoad, BandsMappedOffTheImageBecomeEmpty) {
    CConfirmRURuzuCorners engine;
    // These corners run around the card, unlike the row order of kCorners. The transform pairs
    // points by index, so source and target need the same order.
    const double reference[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    const double shifted[4][2] = {{-20, -30}, {836, -30}, {836, 510}, {-20, 510}};
    double M[3][3];
    ASSERT_EQ(engine.qxgetPerspectiveTransformEx(reference, shifted, M), 0);
    tagRECT band;
    engine.GetFront180Rect(band, M);  // v from 40 maps to 10, u from 10 to -10
    // Clipping to the image turns the negative left edge into 0, and with the right edge also 0
    // the band has no width, which CheckRcValid must refuse.
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.right, 0);
    EXPECT_FALSE(engine.CheckRcValid(Blank(900, 600), band, M, 4, false));
    engine.GetFront0Rect(band, M);
    EXPECT_EQ(band.left, 0);  // u from 10 maps to -10 there too
    const double identity[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    ASSERT_EQ(engine.qxgetPerspectiveTransformEx(reference, identity, M), 0);
    engine.GetBack0Rect(band, M);
    EXPECT_EQ(band.left, 200);
    EXPECT_EQ(band.top, 380);
    EXPECT_EQ(band.right, 330);
    EXPECT_EQ(band.bottom, 490);
}

TEST(StillRoad, LevelTextTestBySpreadAndRunLength) {
    CConfirmRURuzuCorners engine;
    const double reference[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    double M[3][3];
    ASSERT_EQ(engine.qxgetPerspectiveTransformEx(reference, reference, M), 0);
    // Bottoms alternate between rows 40 and 43: an average deviation of about 1.5, too much for
    // a run of 9 (limit 1.2) but not for a run of 15 (limit 2.5).
    auto run = [](int n) {
        std::vector<tagRECT> rects;
        for (int i = 0; i < n; ++i) {
            const int64_t bottom = i % 2 ? 43 : 40;
            // Blocks 20 wide with gaps of 6 form one run in which only the bottoms are uneven.
            // Nine blocks have five bottoms at 40 and four at 43: mean 41.33, average deviation (5
            // x 1.33 + 4 x 1.67) / 9 = 1.48.
            rects.push_back(tagRECT{i * 26, bottom - 30, i * 26 + 20, bottom});
        }
        return rects;
    };
    for (int n : {9, 15}) {
        std::vector<tagRECT> rects = run(n);
        bool bad = false;
        // The result is the run length whether or not the text passes; the verdict is in the flag.
        EXPECT_EQ(engine.VsCalTextAngle(rects, tagRECT{100, 100, 800, 200}, M, true, bad), n);
        EXPECT_EQ(bad, n == 9) << n;
    }
    std::vector<tagRECT> shortRun = run(4);
    bool bad = false;
    EXPECT_EQ(engine.VsCalTextAngle(shortRun, tagRECT{100, 100, 800, 200}, M, true, bad), 4);
    EXPECT_TRUE(bad);
}

TEST(StillRoad, FrontNeedsTwentyOneCharacters) {
    PortScope scope;
    scope.recog.script = u"公民";
    CConfirmRURuzuCorners engine;
    const double reference[4][2] = {{0, 0}, {856, 0}, {856, 540}, {0, 540}};
    double M[3][3];
    ASSERT_EQ(engine.qxgetPerspectiveTransformEx(reference, reference, M), 0);
    for (int blocks : {20, 21}) {
        CRawImage card = cornertest::CardFace(true);
        // Paints the surplus blocks over with 225. For 20 blocks this runs once, for i = 20, over
        // columns 770 to 789; for 21 it does not run.
        for (int i = blocks; i < 21; ++i)
            for (int y = 450; y < 480; ++y)
                for (int x = 250 + i * 26; x < 270 + i * 26; ++x) card.m_ppRows[y][x] = 225;
        tagRECT band;
        engine.GetFront0Rect(band, M);
        // Counted anew for each pass, because the scope outlives the loop. With 20 blocks the
        // recogniser must not be asked at all.
        scope.recog.reads = 0;
        EXPECT_EQ(engine.CheckRcValid(card, band, M, 4, true), blocks == 21) << blocks;
        EXPECT_EQ(scope.recog.reads > 0, blocks == 21);
    }
}

}  // namespace

namespace {

// Groups every component into one text line, as a stand-in for the orientation judge.
class OneLineJudge : public corners::OrientationPort {
public:
    void GenerateTextLines(CRawImage&, std::vector<tagRECT>& rects, std::vector<std::vector<tagRECT>>& lines) override {
        lines.push_back(rects);
    }
};

TEST(StillRoad, GreyMethodOfKindNineFollowsTheToggle) {
    // The toggle is static and would carry over from one test to the next, so it is reset before
    // and after.
    CConfirmRURuzuCorners::ResetStatics();
    CRawImage colour;
    colour.Init(4, 4, 24, 300);
    // Blue and red differ strongly so that two ways of weighing them give different greys; equal
    // channels could hide the effect of the toggle.
    for (int x = 0; x < 4; ++x) {
        colour.m_ppRows[0][3 * x] = 200;      // blue
        colour.m_ppRows[0][3 * x + 2] = 10;   // red
    }
    CConfirmRURuzuCorners engine;
    CRawImage grey;
    engine.VsGetGrayImg(colour, grey, 9);
    const int clear = grey.m_ppRows[0][0];
    CConfirmRURuzuCorners::bGrayMethodToggle = true;
    engine.VsGetGrayImg(colour, grey, 9);
    EXPECT_NE(grey.m_ppRows[0][0], clear);
    EXPECT_EQ(engine.m_nImgWidth, 4);
    CConfirmRURuzuCorners::ResetStatics();
}

TEST(StillRoad, TextLayoutWidensTheInnerRectangle) {
    OneLineJudge judge;
    // The judge is a local object, so the port must be pointed elsewhere before the test ends;
    // ResetCornerPorts below does that.
    corners::SetOrientationPort(&judge);
    CConfirmRURuzuCorners engine;
    CRawImage image;
    image.Init(1000, 800, 8, 300);
    engine.VsGetMaxMinRegions(image, tagRECT{100, 100, 900, 700});
    // A card region (800 x 600) of white paper with a row of text-sized blocks near its left edge.
    CRawImage crop;
    crop.Init(800, 600, 8, 300);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) crop.m_ppRows[y][x] = 230;
    for (int i = 0; i < 6; ++i)
        for (int y = 50; y < 80; ++y)
            for (int x = 20 + i * 30; x < 40 + i * 30; ++x) crop.m_ppRows[y][x] = 10;
    std::vector<tagRECT> components;
    CConfirmRURuzuCorners::TextRows lines;
    ASSERT_TRUE(engine.VsAutoLayout(crop, components, lines));
    EXPECT_EQ(components.size(), 6u);
    // The text starts at (20, 50) in the crop, and the card rectangle adds 100 to each: 120 and
    // 150. It ends at 100 + 190 = 290, so the right edge of 775 does not come from the text.
    EXPECT_EQ(engine.m_rcInner.left, 120);
    EXPECT_EQ(engine.m_rcInner.top, 150);
    EXPECT_EQ(engine.m_rcInner.right, 775);
    // Without a line grouping the region has no text.
    corners::OrientationPort none;
    corners::SetOrientationPort(&none);
    CConfirmRURuzuCorners plain;
    components.clear();
    lines.clear();
    EXPECT_FALSE(plain.VsAutoLayout(crop, components, lines));
    // The shipped judge of the image-processing interface groups the row into a line.
    corners::ResetCornerPorts();
    CConfirmRURuzuCorners shipped;
    components.clear();
    lines.clear();
    EXPECT_TRUE(shipped.VsAutoLayout(crop, components, lines));
}

TEST(StillRoad, TextRowsByTheRowProfile) {
    CConfirmRURuzuCorners engine;
    CRawImage image;
    image.Init(400, 200, 1, 300);
    std::vector<tagRECT> components;
    // Nothing is painted into the image, so the rows come from the rectangles: eleven between 20
    // and 50, nine between 100 and 130, with an empty gap to part them.
    for (int i = 0; i < 11; ++i) components.push_back(tagRECT{10 + i * 30, 20, 30 + i * 30, 50});
    for (int i = 0; i < 9; ++i) components.push_back(tagRECT{10 + i * 30, 100, 30 + i * 30, 130});
    CConfirmRURuzuCorners::TextRows rows;
    EXPECT_TRUE(engine.VsCheckHorValid(image, components, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size(), 11u);
    EXPECT_EQ(rows[1].size(), 9u);
    // Leaves eight in the second row and 19 in all, one short of the layout that just passed.
    components.pop_back();
    rows.clear();
    EXPECT_FALSE(engine.VsCheckHorValid(image, components, rows));
}

}  // namespace
