// The passport road: rendered data pages on a desk, and the zone and edge rules on made-up text
// lines.
#include <cmath>
#include <cstdio>
#include <random>

#include "CloudFixture.h"
#include "MrzPages.h"
#include "SyntheticCard.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Line;
using cloudtest::Plain;

constexpr int kPageWidth = 1000, kPageHeight = 704;

// A data page of 1000 x 704 (the page's 125 : 88) with a zone of two lines of 44 in OCR-B, lying
// on a dark desk with its corners at corners (top-left, top-right, bottom-left, bottom-right).
struct PassportPhoto {
    CRawImage page;
    CRawImage photo;
};

bool MakePassportPhoto(unsigned seed, const double (&corners)[4][2], int width, int height, PassportPhoto& out) {
    std::mt19937 random(seed);
    testsupport::MrzPageOptions options;
    options.width = kPageWidth;
    options.height = kPageHeight;
    options.maxAngleDegrees = 0.0;
    options.noise = 0.0;
    options.jpegQuality = 0;
    testsupport::MrzPage page = testsupport::MakeMrzPage(random, 3, options);
    if (page.image.IsEmpty()) return false;
    out.page = page.image;
    out.photo = testsupport::WarpCardPhoto(page.image, width, height, 8, corners, 60);
    return true;
}

double MeanAbsDiff(const CRawImage& a, const CRawImage& b) {
    double sum = 0;
    for (int y = 0; y < a.m_nHeight; ++y)
        for (int x = 0; x < a.m_nWidth; ++x) sum += std::abs(int(a.m_ppRows[y][x]) - int(b.m_ppRows[y][x]));
    return sum / (double(a.m_nWidth) * a.m_nHeight);
}

// Share of dark pixels (below 100) in the rows [top, bottom) of an 8-bit image.
double InkShare(const CRawImage& image, int top, int bottom) {
    int64_t dark = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.m_nWidth; ++x) dark += image.m_ppRows[y][x] < 100;
    return double(dark) / (double(bottom - top) * image.m_nWidth);
}

tagRECT Box(int64_t l, int64_t t, int64_t r, int64_t b) { return tagRECT{l, t, r, b}; }

// A text line of n character boxes filling rect.
libIPLayout::TextLineInfo TextLine(tagRECT rect, int n) {
    libIPLayout::TextLineInfo line;
    line.rcLine = rect;
    const int64_t w = (rect.right - rect.left) / std::max(n, 1);
    for (int i = 0; i < n; ++i)
        line.vecCharRect.push_back(Box(rect.left + i * w, rect.top, rect.left + (i + 1) * w - 2, rect.bottom));
    return line;
}

}  // namespace

TEST_F(CloudTest, PassportPagesComeOutUprightAtTheRequestedSize) {
    struct Case {
        const char* name;
        double corners[4][2];
    };
    // Upright, upside down (the photo's top-left shows the page's bottom-right), photographed at
    // an angle, and turned a little and far.  The page's top edge is taken only within 51 pixels of where the zone
    // puts it, 23 zone bands above the zone (here above the photo, so at its top row).
    const Case cases[] = {{"upright", {{150, 30}, {1149, 30}, {150, 733}, {1149, 733}}},
                          {"half turn", {{1149, 769}, {150, 769}, {1149, 66}, {150, 66}}},
                          {"skewed", {{170, 40}, {1130, 20}, {140, 740}, {1165, 760}}},
                          {"turned 1.5 degrees", {{160, 20}, {1159, 46}, {142, 723}, {1141, 749}}},
                          // Seven tenths of the size, turned 25 degrees anticlockwise: its text
                          // slants too far to be measured until the page is turned back.
                          {"turned 25 degrees", {{229, 325}, {863, 29}, {437, 771}, {1071, 475}}}};
    for (const Case& c : cases) {
        PassportPhoto p;
        if (!MakePassportPhoto(3, c.corners, 1300, 800, p)) GTEST_SKIP() << "OCR-B face missing";
        CCloudGeneral engine;
        std::vector<CRawImage> out;
        ASSERT_EQ(engine.ProcessAll(out, p.photo, 13, kPageHeight, kPageWidth), 13) << c.name;
        ASSERT_EQ(out.size(), 1u) << c.name;
        ASSERT_EQ(out[0].m_nWidth, kPageWidth) << c.name;
        ASSERT_EQ(out[0].m_nHeight, kPageHeight) << c.name;
        // The zone lies in the bottom fifth, and the page matches the rendered one far better than
        // the same page turned by a half turn does.
        EXPECT_GT(InkShare(out[0], kPageHeight * 4 / 5, kPageHeight * 19 / 20), 0.05) << c.name;
        CRawImage turned;
        p.page.RotateEx(&turned, 2, 0.0, 0, 1, 0);
        const double upright = MeanAbsDiff(out[0], p.page), halfTurn = MeanAbsDiff(out[0], turned);
        std::printf("[ figures  ] passport %s: mean difference %.1f (half turn %.1f)\n", c.name, upright, halfTurn);
        EXPECT_LT(upright, 14.0) << c.name;
        EXPECT_LT(2 * upright, halfTurn) << c.name;
    }
}

TEST_F(CloudTest, PassportRoadRefusesWhatItCannotRead) {
    CCloudGeneral engine;
    std::vector<CRawImage> out;
    CRawImage narrow = Plain(49, 400);
    EXPECT_EQ(engine.ProcessPassportEx(out, narrow, 13, 704, 1000), -1);
    CRawImage binary = Plain(400, 300, 1, 0);
    EXPECT_EQ(engine.ProcessPassportEx(out, binary, 13, 704, 1000), -1);
    // A blank photo has fewer than three text lines: no zone is searched.
    CRawImage blank = Plain(800, 600);
    EXPECT_EQ(engine.ProcessPassportEx(out, blank, 13, 704, 1000), -1);
    EXPECT_TRUE(out.empty());
}

TEST_F(CloudTest, ZoneLinesAreTakenByBoxCountAndTheOddRatioIsDropped) {
    CRawImage binary = Plain(1200, 900, 1, 0);
    CCloudGeneral engine;
    CCloudGeneral::MRZList mrz;
    // Ratios (width / height): the middle line of three is the odd one when both others exceed 15.
    struct Case {
        int ratios[3];
        int dropped;  // -1: none
    };
    // (A line of ratio below 5 never becomes a candidate, so the odd ratio here is 6.)
    const Case cases[] = {{{20, 6, 18}, 1}, {{20, 18, 6}, 2}, {{6, 20, 18}, 0}, {{20, 6, 12}, -1}};
    for (const Case& c : cases) {
        libIPLayout::CAutoLayout layout;
        for (int i = 0; i < 3; ++i)
            layout.m_vecLines.push_back(TextLine(Box(10, 100 + 40 * i, 10 + 30 * c.ratios[i], 130 + 40 * i), 44));
        ASSERT_TRUE(engine.GetPassportMRZ(mrz, layout, binary));
        ASSERT_EQ(mrz.size(), c.dropped < 0 ? 3u : 2u);
        for (const auto& entry : mrz) {
            EXPECT_EQ(entry.size(), 45u);
            if (c.dropped >= 0) {
                EXPECT_NE(entry[0].top, 100 + 40 * c.dropped);
            }
        }
    }
    // Box counts outside 30..54, or a line that is not elongated, give no entry.
    libIPLayout::CAutoLayout layout;
    layout.m_vecLines.push_back(TextLine(Box(10, 100, 610, 130), 55));
    layout.m_vecLines.push_back(TextLine(Box(10, 200, 130, 230), 44));
    layout.m_vecLines.push_back(TextLine(Box(10, 300, 610, 330), 29));
    EXPECT_FALSE(engine.GetPassportMRZ(mrz, layout, binary));
}

TEST_F(CloudTest, PageRegionFollowsTheZoneCharacters) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = 1400;
    engine.m_nWorkHeight = 1000;
    libIPLayout::CAutoLayout layout;
    // Two zone lines of 44 boxes, 20 high, near the bottom: avg = max = 20, so H2 = 40, the page is
    // 640 high and 909 wide; it reaches 7/88 of its height below the lower line.
    CCloudGeneral::MRZList mrz(2);
    for (int i = 0; i < 2; ++i) {
        const auto line = TextLine(Box(300, 800 + 30 * i, 1100, 820 + 30 * i), 44);
        mrz[size_t(i)].push_back(line.rcLine);
        mrz[size_t(i)].insert(mrz[size_t(i)].end(), line.vecCharRect.begin(), line.vecCharRect.end());
    }
    tagRECT region{};
    ASSERT_TRUE(engine.CalPassportRegionByMRZ(region, mrz, layout));
    EXPECT_EQ(region.bottom, 850 + 640 * 7 / 88);
    EXPECT_EQ(region.top, region.bottom - 640);
    EXPECT_EQ(region.left, int64_t(300 - 6.0 * 909 / 125));
    EXPECT_EQ(region.right, int64_t(1100 + 8.0 * 909 / 125));
    EXPECT_FALSE(engine.m_bPassportRotate180);

    // With the zone at the top the page cannot lie above it: it lies below, upside down.
    for (auto& entry : mrz)
        for (tagRECT& r : entry) r.top -= 700, r.bottom -= 700;
    ASSERT_TRUE(engine.CalPassportRegionByMRZ(region, mrz, layout));
    EXPECT_TRUE(engine.m_bPassportRotate180);
    EXPECT_EQ(region.top, int64_t(130 - 15.0 * 640 / 88));
    EXPECT_EQ(region.bottom, region.top + 640);
}

TEST_F(CloudTest, ZoneBaselineAndSidesThatCrossIt) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = 1400;
    engine.m_nWorkHeight = 1000;
    CCloudGeneral::MRZList mrz(2);
    mrz[0] = {Box(300, 800, 1100, 820)};
    mrz[1] = {Box(290, 830, 1110, 850)};
    tagRECT band{};
    LIINE_INFO base;
    ASSERT_TRUE(engine.GetMRZRectAndLine(band, base, mrz));
    EXPECT_EQ(band.top, 830);
    EXPECT_EQ(band.bottom, 860);
    EXPECT_EQ(base.ptStart.x, 255);
    EXPECT_EQ(base.ptEnd.x, 1145);
    EXPECT_EQ(base.ptStart.y, 860);
    mrz.push_back(mrz[0]);
    EXPECT_FALSE(engine.GetMRZRectAndLine(band, base, mrz));

    // Without an acceptable top edge the fallback crop is at most (right - left) / 1.4 high.
    mrz.pop_back();
    engine.m_imgSrc = Plain(1400, 1000);
    CCloudGeneral::Lines left{Line(250, 100, 250, 900, 90)}, right{Line(1150, 100, 1150, 900, 90)};
    CCloudGeneral::Lines top, bottom{Line(200, 880, 1200, 880, 0)};
    std::vector<FOUR_POINTS> corners;
    bool found = true;
    ASSERT_TRUE(engine.SelectLinePassPort(Box(260, 200, 1140, 900), mrz, left, right, top, bottom, corners, found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(engine.m_imgSrc.m_nHeight, int(900 / 1.4));

    // A left side crossing the baseline strictly inside its span is never chosen.
    engine.m_imgSrc = Plain(1400, 1000);
    left = {Line(400, 100, 400, 900, 90)};
    right = {Line(1150, 100, 1150, 900, 90)};
    top = {Line(200, 150, 1200, 150, 0)};
    bottom = {Line(200, 880, 1200, 880, 0)};
    engine.SelectLinePassPort(Box(260, 200, 1140, 900), mrz, left, right, top, bottom, corners, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(left.front().nExtra1, -100000);
}

// A photographed page lies anywhere in the frame: its top edge is taken where the zone's
// characters put the page's top (the region's top, give or take a quarter of the page) when it
// is long, as a page's edge is; a short rule there, or a long edge lower down, is not the top.
// Zone band 30 high at 830: 23 bands above it is row 140, and the page's top at row 300 lies far
// below that.
TEST_F(CloudTest, PhotographedPageKeepsItsTopEdge) {
    CCloudGeneral engine;
    engine.m_nWorkWidth = 1400;
    engine.m_nWorkHeight = 1000;
    CCloudGeneral::MRZList mrz(2);
    mrz[0] = {Box(300, 800, 1100, 820)};
    mrz[1] = {Box(290, 830, 1110, 850)};
    const tagRECT region = Box(260, 250, 1140, 900);  // 650 high: a quarter is 162
    const struct {
        const char* name;
        LIINE_INFO top;
        bool found;
    } cases[] = {{"long edge near the region's top", Line(250, 300, 1150, 300), true},
                 {"long edge above the region's top", Line(250, 200, 1150, 200), true},
                 {"short rule near the region's top", Line(500, 300, 900, 300), false},
                 {"long edge a third of the page down", Line(250, 470, 1150, 470), false}};
    for (const auto& c : cases) {
        engine.m_imgSrc = Plain(1400, 1000);
        CCloudGeneral::Lines left{Line(250, 100, 250, 900, 90)}, right{Line(1150, 100, 1150, 900, 90)};
        CCloudGeneral::Lines top{c.top}, bottom{Line(200, 880, 1200, 880, 0)};
        std::vector<FOUR_POINTS> corners;
        bool found = !c.found;
        ASSERT_TRUE(engine.SelectLinePassPort(region, mrz, left, right, top, bottom, corners, found)) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        if (!c.found) {
            // Cut to the region's top, no higher than a page of 1.4 (900 / 1.4 = 642 rows).
            EXPECT_EQ(engine.m_imgSrc.m_nHeight, 880 - 250) << c.name;
            continue;
        }
        ASSERT_EQ(corners.size(), 1u) << c.name;
        EXPECT_EQ(corners[0].pt[0].x, 250) << c.name;
        EXPECT_EQ(corners[0].pt[0].y, c.top.ptStart.y) << c.name;
        EXPECT_EQ(corners[0].pt[3].x, 1150) << c.name;
        EXPECT_EQ(corners[0].pt[3].y, 880) << c.name;
    }
}
