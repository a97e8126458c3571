// The passport road: zone lines, page direction, page region, side lines, corners and the
// rendered page upright and upside down.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "BoxImages.h"
#include "CornerDoubles.h"
#include "MrzPages.h"
#include "corners/ConfirmRURuzuCorners.h"

namespace {

using testsupport::Rect;
using TextLines = std::vector<libIPLayout::TextLineInfo>;

class PassportRoad : public ::testing::Test {};

// A rendered passport data page (grey) on a dark table of 1400 x 1060 with its top-left corner
// at (x, y).
CRawImage PageOnTable(uint32_t seed = 12, int width = 1000, int height = 700, int x = 200, int y = 180,
                      double contentDegrees = 0, int jpegQuality = 0) {
    std::mt19937 random(seed);
    testsupport::MrzPageOptions options;
    options.width = width;
    options.height = height;
    options.maxAngleDegrees = 0;
    options.angleDegrees = contentDegrees;
    options.jpegQuality = jpegQuality;
    options.noise = 2;
    const testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    CRawImage table;
    table.Init(1400, 1060, 8, 300);
    for (int row = 0; row < table.m_nHeight; ++row) std::fill_n(table.m_ppRows[row], table.m_nRowBytes, 50);
    for (int row = 0; row < page.image.m_nHeight; ++row)
        std::copy_n(page.image.m_ppRows[row], page.image.m_nWidth, table.m_ppRows[row + y] + x);
    return table;
}

// Mean absolute difference of two grey images of one size, over blocks of block x block pixels
// (1: pixel by pixel); 255 for different sizes.
double MeanDifference(const CRawImage& a, const CRawImage& b, int block = 1) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight) return 255;
    double sum = 0;
    int blocks = 0;
    for (int y0 = 0; y0 + block <= a.m_nHeight; y0 += block)
        for (int x0 = 0; x0 + block <= a.m_nWidth; x0 += block) {
            int da = 0, db = 0;
            for (int y = y0; y < y0 + block; ++y)
                for (int x = x0; x < x0 + block; ++x) da += a.m_ppRows[y][x], db += b.m_ppRows[y][x];
            sum += std::abs(da - db) / static_cast<double>(block * block);
            ++blocks;
        }
    return blocks ? sum / blocks : 0;
}

TEST_F(PassportRoad, RenderedPageUprightAndUpsideDownGiveTheSameOutput) {
    CRawImage upright = PageOnTable();
    CRawImage turned;
    upright.Rotate(&turned, 2, 0);
    CConfirmRURuzuCorners a, b;
    ASSERT_EQ(a.FindCornersCloudOrMBPassport(upright, 880, 620), 0);
    ASSERT_EQ(b.FindCornersCloudOrMBPassport(turned, 880, 620), 0);
    ASSERT_EQ(a.m_vecCorners.size(), 4u);
    ASSERT_EQ(b.m_vecCorners.size(), 4u);
    // The page lies at (200, 180) .. (1199, 879); upside down its top-left is the table's
    // bottom-right.
    const tagPOINT want[4] = {{200, 180}, {1199, 180}, {200, 879}, {1199, 879}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(a.m_vecCorners[i].x, want[i].x, 3) << i;
        EXPECT_NEAR(a.m_vecCorners[i].y, want[i].y, 3) << i;
        EXPECT_NEAR(b.m_vecCorners[i].x, 1399 - want[i].x, 3) << i;
        EXPECT_NEAR(b.m_vecCorners[i].y, 1059 - want[i].y, 3) << i;
    }
    EXPECT_EQ(upright.m_nWidth, 880);
    EXPECT_EQ(turned.m_nHeight, 620);
    // Equal up to the sub-pixel placement of the corners: over 8 x 8 blocks the two outputs
    // differ by about 2 grey levels, while an output left upside down differs by about 29.
    EXPECT_LT(MeanDifference(upright, turned, 8), 4.0);
    CRawImage wrong;
    turned.Rotate(&wrong, 2, 0);
    EXPECT_GT(MeanDifference(upright, wrong, 8), 15.0);
    EXPECT_FALSE(a.m_bExpanded);
}

// Accuracy on a rendered set: pages of varied size and place, their content turned by up to two
// degrees inside the page, JPEG-compressed, upright and upside down.  A page counts when the road
// answers 0 and every corner lies within 4 pixels of the page's true corner.  Upside down, the
// page region reaches K (a width from the zone's block heights) right of its left edge; on these
// renders K falls a few per cent short of the page, and a right edge beyond the outer search
// rectangle is missed, so only the upright pages are held to the 4 pixels.
TEST_F(PassportRoad, AccuracyOnRenderedPages) {
    std::mt19937 random(60);
    int found[2] = {}, within[2] = {}, total = 0;
    int64_t worst[2] = {};
    for (int i = 0; i < 8; ++i) {
        const int width = std::uniform_int_distribution<int>(900, 1100)(random);
        const int height = width * 7 / 10;
        const int x = std::uniform_int_distribution<int>(60, 1400 - width - 60)(random);
        const int y = std::uniform_int_distribution<int>(60, 1060 - height - 60)(random);
        const double degrees = std::uniform_real_distribution<double>(-2, 2)(random);
        ++total;
        for (int down = 0; down < 2; ++down) {
            CRawImage image = PageOnTable(100 + i, width, height, x, y, degrees, 80);
            if (down) image.Rotate(nullptr, 2, 0);
            tagPOINT want[4] = {{x, y}, {x + width - 1, y}, {x, y + height - 1}, {x + width - 1, y + height - 1}};
            if (down)
                for (tagPOINT& p : want) p = tagPOINT{1399 - p.x, 1059 - p.y};
            CConfirmRURuzuCorners engine;
            if (engine.FindCornersCloudOrMBPassport(image, 880, 620) != 0 || engine.m_vecCorners.size() != 4) continue;
            ++found[down];
            int64_t error = 0;
            for (int c = 0; c < 4; ++c)
                error = std::max<int64_t>({error, std::llabs(engine.m_vecCorners[c].x - want[c].x),
                                           std::llabs(engine.m_vecCorners[c].y - want[c].y)});
            worst[down] = std::max(worst[down], error);
            if (error <= 4) ++within[down];
        }
    }
    for (int down = 0; down < 2; ++down)
        printf("passport pages %s: %d of %d straightened, %d with every corner within 4 px (worst %lld px)\n",
               down ? "upside down" : "upright", found[down], total, within[down], static_cast<long long>(worst[down]));
    EXPECT_EQ(within[0], total);
    EXPECT_EQ(found[1], total);
}

TEST(PassportRoadStatus, TinyImagesAndAMissingTextRegion) {
    CConfirmRURuzuCorners engine;
    CRawImage tiny;
    tiny.Init(2, 2, 8, 300);
    EXPECT_EQ(engine.FindCornersCloudOrMBPassport(tiny, 880, 620), -120);
    // Text lines that enclose no region: the page on a light table strewn with pairs of marks,
    // each pair a layout line too short to count that still divides the mean line size, which
    // falls below a pixel.  No text region: the page is left untouched.
    {
        CRawImage strewn = PageOnTable();
        for (int y = 0; y < strewn.m_nHeight; ++y)
            for (int x = 0; x < strewn.m_nWidth; ++x)
                if (x < 200 || x >= 1200 || y < 180 || y >= 880) strewn.m_ppRows[y][x] = 200;
        auto mark = [&strewn](int x0, int y0) {
            for (int y = y0; y < y0 + 10; ++y) std::fill_n(strewn.m_ppRows[y] + x0, 6, 0);
        };
        for (int y = 5; y + 12 < strewn.m_nHeight; y += 40)
            for (int x = 5; x + 20 < strewn.m_nWidth; x += 40) {
                if (x + 20 >= 190 && x < 1210 && y + 12 >= 170 && y < 890) continue;  // around the page only
                mark(x, y);
                mark(x + 10, y);
            }
        const CRawImage before(strewn);
        CConfirmRURuzuCorners strewnEngine;
        EXPECT_EQ(strewnEngine.FindCornersCloudOrMBPassport(strewn, 880, 620), -103);
        EXPECT_EQ(strewnEngine.m_nAvgLineHeight, 0);
        EXPECT_EQ(MeanDifference(strewn, before), 0.0);
    }
    // The page alone is found.
    CRawImage page = PageOnTable();
    EXPECT_EQ(CConfirmRURuzuCorners().FindCornersCloudOrMBPassport(page, 880, 620), 0);
    EXPECT_EQ(page.m_nWidth, 880);
}

TEST_F(PassportRoad, WithoutZoneLinesTheInputGoesToTheFallbackUntouched) {
    CRawImage blank;
    blank.Init(400, 300, 8, 300);
    for (int y = 0; y < 300; ++y) std::fill_n(blank.m_ppRows[y], blank.m_nRowBytes, 200);
    CRawImage direct(blank);
    const int fallback = CConfirmRURuzuCorners().PassportNoFindMRZProcess(direct, 880, 620);
    CConfirmRURuzuCorners engine;
    EXPECT_EQ(engine.FindCornersCloudOrMBPassport(blank, 880, 620), fallback);
    EXPECT_TRUE(engine.m_vecCorners.empty());
    EXPECT_EQ(MeanDifference(blank, direct), 0.0);
    CRawImage none;
    EXPECT_EQ(engine.FindCornersCloudOrMBPassport(none, 880, 620), -101);
}

// A layout line of count blocks 10 x 20, 12 apart, from (x, y).
libIPLayout::TextLineInfo LayoutLine(int count, int x = 20, int y = 20) {
    libIPLayout::TextLineInfo line;
    for (int i = 0; i < count; ++i) line.vecCharRect.push_back(Rect(x + 12 * i, y, x + 12 * i + 10, y + 20));
    line.rcLine = Rect(x, y, x + 12 * count, y + 20);
    return line;
}

TEST_F(PassportRoad, ZoneLinesByBlockCountShapeAndComponents) {
    CConfirmRURuzuCorners engine;
    libIPLayout::CAutoLayout layout;
    CRawImage binary = testsupport::BinaryWithBoxes(800, 200, {});
    CConfirmRURuzuCorners::MrzLines mrz;
    layout.m_vecLines = {LayoutLine(30), LayoutLine(55, 20, 60)};
    EXPECT_FALSE(engine.GetPassportMRZ(mrz, layout, binary));
    layout.m_vecLines = {LayoutLine(41)};
    EXPECT_TRUE(engine.GetPassportMRZ(mrz, layout, binary));  // 41 blocks: no component count
    ASSERT_EQ(mrz.size(), 1u);
    EXPECT_EQ(mrz[0].size(), 42u);
    // 35 blocks: the crop must show 39 to 54 components of more than 30 pixels.
    for (int components : {38, 39}) {
        std::vector<tagRECT> boxes;
        for (int i = 0; i < components; ++i) boxes.push_back(Rect(22 + 11 * i, 22, 28 + 11 * i, 38));
        CRawImage drawn = testsupport::BinaryWithBoxes(800, 200, boxes);
        layout.m_vecLines = {LayoutLine(35)};
        layout.m_vecLines[0].rcLine = Rect(20, 20, 460, 40);
        EXPECT_EQ(engine.GetPassportMRZ(mrz, layout, drawn), components == 39) << components;
    }
    EXPECT_EQ(engine.GetPassportHorOrVer({}), -127);
    EXPECT_EQ(engine.GetPassportDirect({}, Rect(0, 0, 1, 1)), -127);
}

TEST_F(PassportRoad, OneOfThreeZoneLinesIsRemovedByItsShape) {
    CConfirmRURuzuCorners engine;
    CRawImage binary = testsupport::BinaryWithBoxes(2000, 400, {});
    // Width-to-height ratios of the three line rectangles (a zone line is longer than 5 heights);
    // all-vertical lines are judged by the reciprocals.
    struct Case {
        int ratios[3];
        bool vertical;
        int removed;  // -1 none
    } cases[] = {{{30, 6, 40}, false, 1}, {{30, 20, 6}, false, 2}, {{30, 10, 6}, false, -1},
                 {{30, 6, 40}, true, 1},  {{30, 30, 30}, false, -1}};
    for (const Case& c : cases) {
        libIPLayout::CAutoLayout layout;
        for (int i = 0; i < 3; ++i) {
            libIPLayout::TextLineInfo line = LayoutLine(44);
            const int y = 20 + 100 * i;
            line.rcLine = c.vertical ? Rect(y, 20, y + 600 / c.ratios[i], 620) : Rect(20, y, 620, y + 600 / c.ratios[i]);
            layout.m_vecLines.push_back(line);
        }
        CConfirmRURuzuCorners::MrzLines mrz;
        ASSERT_TRUE(engine.GetPassportMRZ(mrz, layout, binary));
        ASSERT_EQ(mrz.size(), c.removed < 0 ? 3u : 2u) << c.ratios[0] << " " << c.ratios[1] << " " << c.ratios[2];
        if (c.removed < 0) continue;
        const tagRECT gone = layout.m_vecLines[c.removed].rcLine;
        for (const auto& entry : mrz) EXPECT_FALSE(entry[0].left == gone.left && entry[0].top == gone.top);
    }
}

TEST_F(PassportRoad, ShortSecondZoneLineIsStretchedAndTakesTheFirstLinesBlocks) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 2000;
    engine.m_nImgHeight = 2000;
    // Blocks 10 x 4: H = maxH = 4, so c = 8, S = 128 and K = 181; the lines are 528 and 240 long.
    CConfirmRURuzuCorners::MrzLines mrz(2);
    mrz[0] = {Rect(100, 900, 628, 920)};
    for (int i = 0; i < 44; ++i) mrz[0].push_back(Rect(100 + 12 * i, 908, 110 + 12 * i, 912));
    mrz[1] = {Rect(100, 940, 340, 960)};
    for (int i = 0; i < 20; ++i) mrz[1].push_back(Rect(100 + 12 * i, 948, 110 + 12 * i, 952));
    tagRECT page;
    ASSERT_TRUE(engine.CalPassportRegionBaseMRZ(page, mrz, 0));
    EXPECT_EQ(mrz[1][0].left, 100);
    EXPECT_EQ(mrz[1][0].right, 628);
    ASSERT_EQ(mrz[1].size(), 45u);  // 1.5 x 240 < 528: the first line's blocks
    EXPECT_EQ(mrz[1][1].top, 908);
    // L is the lower line, stretched.
    EXPECT_EQ(page.left, 100 - 6 * 181 / 125);
    EXPECT_EQ(page.top, 960 - 81 * 128 / 88);
    EXPECT_EQ(page.right, 628 + 9 * 181 / 125);
    EXPECT_EQ(page.bottom, page.top + 128);
    EXPECT_FALSE(engine.CalPassportRegionBaseMRZ(page, mrz, 4));
}

TEST_F(PassportRoad, MarginsAndExpansion) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = 100;
    engine.m_nImgHeight = 80;
    tagRECT margins;
    EXPECT_TRUE(engine.isExpandImg(margins, {-5, 10}, {90, 10}, {3, 70}, {90, 70}));
    EXPECT_EQ(margins.left, 7);
    EXPECT_EQ(margins.right + margins.top + margins.bottom, 0);
    EXPECT_FALSE(engine.isExpandImg(margins, {0, 0}, {99, 0}, {0, 79}, {99, 79}));
    EXPECT_TRUE(engine.isExpandImg(margins, {0, 0}, {100, 0}, {0, 79}, {99, 79}));
    EXPECT_EQ(margins.right, 3);

    CRawImage grey;
    grey.Init(100, 80, 8, 300);  // all black
    ASSERT_TRUE(engine.ExpandImg(grey, Rect(7, 0, 0, 0)));
    EXPECT_EQ(grey.m_nWidth, 107);
    EXPECT_EQ(grey.m_ppRows[5][6], 255);
    EXPECT_EQ(grey.m_ppRows[5][7], 0);

    // A left line whose top corner rounds to x = -5 (crossings round by adding 0.5 and
    // truncating): the image grows by 7 columns and every corner moves with it.
    const auto line = [](int x0, int y0, int x1, int y1) {
        LIINE_INFO l;
        l.ptStart = {x0, y0};
        l.ptEnd = {x1, y1};
        return l;
    };
    CRawImage image;
    image.Init(100, 80, 8, 300);
    std::vector<tagPOINT> corners;
    bool expanded = false;
    ASSERT_EQ(engine.ConfirmPassportCorners(corners, image, expanded, line(-6, 0, -5, 79), line(0, 5, 99, 5),
                                            line(95, 0, 95, 79), line(0, 75, 99, 75), 0),
              0);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(image.m_nWidth, 107);
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[0].x, 2);
    EXPECT_EQ(corners[1].x, 102);
    // Upside down: the same crossings in reverse order.
    ASSERT_EQ(engine.ConfirmPassportCorners(corners, image, expanded, line(5, 0, 5, 79), line(0, 5, 99, 5),
                                            line(95, 0, 95, 79), line(0, 75, 99, 75), 2),
              0);
    EXPECT_EQ(corners[0].x, 95);
    EXPECT_EQ(corners[0].y, 75);
    EXPECT_EQ(corners[3].x, 5);
    EXPECT_EQ(corners[3].y, 5);
}

using cornertest::Line;

TEST_F(PassportRoad, SideRankingByDeviationDistanceAndInnerSide) {
    CConfirmRURuzuCorners engine;
    const tagRECT page = Rect(100, 100, 900, 700), inner = Rect(150, 200, 850, 600);
    CConfirmRURuzuCorners::Lines selected;
    EXPECT_FALSE(engine.SelectEdgeLinePassport(selected, page, inner, {}, 1));
    ASSERT_TRUE(engine.SelectEdgeLinePassport(selected, page, inner,
                                              {Line(110, 200, 110, 600, 95, 400), Line(120, 200, 120, 600, 95, 400),
                                               Line(160, 200, 160, 600, 90, 400)},
                                              1));
    ASSERT_EQ(selected.size(), 3u);
    EXPECT_EQ(CConfirmRURuzuCorners::LineDeviation(selected[0]), 5);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(selected[0]), 48 * 400 + 52 * (50 - 10));
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(selected[0]) - CConfirmRURuzuCorners::LineScore(selected[1]), 52 * 10);
    EXPECT_EQ(CConfirmRURuzuCorners::LineScore(selected[2]), (48 * 400 + 52 * (50 - 60)) / 2);
    ASSERT_TRUE(engine.SelectEdgeLinePassport(selected, page, inner, {Line(100, 110, 900, 110, 95, 800)}, 3));
    EXPECT_EQ(CConfirmRURuzuCorners::LineDeviation(selected[0]), 85);
}

// A zone of two lines of 44 blocks 10 x 20 at (100, 600) and (100, 640): Z = (100, 600, 628, 660).
CConfirmRURuzuCorners::MrzLines Zone() {
    CConfirmRURuzuCorners::MrzLines mrz(2);
    for (int i = 0; i < 2; ++i) {
        const libIPLayout::TextLineInfo line = LayoutLine(44, 100, 600 + 40 * i);
        mrz[i] = {line.rcLine};
        mrz[i].insert(mrz[i].end(), line.vecCharRect.begin(), line.vecCharRect.end());
    }
    return mrz;
}

TEST_F(PassportRoad, SideFilterByDirectionAndSide) {
    CConfirmRURuzuCorners engine;
    engine.m_nImgWidth = engine.m_nImgHeight = 1000;
    const CConfirmRURuzuCorners::MrzLines mrz = Zone();  // zone length 528, W = 10, H = 20
    CConfirmRURuzuCorners::Lines lines = {Line(50, 100, 50, 152, 90, 52), Line(60, 100, 60, 153, 90, 53)};
    EXPECT_TRUE(engine.FilterPassportEdgeLine(lines, mrz, {}, 0, 1, nullptr, nullptr));
    EXPECT_EQ(lines.size(), 1u);  // 520 < 528 dropped, 530 kept

    // Upright page, bottom side: 3 H below the zone kept whatever its angle; H below only
    // within 2.5 degrees of the page angle.
    engine.m_dCardAngle = 1;
    for (auto [y, angle, kept] : {std::tuple{720, 10, true}, {680, 10, false}, {680, 183, true}}) {
        CConfirmRURuzuCorners::Lines bottom = {Line(100, y, 700, y, angle, 600)};
        EXPECT_EQ(engine.FilterPassportEdgeLine(bottom, mrz, {}, 0, 4, nullptr, nullptr), kept) << y << " " << angle;
    }
    // Upside-down page, left side: must lie a block width left of the zone (after scaling by 0.95).
    for (auto [x, kept] : {std::pair{100, false}, {95, true}}) {
        CConfirmRURuzuCorners::Lines left = {Line(x, 100, x, 700, 90, 600)};
        EXPECT_EQ(engine.FilterPassportEdgeLine(left, mrz, {}, 2, 1, nullptr, nullptr), kept) << x;
    }
    // Upright page, top side with a long text line just above it: the score is kept when the
    // line lies within 9 pixels of the page region's top, else quartered.
    TextLines text = {LayoutLine(60, 100, 80)};
    text[0].rcLine = Rect(100, 80, 800, 100);
    for (auto [top, score] : {std::pair{95, 4000}, {120, 1000}}) {
        CConfirmRURuzuCorners::Lines lines = {Line(100, 104, 700, 104, 0, 600)};
        CConfirmRURuzuCorners::LineScore(lines[0]) = 4000;
        tagRECT page = Rect(90, top, 900, 800);
        ASSERT_TRUE(engine.FilterPassportEdgeLine(lines, mrz, text, 0, 3, &page, nullptr));
        EXPECT_EQ(CConfirmRURuzuCorners::LineScore(lines[0]), score) << top;
    }
}

TEST_F(PassportRoad, TextBeyondABandOfColumns) {
    CConfirmRURuzuCorners engine;
    TextLines text(4);
    for (int i = 0; i < 4; ++i) text[i].rcLine = Rect(100, 100 + 40 * i, 100 + (i == 2 ? 7 : 20), 130 + 40 * i);
    // Heights 30 each against 7 H = 84: the sum passes at the third line, which is only 7 wide
    // (not above 0.7 W = 7), so the fourth decides.
    EXPECT_TRUE(engine.IsHaveTextLine(text, 150, 90, 1, 10, 12));
    text[3].rcLine.right = 105;
    EXPECT_FALSE(engine.IsHaveTextLine(text, 90, 150, 1, 10, 12));
}

}  // namespace

namespace {

TEST_F(PassportRoad, FallbackCutsThePageOutAndTurnsItUpright) {
    // The auto-crop reads the page's direction: 1 upright, 2 a quarter right, 3 upside down,
    // 4 a quarter left (whose lower edge is moved down by 20 rows before the turn).
    CRawImage upright;
    for (int turn : {0, 1, 2, 3}) {
        CRawImage image = PageOnTable();
        if (turn) image.Rotate(nullptr, turn, 0);
        ASSERT_EQ(CConfirmRURuzuCorners().PassportNoFindMRZProcess(image, 880, 620), 0) << turn;
        EXPECT_EQ(image.m_nWidth, turn == 3 ? 1020 : 1000) << turn;
        EXPECT_EQ(image.m_nHeight, 700) << turn;
        if (turn == 0) {
            upright = image;
            continue;
        }
        CRawImage page, wrong;
        image.Crop(&page, Rect(image.m_nWidth - 1000, 0, image.m_nWidth, 700));
        page.Rotate(&wrong, 2, 0);
        // A few pixels of placement apart: about 5 grey levels over 8 x 8 blocks, against about
        // 29 for the page left upside down.
        EXPECT_LT(MeanDifference(upright, page, 8), 10.0) << turn;
        EXPECT_GT(MeanDifference(upright, wrong, 8), 15.0) << turn;
    }
}

TEST_F(PassportRoad, BlockMeasuresAndZoneAngle) {
    CConfirmRURuzuCorners engine;
    CConfirmRURuzuCorners::MrzLines mrz = Zone();
    int maxH = 0, maxW = 0, W = 0, H = 0;
    ASSERT_TRUE(engine.CalMRZElem(mrz, maxH, maxW, W, H));
    EXPECT_EQ(maxH, 20);
    EXPECT_EQ(maxW, 10);
    EXPECT_EQ(W, 10);
    EXPECT_EQ(H, 20);
    EXPECT_FALSE(engine.CalMRZElem({}, maxH, maxW, W, H));
    // Blocks falling one row per block (12 columns): the mean neighbour slope is -1 / 12.
    for (auto& entry : mrz)
        for (size_t i = 1; i < entry.size(); ++i) entry[i].top += i, entry[i].bottom += i;
    float angle = 5;
    ASSERT_TRUE(engine.CalPassportAngleBaseMRZ(angle, mrz, 10, 20));
    EXPECT_NEAR(angle, -1.0f / 12, 1e-5f);
    EXPECT_FALSE(engine.CalPassportAngleBaseMRZ(angle, mrz, 10, 40));  // no block near 40 high
    CRawImage none;
    EXPECT_EQ(engine.IsPassportAfterPTTilt(none), -101);
}

}  // namespace
