// The image tool's projections and component lists against a plain per-pixel computation on
// random bitmaps, and the tool's documented edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/flow/ImageTool.h"

namespace {

using libRURuzuKernal::CImageTool;
using libRURuzuKernal::CLocateInfo;
using libRURuzuKernal::ZQ_PROJINFO;

// Draws one random value per pixel, row by row, from a generator taken by reference, so each
// bitmap depends on all draws before it. A fixed seed repeats the whole run, and adding or moving
// a draw changes every later round. Setpointcolor takes the row first, then the column.
CRawImage RandomBitmap(std::mt19937& random, int width, int height, double density) {
    CRawImage image;
    image.Init(width, height, 1, 300);
    std::bernoulli_distribution ink(density);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(random)) image.Setpointcolor(y, x, true);
    return image;
}

// Reads one pixel of a packed 1-bit row whose leftmost pixel is the highest bit: x = 10 is byte 1,
// shifted down by 5. There is no range check, so callers must keep x and y inside the image.
bool Black(const CRawImage& image, int64_t x, int64_t y) {
    return (image.m_ppRows[y][x / 8] >> (7 - x % 8)) & 1;
}

// Points are written as (x, y) and swapped here, because Setpointcolor wants (row, column).
void SetBlack(CRawImage& image, std::initializer_list<std::pair<int, int>> points) {
    for (const auto& p : points) image.Setpointcolor(p.second, p.first, true);
}

// Component boxes by union-find over pixels (one-based relative to the region, last column and
// row included), sorted by left then right.
std::vector<tagRECT> ReferenceComponents(const CRawImage& image, const tagRECT& r, bool eight) {
    // Right and bottom are exclusive here, so the region holds w * h pixels, numbered j * w + i.
    const int w = static_cast<int>(r.right - r.left), h = static_cast<int>(r.bottom - r.top);
    std::vector<int> parent(static_cast<size_t>(w * h));
    // Each pixel starts as the root of its own set.
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Climbs to the root and shortens the path on the way by pointing each visited pixel at its
    // grandparent.
    auto find = [&](int a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    // The limits are those of the region, not of the image, so ink outside the region can't join
    // two components inside it. They are tested first because Black reads without a check.
    auto ink = [&](int i, int j) {
        return i >= 0 && j >= 0 && i < w && j < h && Black(image, r.left + i, r.top + j);
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            if (!ink(i, j)) continue;
            // Only neighbours already passed in scan order are listed, since a link to a later
            // pixel is made when the scan gets there. The first two give four-way connectivity;
            // the two upper diagonals complete eight-way.
            const int neighbours[4][2] = {{-1, 0}, {0, -1}, {-1, -1}, {1, -1}};
            for (int n = 0; n < (eight ? 4 : 2); ++n)
                if (ink(i + neighbours[n][0], j + neighbours[n][1]))
                    parent[find(j * w + i)] = find((j + neighbours[n][1]) * w + i + neighbours[n][0]);
        }
    // The extreme start values let a component's first pixel set all four sides. Entries that are
    // not roots keep them, but their count stays 0 and the size test below drops them.
    std::vector<tagRECT> boxes(static_cast<size_t>(w * h), tagRECT{INT64_MAX, INT64_MAX, -1, -1});
    std::vector<int> counts(static_cast<size_t>(w * h), 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Boxes need a second pass: a root found during the first one could still be merged
            // into another.
            if (!ink(i, j)) continue;
            const int root = find(j * w + i);
            tagRECT& b = boxes[root];
            // The + 1 makes the box one-based, with its last column included: a single pixel in
            // the region's first column has left 1 and right 1.
            b.left = std::min<int64_t>(b.left, i + 1);
            b.top = std::min<int64_t>(b.top, j + 1);
            b.right = std::max<int64_t>(b.right, i + 1);
            b.bottom = std::max<int64_t>(b.bottom, j + 1);
            ++counts[root];
        }
    std::vector<tagRECT> out;
    // A component needs at least five pixels to be listed, the same limit the tool is expected to
    // apply.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (counts[i] >= 5) out.push_back(boxes[i]);
    // All four sides take part, so boxes that tie on left and right still have one fixed order and
    // the lists can be compared entry by entry.
    std::sort(out.begin(), out.end(), [](const tagRECT& a, const tagRECT& b) {
        return a.left != b.left ? a.left < b.left
               : a.right != b.right ? a.right < b.right
               : a.top != b.top ? a.top < b.top
                                : a.bottom < b.bottom;
    });
    return out;
}

// Works on a copy, leaving the tool's own list in its order for the later CompareCcInfo check. The
// order must match the one in ReferenceComponents.
std::vector<tagRECT> Sorted(std::vector<tagRECT> boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const tagRECT& a, const tagRECT& b) {
        return a.left != b.left ? a.left < b.left
               : a.right != b.right ? a.right < b.right
               : a.top != b.top ? a.top < b.top
                                : a.bottom < b.bottom;
    });
    return boxes;
}

// Compares position by position, so both lists must already be in the same order.
bool SameBoxes(const std::vector<tagRECT>& a, const std::vector<tagRECT>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

TEST(ImageToolProjection, RowAndColumnProjectionsAgreeWithPerPixelCounts) {
    std::mt19937 random(2601);
    const CImageTool tool;
    for (int round = 0; round < 60; ++round) {
        const int width = 1 + static_cast<int>(random() % 70), height = 1 + static_cast<int>(random() % 40);
        const CRawImage image = RandomBitmap(random, width, height, round % 3 == 0 ? 0.05 : 0.4);
        // Random rectangles inside the image, including spans inside one byte.
        tagRECT r;
        // Left may equal width; the next line then takes a remainder by 1 and gives right = left,
        // an empty span that the tool must also handle.
        r.left = random() % (width + 1);
        r.right = r.left + random() % (width - r.left + 1);
        // Every fourth round narrows the span to one to three columns, cut off at the image's
        // edge, to reach start and end masks that fall in the same byte.
        if (round % 4 == 0) r.right = std::min<int64_t>(r.left + 1 + random() % 3, width);
        r.top = random() % height;
        // At least one row is kept, and bottom never exceeds height.
        r.bottom = r.top + 1 + random() % (height - r.top);

        std::vector<ZQ_PROJINFO> rows(static_cast<size_t>(r.bottom - r.top));
        tool.HGetProjInfo(image, rows.data(), &r);
        for (int64_t y = r.top; y < r.bottom; ++y) {
            int count = 0, first = -1, last = -1;
            for (int64_t x = r.left; x < r.right; ++x)
                if (Black(image, x, y)) {
                    ++count;
                    if (first < 0) first = static_cast<int>(x);
                    last = static_cast<int>(x);
                }
            const ZQ_PROJINFO& e = rows[y - r.top];
            ASSERT_EQ(e.nCount, count) << "row " << y << " round " << round;
            // Positions are image columns, not offsets in the rectangle. The end is one past the
            // last ink pixel, and a row without ink has start and end both at the rectangle's
            // left.
            ASSERT_EQ(e.nStart, count ? first : r.left);
            ASSERT_EQ(e.nEnd, count ? last + 1 : r.left);
        }

        // An empty span still gets one entry, so the tool is handed a real buffer.
        std::vector<ZQ_PROJINFO> columns(static_cast<size_t>(std::max<int64_t>(r.right - r.left, 1)));
        tool.VGetProjInfo(image.m_ppRows, width, height, columns.data(), &r);
        // The column projection covers one row above the rectangle and goes on through row bottom
        // + 1, within the image. Top 5 and bottom 10 in a 40-row image count rows 4 to 11, both
        // included.
        const int64_t from = std::max<int64_t>(r.top - 1, 0), to = std::min<int64_t>(r.bottom + 1, height - 1);
        for (int64_t x = r.left; x < r.right; ++x) {
            int count = 0, first = -1, last = -1;
            for (int64_t y = from; y <= to; ++y)
                if (Black(image, x, y)) {
                    ++count;
                    if (first < 0) first = static_cast<int>(y);
                    last = static_cast<int>(y);
                }
            const ZQ_PROJINFO& e = columns[x - r.left];
            ASSERT_EQ(e.nCount, count) << "column " << x << " round " << round;
            ASSERT_EQ(e.nStart, count ? first : r.top);
            // Unlike the row projection, the end here is the last ink row itself, not one past it.
            ASSERT_EQ(e.nEnd, count ? last : r.top);
        }
    }
}

TEST(ImageToolProjection, OutsideRectanglesWriteNothingAndAveragesFollowTheirRules) {
    const CImageTool tool;
    CRawImage image;
    image.Init(16, 4, 1, 300);
    SetBlack(image, {{3, 0}, {4, 0}, {5, 0}, {3, 1}});
    // A count of -7 can't come from counting, so any entry written by a refused call shows up.
    ZQ_PROJINFO sentinel{-7, -7, -7};
    std::vector<ZQ_PROJINFO> proj(4, sentinel);
    // The first rectangle is one column wider than the 16-pixel image; the second has its top
    // below its bottom.
    const tagRECT outside{0, 0, 17, 2}, inverted{0, 3, 8, 2};
    tool.HGetProjInfo(image, proj.data(), &outside);
    tool.HGetProjInfo(image, proj.data(), &inverted);
    tool.VGetProjInfo(image.m_ppRows, 16, 4, proj.data(), &outside);
    for (const ZQ_PROJINFO& e : proj) EXPECT_EQ(e.nCount, -7);

    // A span of 3 columns inside one byte counts at most 3 pixels.
    const tagRECT span{3, 0, 6, 1};
    tool.HGetProjInfo(image, proj.data(), &span);
    EXPECT_EQ(proj[0].nCount, 3);
    EXPECT_EQ(proj[0].nStart, 3);
    EXPECT_EQ(proj[0].nEnd, 6);

    const ZQ_PROJINFO counts[4] = {{4, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(tool.GetAverageProj(0, 3, counts), 1);    // 6 / 4
    EXPECT_EQ(tool.GetAverageProjEx(0, 3, counts), 3);  // (4 + 2) / 2
    // A start beyond the end gives 0.
    EXPECT_EQ(tool.GetAverageProj(2, 1, counts), 0);
    // The only entry in this range is zero, so there is nothing to average and the result is 0.
    EXPECT_EQ(tool.GetAverageProjEx(1, 1, counts), 0);
}

TEST(ImageToolComponents, FloodFillAgreesWithUnionFindOnRandomBitmaps) {
    std::mt19937 random(2602);
    const CImageTool tool;
    for (int round = 0; round < 40; ++round) {
        const int width = 8 + static_cast<int>(random() % 60), height = 8 + static_cast<int>(random() % 40);
        const CRawImage image = RandomBitmap(random, width, height, 0.3 + 0.05 * (round % 5));
        tagRECT region;
        // Both sides are at least 8, so the halves are never zero and the region starts in the
        // upper left part of the image, with at least one row and column left.
        region.left = random() % (width / 2);
        region.top = random() % (height / 2);
        region.right = region.left + 1 + random() % (width - region.left);
        region.bottom = region.top + 1 + random() % (height - region.top);
        for (int connectivity : {1, 2}) {
            CLocateInfo info;
            const bool unsorted = false;
            ASSERT_TRUE(tool.GetConnectedComponent(info, image, region, unsorted, connectivity));
            // Connectivity 1 is checked against four-way joining and 2 against eight-way.
            EXPECT_TRUE(SameBoxes(Sorted(info.vecRect), ReferenceComponents(image, region, connectivity == 2)))
                << "round " << round << " connectivity " << connectivity;
            // The tool's own order is checked apart, because Sorted hides it from the comparison
            // above.
            EXPECT_TRUE(std::is_sorted(info.vecRect.begin(), info.vecRect.end(), CImageTool::CompareCcInfo));
        }
    }
}

TEST(ImageToolComponents, SmallComponentsStaircasesAndOneBasedBoxes) {
    const CImageTool tool;
    CRawImage image;
    image.Init(20, 10, 1, 300);
    SetBlack(image, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});                          // 4 pixels: dropped
    SetBlack(image, {{10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 5}, {15, 6}});  // diagonal staircase
    const bool unsorted = false;
    CLocateInfo info;
    // With four-way joining each stair pixel stands alone, so nothing in the image reaches five
    // pixels.
    EXPECT_TRUE(tool.GetConnectedComponent(info, image, {0, 0, 20, 10}, unsorted, 1));
    EXPECT_TRUE(info.vecRect.empty());
    ASSERT_TRUE(tool.GetConnectedComponent(info, image, {10, 1, 20, 10}, unsorted, 2));
    ASSERT_EQ(info.vecRect.size(), 1u);
    // Boxes are relative to the region's corner (10, 1): the first stair pixel becomes (1, 1) and
    // the last, (15, 6), becomes (6, 6).
    EXPECT_EQ(info.vecRect[0].left, 1);
    EXPECT_EQ(info.vecRect[0].top, 1);
    EXPECT_EQ(info.vecRect[0].right, 6);
    EXPECT_EQ(info.vecRect[0].bottom, 6);
    // Filler entries show whether the refused call below touches the list.
    info.vecRect.assign(3, tagRECT{});
    // A region of zero width is refused and the old list stays, so the return value must be
    // checked before the boxes are used.
    EXPECT_FALSE(tool.GetConnectedComponent(info, image, {5, 5, 5, 9}, unsorted, 2));
    EXPECT_EQ(info.vecRect.size(), 3u);
}

TEST(ImageToolComponents, ImageWideListsAndTheBorderFilter) {
    const CImageTool tool;
    CRawImage image;
    image.Init(200, 200, 1, 300);
    for (int y = 50; y < 70; ++y)
        for (int x = 50; x < 60; ++x) image.Setpointcolor(y, x, true);  // a character-like block
    for (int y = 2; y < 30; ++y)
        for (int x = 100; x < 108; ++x) image.Setpointcolor(y, x, true);  // touching the top border zone
    CLocateInfo info;
    const bool unsorted = false;
    EXPECT_EQ(tool.GetConnectedComponentEx(info, image, tagRECT(), unsorted, 0), 1);
    EXPECT_EQ(info.vecRect.size(), 2u);
    EXPECT_EQ(tool.GetConnectedComponentRawImage(info, image), 1);
    // Still two, not four: the call replaces the earlier list instead of adding to it.
    EXPECT_EQ(info.vecRect.size(), 2u);

    std::vector<tagRECT> kept;
    // The filter erases ink from the image it is given, so this call gets a copy. With a last
    // argument of 1 both blocks are kept; with 0, below, the border test applies.
    CRawImage all(image);
    EXPECT_EQ(tool.GetConnectedComponentEx(all, tagRECT(), kept, 1), 1);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(tool.GetConnectedComponentEx(image, tagRECT(), kept, 0), 1);
    ASSERT_EQ(kept.size(), 1u);
    // This is the block's own first column, so these boxes are zero-based; a one-based box would
    // start at 51.
    EXPECT_EQ(kept[0].left, 50);
    EXPECT_FALSE(Black(image, 104, 10));  // the rejected component was erased
    EXPECT_TRUE(Black(image, 55, 60));    // the kept one stays

    // GetAccurentVecPos applies the same tests to a given list and erases the rejected boxes.
    std::vector<tagRECT> boxes = {kept[0], tagRECT{0, 0, 5, 5}};
    image.Setpointcolor(1, 1, true);
    // The list is shortened in place: the block's box passes again and the small corner box goes.
    EXPECT_EQ(tool.GetAccurentVecPos(image, boxes), 1);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST(ImageToolTextLines, WordLineBandsFromCharacterBoxes) {
    const CImageTool tool;
    CRawImage image;
    image.Init(400, 100, 8, 300);
    std::vector<tagRECT> boxes;
    // Ten boxes 25 wide and 30 apart, leaving gaps of 5 columns, all on rows 20 to 50.
    for (int i = 0; i < 10; ++i) boxes.push_back({10 + 30 * i, 20, 35 + 30 * i, 50});
    std::vector<tagRECT> lines;
    EXPECT_EQ(tool.CalWordLinePos(image, boxes, lines), 1);
    ASSERT_EQ(lines.size(), 1u);
    // The band runs over the full image width, 0 to 399, although the boxes span only 10 to 305.
    EXPECT_EQ(lines[0].left, 0);
    EXPECT_EQ(lines[0].right, 399);
    EXPECT_GE(lines[0].top, 20);
    EXPECT_LE(lines[0].bottom, 50);

    // A band that stays up to the last row is not reported.
    lines.clear();
    double profile[5] = {0, 3, 3, 3, 3};
    tool.CalWordLinePos(profile, 5, 50, lines);
    EXPECT_TRUE(lines.empty());
}

TEST(ImageToolTextLines, CurrentTextLineTakesTheLongestCloseRun) {
    const CImageTool tool;
    std::vector<tagRECT> boxes = {{0, 0, 10, 5},      // above the area: dropped
                                  {10, 20, 20, 40},   {24, 20, 34, 40}, {38, 20, 48, 40},  // a run of three
                                  {200, 20, 210, 40},  // alone
                                  {10, 80, 20, 95}};   // below: stays
    tagRECT area{0, 15, 300, 45};
    std::vector<std::vector<tagRECT>> lines;
    // Area and boxes are both changed. Gaps of 4 columns join the first three boxes, while 152
    // columns part them from the fourth. Area shrinks sideways to the run, 10 to 48, and the boxes
    // above and within it leave the list, including the lone one that was not chosen.
    EXPECT_TRUE(tool.CalCurTextLine(area, boxes, lines));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 3u);
    EXPECT_EQ(area.left, 10);
    EXPECT_EQ(area.right, 48);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].top, 80);
    tagRECT flat{0, 10, 100, 12};
    EXPECT_FALSE(tool.CalCurTextLine(flat, boxes, lines));
    // A failed call can leave an empty run at the end of lines, so callers should go by the return
    // value and not by the number of runs.
    EXPECT_TRUE(lines.back().empty());
    // Between these 10-pixel boxes a gap of 12 columns still counts as near, and 13 does not.
    EXPECT_TRUE(CImageTool::IsValidNNC({0, 0, 10, 10}, {22, 0, 30, 10}));
    EXPECT_FALSE(CImageTool::IsValidNNC({0, 0, 10, 10}, {23, 0, 30, 10}));
    EXPECT_EQ(CImageTool::mid(5, 1, 3), 3);
}

TEST(ImageToolStatistics, BlockAndLineStatisticsAgreeWithDirectSums) {
    std::mt19937 random(2603);
    CRawImage grey;
    grey.Init(30, 20, 8, 300);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) grey.m_ppRows[y][x] = static_cast<unsigned char>(random() % 256);
    const CImageTool tool;
    double sum = 0, squares = 0;
    for (int y = 4; y < 12; ++y)
        for (int x = 3; x < 13; ++x) {
            sum += grey.m_ppRows[y][x];
            squares += grey.m_ppRows[y][x] * grey.m_ppRows[y][x];
        }
    // The block is 10 wide and 8 high, hence 80 pixels. The absolute value keeps a tiny negative
    // rounding error out of the square root.
    const double mean = sum / 80, sd = std::sqrt(std::fabs(squares / 80 - mean * mean));
    float m = -1, s = -1, mEx = -1, sEx = -1;
    tool.HistogramAnalysis(grey.m_ppRows, 3, 4, 10, 8, m, s);
    // This form takes the flat pixel buffer and its row length instead of row pointers, and must
    // give the same figures.
    tool.HistogramAnalysisEx(grey.m_pBits, 3, 4, 10, 8, grey.m_nRowBytes, mEx, sEx);
    EXPECT_NEAR(m, mean, 1e-3);
    EXPECT_NEAR(s, sd, 1e-2);
    EXPECT_FLOAT_EQ(mEx, m);
    EXPECT_FLOAT_EQ(sEx, s);
    float untouched = 42;
    // A width of 0, and below a line that starts and ends at column 5, leave the output as it was,
    // so callers must set it beforehand.
    tool.HistogramAnalysisAverage(grey.m_ppRows, 3, 4, 0, 8, untouched);
    tool.LineAnalysisAverage(grey.m_ppRows, 2, 5, 5, untouched);
    EXPECT_EQ(untouched, 42);
    float lineMean = 0, lineVar = 0;
    // The last column is included, so columns 5 to 9 are five pixels. The second result is the
    // variance, not its root as in the block statistics.
    tool.LineAnalysis(grey.m_ppRows, 2, 5, 9, lineMean, lineVar);
    double ls = 0, lq = 0;
    for (int x = 5; x <= 9; ++x) {
        ls += grey.m_ppRows[2][x];
        lq += grey.m_ppRows[2][x] * grey.m_ppRows[2][x];
    }
    EXPECT_NEAR(lineMean, ls / 5, 1e-3);
    EXPECT_NEAR(lineVar, lq / 5 - (ls / 5) * (ls / 5), 0.1);
}

TEST(ImageToolDrawing, BordersStayInsideTheImage) {
    const CImageTool tool;
    CRawImage colour;
    colour.Init(10, 8, 24, 300);
    // Right and bottom are exclusive, so a rectangle reaching 10 by 8 just fits and its last pixel
    // is (9, 7). The colour's low byte is red, which is stored third in each pixel.
    tool.DrawRegionBorder(colour, tagRECT{2, 1, 10, 8}, 0x0000FFul);
    EXPECT_EQ(colour.m_ppRows[1][2 * 3 + 2], 0xFF);  // red channel of (2, 1)
    EXPECT_EQ(colour.m_ppRows[7][9 * 3 + 2], 0xFF);  // bottom-right corner pixel
    // One column too wide means the whole border is left out, not clipped.
    tool.DrawRegionBorder(colour, tagRECT{0, 0, 11, 8}, 0x00FF00ul);  // outside: nothing
    EXPECT_EQ(colour.m_ppRows[0][1], 0);
    tool.DrawLine(colour, {0, 0}, {9, 0}, 0xFF0000ul);  // row 0 is never drawn
    EXPECT_EQ(colour.m_ppRows[0][3], 0);
    tool.DrawRegionBorder(colour, std::vector<tagPOINT>{{1, 1}, {8, 1}, {8, 6}}, 0xFF0000ul);
    // Pixel (4, 1) lies on the side between the first two points. The red border drawn earlier
    // left its blue byte at 0, so 0xFF here comes from this call.
    EXPECT_EQ(colour.m_ppRows[1][4 * 3], 0xFF);
}

}  // namespace
