// Frame lines: zoom and enhancement, frame lines of a zoomed image, chaining and merging.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "SyntheticCard.h"
#include "detect/QXLineDetector.h"

namespace {

using Lines = std::vector<LIINE_INFO>;

LIINE_INFO Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int angle = -1) {
    LIINE_INFO l;
    l.ptStart.x = x1;
    l.ptStart.y = y1;
    l.ptEnd.x = x2;
    l.ptEnd.y = y2;
    l.nAngle = angle >= 0 ? angle : LineAngleOf(l.ptStart, l.ptEnd);
    l.nLength = SegmentLength(l.ptStart, l.ptEnd);
    return l;
}

TEST(FrameLines, ChainingJoinsSmallGapsAndKeepsLongChains) {
    CQXLineDetector d;
    struct Case {
        Lines lines;
        size_t kept;
        int64_t firstEndX;
    } cases[] = {
        {{Line(0, 50, 100, 50), Line(110, 50, 200, 50)}, 1, 200},          // 10-pixel gap joined
        {{Line(0, 50, 100, 50), Line(160, 50, 260, 50)}, 2, 100},          // 60 is not bridged
        {{Line(0, 50, 100, 50), Line(110, 51, 200, 51, 178)}, 1, 200},     // 178 folds to -2
        {{Line(0, 50, 100, 50), Line(110, 50, 200, 50, 10)}, 2, 100},      // 10 degrees apart
        {{Line(0, 50, 100, 50), Line(95, 49, 200, 49)}, 1, 200},           // overlap of 5 counts
        {{Line(0, 50, 100, 50), Line(110, 53, 200, 53)}, 2, 100},          // 3 across is too far
        {{Line(0, 50, 80, 50)}, 0, 0},                                     // exactly 80: dropped
        {{Line(0, 50, 81, 50)}, 1, 81},                                    // one more: kept
        {{Line(100, 50, 200, 50), Line(0, 50, 90, 50)}, 1, 200},           // backward from the start
    };
    for (Case& c : cases) {
        d.qxmergeHorLineXY(c.lines);
        ASSERT_EQ(c.lines.size(), c.kept);
        if (c.kept) {
            EXPECT_EQ(c.lines[0].ptEnd.x, c.firstEndX);
        }
    }
    // The scale shortens the gaps and lengths; vertical chains use x across and y along.
    d.m_dScale = 0.5;
    Lines ver = {Line(40, 0, 40, 40), Line(41, 60, 41, 100)};
    d.qxmergeVerLineXY(ver);  // gap 20 >= trunc(30 x 0.5): not joined; both 40 > 30, kept
    EXPECT_EQ(ver.size(), 2u);
    d.m_dScale = 1.0;
    d.qxmergeVerLineXY(ver);
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(ver[0].ptStart.y, 0);
    EXPECT_EQ(ver[0].ptEnd.y, 100);

    Lines link = {Line(0, 10, 100, 10), Line(120, 12, 200, 12)};
    d.LinkHorLine(link);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].nLength, 200 * 200 + 2 * 2);
}

TEST(FrameLines, OverlapMerging) {
    CQXLineDetector d;
    // B lies 10 below A: passed over, not a stop; C merges into A across it.  B merged nothing and
    // is kept; D, beside A on its row without overlapping, is kept too.
    Lines hor = {Line(0, 100, 100, 100), Line(0, 110, 100, 110), Line(50, 105, 150, 105), Line(300, 101, 400, 101)};
    Lines none;
    d.qxMergeLine(hor, none, true);
    ASSERT_EQ(hor.size(), 3u);
    EXPECT_EQ(hor[0].ptStart.x, 0);
    EXPECT_EQ(hor[0].ptEnd.x, 150);
    EXPECT_EQ(hor[0].ptStart.y, 102);
    EXPECT_EQ(hor[0].ptEnd.y, 102);
    EXPECT_EQ(hor[1].ptStart.y, 110);
    EXPECT_EQ(hor[2].ptStart.x, 300);
    // Vertical lines use 29 / 30 on x and overlap along y.
    Lines ver = {Line(10, 0, 10, 100), Line(35, 50, 35, 150)};
    d.qxMergeLine(none, ver, false);
    ASSERT_EQ(ver.size(), 1u);
    EXPECT_EQ(ver[0].ptStart.y, 0);
    EXPECT_EQ(ver[0].ptEnd.y, 150);
    EXPECT_EQ(ver[0].ptStart.x, 22);
    Lines empty;
    d.qxMergeLine(empty, none, true);
    EXPECT_TRUE(empty.empty());

    // Business-card merging bridges gaps shorter than `gap`.
    Lines pieces = {Line(0, 200, 100, 200), Line(130, 204, 250, 204)};
    d.qxBusinessCardMergeLine(pieces, none, true, 40);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].ptEnd.x, 250);
    Lines apart = {Line(0, 200, 100, 200), Line(150, 204, 250, 204)};
    d.qxBusinessCardMergeLine(apart, none, true, 40);
    EXPECT_EQ(apart.size(), 2u);
}

TEST(FrameLines, PairwiseMergingWithAngle) {
    CQXLineDetector d;
    Lines hor = {Line(120, 52, 300, 52), Line(0, 50, 100, 50), Line(0, 90, 100, 90)};
    Lines none;
    d.qxMergeLineWithAngle(hor, none, true);
    ASSERT_EQ(hor.size(), 2u);
    // Sorted by x1; the shorter first line takes the longer one's end and angle.
    EXPECT_EQ(hor[0].ptStart.x, 0);
    EXPECT_EQ(hor[0].ptEnd.x, 300);
    EXPECT_EQ(hor[0].nLength, SegmentLength(hor[0].ptStart, hor[0].ptEnd));
    LIINE_INFO steep = Line(0, 50, 100, 44);
    LIINE_INFO flat = Line(120, 50, 200, 50);
    EXPECT_FALSE(d.qxIsMerge(steep, flat, true));  // 3 degrees apart
}

TEST(FrameLines, ZoomAndEnhancement) {
    CQXLineDetector d;
    std::vector<unsigned char> src(8 * 6);
    std::vector<unsigned char*> srcRows(6);
    for (int y = 0; y < 6; ++y) {
        srcRows[y] = &src[y * 8];
        for (int x = 0; x < 8; ++x) src[y * 8 + x] = static_cast<unsigned char>(10 * x + y);
    }
    std::vector<unsigned char> dst(4 * 3, 0);
    std::vector<unsigned char*> dstRows = {&dst[0], &dst[4], &dst[8]};
    EXPECT_EQ(d.qxzoomGrayImg(srcRows.data(), 8, 6, dstRows.data(), 0.5, 0.5, false), 1);
    // Source position (x + 0.5) x 2 - 0.5 truncated: columns 0, 2, 4, 6; rows 0, 2, 4.
    EXPECT_EQ(dst[0], 0);
    EXPECT_EQ(dst[1], 20);
    EXPECT_EQ(dst[4 + 3], 60 + 2);
    EXPECT_EQ(d.qxzoomGrayImg(srcRows.data(), 8, 6, dstRows.data(), 0.5, 0.5, true), 1);
    EXPECT_EQ(dst[1], 25);  // halfway between columns 2 and 3 (and rows 0 and 1), truncated

    // Enhancement: border unchanged, a strong edge clamps at 255.
    std::vector<unsigned char> img(5 * 5, 100);
    for (int y = 0; y < 5; ++y) img[y * 5 + 2] = img[y * 5 + 3] = img[y * 5 + 4] = 250;
    std::vector<unsigned char*> rows(5);
    for (int y = 0; y < 5; ++y) rows[y] = &img[y * 5];
    const std::vector<unsigned char> before = img;
    d.qxGrayEnhance(rows.data(), 5, 5, 1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(img[i], before[i]);
        EXPECT_EQ(img[20 + i], before[20 + i]);
        EXPECT_EQ(img[i * 5], before[i * 5]);
        EXPECT_EQ(img[i * 5 + 4], before[i * 5 + 4]);
    }
    EXPECT_EQ(img[2 * 5 + 2], 255);  // 250 + (250 x 4) - (100 + 2 x 250 + 100) > 255
    EXPECT_EQ(img[2 * 5 + 1], 255);
    d.qxGrayEnhance(rows.data(), 5, 5, 7);  // other modes change nothing
    d.qxGrayEnhance(rows.data(), 2, 5, 1);
}

TEST(FrameLines, FrameLinesOfAZoomedImageComeBackInImageCoordinates) {
    // A card with straight sides: left and right vertical, top and bottom horizontal.
    const double corners[4][2] = {{150, 100}, {749, 100}, {150, 479}, {749, 479}};
    CRawImage card = testsupport::RenderCardPhoto(900, 600, 8, 600, 380, corners);
    ASSERT_FALSE(card.IsEmpty());
    CQXLineDetector d;
    Lines hor, ver;
    d.qxlsdFrameLine(card.m_ppRows, 900, 600, 0.5, hor, ver);
    ASSERT_GE(hor.size(), 2u);
    ASSERT_GE(ver.size(), 2u);
    EXPECT_TRUE(std::is_sorted(hor.begin(), hor.end(), sort_hor_line));
    EXPECT_TRUE(std::is_sorted(ver.begin(), ver.end(), sort_ver_line));
    // Each side is found within a few pixels of the card's border, in image coordinates.
    auto near = [](const Lines& lines, bool vertical, int position) {
        for (const LIINE_INFO& l : lines) {
            const int64_t a = vertical ? l.ptStart.x : l.ptStart.y, b = vertical ? l.ptEnd.x : l.ptEnd.y;
            if (std::llabs(a - position) <= 4 && std::llabs(b - position) <= 4) return true;
        }
        return false;
    };
    EXPECT_TRUE(near(ver, true, 150));
    EXPECT_TRUE(near(ver, true, 750));
    EXPECT_TRUE(near(hor, false, 100));
    EXPECT_TRUE(near(hor, false, 480));
    for (const LIINE_INFO& l : hor) EXPECT_LE(l.ptStart.x, l.ptEnd.x);
    for (const LIINE_INFO& l : ver) EXPECT_LE(l.ptStart.y, l.ptEnd.y);

    // Mapping back: min(trunc(x / 0.5 + 1.5), width - 1) of the zoomed image's lines.
    std::vector<unsigned char> zoomed(450 * 300);
    std::vector<unsigned char*> zoomRows(300);
    for (int y = 0; y < 300; ++y) zoomRows[y] = &zoomed[y * 450];
    d.qxzoomGrayImg(card.m_ppRows, 900, 600, zoomRows.data(), 0.5, 0.5, false);
    Lines zh, zv;
    d.qxdetectLineBasedLsd(zoomRows.data(), 450, 300, zh, zv);
    ASSERT_EQ(zv.size(), ver.size());
    std::sort(zv.begin(), zv.end(), sort_ver_line);
    for (size_t i = 0; i < zv.size(); ++i) {
        EXPECT_EQ(ver[i].ptStart.x, std::min<int64_t>(zv[i].ptStart.x * 2 + 1, 899));
        EXPECT_EQ(ver[i].ptEnd.y, std::min<int64_t>(zv[i].ptEnd.y * 2 + 1, 599));
    }
    // A blank image has no lines.
    CRawImage blank;
    ASSERT_TRUE(blank.Init(200, 100, 8, 300));
    d.qxlsdFrameLine(blank.m_ppRows, 200, 100, 0.5, hor, ver);
    EXPECT_TRUE(hor.empty());
    EXPECT_TRUE(ver.empty());
}

}  // namespace
