// The licence and business-card skew helpers and the Japanese driving-licence road: text-line
// grouping and slopes, components beside lines, parallel-line distances, and the border finder
// on a drawn licence turned by 3 degrees.
#include <climits>
#include <cmath>
#include <cstdio>

#include "CloudFixture.h"
#include "IdCardPhoto.h"
#include "SyntheticCard.h"
#include "TurnedTextPage.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Line;
using cloudtest::Plain;

tagRECT Box(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

// A row of n boxes w x h, spaced by pitch, from (x, y).
std::vector<tagRECT> Row(int x, int y, int n, int w, int h, int pitch) {
    std::vector<tagRECT> boxes;
    for (int i = 0; i < n; ++i) boxes.push_back(Box(x + i * pitch, y, x + i * pitch + w, y + h));
    return boxes;
}

// A rotation by `degrees` about `centre` followed by a shift: card coordinates to image pixels.
struct Placement {
    double degrees, cx, cy, dx, dy;
    void Map(double u, double v, double& x, double& y) const {
        const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        x = cx + (u - cx) * c - (v - cy) * s + dx;
        y = cy + (u - cx) * s + (v - cy) * c + dy;
    }
    tagPOINT Point(double u, double v) const {
        double x, y;
        Map(u, v, x, y);
        return tagPOINT{int64_t(std::lround(x)), int64_t(std::lround(y))};
    }
    LIINE_INFO Segment(double u1, double v1, double u2, double v2) const {
        LIINE_INFO l;
        l.ptStart = Point(u1, v1);
        l.ptEnd = Point(u2, v2);
        return l;
    }
};

// A drawn licence: a card of 856 x 540 whose text is nine rows of 19 blocks 18 x 22 (rows 55
// apart from v = 40, columns 28 apart from u = 45), turned and placed on a 1-bit image.  The side
// lines are the four borders plus the lines along the text's left, top and bottom edges and a
// frame line at u = 650, as a line detector finds them (vertical left to right, horizontal top
// to bottom).
struct DrawnLicence {
    CRawImage binary;
    CCloudGeneral::Lines vertical, horizontal;
    Placement place{3.0, 428, 270, 120, 120};
};

DrawnLicence MakeLicence() {
    DrawnLicence d;
    d.binary = Plain(1100, 800, 1, 0);
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 19; ++col) {
            const double u0 = 45 + 28 * col, v0 = 40 + 55 * row;
            // Fill the turned block: every pixel (near it) whose card position lies inside it.
            double bx, by;
            d.place.Map(u0, v0, bx, by);
            for (int y = int(by) - 30; y < int(by) + 40; ++y)
                for (int x = int(bx) - 30; x < int(bx) + 40; ++x) {
                    const Placement& p = d.place;
                    const double a = -p.degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
                    const double X = x - p.dx - p.cx, Y = y - p.dy - p.cy;
                    const double u = p.cx + X * c - Y * s, v = p.cy + X * s + Y * c;
                    if (u >= u0 && u < u0 + 18 && v >= v0 && v < v0 + 22) d.binary.Setpointcolor(y, x, true);
                }
        }
    const Placement& p = d.place;
    d.vertical = {p.Segment(0, 10, 0, 530), p.Segment(45, 40, 45, 502), p.Segment(650, 100, 650, 400),
                  p.Segment(856, 10, 856, 530)};
    d.horizontal = {p.Segment(10, 0, 846, 0), p.Segment(45, 40, 577, 40), p.Segment(45, 502, 577, 502),
                    p.Segment(10, 540, 846, 540)};
    return d;
}

}  // namespace

// ---- licence and business-card helpers -----------------------------------------------------

TEST_F(CloudTest, NeighbouringBoxesFollowWhenSizeGapAndCentreAgree) {
    CCloudGeneral engine;
    const tagRECT previous = Box(0, 0, 10, 10);
    struct Case {
        tagRECT candidate;
        bool follows;
    };
    const Case cases[] = {
        {Box(12, 0, 22, 14), true},   // heights 10 and 14: |10 - 14| = 4 is below 5
        {Box(12, 0, 22, 15), false},  // heights 10 and 15: 5 is not below 5
        {Box(12, 0, 22, 19), false},  // height ratio 1.9 is above 1.8
        {Box(12, 0, 31, 10), false},  // width ratio 1.9 is above 1.8
        {Box(15, 0, 25, 10), true},   // 5 beyond the right edge: below trunc(0.6 x 10) = 6
        {Box(16, 0, 26, 10), false},  // 6 beyond it: not below 6
        {Box(12, 9, 22, 19), false},  // centres 9 apart: more than 0.8 x 10
        {Box(0, 0, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.JudgeIsValidNNC(previous, c.candidate, true), c.follows)
            << c.candidate.left << "," << c.candidate.top << "," << c.candidate.right << "," << c.candidate.bottom;
    // Vertical text: the same rules with widths and x.
    EXPECT_TRUE(engine.JudgeIsValidNNC(Box(0, 0, 10, 10), Box(0, 12, 14, 22), false));
    EXPECT_FALSE(engine.JudgeIsValidNNC(Box(0, 0, 10, 10), Box(0, 12, 15, 22), false));
}

TEST_F(CloudTest, HorizontalLinesKeepFourBoxesOrMoreLongestFirst) {
    CCloudGeneral engine;
    std::vector<tagRECT> boxes = Row(0, 0, 3, 10, 10, 14);  // three boxes: never a line
    const auto five = Row(0, 100, 5, 10, 10, 14), four = Row(0, 200, 4, 10, 10, 14);
    boxes.insert(boxes.end(), four.begin(), four.end());
    boxes.insert(boxes.end(), five.begin(), five.end());
    std::vector<std::vector<tagRECT>> lines{{Box(0, 0, 1, 1)}};
    bool flag = false;
    engine.GetValidHorTextLine(CRawImage(), boxes, lines, flag);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 5u);
    EXPECT_EQ(lines[1].size(), 4u);
    EXPECT_EQ(lines[0].front().top, 100);
}

TEST_F(CloudTest, LicenceSkewIsTheMedianSlopeOfTheLongestLines) {
    CCloudGeneral engine;
    // A line from the centre of its first box to that of its last, rising `rise` over 100 pixels.
    auto line = [](int rise) {
        return std::vector<tagRECT>{Box(0, 100, 10, 110), Box(50, 100, 60, 110), Box(100, 100 - rise, 110, 110 - rise)};
    };
    float angle = 1.0f;
    ASSERT_TRUE(engine.CalDVCardAngle({line(10), line(-5), line(2)}, true, angle));
    EXPECT_FLOAT_EQ(angle, std::atan(0.02f));
    ASSERT_TRUE(engine.CalDVCardAngle({line(-5), line(10)}, true, angle));
    EXPECT_FLOAT_EQ(angle, std::atan(0.1f));  // the upper middle of two
    // Only the first five lines count: the sixth cannot move the median.
    ASSERT_TRUE(engine.CalDVCardAngle({line(1), line(2), line(3), line(4), line(5), line(-50)}, true, angle));
    EXPECT_FLOAT_EQ(angle, std::atan(0.03f));
}

TEST_F(CloudTest, BusinessCardSkewCropsToTheCornersAndMeasures) {
    CCloudGeneral engine;
    FOUR_POINTS corners;
    corners.pt[0] = tagPOINT{50, 40};
    corners.pt[1] = tagPOINT{350, 40};
    corners.pt[2] = tagPOINT{50, 440};
    corners.pt[3] = tagPOINT{350, 440};
    // The text's skew is measured on the binary image as passed (the whole photograph): a page
    // of glyph lines turned by 3 degrees.
    const testsupport::InkPage page = testsupport::MakeInkPage(testsupport::TextPageLayout{});
    CRawImage grey = Plain(1500, 1200), binary = testsupport::TurnedBinary(page, 3.0);
    bool tall = false;
    float angle = 0.0f;
    engine.PointGetBCAngleVV(grey, binary, corners, tall, angle);
    EXPECT_TRUE(tall);
    EXPECT_NEAR(angle * 180.0 / M_PI, 3.0, 0.5);
    EXPECT_EQ(grey.m_nWidth, 300);
    EXPECT_EQ(grey.m_nHeight, 400);

    // Corners reaching the image's width: nothing is measured, both outputs are 0.
    corners.pt[1].x = corners.pt[3].x = 1500;
    grey = Plain(1500, 1200);
    tall = true;
    angle = 1.0f;
    engine.m_fAngle = 0.5f;
    engine.PointGetBCAngleVV(grey, binary, corners, tall, angle);
    EXPECT_FALSE(tall);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(grey.m_nWidth, 1500);
    EXPECT_EQ(engine.m_fAngle, 0.5f);  // not measured
    // An image without pixels leaves the outputs alone.
    CRawImage none;
    tall = true;
    engine.PointGetBCAngleVV(none, binary, corners, tall, angle);
    EXPECT_TRUE(tall);
}

// ---- Japanese driving licence --------------------------------------------------------------

TEST_F(CloudTest, ComponentsBesideALineLieInItsBand) {
    CCloudGeneral engine;
    std::vector<tagRECT> near;
    const LIINE_INFO vertical = Line(100, 0, 100, 500);
    // A component 10 wide centred at x = 120 lies within 2 widths right of the line; at 121 not.
    EXPECT_EQ(engine.GetNearRectCount(vertical, {Box(115, 245, 125, 255)}, 0, near), 1);
    EXPECT_EQ(engine.GetNearRectCount(vertical, {Box(116, 245, 126, 255)}, 0, near), 0);
    EXPECT_EQ(engine.GetNearRectCount(vertical, {Box(75, 245, 85, 255)}, 1, near), 1);
    EXPECT_EQ(engine.GetNearRectCount(vertical, {Box(115, 505, 125, 515)}, 0, near), 0);  // beyond its end
    // A flat line: below within w + h of the line's height at the centre.
    const LIINE_INFO flat = Line(0, 100, 1000, 150);
    EXPECT_EQ(engine.GetNearRectCount(flat, {Box(495, 135, 505, 145)}, 0, near), 1);  // line at 125, centre 140
    EXPECT_EQ(engine.GetNearRectCount(flat, {Box(495, 135, 505, 145)}, 1, near), 0);
    EXPECT_EQ(near.size(), 0u);
}

TEST_F(CloudTest, LineAnglesRunAnticlockwiseFromZeroTo179) {
    CCloudGeneral engine;
    struct Case {
        LIINE_INFO line;
        int angle;
    };
    const Case cases[] = {{Line(5, 0, 5, 100), 90},     {Line(0, 7, 100, 7), 0},     {Line(0, 100, 100, 0), 45},
                          {Line(0, 0, 100, 100), 135}, {Line(0, 100, 1000, 80), 1}, {Line(0, 100, 1000, 120), 179}};
    for (Case c : cases) {
        EXPECT_EQ(engine.CalcLineAngle(c.line), c.angle);
        EXPECT_EQ(c.line.nAngle, c.angle);
    }
}

TEST_F(CloudTest, ParallelLineDistanceWrapsAt180) {
    CCloudGeneral engine;
    LIINE_INFO a = Line(0, 100, 1000, 80), b = Line(0, 200, 1000, 220);
    // 1 and 179 degrees differ by 2: within a tolerance of 3 the distance is measured.
    const int d = engine.CalcParallelLinesDist(a, b, 3);
    EXPECT_NEAR(d, 100, 3);
    EXPECT_EQ(a.nAngle, 1);
    EXPECT_EQ(b.nAngle, 179);
    EXPECT_EQ(engine.CalcParallelLinesDist(a, b, 1), INT_MAX);
    // A vertical first line: the difference of the two lines' first x.
    LIINE_INFO v = Line(100, 0, 100, 500), w = Line(130, 0, 135, 500);
    EXPECT_EQ(engine.CalcParallelLinesDist(v, w, 3), 30);
}

TEST_F(CloudTest, CharacterSizedComponentsFollowTheCommonSizes) {
    CCloudGeneral engine;
    std::vector<tagRECT> out{Box(1, 2, 3, 4)};
    CRawImage grey = Plain(200, 100);
    EXPECT_EQ(engine.GetValidCc(grey, out), 1);
    EXPECT_EQ(out.size(), 1u);
    // Squares of sides 5, 8, 12, 16, 22 and 30, each once: no size repeats, so the chosen size is
    // 0 and the sides 5 to 20 pass.
    CRawImage binary = Plain(300, 100, 1, 0);
    int x = 5;
    for (int side : {5, 8, 12, 16, 22, 30}) {
        for (int y = 10; y < 10 + side; ++y)
            for (int i = 0; i < side; ++i) binary.Setpointcolor(y, x + i, true);
        x += side + 10;
    }
    out.clear();
    EXPECT_EQ(engine.GetValidCc(binary, out), 0);
    std::vector<int> sides;
    for (const tagRECT& r : out) sides.push_back(int(r.right - r.left));
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<int>{5, 8, 12, 16}));
}

TEST_F(CloudTest, BordersOfALicenceTurned3DegreesComeFromItsText) {
    DrawnLicence d = MakeLicence();
    CCloudGeneral engine;
    std::vector<FOUR_POINTS> corners;
    ASSERT_EQ(engine.FindJapDriveFourCross(d.horizontal, d.vertical, d.binary, corners), 0);
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0].bWide, 1);
    const double truth[4][2] = {{0, 0}, {856, 0}, {0, 540}, {856, 540}};
    for (int i = 0; i < 4; ++i) {
        double x, y;
        d.place.Map(truth[i][0], truth[i][1], x, y);
        EXPECT_NEAR(double(corners[0].pt[i].x), x, 3.0) << i;
        EXPECT_NEAR(double(corners[0].pt[i].y), y, 3.0) << i;
    }
}

TEST_F(CloudTest, BorderFinderNamesWhatItMissed) {
    DrawnLicence d = MakeLicence();
    CCloudGeneral engine;
    std::vector<FOUR_POINTS> corners{FOUR_POINTS{}};
    CRawImage grey = Plain(100, 100);
    EXPECT_EQ(engine.FindJapDriveFourCross(d.horizontal, d.vertical, grey, corners), 1);
    EXPECT_TRUE(corners.empty());
    CCloudGeneral::Lines none;
    EXPECT_EQ(engine.FindJapDriveFourCross(d.horizontal, none, d.binary, corners), 2);
    EXPECT_EQ(engine.FindJapDriveFourCross(none, d.vertical, d.binary, corners), 3);
    CCloudGeneral::Lines upper(d.horizontal.begin(), d.horizontal.begin() + 2);
    EXPECT_EQ(engine.FindJapDriveFourCross(upper, d.vertical, d.binary, corners), 4);
    // Without the right border no line lies at the licence's proportions.
    CCloudGeneral::Lines noRight(d.vertical.begin(), d.vertical.end() - 1);
    EXPECT_EQ(engine.FindJapDriveFourCross(d.horizontal, noRight, d.binary, corners), 2);
    EXPECT_TRUE(corners.empty());
}

TEST_F(CloudTest, LicenceRoadRefusesSmallAndBinaryPictures) {
    CCloudGeneral engine;
    std::vector<CRawImage> out{Plain(10, 10)};
    CRawImage narrow = Plain(400, 49);
    EXPECT_EQ(engine.ProcessJPDLTY(out, narrow, 2051, 540, 856), -1);
    CRawImage binary = Plain(400, 300, 1, 0);
    EXPECT_EQ(engine.ProcessJPDLTY(out, binary, 2051, 540, 856), -1);
    EXPECT_EQ(out.size(), 1u);  // untouched
    // A blank picture has no side line: the whole picture is the card.
    CRawImage blank = Plain(640, 400);
    EXPECT_EQ(engine.ProcessJPDLTY(out, blank, 2051, 540, 856), 2051);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].m_nWidth, engine.m_nWorkWidth);
}

namespace {

// The licence card face, upright: light card, nine rows of 19 dark blocks 18 x 22, and printed rules
// along the text's left edge (u = 37..39), top (v = 32..34) and bottom (v = 509..511).
CRawImage LicenceFace() {
    CRawImage card = Plain(856, 540, 8, 235);
    auto fill = [&card](int u0, int v0, int u1, int v1) {
        for (int v = v0; v < v1; ++v)
            for (int u = u0; u < u1; ++u) card.m_ppRows[v][u] = 30;
    };
    // Rows of closely set blocks whose columns do not line up, as printed text.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 19; ++col) {
            const int u = 45 + 22 * col + 5 * (row % 3);
            fill(u, 40 + 55 * row, u + 18, 62 + 55 * row);
        }
    fill(37, 30, 40, 515);
    fill(30, 32, 600, 35);
    fill(30, 509, 600, 512);
    return card;
}

// The judge says "upside down" once (the licence road turns the picture by nearly a half turn
// before it asks), then "upright".
class TurnOnce : public corners::OrientationPort {
public:
    int calls = 0;
    bool Auto180Judge(bool, CRawImage&, CRawImage&, CRawImage&, CRawImage&, std::vector<tagRECT>&,
                      std::vector<tagRECT>&) override {
        return calls++ == 0;
    }
};

}  // namespace

TEST_F(CloudTest, LicenceRoadStraightensAPhotographedLicence) {
    TurnOnce judge;
    corners::SetOrientationPort(&judge);
    const CRawImage face = LicenceFace();
    const Placement place{3.0, 428, 270, 172, 130};
    double corners[4][2];
    const double flat[4][2] = {{0, 0}, {855, 0}, {0, 539}, {855, 539}};
    for (int i = 0; i < 4; ++i) place.Map(flat[i][0], flat[i][1], corners[i][0], corners[i][1]);
    // 1200 x 800 pixels: under 700,000 pixels the road works at 1.2 times the size.
    // A black desk: the skew turn grows the canvas with black, which then leaves no edge.
    CRawImage photo = testsupport::WarpCardPhoto(face, 1200, 800, 8, corners, 0);
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    ASSERT_EQ(engine.ProcessAll(out, photo, 2051, 540, 856), 2051);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(engine.m_bPtCropped);
    ASSERT_EQ(out[0].m_nWidth, 856);
    ASSERT_EQ(out[0].m_nHeight, 540);
    double sum = 0;
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 856; ++x) sum += std::abs(int(out[0].m_ppRows[y][x]) - int(face.m_ppRows[y][x]));
    const double difference = sum / (856.0 * 540.0);
    CRawImage turned;
    CRawImage(face).RotateEx(&turned, 2, 0.0, 0, 1, 0);
    double turnedSum = 0;
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 856; ++x) turnedSum += std::abs(int(out[0].m_ppRows[y][x]) - int(turned.m_ppRows[y][x]));
    std::printf("[ figures  ] licence turned 3 degrees: mean difference %.1f (half turn %.1f)\n", difference,
                turnedSum / (856.0 * 540.0));
    EXPECT_LT(difference, 20.0);
    EXPECT_LT(2 * difference, turnedSum / (856.0 * 540.0));
}

TEST_F(CloudTest, LicenceMembersWithoutCallersCheckTheirInput) {
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    EXPECT_EQ(engine.CropVLCardByAutoCrop(nullptr, 100, 100, 8, 0, out), 0);
    int direction = 5;
    EXPECT_EQ(engine.JudgeTextDirect(nullptr, 100, 100, 8, 1, direction), 0);
    std::vector<unsigned char> pixels(100 * 80, 255);
    EXPECT_EQ(engine.JudgeTextDirect(pixels.data(), 100, 80, 8, 4, direction), 1);
    EXPECT_EQ(direction, 0);
    // A photographed card is cut out by the automatic cropper.
    testsupport::IdCardPhotoDesc desc;
    CRawImage photo;
    double corners[4][2];
    if (!testsupport::IdCardPhoto(desc, photo, corners)) GTEST_SKIP() << "font missing";
    EXPECT_EQ(engine.CropVLCardByAutoCrop(photo.m_ppRows, photo.m_nWidth, photo.m_nHeight, 8, 0, out), 1);
    ASSERT_EQ(out.size(), 1u);
    std::printf("[ figures  ] automatic crop of a card 540 x 349: %d x %d\n", out[0].m_nWidth, out[0].m_nHeight);
    EXPECT_NEAR(out[0].m_nWidth, 540, 60);
}

namespace {

// Three dark rules 3 pixels thick on white, falling 2 degrees to the right (or, transposed,
// leaning 2 degrees right of vertical as they go down), and a 1-bit image with 20 character blocks beside each rule: below
// the flat rules, right of the steep ones.
struct RuledText {
    CRawImage grey = Plain(800, 800);
    CRawImage binary = Plain(800, 800, 1, 0);
};

RuledText MakeRuledText(bool vertical, bool withText) {
    RuledText r;
    const double slope = std::tan(2.0 * M_PI / 180.0);
    auto put = [&](CRawImage& image, int along, int across, bool grey) {
        const int x = vertical ? across : along, y = vertical ? along : across;
        if (x < 0 || y < 0 || x >= 800 || y >= 800) return;
        if (grey)
            image.m_ppRows[y][x] = 20;
        else
            image.Setpointcolor(y, x, true);
    };
    for (int k = 0; k < 3; ++k) {
        const int base = 150 + 200 * k;
        for (int t = 50; t < 750; ++t)
            for (int d = 0; d < 3; ++d) put(r.grey, t, base + int(std::lround(slope * (t - 50))) + d, true);
        if (!withText) continue;
        for (int i = 0; i < 20; ++i) {
            const int t0 = 70 + 32 * i, a0 = base + int(std::lround(slope * (t0 - 50))) + 6;
            for (int t = t0; t < t0 + 14; ++t)
                for (int a = a0; a < a0 + 18; ++a) put(r.binary, t, a, false);
        }
    }
    return r;
}

}  // namespace

TEST_F(CloudTest, LicenceSkewComesFromTheRulesBesideText) {
    CCloudGeneral engine;
    float angle = -1.0f;
    // Flat rules falling 2 degrees to the right: about 178 degrees.
    RuledText flat = MakeRuledText(false, true);
    ASSERT_EQ(engine.GetJapDriveAngle(flat.grey, flat.binary, angle), 0);
    EXPECT_NEAR(angle * 180.0 / M_PI, 178.0, 1.5);
    // Steep rules leaning right as they go down, text on their right: about 92 degrees.
    RuledText steep = MakeRuledText(true, true);
    ASSERT_EQ(engine.GetJapDriveAngle(steep.grey, steep.binary, angle), 0);
    EXPECT_NEAR(angle * 180.0 / M_PI, 92.0, 1.5);
    // Rules without text beside them: 2, angle untouched; no rule at all: 1.
    RuledText bare = MakeRuledText(false, false);
    angle = -1.0f;
    EXPECT_EQ(engine.GetJapDriveAngle(bare.grey, bare.binary, angle), 2);
    EXPECT_EQ(angle, -1.0f);
    CRawImage blank = Plain(400, 300), none = Plain(400, 300, 1, 0);
    EXPECT_EQ(engine.GetJapDriveAngle(blank, none, angle), 1);
}
