// Side lines around a card rectangle, the filters of lines a deskew left, and the line helpers.
#include <chrono>
#include <cmath>

#include "CloudFixture.h"
#include "SyntheticCard.h"

namespace {

using cloudtest::Line;
using cloudtest::Plain;

CCloudGeneral::Lines One(LIINE_INFO l) { return CCloudGeneral::Lines{l}; }

// The sample row lies five pixels outward from the line: a top line at y = 5 reads row 0, so
// rowZero alone decides its fate, while y = 3 would need row -2. The cases at 246 and 247 pin the
// blank limit from both sides.
TEST(CloudSideLines, RotationFilterDropsBorderLinesWithBlankBeyond) {
    // A 1000 x 1000 grey work image whose row 0 holds the given value; elsewhere mid grey.
    auto image = [](unsigned char rowZero) {
        // The rest stays at 128, well below the blank limit, so a filter that sampled the wrong
        // row would keep the first two lines and fail the test.
        CRawImage img = Plain(1000, 1000, 8, 128);
        for (int x = 0; x < 1000; ++x) img.m_ppRows[0][x] = rowZero;
        return img;
    };
    struct Case {
        unsigned char rowZero;
        LIINE_INFO line;
        bool kept;
    };
    const Case cases[] = {
        {250, Line(100, 5, 900, 5), false},   // blank above: a wedge edge
        {247, Line(100, 5, 900, 5), false},   // the mean 247 counts as blank
        {246, Line(100, 5, 900, 5), true},
        {200, Line(100, 5, 900, 5), true},
        {200, Line(100, 3, 900, 3), false},   // no sample row above the picture
        {200, Line(400, 50, 400, 90), false}, // no extent along x
        {250, Line(100, 500, 900, 500), true} // outside the border zone: not checked
    };
    for (const Case& c : cases) {
        CCloudGeneral engine;
        // The filter is called directly here, so the work size must be set by hand to agree with
        // the image.
        engine.m_nWorkWidth = engine.m_nWorkHeight = 1000;
        CRawImage img = image(c.rowZero);
        CCloudGeneral::Lines left, right, bottom, top = One(c.line);
        engine.FiltRoteLine(img, left, right, top, bottom);
        // The cast makes the grey value print as a number; an unsigned char would be streamed as a
        // character.
        EXPECT_EQ(top.size(), c.kept ? 1u : 0u) << int(c.rowZero) << " y " << c.line.ptStart.y;
    }
}

TEST(CloudSideLines, RotationFilterOnEachSide) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = engine.m_nWorkHeight = 1000;
    CRawImage img = Plain(1000, 1000, 8, 128);
    // Columns 2 and 997 are blank because they lie five pixels outward from x = 7 and x = 992. The
    // bottom line at y = 992 reads row 997 in the same way.
    for (int y = 0; y < 1000; ++y) img.m_ppRows[y][2] = img.m_ppRows[y][997] = 255;
    for (int x = 0; x < 1000; ++x) img.m_ppRows[997][x] = 255;
    CCloudGeneral::Lines left{Line(7, 100, 8, 900), Line(7, 100, 7, 900), Line(300, 100, 301, 900)};
    CCloudGeneral::Lines right{Line(992, 100, 993, 900), Line(990, 100, 985, 900)};
    // This line is exactly horizontal and still has to go: the exemption for exactly vertical
    // lines on the left has no counterpart at the bottom.
    CCloudGeneral::Lines bottom{Line(100, 992, 900, 992)};
    CCloudGeneral::Lines top;
    engine.FiltRoteLine(img, left, right, top, bottom);
    // The slanted left line has blank beyond it; the exactly vertical one is not checked.
    ASSERT_EQ(left.size(), 2u);
    // The end point tells the two lines at x = 7 apart: the vertical survivor ends at 7, the
    // dropped slanted one at 8.
    EXPECT_EQ(left[0].ptEnd.x, 7);
    EXPECT_EQ(left[1].ptStart.x, 300);
    ASSERT_EQ(right.size(), 1u);
    // The other right line has mid grey beyond it, so nearness to the border is not enough to drop
    // a line.
    EXPECT_EQ(right[0].ptStart.x, 990);
    EXPECT_TRUE(bottom.empty());

    // An image without pixels (or not grey) leaves the lists alone.
    CRawImage none;
    CCloudGeneral::Lines keep{Line(1, 1, 500, 1)};
    // One list stands in for all four sides. That works because the call must return before
    // touching any of them, and a removal on whichever side would show in the size.
    engine.FiltRoteLine(none, keep, keep, keep, keep);
    EXPECT_EQ(keep.size(), 1u);
    CRawImage binary = Plain(1000, 1000, 1, 0);
    engine.FiltRoteLine(binary, keep, keep, keep, keep);
    EXPECT_EQ(keep.size(), 1u);
}

// The segments share the same end points and differ in the stored angle, so the filter has to
// judge by nAngle and not by geometry. Left and right allow less than 15 degrees from 90 or 270
// (104 stays, 105 goes); top and bottom allow less than 10 from 0, 180 or 360 (9 and 351 stay, 10
// and 350 go).
TEST(CloudSideLines, AngleFilterKeepsLinesThatFitTheirSide) {
    CCloudGeneral engine;
    CCloudGeneral::Lines left{Line(0, 0, 0, 1, 90), Line(0, 0, 0, 1, 104), Line(0, 0, 0, 1, 105),
                              Line(0, 0, 0, 1, 256)};
    CCloudGeneral::Lines right{Line(0, 0, 0, 1, 76), Line(0, 0, 0, 1, 75), Line(0, 0, 0, 1, 284)};
    CCloudGeneral::Lines top{Line(0, 0, 0, 1, 9), Line(0, 0, 0, 1, 10), Line(0, 0, 0, 1, 351),
                             Line(0, 0, 0, 1, 350)};
    CCloudGeneral::Lines bottom{Line(0, 0, 0, 1, 171), Line(0, 0, 0, 1, 170), Line(0, 0, 0, 1, 189)};
    engine.FiltBigAngleLine(left, right, top, bottom);
    auto angles = [](const CCloudGeneral::Lines& v) {
        std::vector<int> a;
        for (const auto& l : v) a.push_back(l.nAngle);
        return a;
    };
    EXPECT_EQ(angles(left), (std::vector<int>{90, 104, 256}));
    EXPECT_EQ(angles(right), (std::vector<int>{76, 284}));
    EXPECT_EQ(angles(top), (std::vector<int>{9, 351}));
    EXPECT_EQ(angles(bottom), (std::vector<int>{171, 189}));
}

TEST(CloudSideLines, CrossingPointsAndTheBottomLineCheck) {
    CCloudGeneral engine;
    auto P = [](int64_t x, int64_t y) { return tagPOINT{x, y}; };
    tagPOINT c = engine.GetCrossPoint(P(0, 10), P(100, 10), P(50, 0), P(50, 100));
    EXPECT_EQ(c.x, 50);
    EXPECT_EQ(c.y, 10);
    // The same two lines in swapped order: a vertical line must work as either argument pair,
    // although it has no finite slope.
    c = engine.GetCrossPoint(P(50, 0), P(50, 100), P(0, 10), P(100, 10));
    EXPECT_EQ(c.x, 50);
    EXPECT_EQ(c.y, 10);
    // Parallel lines have no crossing and answer (-1, -1), which callers must test for before
    // using the point.
    c = engine.GetCrossPoint(P(0, 10), P(100, 10), P(0, 20), P(100, 20));
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(c.y, -1);
    // y = x / 2 meets y = 100 - x at (66.67, 33.33), so 67 shows that coordinates are rounded and
    // not truncated.
    c = engine.GetCrossPoint(P(0, 0), P(100, 50), P(0, 100), P(100, 0));
    EXPECT_EQ(c.x, 67);
    EXPECT_EQ(c.y, 33);

    const LIINE_INFO bottomLine = Line(100, 500, 300, 500);
    // A side line through the inside of the bottom line (x = 200 between 100 and 300) refuses it.
    // Touching its end at x = 300 is accepted, and so is a parallel line, which gives no crossing.
    EXPECT_FALSE(engine.CheckBotLineValid(bottomLine, Line(200, 0, 200, 900)));
    EXPECT_TRUE(engine.CheckBotLineValid(bottomLine, Line(300, 0, 300, 900)));
    EXPECT_TRUE(engine.CheckBotLineValid(bottomLine, Line(100, 600, 300, 600)));
    // Five pixels long, this bottom line is refused even though the side line at x = 300 passes
    // well clear of it.
    EXPECT_FALSE(engine.CheckBotLineValid(Line(100, 500, 105, 500), Line(300, 0, 300, 900)));
}

TEST(CloudSideLines, AnglesBecomeDeviationsAndDistancesTruncate) {
    CCloudGeneral engine;
    // Horizontal lines are measured from 180 or 360: 135 - 180 = -45, 225 - 180 = 45 and 315 - 360
    // = -45. The values 314 and 5 fall outside the converted ranges and stay as they are.
    CCloudGeneral::Lines h{Line(0, 0, 1, 0, 135), Line(0, 0, 1, 0, 225), Line(0, 0, 1, 0, 315),
                           Line(0, 0, 1, 0, 314), Line(0, 0, 1, 0, 5)};
    engine.reCheck4LAngle(h, true);
    EXPECT_EQ(h[0].nAngle, -45);
    EXPECT_EQ(h[1].nAngle, 45);
    EXPECT_EQ(h[2].nAngle, -45);
    EXPECT_EQ(h[3].nAngle, 314);
    EXPECT_EQ(h[4].nAngle, 5);
    // Vertical lines are measured from 90 or 270: 45 - 90 = -45 and 315 - 270 = 45. One degree
    // further, 316 is left unconverted.
    CCloudGeneral::Lines v{Line(0, 0, 0, 1, 45), Line(0, 0, 0, 1, 315), Line(0, 0, 0, 1, 316)};
    engine.reCheck4LAngle(v, false);
    EXPECT_EQ(v[0].nAngle, -45);
    EXPECT_EQ(v[1].nAngle, 45);
    EXPECT_EQ(v[2].nAngle, 316);
    EXPECT_EQ(engine.qxgetDistance(tagPOINT{0, 0}, tagPOINT{3, 4}), 5);
    // The square root of 2 is 1.41, cut to 1.
    EXPECT_EQ(engine.qxgetDistance(tagPOINT{0, 0}, tagPOINT{1, 1}), 1);

    // The start points alone would put b first (5 before 10), but the middles are 10 and 12.5, so
    // sort_x has a before b. Scores sort the other way, the higher one first.
    LIINE_INFO a = Line(10, 0, 10, 0), b = Line(5, 0, 20, 0);
    a.nExtra1 = 3;
    b.nExtra1 = 7;
    EXPECT_TRUE(CCloudGeneral::sort_singlescore(b, a));
    EXPECT_TRUE(CCloudGeneral::sort_x(a, b));
    EXPECT_TRUE(CCloudGeneral::sort_rcx(tagRECT{1, 0, 2, 2}, tagRECT{2, 0, 3, 1}));
}

TEST(CloudSideLines, SimpleDetectionRefusesWhatItCannotSearch) {
    CCloudGeneral engine;
    CRawImage none;
    CCloudGeneral::Lines out{Line(1, 1, 2, 2)};
    EXPECT_FALSE(engine.DetectSideLineSimple(none, tagRECT{0, 0, 10, 10}, out, 0.5f, 1, 2));
    // An image without pixels is refused before the list is cleared, so the old line survives. The
    // two later refusals come after the clearing and leave the list empty.
    EXPECT_EQ(out.size(), 1u);
    CRawImage img = Plain(200, 200, 8, 128);
    EXPECT_FALSE(engine.DetectSideLineSimple(img, tagRECT{0, 0, 100, 100}, out, 0.5f, 2, 2));
    EXPECT_TRUE(out.empty());
    // The list is filled again so that the next call's clearing can be seen.
    out.push_back(Line(1, 1, 2, 2));
    EXPECT_FALSE(engine.DetectSideLineSimple(img, tagRECT{100, 100, 50, 50}, out, 0.5f, 1, 2));
    EXPECT_TRUE(out.empty());
}

// A card photographed at an angle: the four bands around its rough rectangle hold lines whose
// crossings land on the card's corners.
TEST(CloudSideLines, BandsAroundARenderedCardFindItsBorders) {
    // Corners in the order top left, top right, bottom left, bottom right; the crossings below are
    // built in the same order and compared index by index.
    const double truth[4][2] = {{212, 148}, {1030, 176}, {196, 672}, {1012, 700}};
    CRawImage photo = testsupport::RenderCardPhoto(1280, 860, 8, 856, 540, truth);
    CCloudGeneral engine;
    engine.m_nWorkWidth = photo.m_nWidth;
    engine.m_nWorkHeight = photo.m_nHeight;
    CCloudGeneral::Lines top, bottom, left, right;
    const auto start = std::chrono::steady_clock::now();
    // The lists go in as top, bottom, left, right, whereas the filters take left, right, top,
    // bottom. They share one type, so a mix-up would compile.
    EXPECT_EQ(engine.DetectLineRURuzu(tagRECT{220, 170, 1010, 680}, photo, 0.5f, top, bottom, left, right), 1);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // These must stop the test on failure: the longest-line helper dereferences the result of
    // max_element, which is the end iterator for an empty list.
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(right.empty());
    // The longest line of each side.
    auto longest = [](const CCloudGeneral::Lines& v) {
        auto len = [](const LIINE_INFO& l) { return std::hypot(double(l.ptEnd.x - l.ptStart.x), double(l.ptEnd.y - l.ptStart.y)); };
        return *std::max_element(v.begin(), v.end(), [&](const auto& a, const auto& b) { return len(a) < len(b); });
    };
    const LIINE_INFO t = longest(top), b = longest(bottom), l = longest(left), r = longest(right);
    const tagPOINT found[4] = {engine.GetCrossPoint(t.ptStart, t.ptEnd, l.ptStart, l.ptEnd),
                               engine.GetCrossPoint(t.ptStart, t.ptEnd, r.ptStart, r.ptEnd),
                               engine.GetCrossPoint(b.ptStart, b.ptEnd, l.ptStart, l.ptEnd),
                               engine.GetCrossPoint(b.ptStart, b.ptEnd, r.ptStart, r.ptEnd)};
    double worst = 0.0;
    for (int i = 0; i < 4; ++i)
        worst = std::max(worst, std::hypot(found[i].x - truth[i][0], found[i].y - truth[i][1]));
    // The time is printed for information and not asserted, so a slow machine cannot fail the
    // test.
    std::printf("[ figures  ] side-line corners: worst error %.2f px, detection %.1f ms\n", worst, ms);
    EXPECT_LT(worst, 4.0);
}

// After a deskew the work image has white wedges at its corners; with m_bAngleRotated the side
// lists keep only lines that fit their side and have no blank picture beyond them.
TEST(CloudSideLines, DeskewedPicturesFilterTheirSideLines) {
    const double truth[4][2] = {{30, 30}, {1150, 40}, {20, 770}, {1140, 780}};
    CRawImage photo = testsupport::RenderCardPhoto(1180, 800, 8, 856, 540, truth);
    photo.RotateEx(nullptr, 0, 0.12, 1, 0, 1);
    CCloudGeneral engine;
    // The size and the rectangle are taken after the rotation, so they describe the picture that
    // is searched and not the one rendered.
    engine.m_nWorkWidth = photo.m_nWidth;
    engine.m_nWorkHeight = photo.m_nHeight;
    const tagRECT rc{60, 60, photo.m_nWidth - 60, photo.m_nHeight - 60};
    CCloudGeneral::Lines lists[2][4];
    // Both passes search the same picture with the same rectangle, and the flag is the one
    // difference between them.
    for (int rotated = 0; rotated < 2; ++rotated) {
        engine.m_bAngleRotated = rotated == 1;
        engine.DetectLineRURuzu(rc, photo, 0.5f, lists[rotated][0], lists[rotated][1], lists[rotated][2],
                                lists[rotated][3]);
    }
    size_t before = 0, after = 0;
    for (int side = 0; side < 4; ++side) {
        before += lists[0][side].size();
        after += lists[1][side].size();
        for (const LIINE_INFO& l : lists[1][side]) {
            const int a = l.nAngle;
            // Sides 0 and 1 are top and bottom, following the argument order of the detection
            // call; the limits are those of the angle filter.
            if (side < 2)
                EXPECT_TRUE(a < 10 || std::abs(a - 180) < 10 || a > 350) << a;
            else
                EXPECT_TRUE(std::abs(a - 90) < 15 || std::abs(a - 270) < 15) << a;
        }
    }
    // The angle checks would also pass if the unfiltered lines happened to fit, so the count has
    // to fall to show that the flag removed something.
    EXPECT_LT(after, before);
}

}  // namespace
