/*
 * Checks the projection, drawing and statistics helpers of CIPImageTool on small made images whose
 * answers can be counted by hand, then the layout judge on rendered cards and a made stroke. The
 * random rectangles come from a fixed seed, so a failing one comes back on the next run. In the
 * layout tests 0 stands for horizontal text and 1 for vertical.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "IPRecogFixture.h"
#include "RenderedCard.h"
#include "TestSupport.h"
#include "ipapi/IPImageTool.h"

namespace {

TEST(IPImageTool, ByteTables) {
    CIPImageTool tool;
    // 0x10 is 00010000 in bits: three clear bits before the set one and four after it.
    EXPECT_EQ(CIPImageTool::m_LeftBlank[0x10], 3);
    EXPECT_EQ(CIPImageTool::m_RightBlank[0x10], 4);
    EXPECT_EQ(CIPImageTool::m_NumOfBlackDot[0xFF], 8);
    // A byte without a set bit gives 0 here, not 8, so this table alone does not mark a byte as
    // blank.
    EXPECT_EQ(CIPImageTool::m_LeftBlank[0], 0);
    EXPECT_EQ(CIPImageTool::m_RightBlank[0x80], 7);
}

// The byte-wise row projection against a pixel-by-pixel reference over random rectangles.
TEST(IPImageTool, RowProjectionMatchesPixelCount) {
    std::mt19937 rng(3);
    // A width of 45 is not a multiple of 8, so rectangles can end inside the last, partly used
    // byte. About one pixel in five is black.
    CRawImage image = testsupport::MakeImage(45, 30, 1, [&](int, int, int) { return rng() % 5 == 0; });
    ZQ_PROJINFO one[1];
    // The two black pixels lie in different bytes. The end is one past the last black pixel, so
    // pixel 12 gives 13.
    CRawImage row = testsupport::MakeImage(16, 1, 1, [](int x, int, int) { return x == 3 || x == 12; });
    tagRECT rect{0, 0, 16, 1};
    CIPImageTool::HGetProjInfo(row, one, &rect);
    EXPECT_EQ(one[0].count, 2);
    EXPECT_EQ(one[0].start, 3);
    EXPECT_EQ(one[0].end, 13);

    for (int trial = 0; trial < 300; ++trial) {
        // Left may equal the width: 45 leaves rng() % 1 = 0, so right is 45 too and the rectangle
        // has no columns. Such empty rectangles are part of the check; the rows below always
        // number at least one.
        const int left = int(rng() % 46), right = left + int(rng() % (46 - left));
        const int top = int(rng() % 30), bottom = top + 1 + int(rng() % (30 - top));
        tagRECT r{left, top, right, bottom};
        std::vector<ZQ_PROJINFO> entries(size_t(bottom - top));
        CIPImageTool::HGetProjInfo(image, entries.data(), &r);
        for (int y = top; y < bottom; ++y) {
            // A row without black pixels keeps count 0 with start and end both at the rectangle's
            // left edge.
            ZQ_PROJINFO expected{0, left, left};
            for (int x = left; x < right; ++x) {
                if (!testsupport::Black(image, x, y)) continue;
                // The count is tested before it grows, so start is set at the first black pixel
                // only, while end moves on with each one.
                if (!expected.count++) expected.start = x;
                expected.end = x + 1;
            }
            const ZQ_PROJINFO& got = entries[size_t(y - top)];
            ASSERT_EQ(got.count, expected.count) << left << " " << right << " row " << y;
            ASSERT_EQ(got.start, expected.start);
            ASSERT_EQ(got.end, expected.end);
        }
    }
    // Outside the image nothing is written.
    ZQ_PROJINFO untouched[2] = {{7, 7, 7}, {7, 7, 7}};
    // The right edge of 46 is one beyond the image's 45 columns; the rectangle is refused rather
    // than clipped.
    tagRECT outside{0, 0, 46, 2};
    CIPImageTool::HGetProjInfo(image, untouched, &outside);
    EXPECT_EQ(untouched[0].count, 7);
}

TEST(IPImageTool, ColumnProjectionReachesOneRowBeyond) {
    // The black pixels sit in rows 3 and 6, while the rectangle covers rows 4 and 5. Both are
    // still counted, one just above the top and one at the bottom edge, and the end comes out as
    // 6, not 7. The empty column 1 keeps the rectangle's top, 4, as its start.
    CRawImage image = testsupport::MakeImage(8, 10, 1, [](int x, int y, int) { return x == 2 && (y == 3 || y == 6); });
    std::vector<ZQ_PROJINFO> entries(4);
    tagRECT rect{0, 4, 4, 6};
    CIPImageTool::VGetProjInfo(image.m_ppRows, 8, 10, entries.data(), &rect);
    EXPECT_EQ(entries[2].count, 2);
    EXPECT_EQ(entries[2].start, 3);
    EXPECT_EQ(entries[2].end, 6);
    EXPECT_EQ(entries[1].count, 0);
    EXPECT_EQ(entries[1].start, 4);

    // The Ex average leaves out empty entries, (4 + 2) / 2 = 3, and gives 0 for a reversed range.
    // The plain one divides by all four entries, both ends included: 6 / 4 = 1 in whole numbers.
    const ZQ_PROJINFO counts[] = {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(CIPImageTool::GetAverageProjEx(0, 3, counts), 3);
    EXPECT_EQ(CIPImageTool::GetAverageProjEx(3, 2, counts), 0);
    EXPECT_EQ(CIPImageTool::GetAverageProj(0, 3, counts), 1);
    EXPECT_EQ(CIPJudgeLayMode::GetSortResult(counts, 0, 3, 0, 3), 3);
}

TEST(IPImageTool, DrawingAndStatistics) {
    CRawImage image = testsupport::MakeImage(20, 10, 8, [](int, int, int) { return 255; });
    // Drawing turns the 8-bit image into a 24-bit one in place. The colour has red in its low byte
    // but pixels are stored blue, green, red, so red is looked for in byte 2. The line is two rows
    // thick and stops before its end point.
    CIPImageTool::DrawLine(image, tagPOINT{0, 0}, tagPOINT{10, 0}, 0x0000FF);  // red
    ASSERT_EQ(image.m_nBitCount, 24);
    auto red = [&](int x, int y) {
        const unsigned char* p = image.m_ppRows[y] + 3 * x;
        return p[0] == 0 && p[1] == 0 && p[2] == 255;
    };
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(red(x, 0) && red(x, 1)) << x;
    EXPECT_FALSE(red(10, 0));
    EXPECT_FALSE(red(3, 2));

    CRawImage box = testsupport::MakeImage(20, 10, 1, [](int, int, int) { return 0; });
    CIPImageTool::DrawRegionBorder(box, tagRECT{2, 2, 8, 6}, 0x0000FF);
    ASSERT_EQ(box.m_nBitCount, 24);
    const unsigned char* corner = box.m_ppRows[6] + 3 * 8;
    EXPECT_EQ(corner[2], 255);  // white: the corner at (right, bottom) is left
    EXPECT_EQ(corner[1], 255);
    // Green is 0 in the red border and 255 in the white ground, so this one byte tells them apart.
    EXPECT_EQ(box.m_ppRows[2][3 * 2 + 1], 0);
    EXPECT_EQ(box.m_ppRows[6][3 * 7 + 1], 0);

    CRawImage bars = testsupport::MakeImage(4, 10, 8, [](int, int, int) { return 255; });
    // A bar is its bin's value plus one base pixel: 0 blackens row 9 alone, 3 blackens rows 6 to
    // 9, and 20 is cut off at the top row.
    CIPImageTool::DrawHistogram({0, 3, 20}, bars, 0, 1);
    EXPECT_EQ(bars.m_ppRows[9][0], 0);
    EXPECT_EQ(bars.m_ppRows[8][0], 255);
    EXPECT_EQ(bars.m_ppRows[6][1], 0);
    EXPECT_EQ(bars.m_ppRows[5][1], 255);
    EXPECT_EQ(bars.m_ppRows[0][2], 0);
    // Column 3 got no bar from the first call, so white at row 8 shows that this call drew none
    // there either.
    CIPImageTool::DrawHistogram({1, 1, 1, 1, 1}, bars, 0x808080, 0);  // more bins than columns
    EXPECT_EQ(bars.m_ppRows[8][3], 255);

    // Half the pixels are 10 and half 30: the mean is 20 and each pixel lies 10 from it.
    CRawImage grey = testsupport::MakeImage(4, 2, 8, [](int x, int, int) { return x < 2 ? 10 : 30; });
    float mean = -1, deviation = -1;
    CIPImageTool::HistogramAnalysis(grey.m_ppRows, 0, 0, 4, 2, &mean, &deviation);
    EXPECT_FLOAT_EQ(mean, 20.0f);
    EXPECT_FLOAT_EQ(deviation, 10.0f);
    // An area without columns has no mean, and the caller's value must be left as it was.
    mean = -1;
    CIPImageTool::HistogramAnalysis(grey.m_ppRows, 0, 0, 0, 2, &mean, &deviation);
    EXPECT_EQ(mean, -1);
}

// Rendered cards: horizontal as given, vertical after a quarter turn either way.
TEST(IPLayMode, RenderedCardsAndQuarterTurns) {
    int checked = 0;
    for (unsigned variant = 1; variant <= 8; ++variant) {
        testsupport::RenderedCard card = testsupport::RenderCard(variant);
        // The skip leaves the whole test, so the blank page at the end is not judged either.
        if (card.image.IsEmpty()) GTEST_SKIP() << "fonts not installed";
        CIPJudgeLayMode judge;
        EXPECT_EQ(judge.JudgeLayMode(card.image), 0) << variant;
        EXPECT_EQ(judge.JudgeLayMode(testsupport::TurnedCard(card.image, 1)), 1) << variant;
        EXPECT_EQ(judge.JudgeLayMode(testsupport::TurnedCard(card.image, 3)), 1) << variant;
        CRawImage colour;
        card.image.GrayToTrueColor(&colour);
        EXPECT_EQ(judge.JudgeLayMode(colour), 0) << variant;
        ++checked;
    }
    EXPECT_EQ(checked, 8);
    // Nothing to judge by: horizontal.
    CRawImage blank = testsupport::MakeImage(200, 120, 8, [](int, int, int) { return 255; });
    CIPJudgeLayMode judge;
    EXPECT_EQ(judge.JudgeLayMode(blank), 0);
}

// A steep one-pixel stroke (30 rows, 10 columns): R = 1 black pixel a row, C = 3 a column.
// From 300 rows up the margin is min(min(R, C) / 2, 40) = 0, so the columns' excess decides
// (vertical); below 300 rows the margin is 40, and without text lines the answer is horizontal.
TEST(IPLayMode, ProjectionMarginByHeight) {
    auto stroke = [](int height) {
        // Row 100 is black at x = 50 and row 129 at x = 59, so each of the ten columns holds three
        // black pixels.
        return testsupport::MakeImage(200, height, 1, [](int x, int y, int) {
            return y >= 100 && y < 130 && x == 50 + (y - 100) / 3;
        });
    };
    CIPJudgeLayMode judge;
    EXPECT_EQ(judge.JudgeLayMode(stroke(250)), 0);
    EXPECT_EQ(judge.JudgeLayMode(stroke(300)), 1);
    EXPECT_EQ(judge.JudgeLayMode(stroke(599)), 1);
}

}  // namespace
