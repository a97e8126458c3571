// The run-length connection tree and the pixel counters along a line.
#include <gtest/gtest.h>

#include <vector>

#include "BinaryImages.h"
#include "kernel/preprocess/lines/ConnTree.h"
#include "kernel/preprocess/lines/DirLine.h"
#include "kernel/preprocess/lines/FrameLine.h"

#ifdef CARDIVEX_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

using namespace libRURuzuKernal;

namespace {

// Both ends are inclusive, so Span(5, 10) covers six offsets. The core is made equal to the whole
// run, as for a binary image with no soft edges, so tests of touching cores depend on these two
// numbers alone.
LineValleyStruct Span(int start, int end) {
    LineValleyStruct r;
    r.nStart = r.nCoreStart = start;
    r.nEnd = r.nCoreEnd = end;
    return r;
}

// A horizontal-detection tree over columns 0 .. columns - 1, offsets 0 .. 99.
void InitTree(CConnTree& tree, int columns) {
    // The direction must be set first: Initialize returns 0 while it is unset, as
    // RefusesInvertedStripsAndUnsetDirection checks.
    tree.SetDirection(1);
    ASSERT_EQ(tree.Initialize(tagRECT{0, 0, columns - 1, 99}), 1);
}

// The runs are taken by value so that a braced list can be passed and data() gives a writable
// pointer. An empty list adds a column without runs. A failed ASSERT here leaves only this helper;
// the calling test goes on.
void AddColumn(CConnTree& tree, int pos, std::vector<LineValleyStruct> runs) {
    ASSERT_EQ(tree.AddNewCol(runs.data(), int(runs.size()), pos), 0);
}

}  // namespace

TEST(ConnTree, CoresThatTouchConnectAndCoresApartDoNot) {
    CConnTree tree;
    InitTree(tree, 4);
    AddColumn(tree, 0, {Span(5, 10), Span(30, 40)});
    AddColumn(tree, 1, {Span(10, 12), Span(41, 50)});
    // Nodes are numbered in the order they were added: column 0 holds nodes 0 and 1, column 1
    // holds nodes 2 and 3. The query works in both directions, hence the check of (2, 0) below.
    EXPECT_EQ(tree.IsConnected(0, 2), 1);  // 5..10 and 10..12 touch
    EXPECT_EQ(tree.IsConnected(1, 3), 0);  // 30..40 and 41..50 do not
    EXPECT_EQ(tree.IsConnected(2, 0), 1);
    EXPECT_EQ(tree.IsConnected(0, 1), 0);  // same column
    EXPECT_EQ(tree.Node(2).nLeftCount, 1);
    EXPECT_EQ(tree.Node(0).nRightCount, 1);
    EXPECT_EQ(tree.AddNewCol(nullptr, 0, 4), -1);  // outside the tree
    // The two error codes differ: position 7 lies outside columns 0..3, while position 3 is a
    // valid column that has had no AddNewCol yet.
    EXPECT_EQ(tree.MakeLeftConn(7), -1);
    EXPECT_EQ(tree.MakeLeftConn(3), -2);  // not added
}

TEST(ConnTree, EmptyColumnBreaksConnectionsAndGapCountsUnreachedColumns) {
    CConnTree tree;
    InitTree(tree, 10);
    for (int c = 0; c < 10; ++c) {
        if (c == 5 || c == 6) AddColumn(tree, c, {});
        else AddColumn(tree, c, {Span(20, 22)});
    }
    // ColumnHead gives the index of the first node of a column. It is needed here because the
    // empty columns 5 and 6 add no nodes, so node index and column number part ways after column
    // 4.
    const int a = tree.ColumnHead(0), b = tree.ColumnHead(9);
    EXPECT_EQ(tree.IsConnected(a, b), 0);
    int maxWidth = 0, gap = 0;
    EXPECT_EQ(tree.IsConnected2(a, b, maxWidth, gap), 0);
    EXPECT_EQ(gap, 2);  // columns 5 and 6
    // The widest run met is 20..22, both ends counted, which makes 3.
    EXPECT_EQ(maxWidth, 3);
    // The same pair from the right: the walk must report the same gap whichever end it starts
    // from.
    EXPECT_EQ(tree.IsConnected2(b, a, maxWidth, gap), 0);
    EXPECT_EQ(gap, 2);
    // Column 4 is the last one before the break, so the walk from column 0 still reaches it.
    const int c = tree.ColumnHead(4);
    EXPECT_EQ(tree.IsConnected2(a, c, maxWidth, gap), 1);
}

TEST(ConnTree, NodeArrayGrowsInBlocksOf5000) {
    CConnTree tree;
    tree.SetDirection(1);
    ASSERT_EQ(tree.Initialize(tagRECT{0, 0, 2999, 99}), 1);
    EXPECT_EQ(tree.NodeCapacity(), 5000);
    std::vector<int> seen;
    for (int c = 0; c < 3000; ++c) {
        AddColumn(tree, c, {Span(0, 1), Span(10, 11), Span(20, 21), Span(30, 31)});
        // Records each new capacity once. The 3000 columns of 4 runs make 12000 nodes, so the
        // array passes 5000 and 10000 and ends at 15000.
        if (seen.empty() || seen.back() != tree.NodeCapacity()) seen.push_back(tree.NodeCapacity());
    }
    EXPECT_EQ(tree.NodeCount(), 12000);
    EXPECT_EQ(seen, (std::vector<int>{5000, 10000, 15000}));
    // The path crosses both enlargements of the array, so links made before a growth must still
    // hold after it.
    EXPECT_EQ(tree.IsConnected(tree.ColumnHead(0), tree.ColumnHead(2999)), 1);
}

TEST(ConnTree, StandAloneRunsAreOneComponentEach) {
    CConnTree tree;
    InitTree(tree, 3);
    AddColumn(tree, 0, {Span(0, 3)});
    AddColumn(tree, 1, {Span(10, 12)});
    AddColumn(tree, 2, {Span(20, 29), Span(40, 41)});
    ASSERT_EQ(tree.GetAllConnComps(), 0);
    ASSERT_EQ(tree.ComponentCount(), 4);
    // A component made of one unconnected run is expected to report 0 pixels, not its length: even
    // the run 20..29 with its ten offsets gives 0.
    for (const auto& c : tree.Components()) EXPECT_EQ(c.nPixels, 0);
    // Components come in node order here, so index 2 is the first run of column 2, with 29 as its
    // last offset.
    EXPECT_EQ(tree.Components()[2].nMaxOffset, 29);
}

TEST(ConnTree, RefusesInvertedStripsAndUnsetDirection) {
    CConnTree tree;
    EXPECT_EQ(tree.Initialize(tagRECT{0, 0, 10, 10}), 0);  // direction not set
    tree.SetDirection(0);
    // The direction is now valid, so the refusal comes from the rectangle, whose left edge 5 lies
    // beyond its right edge 4.
    EXPECT_EQ(tree.Initialize(tagRECT{5, 0, 4, 10}), 0);
    EXPECT_EQ(tree.GetAllConnComps(), -1);
}

TEST(ConnTree, ComponentCountsMatchOpenCvFourConnectivity) {
#ifndef CARDIVEX_HAVE_OPENCV
    GTEST_SKIP() << "OpenCV is not installed";
#else
    for (uint32_t seed : {1u, 2u, 3u}) {
        for (double density : {0.2, 0.45, 0.6}) {
            CRawImage image = testsupport::RandomBinary(150, 90, density, seed);
            CDirLine detector;
            CConnTree* tree = detector.GetAllConnComps(image, tagRECT{0, 0, 149, 89});
            ASSERT_NE(tree, nullptr);
            cv::Mat m(90, 150, CV_8U);
            // Unpacks one bit per pixel into one byte. The leftmost pixel is the highest bit: x =
            // 10 is in byte 1 under mask 0x20.
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 150; ++x)
                    m.at<uint8_t>(y, x) = (image.m_ppRows[y][x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            cv::Mat labels;
            // Connectivity 4 is the one that fits the tree: runs in neighbouring columns connect
            // when they share a row, so pixels that meet only at a corner stay apart.
            const int opencv = cv::connectedComponents(m, labels, 4) - 1;  // less the background
            EXPECT_EQ(tree->ComponentCount(), opencv) << "seed " << seed << " density " << density;
        }
    }
#endif
}

TEST(PixelCount, HorizontalAndVerticalCounts) {
    CRawImage image = testsupport::BinaryFromRows({
        "..........................",
        "..........................",
        "..####################....",
        "..........................",
        "...#......................",
        "..........................",
        "..........................",
    });
    // A level line counts columns xs .. xe - 1 of its row.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 2, 25, 2, 1), 20);
    // Swapping the end points must not change the count.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 25, 2, 0, 2, 1), 20);
    // Columns 2..11 are counted and all are black, which gives 10.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 2, 2, 12, 2, 1), 10);
    // Row 3 is white but its neighbour above is black: counted in mode 0 only.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 3, 25, 3, 1), 0);
    // The bar above supplies columns 2..21. Column 3 also has a black pixel below, in row 4, but a
    // column adds at most one to the count.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 3, 25, 3, 0), 20);  // column 3 once
    // Too steep, outside, too close to the edge.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 2, 9, 4, 1), -1);
    // The image has columns 0..25, so an end at 26 is refused rather than clipped.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 2, 26, 2, 1), -1);
    // Of the seven rows, row 1 is refused here and row 5 below, while rows 2 and 3 were accepted
    // above: a line needs more than one row between it and the border.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 1, 20, 1, 1), -1);
    EXPECT_EQ(CFrameLine::ExHorLine(image, 0, 5, 20, 5, 1), -1);

    CRawImage tall = testsupport::BinaryFromRows({
        "........", "...#....", "...#....", "...#....", "...#....", "...#....", "........",
    });
    // Rows 0..5 are looked at and rows 1..5 are black. Column 2 beside it is white itself, so it
    // gives 0 in mode 1 and 5 in mode 0.
    EXPECT_EQ(CFrameLine::ExVerLine(tall, 3, 0, 3, 6, 1), 5);
    EXPECT_EQ(CFrameLine::ExVerLine(tall, 2, 0, 2, 6, 1), 0);
    EXPECT_EQ(CFrameLine::ExVerLine(tall, 2, 0, 2, 6, 0), 5);
    EXPECT_EQ(CFrameLine::ExVerLine(tall, 1, 0, 1, 6, 1), -1);  // one column from the left edge
    EXPECT_EQ(CFrameLine::ExVerLine(tall, 3, 0, 4, 3, 1), -1);  // steeper than 1 in 5
}

TEST(PixelCount, SlopedLineFollowsItsRows) {
    CRawImage image;
    ASSERT_EQ(image.Init(200, 20, 1, 300), 1);
    for (int x = 10; x < 110; ++x) {
        // Columns 10..34 lie in row 5 and columns 85..109 in row 8. The end point (110, 9) itself
        // is not drawn, as the end column is not counted.
        const int y = 5 + (x - 10) / 25;  // one row down every 25 columns
        image.m_ppRows[y][x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    // Mode 1 ignores neighbouring rows, so a full count of 100 requires the line to change rows at
    // the same columns as the drawing.
    EXPECT_EQ(CFrameLine::ExHorLine(image, 10, 5, 110, 9, 1), 100);
}

TEST(ConnTree, WideFrontiersAreNotBounded) {
    // Two columns of 6000 one-pixel runs each, every run touching its neighbour across: the walk
    // frontiers grow past any fixed table.
    CConnTree tree;
    tree.SetDirection(1);
    ASSERT_EQ(tree.Initialize(tagRECT{0, 0, 2, 12000}), 1);
    std::vector<LineValleyStruct> runs;
    // Runs sit on even offsets only, so those of one column never touch each other or merge. A
    // path between columns 0 and 2 has to go through the long bridge run in column 1.
    for (int i = 0; i < 6000; ++i) runs.push_back(Span(2 * i, 2 * i));
    std::vector<LineValleyStruct> bridge = {Span(0, 11999)};
    AddColumn(tree, 0, runs);
    AddColumn(tree, 1, bridge);
    AddColumn(tree, 2, runs);
    EXPECT_EQ(tree.IsConnected(tree.ColumnHead(0) + 5999, tree.ColumnHead(2) + 17), 1);
    int maxWidth = 0, gap = 0;
    EXPECT_EQ(tree.IsConnected2(tree.ColumnHead(2) + 3, tree.ColumnHead(0), maxWidth, gap), 1);
    // The bridge 0..11999 is the widest run on the path, against a width of 1 for the others.
    EXPECT_EQ(maxWidth, 12000);
}

TEST(ConnTree, DetectionsOverMoreThanAHundredStripsKeepTheirChains) {
    // 40,400 rows make 101 strips of 400; a rule in the last strip still belongs to a tree.
    CRawImage image;
    ASSERT_EQ(image.Init(64, 40402, 1, 300), 1);
    for (int x = 4; x < 60; ++x) image.m_ppRows[40350][x >> 3] |= uint8_t(0x80 >> (x & 7));
    ParameterStruct p;
    p.nCharSizeAlong = 10, p.nCharSizeAcross = 10, p.bDropShortChains = 0;
    CDirLine detector;
    detector.SetDetectParams(1, p);
    ASSERT_EQ(detector.Detect(image, tagRECT{0, 0, 63, 40401}), 0);
    // Strips start 400 rows apart: 0, 400 and so on up to 40400, which makes 102 starts within
    // rows 0..40401.
    EXPECT_EQ(detector.m_nStripCount, 102);
    ASSERT_GT(detector.m_nChainCount, 0);
    // Row 40350 falls in the strip that starts at 40000, and 40000 / 400 = 100. The index is
    // counted from 0.
    EXPECT_EQ(detector.InWhichTree(detector.m_nChainCount - 1), 100);
    ASSERT_EQ(detector.m_nLineCount, 1);
    // The row is given in image coordinates, not relative to the strip.
    EXPECT_EQ(detector.m_pLines[0].y1, 40350);
}
