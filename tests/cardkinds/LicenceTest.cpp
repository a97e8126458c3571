// The licence roads: driving-licence titles, the single-page split, the vehicle licence's title,
// back page and completion, with a scripted character reader on pictures of black squares.
#include <map>
#include <utility>

#include <cmath>
#include <cstdio>

#include "CloudFixture.h"
#include "SyntheticCard.h"
#include "crop/AutoCrop.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Plain;

constexpr uint16_t kTitle[13] = {0x4E2D, 0x534E, 0x4EBA, 0x6C11, 0x5171, 0x548C, 0x56FD,
                                 0x673A, 0x52A8, 0x8F66, 0x9A7E, 0x9A76, 0x8BC1};
constexpr uint16_t kRow[6] = {0x68C0, 0x9A8C, 0x6709, 0x6548, 0x671F, 0x81F3};

// A white picture with black squares; the reader knows each square by its place in the picture
// (the boxes it is given are relative to the region at `origin`).
class SquareReader : public corners::RecogPort {
public:
    std::map<std::pair<int64_t, int64_t>, uint16_t> codes;  // (left, top) in the picture
    tagPOINT origin;
    std::vector<int> inits;
    int RecogKernerInit(int mainType, int subType, int filter, int filling) override {
        inits = {mainType, subType, filter, filling};
        return 1;
    }
    int RecogChar(CRawImage&, OCR_RESULT& result, tagRECT box) override {
        const auto it = codes.find({box.left + origin.x, box.top + origin.y});
        if (it == codes.end()) return 1;
        result.wCandidate[0] = it->second;
        result.wDistance[0] = 10;
        return 0;
    }
};

struct Picture {
    CRawImage grey, binary;
    SquareReader* reader;
    Picture(int w, int h, SquareReader& r) : grey(Plain(w, h)), reader(&r) {}
    void Square(int x, int y, int side, uint16_t code = 0) {
        for (int yy = y; yy < y + side; ++yy)
            for (int xx = x; xx < x + side; ++xx) grey.m_ppRows[yy][xx] = 0;
        if (code) reader->codes[{x, y}] = code;
    }
    void Done() { grey.GrayToBinary(&binary, 3); }
};

class Licence : public CloudTest {
protected:
    SquareReader reader;
    void SetUp() override { corners::SetRecogPort(&reader); }
};

TEST_F(Licence, TwoDrivingLicenceTitlesGiveMainAndAttachedPages) {
    // Title characters 30 x 30 at a pitch of 40 from x = 150: the main title's positions 0..4 at
    // y = 150 and the attached title's 0..`second` - 1 at y = 350; the region starts at (50, 50).
    for (int second : {4, 3}) {
        Picture p(1300, 1000, reader);
        reader.codes.clear();
        for (int i = 0; i < 5; ++i) p.Square(150 + 40 * i, 150, 30, kTitle[i]);
        for (int i = 0; i < second; ++i) p.Square(150 + 40 * i, 350, 30, kTitle[i]);
        p.Square(700, 600, 30, 0x4E00);  // read, but no key character
        p.Done();
        reader.origin = tagPOINT{50, 50};
        CCloudGeneral engine;
        engine.m_nWorkWidth = 1300;
        engine.m_nWorkHeight = 1000;
        tagRECT mainPage, attached;
        ASSERT_TRUE(engine.GetDLCardNameRect(p.grey, p.binary, tagRECT{50, 50, 1250, 950}, mainPage, attached,
                                             true));
        EXPECT_EQ(reader.inits, (std::vector<int>{1, 18, 257, 0}));
        // Pitch 30 + 9; the title reaches 8 pitches right of position 4: 150 .. 652.
        ASSERT_EQ(engine.m_vecIDRects.size(), 6u);
        EXPECT_EQ(engine.m_vecIDRects[0].left, 150);
        EXPECT_EQ(engine.m_vecIDRects[0].right, 652);
        EXPECT_EQ(engine.m_vecIDRects[1].left, 150);
        EXPECT_FLOAT_EQ(engine.m_fCharHeight, 30.0f);
        EXPECT_EQ(mainPage.left, 150 - 502 / 4);
        EXPECT_EQ(mainPage.top, 180 - 45);
        EXPECT_EQ(mainPage.right, 652 + 502 / 3);
        EXPECT_EQ(mainPage.bottom, 180 + 14 * 30);
        if (second == 4) {
            // 9 pitches right of position 3: 150 .. 651; a third of it to the left, clamped.
            EXPECT_EQ(attached.left, 1);
            EXPECT_EQ(attached.top, 380 - 45);
            EXPECT_EQ(attached.right, 651 + 501 / 3);
            EXPECT_EQ(attached.bottom, 380 + 15 * 30);
        } else {
            EXPECT_EQ(attached.right, 0);  // three characters are no second title
        }
    }
}

TEST_F(Licence, DrivingLicenceTitleEdgeCases) {
    auto run = [&](std::vector<int> positions, tagRECT& mainPage, bool& answer) {
        Picture p(1000, 800, reader);
        reader.codes.clear();
        for (int i : positions) p.Square(300 + 40 * i, 150, 30, kTitle[i]);
        p.Done();
        reader.origin = tagPOINT{0, 0};
        CCloudGeneral engine;
        engine.m_nWorkWidth = 1000;
        engine.m_nWorkHeight = 800;
        tagRECT attached;
        answer = engine.GetDLCardNameRect(p.grey, p.binary, tagRECT{0, 0, 999, 799}, mainPage, attached, false);
        return engine.m_vecIDRects.empty() ? tagRECT{} : engine.m_vecIDRects.front();
    };
    tagRECT page;
    bool answer = false;
    // Positions 6 .. 12 only: the title starts 6 pitches left of the first character read.
    const tagRECT title = run({6, 7, 8, 9, 10, 11, 12}, page, answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(title.left, 300 + 240 - 6 * 39);
    EXPECT_EQ(title.right, 300 + 480 + 30);
    // One character: the page is the whole region.
    run({3}, page, answer);
    EXPECT_TRUE(answer);
    EXPECT_EQ(page.right, 999);
    EXPECT_EQ(page.bottom, 799);
    // Nothing read.
    page = tagRECT{};
    EXPECT_EQ(run({}, page, answer).right, 0);
    EXPECT_FALSE(answer);
    EXPECT_EQ(page.right, 0);
}

// Lines of five 20 x 20 squares at the given tops, x = 100 .. 240.
void TextLines(Picture& p, const std::vector<int>& tops) {
    for (int y : tops)
        for (int i = 0; i < 5; ++i) p.Square(100 + 30 * i, y, 20);
}

TEST_F(Licence, TallTextSplitsIntoTwoPagesOnlyWithFourLinesEachSide) {
    struct Case {
        std::vector<int> tops;
        bool single;
    } cases[] = {
        {{100, 160, 220, 280, 500, 560, 620, 680, 740, 800}, false},  // 4 above the middle, 6 below
        {{100, 160, 220, 480, 540, 600, 660, 720, 780, 840}, true},   // 3 and 7
        {{100, 160, 220, 280, 500, 560, 620, 680, 740}, true},        // fewer than 10 lines
    };
    for (const Case& c : cases) {
        Picture p(600, 1000, reader);
        TextLines(p, c.tops);
        p.Done();
        CCloudGeneral engine;
        engine.m_nWorkWidth = 600;
        engine.m_nWorkHeight = 1000;
        bool single = !c.single;
        std::vector<tagRECT> rects{tagRECT{1, 1, 2, 2}};
        EXPECT_EQ(engine.GetDLCardRectFast(p.grey, p.binary, single, rects), 0);
        EXPECT_EQ(single, c.single) << c.tops.size() << " " << c.tops[3];
        EXPECT_TRUE(rects.empty());
    }
}

TEST_F(Licence, VehicleTitleNeverTakesRen) {
    // 中华人民共和国机动车行驶证 at a pitch of 40 from x = 350, y = 150; region at (50, 50).
    Picture p(1300, 1000, reader);
    for (int i = 0; i < 13; ++i) p.Square(350 + 40 * i, 150, 30, i == 10 ? 0x884C : kTitle[i]);
    p.Done();
    reader.origin = tagPOINT{50, 50};
    CCloudGeneral engine;
    engine.m_nWorkWidth = 1300;
    engine.m_nWorkHeight = 1000;
    CCloudGeneral::TextLines lines(1);
    tagRECT front;
    ASSERT_TRUE(engine.GetCardNameRect(lines, p.grey, p.binary, tagRECT{50, 50, 1250, 950}, front));
    // 人 is never taken; the filter drops positions 12 and 11, more than 11 widths right of
    // their mirrors, so the title is extrapolated from position 10 (pitch 39).
    ASSERT_EQ(engine.m_vecIDRects.size(), 11u);
    const tagRECT title = engine.m_vecIDRects.front();
    EXPECT_EQ(title.left, 350);
    EXPECT_EQ(title.right, 780 + 2 * 39);
    EXPECT_EQ(front.left, 350 - 508 / 3);
    EXPECT_EQ(front.right, 858 + 508 / 3);
    EXPECT_EQ(front.top, 180 - 45);
    EXPECT_EQ(front.bottom, 180 + 15 * 30);
    for (size_t i = 1; i < engine.m_vecIDRects.size(); ++i) EXPECT_NE(engine.m_vecIDRects[i].left, 430) << i;
    CCloudGeneral::TextLines none;
    EXPECT_FALSE(engine.GetCardNameRect(none, p.grey, p.binary, tagRECT{50, 50, 1250, 950}, front));
}

TEST_F(Licence, BackRowReadFromTwoCharactersExtrapolates) {
    // 有 and 效 (positions 2 and 3), 30 x 30, at (350, 550) and (390, 550); region at (50, 50).
    Picture p(1300, 1000, reader);
    p.Square(350, 550, 30, kRow[2]);
    p.Square(390, 550, 30, kRow[3]);
    p.Done();
    reader.origin = tagPOINT{50, 50};
    CCloudGeneral engine;
    tagRECT region{50, 50, 1250, 950}, front, back;
    CCloudGeneral::TextLines lines;
    ASSERT_TRUE(engine.GetVLCardBackRectFast(p.grey, p.binary, region, front, back, lines, false));
    EXPECT_EQ(reader.inits, (std::vector<int>{1, 17, 1, 0}));
    // Pitch 36: the row runs 228 .. 442 in the region (two pitches each way), 214 wide.
    EXPECT_EQ(back.left, 50 + 88);     // 228 - 0.65 x 214
    EXPECT_EQ(back.top, 50 + 110);     // 14 heights above the bottom 530
    EXPECT_EQ(back.right, 50 + 944);   // 442 + 2.35 x 214
    EXPECT_EQ(back.bottom, 50 + 680);  // 5 below
}

TEST_F(Licence, BackPageFrameBesideTheFront) {
    // Beside the front page, a frame of dark rules 3 pixels wide (outer 560 .. 921 x 300 .. 571,
    // 4 : 3) and a short rule and a text-like row that are no frame.
    Picture p(1300, 1000, reader);
    auto fill = [&p](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) p.grey.m_ppRows[y][x] = 0;
    };
    fill(560, 300, 922, 303);
    fill(560, 569, 922, 572);
    fill(560, 300, 563, 572);
    fill(919, 300, 922, 572);
    fill(600, 590, 700, 593);
    for (int i = 0; i < 8; ++i) fill(620 + 30 * i, 400, 640 + 30 * i, 420);
    p.Done();
    CCloudGeneral engine;
    engine.m_nWorkWidth = 1300;
    engine.m_nWorkHeight = 1000;
    tagRECT region{0, 0, 1299, 999}, front{100, 300, 490, 560}, back;
    // No key character and no front: no frame search.
    CCloudGeneral::TextLines lines;
    EXPECT_FALSE(engine.GetVLCardBackRectFast(p.grey, p.binary, region, front, back, lines, false));
    // With the front: its page is blanked and the frame beside it taken (the search band starts
    // at (497, 257) and is 527 wide, 346 high).
    p.grey.m_ppRows[400][200] = 0;
    ASSERT_TRUE(engine.GetVLCardBackRectFast(p.grey, p.binary, region, front, back, lines, true));
    EXPECT_EQ(p.grey.m_ppRows[400][200], 255);
    EXPECT_EQ(engine.m_nWorkWidth, 1300);
    EXPECT_EQ(engine.m_nWorkHeight, 1000);
    EXPECT_NEAR(double(back.left), 560, 3);
    EXPECT_NEAR(double(back.right), 921, 3);
    EXPECT_NEAR(double(back.top), 300, 3);
    EXPECT_NEAR(double(back.bottom), 571, 3);
    // Without the frame nothing beside the front is a back page.
    Picture blank(1300, 1000, reader);
    blank.Done();
    EXPECT_FALSE(engine.GetVLCardBackRectFast(blank.grey, blank.binary, region, front, back, lines, true));
}

TEST_F(CloudTest, MissingPageIsPlacedOverTheTextBesideTheKnownOne) {
    // The known page (100, 100, 500, 350); lines of the given centres.
    auto place = [](std::vector<std::pair<int, int>> centres, bool stacked, int H, tagRECT& placed) {
        CCloudGeneral engine;
        engine.m_nWorkWidth = 2000;
        engine.m_nWorkHeight = H;
        CCloudGeneral::TextLines lines;
        for (auto c : centres) {
            libIPLayout::TextLineInfo l;
            l.rcLine = tagRECT{c.first - 10, c.second - 5, c.first + 10, c.second + 5};
            lines.push_back(l);
        }
        return engine.PlaceMissingSide(lines, tagRECT{100, 100, 500, 350}, stacked, placed);
    };
    tagRECT placed;
    // Below, mean 600: the page keeps its height.
    ASSERT_TRUE(place({{200, 550}, {300, 600}, {400, 650}, {100, 600}, {300, 200}}, true, 1000, placed));
    EXPECT_EQ(placed.top, 475);
    EXPECT_EQ(placed.bottom, 725);
    EXPECT_EQ(placed.left, 100);
    // Cut by the picture's edge to 0.7 of the height; fewer than four beside it; mean inside.
    EXPECT_FALSE(place({{200, 550}, {300, 600}, {400, 650}, {100, 600}}, true, 650, placed));
    EXPECT_FALSE(place({{200, 550}, {300, 600}, {400, 650}, {600, 600}}, true, 1000, placed));
    EXPECT_FALSE(place({{200, 50}, {300, 50}, {200, 600}, {300, 600}}, true, 1000, placed));
    // Side by side: to the right, mean x 700.
    ASSERT_TRUE(place({{650, 150}, {700, 200}, {750, 350}, {700, 250}}, false, 1000, placed));
    EXPECT_EQ(placed.left, 500);
    EXPECT_EQ(placed.right, 900);
    EXPECT_EQ(placed.top, 100);
}

TEST_F(CloudTest, LicenceCornersAreNotStored) {
    CCloudGeneral engine;
    tagPOINT a{5, 5}, b, c, d;
    EXPECT_FALSE(engine.GetDLPoints(a, b, c, d));
    EXPECT_EQ(a.x, 0);
    engine.m_ptCorners[2] = tagPOINT{3, 4};
    EXPECT_TRUE(engine.GetDLPoints(a, b, c, d));
    EXPECT_EQ(c.y, 4);
}

TEST_F(CloudTest, LicenceRoadsRefuseSmallPicturesAndFindNothingOnBlankOnes) {
    CCloudGeneral engine;
    CCloudGeneral::Images out{Plain(4, 4)};
    CRawImage narrow = Plain(50, 2000);
    EXPECT_EQ(engine.ProcessDLCardFast(out, narrow, 5, 600, 880), -1);
    EXPECT_EQ(engine.ProcessVLCardFast(out, narrow, 6, 600, 880), -1);
    EXPECT_EQ(out.size(), 1u);
    CRawImage blank = Plain(400, 300);
    EXPECT_EQ(engine.ProcessDLCardFast(out, blank, 5, 600, 880), -5);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(engine.ProcessVLCardFast(out, blank, 6, 600, 880), -5);
}

}  // namespace

namespace {

// The markers' centres in a crop of the whole page at 880 x 600.
constexpr double kNear = testsupport::kLicenceMarkerInset + (testsupport::kLicenceMarkerSide - 1) / 2.0;
constexpr double kFarX = testsupport::kLicenceWidth - 1 - kNear, kFarY = testsupport::kLicenceHeight - 1 - kNear;

// The largest offset, in photo pixels, of the four markers in the driving-licence road's crop of
// a rendered page; -1 when the road cut no single 880 x 600 page.  The road measures the skew
// from the text lines.
double WorstMarkerOffset(double turn, double centreX, bool vehicle = false) {
    cloudtest::PhotoReader reader;
    corners::SetRecogPort(&reader);
    testsupport::LicencePhotoDesc desc;
    desc.turnDegrees = turn;
    desc.centreX = centreX;
    desc.vehicle = vehicle;
    CRawImage photo;
    double corners[4][2];
    if (!testsupport::LicencePhoto(desc, photo, corners, reader.chars, &reader.labels)) return -2;
    // The title is read in the box of the text lines of the work image (for the vehicle licence
    // reaching 150 pixels higher); the reader's labels follow the deskew.
    CCloudGeneral opener;
    CRawImage grey, binary;
    opener.OpenTextRoad(photo, 600, 880, true, grey, binary);
    if (opener.m_bAngleRotated) reader.labels.RotateEx(nullptr, 0, opener.m_fAngle, 0, 0, 0);
    CCloudGeneral::TextLines lines;
    tagRECT text;
    if (!opener.TextLinesOf(binary, lines, text)) return -1;
    reader.origin = tagPOINT{text.left, vehicle ? std::max<int64_t>(text.top - 150, 0) : text.top};

    CCloudGeneral engine;
    CCloudGeneral::Images out;
    const int kind = vehicle ? 6 : 5;
    const int answer = vehicle ? engine.ProcessVLCardFast(out, photo, kind, 600, 880)
                               : engine.ProcessDLCardFast(out, photo, kind, 600, 880);
    cardkinds::ResetCloudPorts();
    corners::ResetCornerPorts();
    if (answer != kind || out.size() != 1 || out[0].m_nWidth != 880 || out[0].m_nHeight != 600) return -1;
    const double toPhoto = desc.cardWidth / (testsupport::kLicenceWidth - 1);
    const double expected[4][2] = {{kNear, kNear}, {kFarX, kNear}, {kNear, kFarY}, {kFarX, kFarY}};
    double worst = 0;
    for (const auto& e : expected) {
        double cx = 0, cy = 0;
        if (!testsupport::DarkCentroid(out[0], int(e[0] + 0.5), int(e[1] + 0.5), 40, cx, cy)) return -1;
        worst = std::max(worst, std::hypot(cx - e[0], cy - e[1]) * toPhoto);
    }
    return worst;
}

TEST_F(CloudTest, RenderedLicencePhotosTurnedUpToFiveDegreesGiveTheirCorners) {
    if (WorstMarkerOffset(0, 550) == -2) GTEST_SKIP() << "fonts missing";
    const std::pair<double, double> photos[] = {{-5.0, 520}, {-2.5, 600}, {0.0, 520}, {1.0, 600}, {3.5, 600}, {5.0, 520}};
    double worstTurned = 0;
    for (const auto& p : photos) {
        const double turned = WorstMarkerOffset(p.first, p.second);
        EXPECT_GE(turned, 0.0) << p.first;
        EXPECT_LE(turned, 4.0) << p.first;
        worstTurned = std::max(worstTurned, turned);
    }
    std::printf("[ figures  ] licence corners, marker offsets in photo pixels over 6 photos turned -5..5 degrees: "
                "measured skew worst %.2f\n",
                worstTurned);
}

TEST_F(CloudTest, RenderedVehicleLicenceFrontPage) {
    double worst = 0;
    for (double turn : {-4.0, 0.0, 3.0}) {
        const double offset = WorstMarkerOffset(turn, 560, true);
        if (offset == -2) GTEST_SKIP() << "fonts missing";
        EXPECT_GE(offset, 0.0) << turn;
        EXPECT_LE(offset, 4.0) << turn;
        worst = std::max(worst, offset);
    }
    std::printf("[ figures  ] vehicle-licence front corners, worst marker offset %.2f px\n", worst);
}

}  // namespace

namespace {

TEST_F(Licence, BackPageFromTheCroppingEstimateRefinedByTheRow) {
    CCloudGeneral engine;
    CCloudGeneral::TextLines none;
    Picture p(1000, 800, reader);
    p.Done();
    tagRECT back{1, 2, 3, 4};
    EXPECT_FALSE(engine.GetVLCardBackRectFast(none, p.grey, p.binary, back));
    EXPECT_EQ(back.left, 1);

    // 有 and 效 (positions 2 and 3) in the cropping's estimate: the row is extrapolated at a pitch
    // of 33 to 334 .. 536 (500 .. 530 high), and the page reaches 0.85 and 2.2 row widths beside
    // it, 12 row heights above and 4 below.
    p.Square(400, 500, 30, kRow[2]);
    p.Square(440, 500, 30, kRow[3]);
    p.Done();
    libIPLayout::TextLineInfo line;
    line.rcLine = tagRECT{380, 490, 500, 540};
    CCloudGeneral::TextLines lines{line};
    tagRECT estimate;
    std::vector<tagRECT> rects{line.rcLine};
    ASSERT_TRUE(CAutoCrop().AutoCalVLCardBackRect(p.grey, rects, estimate));
    ASSERT_TRUE(estimate.left <= 400 && estimate.top <= 500 && estimate.right >= 470 && estimate.bottom >= 530);
    reader.origin = tagPOINT{estimate.left, estimate.top};
    ASSERT_TRUE(engine.GetVLCardBackRectFast(lines, p.grey, p.binary, back));
    EXPECT_EQ(reader.inits, (std::vector<int>{1, 18, 257, 1}));
    EXPECT_EQ(back.left, 162);    // 334 - 0.85 x 202
    EXPECT_EQ(back.top, 140);     // 500 - 12 x 30
    EXPECT_EQ(back.right, 980);   // 536 + 2.2 x 202
    EXPECT_EQ(back.bottom, 650);  // 530 + 4 x 30
}

}  // namespace
