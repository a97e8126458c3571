// Operations of CConnectAnalyzer on one component: fill, erase, span painting, outline walk
// and slant.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/components/ConnectAnalyzer.h"

using testsupport::BinaryFromRows;
using testsupport::Black;
using testsupport::RowsOf;

namespace {

// One callback call. The fill numbers its calls from 0 upwards, whereas the outline walks here are
// expected to report index 0 throughout.
struct Visit {
    int index, x, y;
};

// Callback for the fill and the outline walk. user must point to a std::vector<Visit>, as the cast
// cannot check it. Visits are appended, so a vector used for several walks has to be cleared
// between them.
int Record(int index, int x, int y, void* user) {
    static_cast<std::vector<Visit>*>(user)->push_back({index, x, y});
    return 0;
}

tagPOINT Point(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

// An image with a thin line from (x0, y0) to (x1, y1), one pixel per column.
CRawImage ThinLine(int width, int height, int x0, int y0, int x1, int y1) {
    // Needs x0 < x1, since equal values would divide zero by zero. The row is interpolated and
    // rounded: from (10, 20) to (130, 32), column 70 has t = 0.5 and row 26. As long as the line
    // is no steeper than 45 degrees, neighbouring columns differ by at most one row and the line
    // stays one 8-connected component.
    return testsupport::MakeImage(width, height, 1, [&](int x, int y, int) {
        if (x < x0 || x > x1) return 0;
        const double t = static_cast<double>(x - x0) / (x1 - x0);
        return y == static_cast<int>(std::lround(y0 + t * (y1 - y0))) ? 1 : 0;
    });
}

}  // namespace

TEST(ConnectFill, EightConnectedFillVisitsEveryPixelOnce) {
    CRawImage image = testsupport::RandomBinary(90, 60, 0.55, 11);
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    ASSERT_GT(analyzer.m_ConnectBlocks.GetSize(), 0);
    // The fill whitens the pixels it visits, so the check that they were black needs the image
    // from before it.
    const CRawImage before(image);
    // The largest component, with the pixels it owns.
    int largest = 0;
    for (int i = 1; i < analyzer.m_ConnectBlocks.GetSize(); ++i) {
        if (analyzer.m_ConnectBlocks[i].m_nPixelCount > analyzer.m_ConnectBlocks[largest].m_nPixelCount) largest = i;
    }
    const CBlockConnect block = analyzer.m_ConnectBlocks[largest];
    std::vector<Visit> visits;
    // The recorded seed is a pixel of the component, which makes it a valid starting point; the 1
    // selects 8-connected filling, matching how the components were labelled.
    ASSERT_EQ(analyzer.ForEachPtInConnectRgn(Point(block.m_nSeedX, block.m_nSeedY), 1, Record, &visits), 1);
    ASSERT_EQ(static_cast<int>(visits.size()), block.m_nPixelCount);
    // The set removes duplicates. Its size equals the pixel count only if no pixel was visited
    // twice.
    std::set<std::pair<int, int>> pixels;
    for (size_t i = 0; i < visits.size(); ++i) {
        EXPECT_EQ(visits[i].index, static_cast<int>(i));
        EXPECT_TRUE(Black(before, visits[i].x, visits[i].y));
        EXPECT_FALSE(Black(image, visits[i].x, visits[i].y));
        pixels.insert({visits[i].x, visits[i].y});
    }
    EXPECT_EQ(static_cast<int>(pixels.size()), block.m_nPixelCount);
    // Nothing else changed: relabelling finds every other component as it was.
    CConnectAnalyzer again(&image);
    again.Analyse(nullptr);
    // The fill does not touch the first analyser's records, so its list still counts the erased
    // component and the new labelling must find one fewer.
    EXPECT_EQ(again.m_ConnectBlocks.GetSize(), analyzer.m_ConnectBlocks.GetSize() - 1);
}

TEST(ConnectFill, ConnectivityAndSeedChecks) {
    const std::vector<std::string> rows = {"##...", "##...", "..#..", "....#"};
    {
        CRawImage image = BinaryFromRows(rows);
        CConnectAnalyzer analyzer(&image);
        // With 0 the fill is 4-connected and leaves (2, 2), which touches the square only at a
        // corner; with 1 below it takes that pixel too. (4, 3) is two columns away and stays in
        // both. A null callback is allowed and the pixels are still erased.
        EXPECT_EQ(analyzer.ForEachPtInConnectRgn(Point(0, 0), 0, nullptr, nullptr), 1);
        EXPECT_EQ(RowsOf(image), (std::vector<std::string>{".....", ".....", "..#..", "....#"}));
    }
    {
        CRawImage image = BinaryFromRows(rows);
        CConnectAnalyzer analyzer(&image);
        EXPECT_EQ(analyzer.ForEachPtInConnectRgn(Point(0, 0), 1, nullptr, nullptr), 1);
        EXPECT_EQ(RowsOf(image), (std::vector<std::string>{".....", ".....", ".....", "....#"}));
    }
    CRawImage image = BinaryFromRows(rows);
    CConnectAnalyzer analyzer(&image);
    // A white pixel, then positions just outside the left, right and bottom edges of the 5 x 4
    // image. A refused seed must leave the image as it was.
    for (const tagPOINT& seed : {Point(3, 0), Point(-1, 0), Point(5, 0), Point(0, 4)}) {
        EXPECT_EQ(analyzer.ForEachPtInConnectRgn(seed, 1, nullptr, nullptr), 0);
    }
    EXPECT_EQ(RowsOf(image), rows);
}

TEST(ConnectFill, EraseBlockChecksTheIndex) {
    CRawImage image = BinaryFromRows({"##..#", ".#..#", "....."});
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 2);
    // Two records exist, so 2 is the first index past the end.
    EXPECT_EQ(analyzer.EraseBlock(2), 0);
    EXPECT_EQ(analyzer.EraseBlock(-1), 0);
    EXPECT_EQ(analyzer.EraseBlock(1), 1);
    EXPECT_EQ(RowsOf(image), (std::vector<std::string>{"##...", ".#...", "....."}));
    // The result reports a valid index, not that pixels were erased. The record also stays in the
    // list after erasing, which is why index 1 is still accepted.
    EXPECT_EQ(analyzer.EraseBlock(1), 1);  // already white: nothing left to erase
}

TEST(ConnectFill, SetBin2LineColorClampsTheSpan) {
    struct Case {
        int row, from, to, colour, result;
        const char* after;
    };
    // from is inclusive and to exclusive, both clamped to the 11 columns: -5 to 2 paints columns 0
    // and 1, and 9 to 40 paints 9 and 10. A span that is empty, at once or after clamping (11 to
    // 30), returns 0, as does a row outside the image.
    const std::vector<Case> cases = {
        {0, 3, 3, 1, 0, "..........."}, {0, -5, 2, 1, 1, "##........."}, {0, 9, 40, 1, 1, ".........##"},
        {0, 11, 30, 1, 0, "..........."}, {1, 0, 5, 1, 0, "..........."}, {-1, 0, 5, 1, 0, "..........."},
        {0, 2, 9, 1, 1, "..#######.."},
    };
    for (const Case& c : cases) {
        CRawImage image = BinaryFromRows({"..........."});
        CConnectAnalyzer analyzer(&image);
        EXPECT_EQ(analyzer.SetBin2LineColor(c.row, c.from, c.to, c.colour), c.result);
        EXPECT_EQ(RowsOf(image)[0], c.after) << c.from << ".." << c.to;
    }
    CRawImage image = BinaryFromRows({"###########"});
    CConnectAnalyzer analyzer(&image);
    // The span starts and ends inside a byte, so columns 0 and 10 show that neighbouring bits in
    // the same bytes survive.
    EXPECT_EQ(analyzer.SetBin2LineColor(0, 1, 10, 0), 1);
    EXPECT_EQ(RowsOf(image)[0], "#.........#");
}

TEST(ConnectOutline, WalkFollowsTheTurningRule) {
    const std::vector<std::string> rows = {
        "........", ".####...", ".####...", ".##.....", "..#.....", "........",
    };
    CRawImage image = BinaryFromRows(rows);
    CConnectAnalyzer analyzer(&image);
    std::vector<Visit> visits;
    // From a seed inside the column the walk starts at the top of it, and ends on its return
    // there; the walk cuts across the tip at (2, 4), as its turning rule does.
    ASSERT_EQ(analyzer.ForEachPtInConnectRgnEdge(Point(2, 3), 0, Record, &visits), 1);
    // The start pixel appears first and last, so ten visits cover nine of the eleven pixels; (2,
    // 2) inside the shape and the tip are not visited.
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {3, 1}, {4, 1}, {4, 2}, {3, 2}, {2, 3},
                                                       {1, 3}, {1, 2}, {1, 1}, {2, 1}};
    std::vector<std::pair<int, int>> walked;
    for (const Visit& v : visits) {
        EXPECT_EQ(v.index, 0);
        walked.push_back({v.x, v.y});
    }
    EXPECT_EQ(walked, expected);
    // Unlike the fill, the outline walk leaves the pixels alone.
    EXPECT_EQ(RowsOf(image), rows);
}

TEST(ConnectOutline, WalkEndsWhenItCannotClose) {
    // The start pixel hangs off a loop that the walk then circles without passing it again.
    CRawImage image = BinaryFromRows({
        "............", "....##......", "..#..#.##.#.", "..######.#..", ".#..#.#.....", ".###.#..##..",
        "..#.#..#....", "..######....", "....#.......", "............",
    });
    CConnectAnalyzer analyzer(&image);
    std::vector<Visit> visits;
    EXPECT_EQ(analyzer.ForEachPtInConnectRgnEdge(Point(4, 1), 0, Record, &visits), 0);
    // The number of visits is bounded, not required to be zero: a caller should judge a walk by
    // its return value, not by whether the callback ran.
    EXPECT_LT(visits.size(), 200u);

    // On random components every walk ends, closed on its start or refused.
    CRawImage random = testsupport::RandomBinary(60, 40, 0.45, 5);
    CConnectAnalyzer labels(&random);
    labels.Analyse(nullptr);
    int closed = 0;
    for (int i = 0; i < labels.m_ConnectBlocks.GetSize(); ++i) {
        const CBlockConnect& b = labels.m_ConnectBlocks[i];
        // Record appends, so without this the front would belong to an earlier walk.
        visits.clear();
        if (!labels.ForEachPtInConnectRgnEdge(Point(b.m_nSeedX, b.m_nSeedY), 0, Record, &visits)) continue;
        ++closed;
        EXPECT_EQ(visits.front().x, visits.back().x);
        EXPECT_EQ(visits.front().y, visits.back().y);
    }
    // Refused walks are skipped above; this makes sure that enough closed ones were really
    // compared.
    EXPECT_GT(closed, 10);
}

TEST(ConnectOutline, LonePixelAndBorderSeeds) {
    CRawImage image = BinaryFromRows({"#.....", "......", "..#...", "......", "......"});
    CConnectAnalyzer analyzer(&image);
    std::vector<Visit> visits;
    // A pixel without black neighbours counts as a closed outline of one visit, so here the start
    // is not repeated at the end.
    EXPECT_EQ(analyzer.ForEachPtInConnectRgnEdge(Point(2, 2), 0, Record, &visits), 1);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].x, 2);
    EXPECT_EQ(visits[0].y, 2);
    visits.clear();
    // A black seed in the image's corner and a white seed are both refused before the callback is
    // called.
    EXPECT_EQ(analyzer.ForEachPtInConnectRgnEdge(Point(0, 0), 0, Record, &visits), 0);
    EXPECT_EQ(analyzer.ForEachPtInConnectRgnEdge(Point(3, 2), 0, Record, &visits), 0);
    EXPECT_TRUE(visits.empty());
}

TEST(ConnectObliquity, SlopeOfThinComponents) {
    // slope is the expected change in row per column. Rows count downwards, so a positive value
    // falls to the right: (32 - 20) / (130 - 10) = 0.1. It is compared only when result is 1.
    struct Case {
        const char* name;
        CRawImage image;
        int result;
        double slope;
    };
    std::vector<Case> cases;
    cases.push_back({"horizontal bar", ThinLine(120, 30, 10, 12, 100, 12), 1, 0.0});
    cases.push_back({"slanted line", ThinLine(140, 60, 10, 20, 130, 32), 1, 0.1});
    // The seed of a rising line lies inside its top run, which the outline passes twice.
    cases.push_back({"rising line", ThinLine(140, 60, 10, 40, 130, 28), 1, -0.1});
    cases.push_back({"square blob", testsupport::MakeImage(40, 40, 1, [](int x, int y, int) {
                         return x >= 10 && x < 30 && y >= 10 && y < 30 ? 1 : 0;
                     }), 0, 0.0});
    // A line whose centre-line fit meets x = 0 above the image: the residual test cannot judge it.
    cases.push_back({"negative intercept", ThinLine(200, 60, 100, 5, 190, 50), 0, 0.0});
    cases.push_back({"lone pixel", testsupport::MakeImage(10, 10, 1, [](int x, int y, int) {
                         return x == 4 && y == 4 ? 1 : 0;
                     }), 0, 0.0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConnectAnalyzer analyzer(&c.image);
        analyzer.Analyse(nullptr);
        ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 1);
        // A value no case expects, so a refusal that still wrote to the output would show.
        double slope = 99.0;
        EXPECT_EQ(analyzer.GetObliquity(0, slope, 0.01), c.result);
        // Rounding to whole rows bends the line slightly, so the slope is allowed an error of
        // 0.005, which is 0.6 of a row over 120 columns.
        if (c.result) EXPECT_NEAR(slope, c.slope, 0.005);
        else EXPECT_EQ(slope, 99.0);
    }
}

TEST(ConnectObliquity, ChecksTheIndexAndTheTolerance) {
    // The same line as the "slanted line" case, which is accepted at a tolerance of 0.01; the
    // refusals below therefore come from the index or the tolerance, not from the shape.
    CRawImage image = ThinLine(140, 60, 10, 20, 130, 32);
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    double slope = 5.0;
    EXPECT_EQ(analyzer.GetObliquity(1, slope, 0.01), 0);
    EXPECT_EQ(analyzer.GetObliquity(-1, slope, 0.01), 0);
    // The stepped line leaves a small residual: a zero tolerance refuses it.
    EXPECT_EQ(analyzer.GetObliquity(0, slope, 0.0), 0);
    // Checked after all three refusals: none of them may have written to the output.
    EXPECT_EQ(slope, 5.0);
}
