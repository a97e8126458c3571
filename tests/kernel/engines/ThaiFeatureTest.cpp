// The card feature locator and the Hough circle detector: circles agree with OpenCV's
// HoughCircles, and a synthetic card with a circle mark, a vertical barcode, a chip and text
// lines is located within a few pixels, in derived and in fixed windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "kernel/engines/ThaiFeature.h"
#include "kernel/preprocess/CanyEdge.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Paints synthetic cards from simple shapes and checks that the circle detector and the card
// feature locator find the marks where they were drawn. A card is a list of shapes together with
// the true positions; the drawing helpers paint it pixel by pixel, either as it is or shifted and
// with noise. The circle tests use edge images, drawn directly or taken from the Canny edges of a
// disc, and compare with OpenCV where it is built in. Some tests also print the largest error they
// measured.
constexpr int kW = 856, kH = 540;

// Dark shapes on a white card.
struct Shape {
    enum Kind { kRing, kBox, kFrame } kind;
    int a, b, c, d;  // ring: centre x, y, radius, thickness; box and frame: left, top, right, bottom
};

bool Inside(const Shape& s, int x, int y) {
    switch (s.kind) {
        case Shape::kRing: {
            const double r = std::hypot(x - s.a, y - s.b);
            return r >= s.c - s.d / 2.0 && r <= s.c + s.d / 2.0;
        }
        case Shape::kBox:
            return x >= s.a && x < s.c && y >= s.b && y < s.d;
        case Shape::kFrame:
            return x >= s.a && x < s.c && y >= s.b && y < s.d &&
                   (x < s.a + 3 || x >= s.c - 3 || y < s.b + 3 || y >= s.d - 3);
    }
    return false;
}

CRawImage Draw(const std::vector<Shape>& shapes, int width = kW, int height = kH, int bits = 24, int ink = 30) {
    int level = 235;  // decided at a pixel's first channel, repeated for the others
    return testsupport::MakeImage(width, height, bits, [&](int x, int y, int c) {
        if (c == 0) level = std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return Inside(s, x, y); })
                                ? ink
                                : 235;
        return level;
    });
}

// The shapes moved by (dx, dy), with uniform noise of +-12 grey levels.
CRawImage DrawMoved(const std::vector<Shape>& shapes, int dx, int dy, uint32_t seed) {
    // The generator is seeded by the caller, so a failing card can be drawn again exactly.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    int level = 0;
    return testsupport::MakeImage(kW, kH, 24, [&](int x, int y, int c) {
        // Shape and noise are decided once per pixel, so all three channels get the same value and
        // the pixel stays grey. This relies on channel 0 being asked for first.
        if (c == 0) {
            level = 235;
            for (const Shape& s : shapes)
                if (Inside(s, x - dx, y - dy)) {
                    level = 30;
                    break;
                }
            // 235 + 12 = 247 and 30 - 12 = 18 both stay within 0 .. 255, so no clipping is needed.
            level += noise(random);
        }
        return level;
    });
}

// An edge image: shapes at 0 on 235.
CRawImage Edges(const std::vector<Shape>& shapes, int width, int height) { return Draw(shapes, width, height, 8, 0); }

// A row of glyph-sized boxes from left to right, top to bottom.
void Glyphs(std::vector<Shape>& shapes, int left, int top, int right, int bottom, int pitch, int width) {
    // A box is added only if it fits completely. For the title, boxes start at 150, 166 and so on
    // up to 678; that one ends at 689, and the next would reach 705, past the limit of 700.
    for (int x = left; x + width <= right; x += pitch) shapes.push_back({Shape::kBox, x, top, x + width, bottom});
}

struct Card {
    std::vector<Shape> shapes;
    // The truth: circle centre and radius, barcode, chip, title, name and digit rectangles.
    int cx = 70, cy = 66, radius = 40;
    // The title's right edge is where its last box really ends, because its centre is compared.
    // For name and digits the tests use the top-left corner, so their right edges need not match
    // the last box.
    tagRECT barcode{40, 150, 80, 450}, chip{100, 170, 220, 290}, title{150, 32, 689, 52}, name{260, 175, 300, 195},
        digits{610, 478, 780, 500};
};

Card MakeCard(bool withCircle = true, int nameHeight = 20) {
    Card card;
    if (withCircle) card.shapes.push_back({Shape::kRing, card.cx, card.cy, card.radius, 3});
    // Stacks horizontal bars 2 to 5 pixels thick with gaps of 3 to 5, so that the pattern is
    // uneven like a real barcode: the first bars start at 150, 155, 162 and 171. The last one
    // starts at 449 and ends at 451, one pixel past the stated bottom, which the tolerance of 3
    // absorbs.
    for (int y = 150, k = 0; y < 450; ++k) {
        const int thick = 2 + k % 4;
        card.shapes.push_back({Shape::kBox, 40, y, 80, y + thick});
        y += thick + 3 + k % 3;
    }
    card.shapes.push_back({Shape::kFrame, 100, 170, 220, 290});
    card.shapes.push_back({Shape::kBox, 130, 200, 190, 205});
    Glyphs(card.shapes, 150, 32, 700, 52, 16, 11);
    Glyphs(card.shapes, 260, 175, 306, 175 + nameHeight, 14, 10);
    Glyphs(card.shapes, 610, 478, 781, 500, 19, 12);
    return card;
}

}  // namespace

TEST(HoughCircle, FindsTheRingsCentreAndRadius) {
    struct Case {
        int cx, cy, r;
    };
#ifdef CARDIVEX_HAVE_OPENCV
    double worst = 0;
#endif
    // All radii lie inside the searched range of 15 to 60, and all circles fit completely into the
    // 160 x 150 image.
    for (const Case& c : {Case{70, 60, 30}, Case{64, 71, 45}, Case{90, 80, 22}, Case{80, 75, 35}}) {
        SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy) + " r " + std::to_string(c.r));
        CRawImage ring = Edges({{Shape::kRing, c.cx, c.cy, c.r, 1}}, 160, 150);
        CHoughCircle hough;
        tagPOINT centre;
        int radius = 0, votes = 0;
        ASSERT_EQ(hough.detect(ring.m_ppRows, 160, 150, 15, 60, 360, centre, radius, votes), 1);
        EXPECT_NEAR(centre.x, c.cx, 1);
        EXPECT_NEAR(centre.y, c.cy, 1);
        EXPECT_NEAR(radius, c.r, 1);
        EXPECT_GT(votes, 180);

        // The card's path: the Canny edges of a disc of the same circle.
        CRawImage disc = testsupport::MakeImage(
            160, 150, 8, [&](int x, int y, int) { return std::hypot(x - c.cx, y - c.cy) <= c.r ? 30 : 235; });
        CRawImage source(disc), edges;
        ASSERT_EQ(libRURuzuKernal::CCanyEdge().CannyFilter(source, edges, 1.0, 0.5, 0.8), 1);
        tagPOINT discCentre;
        int discRadius = 0;
        // The same detector object is used again, so nothing from the first image may influence
        // this result.
        ASSERT_EQ(hough.detect(edges.m_ppRows, 160, 150, 15, 60, 360, discCentre, discRadius, votes), 1);
#ifdef CARDIVEX_HAVE_OPENCV
        // OpenCV's gradient method on the disc, slightly smoothed.
        const cv::Mat grey(150, 160, CV_8UC1, disc.m_pBits, disc.m_nRowBytes);
        cv::Mat smooth;
        cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 1.5);
        std::vector<cv::Vec3f> circles;
        cv::HoughCircles(smooth, circles, cv::HOUGH_GRADIENT_ALT, 1, 50, 300, 0.9, 15, 60);
        // This has to be fatal, because circles[0] is read below.
        ASSERT_FALSE(circles.empty());
        for (const auto& [x, y, r] : {std::tuple<double, double, double>(centre.x, centre.y, radius),
                                      std::tuple<double, double, double>(discCentre.x, discCentre.y, discRadius)}) {
            EXPECT_NEAR(circles[0][0], x, 2);
            EXPECT_NEAR(circles[0][1], y, 2);
            EXPECT_NEAR(circles[0][2], r, 2);
            worst = std::max(
                {worst, std::abs(circles[0][0] - x), std::abs(circles[0][1] - y), std::abs(circles[0][2] - r)});
        }
#endif
    }
#ifdef CARDIVEX_HAVE_OPENCV
    std::printf("[ figures  ] Hough circles vs OpenCV HoughCircles: largest difference %.2f px\n", worst);
#endif
}

TEST(HoughCircle, ArgumentsAndEmptyImages) {
    CRawImage blank = Edges({}, 40, 40);
    CHoughCircle hough;
    // The planted -7 values show that calls without a result leave centre and radius untouched.
    tagPOINT centre{-7, -7};
    int radius = -7, votes = -7;
    // An image without edges gives the same 0 as the bad arguments after it: a zero count, null
    // rows and a negative bound.
    EXPECT_EQ(hough.detect(blank.m_ppRows, 40, 40, 5, 10, 360, centre, radius, votes), 0);
    EXPECT_EQ(hough.detect(blank.m_ppRows, 40, 40, 5, 10, 0, centre, radius, votes), 0);
    EXPECT_EQ(hough.detect(nullptr, 40, 40, 5, 10, 360, centre, radius, votes), 0);
    EXPECT_EQ(hough.detect(blank.m_ppRows, 40, 40, -1, 10, 360, centre, radius, votes), 0);
    EXPECT_EQ(centre.x, -7);
    EXPECT_EQ(radius, -7);
    // Bounds in either order; the larger is not tried.
    CRawImage ring = Edges({{Shape::kRing, 20, 20, 10, 1}}, 40, 40);
    // Bounds 12 and 5 cover the radii 5 to 11, so the true 10 is found. With 5 and 10 below, 10
    // itself is not tried, and a smaller radius has to win.
    EXPECT_EQ(hough.detect(ring.m_ppRows, 40, 40, 12, 5, 360, centre, radius, votes), 1);
    EXPECT_EQ(radius, 10);
    EXPECT_EQ(hough.detect(ring.m_ppRows, 40, 40, 5, 10, 360, centre, radius, votes), 1);
    EXPECT_LT(radius, 10);
}

TEST(ThaiFeature, TentProjection) {
    std::vector<float> proj(10, 0.f);
    const tagRECT rects[2] = {{2, 0, 6, 3}, {8, 0, 12, 1}};
    // The third argument selects the axis: 1 projects onto columns and 0 onto rows; any other
    // value, like the 2 further down, adds nothing here.
    EXPECT_EQ(CThaiFeature::getProj(rects, 2, 1, proj), 1);
    // Columns 2..5 of a 4-wide, 3-tall box: 3 x (1 - |8 - 2x| / 4).
    EXPECT_FLOAT_EQ(proj[2], 0.f);
    // At column 3 the tent gives 3 x (1 - 2 / 4) = 1.5; the peak of 3, the box's full height, is
    // at column 4.
    EXPECT_FLOAT_EQ(proj[3], 1.5f);
    EXPECT_FLOAT_EQ(proj[4], 3.f);
    EXPECT_FLOAT_EQ(proj[5], 1.5f);
    // For the box from 8 to 12 with height 1, column 9 gives 1 x (1 - |20 - 18| / 4) = 0.5.
    EXPECT_FLOAT_EQ(proj[9], 0.5f);  // the second box is cut at the array's end
    std::vector<float> rows(4, 0.f);
    CThaiFeature::getProj(rects, 1, 0, rows);
    // Onto rows the weight is the box's width, 4, and the span is its height, 3: 4 x (1 - |3 - 2|
    // / 3) = 2.67.
    EXPECT_FLOAT_EQ(rows[1], 4.f * (1.f - 1.f / 3.f));
    std::vector<float> none(4, 0.f);
    CThaiFeature::getProj(rects, 1, 2, none);
    EXPECT_FLOAT_EQ(none[1], 0.f);
}

TEST(ThaiFeature, LocatesTheMarksOfASyntheticCard) {
    const Card card = MakeCard();
    const CRawImage image = Draw(card.shapes);
    CThaiFeature feature;
    int x[6], y[6];
    ASSERT_EQ(feature.extractFeature(image, x, y), 0);
    auto centreX = [](const tagRECT& r) { return static_cast<int>((r.left + r.right) / 2); };
    auto centreY = [](const tagRECT& r) { return static_cast<int>((r.top + r.bottom) / 2); };
    // The six marks have a fixed order: circle, barcode, chip, title, name, digits. The first four
    // are points at the centre, the last two the top-left corner. Halves are cut, so the title's
    // (150 + 689) / 2 becomes 419.
    const int expectX[6] = {card.cx,
                            centreX(card.barcode),
                            centreX(card.chip),
                            centreX(card.title),
                            static_cast<int>(card.name.left),
                            static_cast<int>(card.digits.left)};
    const int expectY[6] = {card.cy,
                            centreY(card.barcode),
                            centreY(card.chip),
                            centreY(card.title),
                            static_cast<int>(card.name.top),
                            static_cast<int>(card.digits.top)};
    int worst = 0;
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(x[i], expectX[i], 3) << "mark " << i;
        EXPECT_NEAR(y[i], expectY[i], 3) << "mark " << i;
        worst = std::max({worst, std::abs(x[i] - expectX[i]), std::abs(y[i] - expectY[i])});
    }
    std::printf("[ figures  ] card marks: 6 of 6 located, largest error %d px\n", worst);
    // Besides its coordinates, each mark has to be flagged as found in its own record.
    for (int mark = 0; mark < CThaiFeature::kMarkCount; ++mark)
        EXPECT_TRUE(feature.Record(static_cast<CThaiFeature::Mark>(mark)).bFound) << mark;
}

TEST(ThaiFeature, LocatesMovedNoisyCards) {
    const Card card = MakeCard();
    const int moves[][2] = {{-8, -6}, {10, -5}, {3, 12}};
    int located = 0, total = 0, worst = 0;
    uint32_t seed = 1;
    for (const auto& move : moves) {
        const int dx = move[0], dy = move[1];
        const CRawImage image = DrawMoved(card.shapes, dx, dy, seed++);
        CThaiFeature feature;
        int x[6], y[6];
        ASSERT_EQ(feature.extractFeature(image, x, y), 0);
        const int expectX[6] = {card.cx,
                                static_cast<int>((card.barcode.left + card.barcode.right) / 2),
                                static_cast<int>((card.chip.left + card.chip.right) / 2),
                                static_cast<int>((card.title.left + card.title.right) / 2),
                                static_cast<int>(card.name.left),
                                static_cast<int>(card.digits.left)};
        const int expectY[6] = {card.cy,
                                static_cast<int>((card.barcode.top + card.barcode.bottom) / 2),
                                static_cast<int>((card.chip.top + card.chip.bottom) / 2),
                                static_cast<int>((card.title.top + card.title.bottom) / 2),
                                static_cast<int>(card.name.top),
                                static_cast<int>(card.digits.top)};
        for (int i = 0; i < 6; ++i) {
            // The expected positions are those of the unmoved card, so the shift is subtracted
            // before comparing.
            const int error = std::max(std::abs(x[i] - expectX[i] - dx), std::abs(y[i] - expectY[i] - dy));
            ++total;
            // A missing mark has x = -1. It lowers the count of located marks but is kept out of
            // the largest error, which would otherwise show a meaningless distance.
            if (x[i] >= 0 && error <= 3) ++located;
            if (x[i] >= 0) worst = std::max(worst, error);
        }
    }
    std::printf("[ figures  ] moved noisy cards: %d of %d marks within 3 px, largest error %d px\n", located, total,
                worst);
    // Three cards with six marks each make 18, so at least 16 have to lie within 3 pixels.
    EXPECT_GE(located, total - 2);
}

TEST(ThaiFeature, FixedWindowsAndMissingMarks) {
    // Without the circle mark the barcode, title and later searches use their fixed windows.
    const Card card = MakeCard(false);
    CThaiFeature feature;
    int x[6], y[6];
    ASSERT_EQ(feature.extractFeature(Draw(card.shapes), x, y), 0);
    EXPECT_EQ(x[0], -1);
    EXPECT_EQ(y[0], -1);
    EXPECT_NEAR(y[1], (card.barcode.top + card.barcode.bottom) / 2, 3);
    EXPECT_NEAR(x[2], (card.chip.left + card.chip.right) / 2, 3);

    // Name glyphs of 6 pixels or less give no name point; the chip is still found.
    ASSERT_EQ(feature.extractFeature(Draw(MakeCard(true, 6).shapes), x, y), 0);
    EXPECT_EQ(x[4], -1);
    EXPECT_NEAR(x[2], (card.chip.left + card.chip.right) / 2, 3);
    ASSERT_EQ(feature.extractFeature(Draw(MakeCard(true, 7).shapes), x, y), 0);
    EXPECT_EQ(x[4], 260);

    // A blank card: every output stays -1; an empty image leaves them untouched.
    ASSERT_EQ(feature.extractFeature(Draw({}), x, y), 0);
    // Both coordinates are -1 for a missing mark, hence the sum of -2.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(x[i] + y[i], -2) << i;
    int keep[6] = {5, 5, 5, 5, 5, 5};
    // One array can serve as both outputs because nothing is written for an empty image; the
    // result is 1 here, while a card without any marks still counts as success with 0.
    EXPECT_EQ(feature.extractFeature(CRawImage(), keep, keep), 1);
    EXPECT_EQ(keep[0], 5);
    // A grey card is searched as it is.
    const CRawImage grey = Draw(card.shapes, kW, kH, 8);
    ASSERT_EQ(feature.extractFeature(grey, x, y), 0);
    EXPECT_NEAR(x[2], (card.chip.left + card.chip.right) / 2, 3);
}
