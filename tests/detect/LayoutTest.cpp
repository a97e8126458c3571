// Layout analyser: labelling against an 8-connected oracle, size statistics, attribute codes,
// and whole analyses of synthetic block pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "detect/layout/AutoLayout.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using libIPLayout::CAutoLayout;
using libIPLayout::CBlock;
using libIPLayout::TextLineInfo;

namespace {

// Exercises the layout analyser at two levels. Whole pages drawn from solid boxes or rendered text
// go through Analyze, GetTextLine or SegmentChars, and the lines or rows left on the object are
// checked. Single steps run on blocks put into m_arrBlocks by hand, and there the test has to
// supply what earlier steps would have left: size limits, attribute codes and neighbour links.
// Blocks refer to each other by array index, with link[0] to the left, link[2] to the right and -1
// for no neighbour. In the lines, type 4 is horizontal, 5 vertical and 6 a single block.
struct Box {
    int x, y, w, h;
};

// A white page with solid black boxes.
CRawImage PageWith(int width, int height, const std::vector<Box>& boxes) {
    // Boxes are half-open: {10, 10, 5, 5} blackens columns 10 to 14, and the block found for it
    // has left 10 and right 15. Where boxes overlap the pixel is simply black.
    return testsupport::MakeImage(width, height, 1, [&](int x, int y, int) {
        for (const Box& b : boxes)
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return 1;
        return 0;
    });
}

// rows x cols boxes of size s, horizontal pitch s + gapX, vertical pitch s + gapY.
std::vector<Box> Grid(int rows, int cols, int s, int gapX, int gapY, int x0 = 20, int y0 = 20) {
    // Boxes are added row by row. Ten of size 20 with gap 10 have a pitch of 30, so a row spans 9
    // x 30 + 20 = 290 pixels, the width that the line tests expect.
    std::vector<Box> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) out.push_back({x0 + c * (s + gapX), y0 + r * (s + gapY), s, s});
    return out;
}

// Leaves out a one-pixel frame of the page; right and bottom are exclusive.
tagRECT Inner(const CRawImage& img) { return tagRECT{1, 1, img.m_nWidth - 1, img.m_nHeight - 1}; }

// The links have to be cleared after the zero initialisation, because an index of 0 would name the
// first block as a neighbour.
CBlock BlockOf(int w, int h, int pixels) {
    CBlock b{};
    b.rcBlock = tagRECT{0, 0, w, h};
    b.nPixelCount = pixels;
    for (auto& l : b.link) libIPLayout::ClearLink(l);
    return b;
}

int CountType(const std::vector<TextLineInfo>& lines, int type) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [type](const TextLineInfo& l) { return l.byLineType == type; }));
}

}  // namespace

#ifdef CARDIVEX_HAVE_OPENCV
TEST(LayoutBlocks, LabellingMatchesEightConnectedOracle) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        // A width of 157 is not a multiple of 8, so the last byte of each packed row is partly
        // used.
        CRawImage img = testsupport::RandomBinary(157, 93, 0.45, seed);
        // A component whose top is the area's last row is one row high and reported flat.
        for (int x = 0; x < img.m_nWidth; ++x) img.m_ppRows[img.m_nHeight - 1][x >> 3] &= ~(0x80 >> (x & 7));
        CAutoLayout layout;
        // The layout works on the image's own rows, so img has to stay alive while it is in use.
        layout.m_ppRows = img.m_ppRows;
        libIPLayout::CSimpleArrayTH<CBlock> blocks;
        ASSERT_EQ(layout.CalcConnectComponent(tagRECT{0, 0, img.m_nWidth, img.m_nHeight}, blocks), 1);
        // Multisets make the comparison independent of the order in which components are found,
        // and still count two components that share a box and a pixel count.
        std::multiset<std::tuple<int64_t, int64_t, int64_t, int64_t, int>> ours, oracle;
        for (int i = 0; i < blocks.GetSize(); ++i) {
            const tagRECT& r = blocks[i].rcBlock;
            ours.insert({r.left, r.top, r.right, r.bottom, blocks[i].nPixelCount});
        }
        // OpenCV takes non-zero pixels as foreground, hence 255 for black.
        cv::Mat m(img.m_nHeight, img.m_nWidth, CV_8U);
        for (int y = 0; y < img.m_nHeight; ++y)
            for (int x = 0; x < img.m_nWidth; ++x) m.at<uchar>(y, x) = testsupport::Black(img, x, y) ? 255 : 0;
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S);
        // Label 0 is the background, so components start at 1.
        for (int k = 1; k < n; ++k) {
            const int x = stats.at<int>(k, cv::CC_STAT_LEFT), y = stats.at<int>(k, cv::CC_STAT_TOP);
            const int w = stats.at<int>(k, cv::CC_STAT_WIDTH), h = stats.at<int>(k, cv::CC_STAT_HEIGHT);
            // Components whose box covers 15 pixels or fewer are not expected from the analyser: a
            // 5 x 3 box is left out, a 4 x 4 box counts.
            if (w * h > 15) oracle.insert({x, y, x + w, y + h, stats.at<int>(k, cv::CC_STAT_AREA)});
        }
        EXPECT_EQ(ours, oracle) << "seed " << seed;
    }
}
#endif

TEST(LayoutBlocks, CharacterFilterKeepsOnlyCharacterShapes) {
    // 5x5 square stays; 4x20 bar, 20x4 bar and 30x9 dash are dropped; so is a part covering more
    // than a third of the area's width, and a lone pixel.
    CRawImage img = PageWith(300, 120, {{10, 10, 5, 5}, {30, 10, 4, 20}, {50, 10, 20, 4}, {80, 10, 30, 9},
                                        {10, 60, 120, 30}, {200, 10, 1, 1}});
    CAutoLayout layout;
    layout.m_ppRows = img.m_ppRows;
    libIPLayout::CSimpleArrayTH<CBlock> blocks;
    // The area is the whole page, so the width limit is 300 / 3 = 100 pixels, which the 120-pixel
    // part exceeds.
    ASSERT_EQ(layout.CalcConnectComponent1(tagRECT{0, 0, 300, 120}, blocks), 1);
    ASSERT_EQ(blocks.GetSize(), 1);
    EXPECT_EQ(blocks[0].rcBlock.left, 10);
    EXPECT_EQ(blocks[0].rcBlock.right, 15);
    EXPECT_EQ(blocks[0].nPixelCount, 25);
    // Collection leaves the right-hand link empty; neighbours are looked up in a later step.
    EXPECT_EQ(blocks[0].link[2].nIndex, -1);
}

// With no blocks there is still one peak, of size 0, so that m_pPeaks[0] can be read after
// PeakValue.
TEST(LayoutBlocks, PeakValueOfUniformAndEmptyPages) {
    CAutoLayout layout;
    layout.PeakValue();
    EXPECT_EQ(layout.m_nPeakSize, 0);
    EXPECT_EQ(layout.m_nSmallSize, 0);
    EXPECT_EQ(layout.m_nBigSize, 0);
    ASSERT_EQ(layout.m_nPeakCount, 1);
    EXPECT_EQ(layout.m_pPeaks[0], 0);

    // A block's size is its larger side, so 18 x 22 counts as 22. With a single size on the page
    // the peak and both limits coincide.
    for (int i = 0; i < 12; ++i) layout.m_arrBlocks.Add(BlockOf(18, 22, 300));
    layout.PeakValue();
    EXPECT_EQ(layout.m_nPeakSize, 22);
    EXPECT_EQ(layout.m_nSmallSize, 22);
    EXPECT_EQ(layout.m_nBigSize, 22);
    for (int i = 0; i < layout.m_arrBlocks.GetSize(); ++i) {
        layout.SetAttribute2(layout.m_arrBlocks[i], false);
        // A block lying right on the small and the big limit is still an ordinary character.
        EXPECT_EQ(layout.m_arrBlocks[i].byAttr, 6);
    }
}

TEST(LayoutBlocks, PeakValueFindsDominantSize) {
    // Many blocks of size 20, a few of 12 and 40: one peak at 20, small size 10, big size 40.
    CAutoLayout layout;
    for (int i = 0; i < 30; ++i) layout.m_arrBlocks.Add(BlockOf(16, 20, 200));
    // Sizes 20 and 21 have 30 blocks each, and the peak comes out at the lower of the two.
    for (int i = 0; i < 30; ++i) layout.m_arrBlocks.Add(BlockOf(21, 21, 200));
    for (int i = 0; i < 3; ++i) layout.m_arrBlocks.Add(BlockOf(12, 12, 100));
    for (int i = 0; i < 2; ++i) layout.m_arrBlocks.Add(BlockOf(40, 30, 600));
    layout.PeakValue();
    EXPECT_EQ(layout.m_nPeakSize, 20);
    EXPECT_EQ(layout.m_nSmallSize, 10);
    EXPECT_EQ(layout.m_nBigSize, 40);
}

TEST(LayoutBlocks, AttributeCodes) {
    CAutoLayout layout;
    // Set directly instead of by PeakValue; both attribute methods judge the blocks against these
    // limits.
    layout.m_nSmallSize = 10;
    layout.m_nBigSize = 40;
    struct Case {
        int w, h, pixels;
        // code2 is the result of SetAttribute2, which is used at collection, and code that of
        // SetAttribute. They differ for the sparse 70 x 70 block, where 500 of 4900 pixels are
        // black.
        int code2, code;
    } cases[] = {
        {70, 70, 4000, 1, 1},  // large, dense
        {70, 70, 500, 0, 1},   // large, sparse: removed at collection only
        {300, 5, 1500, 2, 2},  // large and thin
        {8, 8, 40, 7, 7},      // small both ways
        {30, 8, 200, 9, 9},    // flat
        {8, 30, 200, 8, 8},    // narrow
        {36, 11, 300, 9, 9},   // just above small, three times as wide as high
        {20, 22, 300, 6, 6},   // character
    };
    for (const Case& c : cases) {
        CBlock b = BlockOf(c.w, c.h, c.pixels);
        layout.SetAttribute2(b, false);
        EXPECT_EQ(b.byAttr, c.code2) << c.w << "x" << c.h;
        // Runs on the block that SetAttribute2 has just coded, so the sparse case also shows that
        // an earlier 0 does not stick.
        layout.SetAttribute(b);
        EXPECT_EQ(b.byAttr, c.code) << c.w << "x" << c.h;
    }
}

TEST(LayoutBlocks, ConfidenceFollowsPeakDeviationAndAspect) {
    CAutoLayout layout;
    for (int i = 0; i < 5; ++i) layout.m_arrBlocks.Add(BlockOf(20, 20, 300));
    layout.m_arrBlocks.Add(BlockOf(10, 20, 150));
    // Turns the fifth block into an outlier: 45 is 25 away from the peak of 20.
    layout.m_arrBlocks[4].rcBlock = tagRECT{0, 0, 45, 45};
    layout.m_nPeakCount = 1;
    // The peak list is filled in by hand because PeakValue is not run here; m_nPeakCount has to
    // match the number of entries.
    layout.m_pPeaks = static_cast<int*>(std::malloc(sizeof(int)));
    layout.m_pPeaks[0] = 20;
    layout.CalcBlockConf(layout.m_arrBlocks);
    EXPECT_EQ(layout.m_arrBlocks[0].nConf, 100);
    EXPECT_EQ(layout.m_arrBlocks[4].nConf, 0);   // 45 deviates by more than the peak
    EXPECT_EQ(layout.m_arrBlocks[5].nConf, 64);  // height on the peak, aspect 0.5: 0.65f truncates to 64
}

TEST(LayoutAnalyze, DpiOutsideRangeIsTakenAs300) {
    CRawImage img = PageWith(200, 100, Grid(1, 5, 20, 10, 10));
    struct Case {
        // The expected limits equal dpi / 30 and dpi x 5 / 6, truncated: 100 gives 3 and 83, 600
        // gives 20 and 500. 99 and 1001 lie just outside the range and get the values of 300,
        // while 100 is still used as it is.
        int dpi, minSize, maxSize;
    } cases[] = {{0, 10, 250}, {99, 10, 250}, {1001, 10, 250}, {5000, 10, 250}, {100, 3, 83}, {600, 20, 500}};
    for (const Case& c : cases) {
        CAutoLayout layout;
        ASSERT_EQ(layout.Analyze(img, Inner(img), c.dpi), 0);
        EXPECT_EQ(layout.m_nMinCharSize, c.minSize) << c.dpi;
        EXPECT_EQ(layout.m_nMaxCharSize, c.maxSize) << c.dpi;
    }
}

// A blank area is a success with an empty result for Analyze; GetTextLine reports the same
// situation as -1.
TEST(LayoutAnalyze, BlankAreaGivesNoLines) {
    CRawImage img = PageWith(120, 80, {});
    CAutoLayout layout;
    EXPECT_EQ(layout.Analyze(img, Inner(img), 300), 0);
    EXPECT_TRUE(layout.m_vecLines.empty());
}

TEST(LayoutAnalyze, RowsOfBlocksBecomeHorizontalLines) {
    // The gap is 10 within a row and 40 between rows, so blocks join sideways and the three rows
    // stay apart.
    CRawImage img = PageWith(400, 240, Grid(3, 10, 20, 10, 40));
    CAutoLayout layout;
    ASSERT_EQ(layout.Analyze(img, Inner(img), 300), 0);
    ASSERT_EQ(layout.m_vecLines.size(), 3u);
    for (const TextLineInfo& l : layout.m_vecLines) {
        EXPECT_EQ(l.byLineType, 4);
        EXPECT_EQ(l.vecCharRect.size(), 10u);
        EXPECT_EQ(l.rcLine.right - l.rcLine.left, 290);
        EXPECT_EQ(l.rcLine.bottom - l.rcLine.top, 20);
    }
    // A second analysis on the object leaves only the new image's lines.
    CRawImage blank = PageWith(400, 240, {});
    // The object is reused on purpose: three lines are still stored from the first page and have
    // to be gone afterwards.
    EXPECT_EQ(layout.Analyze(blank, Inner(blank), 300), 0);
    EXPECT_TRUE(layout.m_vecLines.empty());
}

TEST(LayoutAnalyze, ColumnIsVerticalUnlessVerticalLinesAreOff) {
    // Ten boxes stand below each other with gaps of 10, so a block has neighbours above and below
    // but none beside it.
    CRawImage img = PageWith(120, 360, Grid(10, 1, 20, 10, 10));
    CAutoLayout layout;
    ASSERT_EQ(layout.Analyze(img, Inner(img), 300), 0);
    ASSERT_EQ(layout.m_vecLines.size(), 1u);
    EXPECT_EQ(layout.m_vecLines[0].byLineType, 5);
    EXPECT_EQ(layout.m_vecLines[0].vecCharRect.size(), 10u);

    CAutoLayout horizontalOnly;
    // The flags switch horizontal and vertical lines, in that order, and are set before Analyze.
    // With vertical lines off, the column's blocks are not dropped but come out one by one as type
    // 6.
    horizontalOnly.SetLayoutAtttib(true, false);
    ASSERT_EQ(horizontalOnly.Analyze(img, Inner(img), 300), 0);
    EXPECT_EQ(CountType(horizontalOnly.m_vecLines, 5), 0);
    EXPECT_EQ(horizontalOnly.m_vecLines.size(), 10u);  // ten single-block lines
    EXPECT_EQ(CountType(horizontalOnly.m_vecLines, 6), 10);
}

TEST(LayoutAnalyze, EverySurvivingBlockLiesInSomeLine) {
    // Mixes three arrangements: a 4 x 12 grid, a separate column of six at x = 360 and one lone
    // box. Each leads to lines in a different way, and none of them may lose a block.
    std::vector<Box> boxes = Grid(4, 12, 18, 8, 22);
    for (Box b : Grid(6, 1, 18, 9, 9, 360, 20)) boxes.push_back(b);
    boxes.push_back({300, 250, 22, 22});
    CRawImage img = PageWith(420, 320, boxes);
    CAutoLayout layout;
    ASSERT_EQ(layout.Analyze(img, Inner(img), 300), 0);
    // Rectangles serve as identity, since lines store character boxes and not block indices. Being
    // a set, it shows whether a block is in some line, not whether it is in several.
    std::set<std::tuple<int64_t, int64_t, int64_t, int64_t>> inLines;
    for (const TextLineInfo& l : layout.m_vecLines)
        for (const tagRECT& r : l.vecCharRect) inLines.insert({r.left, r.top, r.right, r.bottom});
    // Without this check an empty block list would let the loop pass without testing anything.
    ASSERT_GT(layout.m_arrBlocks.GetSize(), 0);
    for (int i = 0; i < layout.m_arrBlocks.GetSize(); ++i) {
        const tagRECT& r = layout.m_arrBlocks[i].rcBlock;
        EXPECT_EQ(inLines.count({r.left, r.top, r.right, r.bottom}), 1u) << i;
    }
}

TEST(LayoutAnalyze, TooManyBlocksFailWithoutOverflow) {
    // 200 x 200 separate 5x5 squares: more blocks than 16-bit neighbour indices can address.
    CRawImage img = testsupport::MakeImage(1404, 1404, 1, [](int x, int y, int) {
        // A pitch of 7 over 1400 pixels gives 200 squares each way, 40000 in total, against a
        // largest 16-bit index of 32767. The two white pixels between squares keep them from
        // touching.
        return x >= 2 && y >= 2 && x < 1402 && y < 1402 && (x - 2) % 7 < 5 && (y - 2) % 7 < 5;
    });
    CAutoLayout layout;
    // Code 4 reports the failure, and no partial lines are left behind.
    EXPECT_EQ(layout.Analyze(img, Inner(img), 300), 4);
    EXPECT_TRUE(layout.m_vecLines.empty());
}

namespace {

// Builds a solid block at a given place with its attribute code already set, so that linking and
// merging can be tested without the classification step. The links start out empty, as in BlockOf.
CBlock BlockAt(int x, int y, int w, int h, unsigned char code) {
    CBlock b = BlockOf(w, h, w * h);
    b.rcBlock = tagRECT{x, y, x + w, y + h};
    b.byAttr = code;
    return b;
}

}  // namespace

TEST(LayoutLinks, BrokenCharacterHalvesMerge) {
    CAutoLayout layout;
    layout.m_nBigSize = 20;
    layout.m_nSmallSize = 20;
    layout.m_arrBlocks.Add(BlockAt(10, 10, 9, 20, 6));
    layout.m_arrBlocks.Add(BlockAt(60, 10, 20, 20, 6));
    // The second half is not next to the first in the array, so the merge has to search by
    // position and not by order.
    layout.m_arrBlocks.Add(BlockAt(20, 10, 10, 20, 6));  // one white column right of the first half
    layout.m_arrBlocks.Add(BlockAt(83, 10, 10, 20, 6));  // two white columns: too far
    layout.MergeBlock1(layout.m_arrBlocks);
    // The merged block stays at index 0 and the other half is removed. It now spans 10 to 30, and
    // its pixels are the sum 9 x 20 + 10 x 20 = 380.
    ASSERT_EQ(layout.m_arrBlocks.GetSize(), 3);
    EXPECT_EQ(layout.m_arrBlocks[0].rcBlock.right, 30);
    EXPECT_EQ(layout.m_arrBlocks[0].nPixelCount, 380);
    EXPECT_EQ(layout.m_arrBlocks[0].byAttr, 6);
}

TEST(LayoutLinks, ChainOfFlatPiecesBecomesOneRule) {
    CAutoLayout layout;
    layout.m_nSmallSize = 10;
    layout.m_nBigSize = 40;
    layout.m_nPeakSize = 20;
    // Twelve flat pieces, 40 wide at a pitch of 45, leave gaps of 5 pixels. None is long by
    // itself; the chain is what makes a rule.
    for (int i = 0; i < 12; ++i) layout.m_arrBlocks.Add(BlockAt(10 + 45 * i, 50, 40, 3, 9));
    layout.m_arrBlocks.Add(BlockAt(10, 100, 20, 20, 6));  // a lone character keeps empty links
    layout.CalcAllNeighbor(1);
    ASSERT_EQ(layout.m_arrBlocks.GetSize(), 2);
    // The first piece takes over the whole chain and its code changes from 9 to 2, large and thin.
    EXPECT_EQ(layout.m_arrBlocks[0].byAttr, 2);
    EXPECT_EQ(layout.m_arrBlocks[0].rcBlock.left, 10);
    EXPECT_EQ(layout.m_arrBlocks[0].rcBlock.right, 10 + 45 * 11 + 40);
    // The character was added at index 12 and moves to 1 once the pieces are gone, so a link that
    // kept an old index would point outside the array.
    for (const auto& l : layout.m_arrBlocks[1].link) EXPECT_EQ(l.nIndex, -1);
}

TEST(LayoutLinks, LinkLeavingAPictureBlockIsCut) {
    CAutoLayout layout;
    layout.m_nSmallSize = 10;
    layout.m_nBigSize = 40;
    layout.m_nPeakSize = 20;
    layout.m_arrBlocks.Add(BlockAt(0, 0, 200, 200, 1));
    layout.m_arrBlocks.Add(BlockAt(150, 50, 20, 20, 6));  // inside the picture
    layout.m_arrBlocks.Add(BlockAt(175, 50, 20, 20, 6));  // inside too
    layout.m_arrBlocks.Add(BlockAt(205, 50, 20, 20, 6));  // outside, 10 pixels on
    layout.m_arrBlocks.Add(BlockAt(230, 50, 20, 20, 6));
    layout.CalcAllNeighbor(0);
    // Confirms that the link across the picture's edge at x = 200 exists first; otherwise the -1
    // below would prove nothing.
    ASSERT_EQ(layout.m_arrBlocks[2].link[2].nIndex, 3);
    // Has to follow CalcAllNeighbor, because it cuts links that are already there. Links that do
    // not cross the edge, 1 to 2 and 3 to 4, survive.
    layout.CalculateNNCS();
    EXPECT_EQ(layout.m_arrBlocks[1].link[2].nIndex, 2);
    EXPECT_EQ(layout.m_arrBlocks[2].link[2].nIndex, -1);
    // The cut is made on both sides, so that neither block still refers to the other.
    EXPECT_EQ(layout.m_arrBlocks[3].link[0].nIndex, -1);
    EXPECT_EQ(layout.m_arrBlocks[3].link[2].nIndex, 4);
}

TEST(LayoutLinks, DottedContentNeedsSixLongRows) {
    struct Case {
        int rows, dots;
        // One row fewer or one dot fewer per row tips the answer, which puts the limits at exactly
        // 6 rows and 20 dots.
        bool dotted;
    } cases[] = {{6, 20, true}, {5, 20, false}, {6, 19, false}};
    for (const Case& c : cases) {
        CAutoLayout layout;
        // Analyze is not run here, so the page size is set by hand. The largest case ends at x =
        // 322 and y = 168, well inside it.
        layout.m_nImageWidth = 400;
        layout.m_nImageHeight = 300;
        for (int r = 0; r < c.rows; ++r)
            for (int d = 0; d < c.dots; ++d) layout.m_arrBlocks.Add(BlockAt(10 + 16 * d, 10 + 30 * r, 8, 8, 6));
        // CheckContent comes after the linking, when the dots of a row are already tied together.
        layout.CalcAllNeighbor(0);
        EXPECT_EQ(layout.CheckContent(0), c.dotted) << c.rows << " rows of " << c.dots;
    }
}

TEST(LayoutRows, TwoRowPageGivesTwoRows) {
    CRawImage img = PageWith(400, 160, Grid(2, 10, 20, 10, 40));
    CAutoLayout layout;
    // The result goes into m_vecRows, ordered from top to bottom, and not into m_vecLines.
    ASSERT_EQ(layout.GetTextLine(img, Inner(img), 300), 0);
    ASSERT_EQ(layout.m_vecRows.size(), 2u);
    EXPECT_LT(layout.m_vecRows[0].rcRow.top, layout.m_vecRows[1].rcRow.top);
    for (const auto& row : layout.m_vecRows) {
        EXPECT_EQ(row.rcRow.right - row.rcRow.left, 290);
        EXPECT_EQ(row.rcRow.bottom - row.rcRow.top, 20);
    }
    CRawImage blank = PageWith(100, 100, {});
    EXPECT_EQ(layout.GetTextLine(blank, Inner(blank), 300), -1);
}

TEST(LayoutRows, SegmentCharsGivesSingleBlockLines) {
    // The boxes have the same size and spacing as a row that Analyze joins into one line, yet here
    // each one comes out separately.
    CRawImage img = PageWith(400, 80, Grid(1, 8, 20, 10, 10));
    CAutoLayout layout;
    ASSERT_EQ(layout.SegmentChars(img, Inner(img), 300), 0);
    ASSERT_EQ(layout.m_vecLines.size(), 8u);
    for (const auto& l : layout.m_vecLines) {
        EXPECT_EQ(l.vecCharRect.size(), 1u);
        EXPECT_EQ(l.byLineType, 6);
    }
}

TEST(LayoutRows, DotsAndEmptyClusters) {
    TextLineInfo dot, bar;
    // The limit applies to each side and not to the area: 15 x 15 is a dot, while 16 x 1 is not,
    // though it covers far fewer pixels.
    dot.rcLine = tagRECT{0, 0, 15, 15};
    bar.rcLine = tagRECT{0, 0, 16, 1};
    EXPECT_TRUE(CAutoLayout::IsDot(dot));
    EXPECT_FALSE(CAutoLayout::IsDot(bar));
    CAutoLayout layout;
    std::vector<TextLineInfo> none;
    EXPECT_FALSE(layout.Cluster2Line(none));
    EXPECT_TRUE(none.empty());
}

TEST(LayoutBlocks, ReverseAreaTurnsWhiteCharactersIntoBlocks) {
    // Rows of ordinary characters and a black panel carrying five white characters.
    std::vector<Box> boxes = Grid(3, 12, 20, 10, 30, 20, 20);
    boxes.push_back({40, 200, 170, 60});
    CRawImage img = testsupport::MakeImage(600, 300, 1, [&](int x, int y, int) {
        // The white characters are tested before the boxes, so they are punched out of the black
        // panel drawn behind them.
        for (int k = 0; k < 5; ++k)
            if (x >= 60 + 30 * k && x < 80 + 30 * k && y >= 220 && y < 240) return 0;
        for (const Box& b : boxes)
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return 1;
        return 0;
    });
    // The analysis may change the pixels it is given, so the run without the reverse check gets
    // its own copy and img stays as drawn for the second run.
    CRawImage copy = img;
    CAutoLayout plain;
    ASSERT_EQ(plain.Analyze(copy, Inner(copy), 300), 0);
    EXPECT_TRUE(testsupport::Black(copy, 45, 205));

    CAutoLayout layout;
    layout.m_bReverseCheck = true;
    ASSERT_EQ(layout.Analyze(img, Inner(img), 300), 0);
    EXPECT_FALSE(testsupport::Black(img, 45, 205));  // the panel was inverted in the caller's image
    // (65, 225) lies inside the first character, which was white and has to be black after the
    // inversion, while (45, 205) is plain panel.
    EXPECT_TRUE(testsupport::Black(img, 65, 225));
    bool found = false;
    // Looks for the five former white characters as one horizontal line starting at their top row,
    // 220.
    for (const TextLineInfo& l : layout.m_vecLines)
        if (l.byLineType == 4 && l.vecCharRect.size() == 5 && l.rcLine.top == 220) found = true;
    EXPECT_TRUE(found);
}

#include "tools/render/GlyphRender.h"

TEST(LayoutAnalyze, RenderedTextLinesAreFound) {
    auto font = render::Font::Open(render::DejaVuSansPath());
    if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    const char* texts[] = {"IDENTITY CARD 1984 NAME", "ADDRESS 42 HARBOUR STREET", "VALID UNTIL 2031 08 15"};
    const int W = 900, H = 260;
    // Collects the ink of all three texts on one page, one byte per pixel, before it is turned
    // into a 1-bit image.
    std::vector<unsigned char> ink(static_cast<size_t>(W) * H, 0);
    std::vector<std::vector<render::InkBox>> truth;
    int y0 = 10;
    for (const char* t : texts) {
        render::LineOptions opt;
        opt.pixelSize = 40;
        render::RenderedLine line;
        ASSERT_TRUE(render::RenderLine(*font, render::FromUtf8(t), opt, line));
        // Grey below 128 counts as ink. The text is shifted right by 10 pixels, and whatever would
        // fall outside the page is clipped.
        for (int y = 0; y < line.image.m_nHeight && y0 + y < H; ++y)
            for (int x = 0; x < line.image.m_nWidth && x + 10 < W; ++x)
                if (line.image.m_ppRows[y][x] < 128) ink[static_cast<size_t>(y0 + y) * W + x + 10] = 1;
        std::vector<render::InkBox> boxes;
        for (render::InkBox b : line.boxes) {
            // Characters without ink, such as spaces, have no box to find and would spoil the
            // count.
            if (b.Empty()) continue;
            // Moves the box by the same offsets as the pixels, so that truth and page share
            // coordinates.
            b.left += 10, b.right += 10, b.top += y0, b.bottom += y0;
            boxes.push_back(b);
        }
        truth.push_back(boxes);
        y0 += line.image.m_nHeight + 20;
    }
    CRawImage page = testsupport::MakeImage(W, H, 1, [&](int x, int y, int) { return ink[static_cast<size_t>(y) * W + x]; });
    CAutoLayout layout;
    layout.SetLayoutAtttib(true, false);
    ASSERT_EQ(layout.Analyze(page, Inner(page), 300), 0);
    // Setting this variable prints the lines found; the checks are not affected.
    if (std::getenv("LAYOUT_DUMP"))
        for (const TextLineInfo& l : layout.m_vecLines)
            std::printf("type %d (%ld,%ld,%ld,%ld) n=%zu\n", l.byLineType, (long)l.rcLine.left, (long)l.rcLine.top,
                        (long)l.rcLine.right, (long)l.rcLine.bottom, l.vecCharRect.size());
    // Word gaps wider than the character pitch cut the links, so a rendered line comes out as
    // its words; no horizontal line may mix two rendered lines, and most characters lie in one.
    std::vector<std::pair<int, int>> spans;
    for (const auto& boxes : truth) {
        // Starting from the page height and 0 lets the first box set both limits. The span then
        // covers the ink of one rendered text from top to bottom.
        int top = H, bottom = 0;
        for (const auto& b : boxes) top = std::min(top, b.top), bottom = std::max(bottom, b.bottom);
        spans.push_back({top, bottom});
    }
    int found = 0, total = 0;
    for (size_t k = 0; k < truth.size(); ++k)
        for (const auto& b : truth[k]) {
            ++total;
            // A character counts as found when its centre lies in a horizontal line that stays
            // within the vertical span of its own text. The loop stops at the first such line, so
            // a character is counted once at most.
            const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
            for (const TextLineInfo& l : layout.m_vecLines)
                if (l.byLineType == 4 && cx >= l.rcLine.left && cx < l.rcLine.right && cy >= l.rcLine.top &&
                    cy < l.rcLine.bottom && l.rcLine.top >= spans[k].first && l.rcLine.bottom <= spans[k].second) {
                    ++found;
                    break;
                }
        }
    for (const TextLineInfo& l : layout.m_vecLines) {
        if (l.byLineType != 4) continue;
        int rows = 0;
        // Two half-open ranges overlap when each begins before the other ends. A line that mixes
        // two texts would give 2, and one that misses the ink 0.
        for (const auto& sp : spans) rows += (l.rcLine.top < sp.second && l.rcLine.bottom > sp.first) ? 1 : 0;
        EXPECT_EQ(rows, 1);
    }
    // Compares in whole numbers without dividing: at least 90 in 100 characters must be found.
    EXPECT_GE(found * 100, total * 90) << found << " of " << total << " characters in a line of their own row";
    std::printf("rendered lines: %d of %d characters inside a horizontal line of their row\n", found, total);
}

namespace {

// Sets both directions, since a link is stored in each of its two blocks. Indices are narrowed to
// 16 bits, so they must not exceed 32767.
void Link(CAutoLayout& layout, int a, int b, int gap) {  // a left of b
    layout.m_arrBlocks[a].link[2].nIndex = static_cast<int16_t>(b);
    layout.m_arrBlocks[a].link[2].nGap = static_cast<int16_t>(gap);
    layout.m_arrBlocks[b].link[0].nIndex = static_cast<int16_t>(a);
    layout.m_arrBlocks[b].link[0].nGap = static_cast<int16_t>(gap);
}

}  // namespace

TEST(LayoutLines, GroupOfMoreThan2000BlocksKeepsEveryMember) {
    CAutoLayout layout;
    for (int i = 0; i < 2500; ++i) layout.m_arrBlocks.Add(BlockAt(10 + 13 * i, 10, 10, 10, 6));
    // The blocks are chained by hand, with the gap of 3 that their pitch of 13 leaves, so the
    // group's size depends on MergeLine2 alone.
    for (int i = 0; i + 1 < 2500; ++i) Link(layout, i, i + 1, 3);
    layout.m_nSmallSize = layout.m_nPeakSize = 10;
    layout.SetLayoutAtttib(true, false);
    std::vector<TextLineInfo> lines;
    // Here a result other than 0 means success, the opposite of Analyze.
    ASSERT_NE(layout.MergeLine2(lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].vecCharRect.size(), 2500u);
}

TEST(LayoutLines, LargeSingleBlockIsCutFromItsGroup) {
    CAutoLayout layout;
    for (int i = 0; i < 5; ++i) layout.m_arrBlocks.Add(BlockAt(10 + 30 * i, 10, 20, 20, 6));
    layout.m_arrBlocks[2].rcBlock = tagRECT{70, 0, 120, 50};  // 50 pixels: more than twice the others
    for (int i = 0; i + 1 < 5; ++i) Link(layout, i, i + 1, 5);
    libIPLayout::CSimpleArrayTH<int> list(100, 100);
    // The first call finds the oversized block, cuts its links on both sides and returns 0 with an
    // empty list, so the group has to be collected again.
    EXPECT_EQ(layout.AddAllNeighbors(0, list, 0), 0);
    EXPECT_EQ(list.GetSize(), 0);
    EXPECT_EQ(layout.m_arrBlocks[1].link[2].nIndex, -1);
    EXPECT_EQ(layout.m_arrBlocks[3].link[0].nIndex, -1);
    // The second call starts from block 0 again and stops at the cut, so the group holds blocks 0
    // and 1. Blocks 3 and 4 can no longer be reached from here.
    ASSERT_EQ(layout.AddAllNeighbors(0, list, 0), 1);
    EXPECT_EQ(list.GetSize(), 2);
}

TEST(LayoutLines, SharedBlockEndsInOneLineAndTiesDropTheHorizontal) {
    CAutoLayout layout;
    for (int i = 0; i < 5; ++i) layout.m_arrBlocks.Add(BlockAt(10 * i, 0, 8, 8, 6));
    auto cand = [](std::initializer_list<int> members, float conf) {
        libIPLayout::CCandLine c{};
        // The buffer gets the full capacity of a candidate, not just room for the listed members.
        // nMembers starts at 0 from the initialisation and serves as the write position.
        c.pMembers = static_cast<int*>(std::malloc(sizeof(int) * libIPLayout::kMaxCandMembers));
        for (int m : members) c.pMembers[c.nMembers++] = m;
        c.fConf = conf;
        return c;
    };
    // Both candidates claim block 2 with equal confidence. The horizontal one loses the tie and is
    // emptied by setting its count to 0, while the vertical one keeps all three members.
    layout.m_arrHorCand.Add(cand({0, 1, 2}, 1.5f));
    layout.m_arrVerCand.Add(cand({2, 3, 4}, 1.5f));
    ASSERT_EQ(layout.DealOneConfusedLine(0, 0), 1);
    EXPECT_EQ(layout.m_arrHorCand[0].nMembers, 0);
    EXPECT_EQ(layout.m_arrVerCand[0].nMembers, 3);
    // Restores the emptied candidate through its count and raises it to 1.6 against 1.5. Now the
    // vertical one is emptied, so the direction matters for ties and the confidence decides
    // otherwise.
    layout.m_arrHorCand[0].nMembers = 3;
    layout.m_arrHorCand[0].fConf = 1.6f;
    ASSERT_EQ(layout.DealOneConfusedLine(0, 0), 1);
    EXPECT_EQ(layout.m_arrVerCand[0].nMembers, 0);
}
