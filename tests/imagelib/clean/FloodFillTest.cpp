// The scan-line flood fill of 1-bit images, checked against a plain breadth-first fill written
// here, and its pixel helpers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/clean/FillBin2BlockColor.h"

#if defined(CARDIVEX_HAVE_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

using testsupport::BinaryFromRows;
using testsupport::Black;
using testsupport::PaddingOf;
using testsupport::RowsOf;

namespace {

tagPOINT Point(int64_t x, int64_t y) {
    tagPOINT p;
    p.x = x;
    p.y = y;
    return p;
}

// Breadth-first fill over a pixel grid: every pixel of the seed's value reachable through
// 4 or 8 neighbours of that value takes the other value.
std::vector<std::string> ReferenceFill(std::vector<std::string> rows, int sx, int sy, bool eight) {
    // The width comes from the first row, so the grid needs at least one row, and the other rows
    // are taken to be as long.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    // Both values are read before the seed is recoloured, because the search later compares
    // neighbours with the seed's old value.
    const char from = rows[sy][sx], to = from == '#' ? '.' : '#';
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // Pixels are recoloured when they are queued, not when they are taken out. The changed value
    // doubles as the visited mark, so a pixel enters the queue at most once and the loop ends.
    rows[sy][sx] = to;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                // Skips the pixel itself and, with 4 neighbours, the steps where both offsets are
                // non-zero, which are the diagonals.
                if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                const int nx = x + dx, ny = y + dy;
                // The bounds tests must come before the lookup, which would otherwise index
                // outside the grid.
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || rows[ny][nx] != from) continue;
                rows[ny][nx] = to;
                queue.emplace_back(nx, ny);
            }
        }
    }
    return rows;
}

}  // namespace

TEST(FloodFill, AgreesWithReferenceFill) {
    // Random images of several densities, both connectivities, seeds of either value; the row
    // padding (set at random) is never touched.
    int fills = 0;
    for (const double density : {0.3, 0.45, 0.6}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const CRawImage original = testsupport::RandomBinary(37, 23, density, seed);
            const std::vector<std::string> rows = RowsOf(original);
            for (const int eight : {0, 1}) {
                for (int k = 0; k < 6; ++k) {
                    // Spreads the seeds over the 37 x 23 page, with the remainders keeping them
                    // inside. For example, k = 3 with seed 1 gives x = 46 % 37 = 9 and y = 16.
                    const int sx = (k * 13 + static_cast<int>(seed) * 7) % 37, sy = (k * 5 + static_cast<int>(seed)) % 23;
                    SCOPED_TRACE(testing::Message() << density << " " << seed << " " << eight << " (" << sx << ", " << sy << ")");
                    // Each fill works on a fresh copy, so that earlier fills do not change the
                    // region under test.
                    CRawImage image(original);
                    CFillBin2BlockColor fill(&image);
                    // The colour is the opposite of the seed pixel's, since a fill with the value
                    // already there returns 0.
                    const int colour = Black(original, sx, sy) ? 0 : 1;
                    ASSERT_EQ(fill.FillBin2BlockColor(Point(sx, sy), colour, eight), 1);
                    EXPECT_EQ(RowsOf(image), ReferenceFill(rows, sx, sy, eight != 0));
                    EXPECT_EQ(PaddingOf(image), PaddingOf(original));
                    ++fills;
                }
            }
        }
    }
    // 3 densities x 4 random seeds x 2 connectivities x 6 start points = 144, which shows that no
    // combination was skipped.
    EXPECT_EQ(fills, 144);
}

TEST(FloodFill, DiagonalGapsLeakOnlyWhenEightConnected) {
    // A ring whose pixels touch only diagonally at its corners.
    const std::vector<std::string> ring = {
        "..........",
        "....#.....",
        "...#.#....",
        "..#...#...",
        "...#.#....",
        "....#.....",
        "..........",
    };
    {
        CRawImage image = BinaryFromRows(ring);
        CFillBin2BlockColor fill(&image);
        // The start is column 4 of row 3, inside the ring. With 4 neighbours only the five
        // enclosed white pixels turn black: one in row 2, three in row 3 and one in row 4.
        ASSERT_EQ(fill.FillBin2BlockColor(Point(4, 3), 1, 0), 1);
        std::vector<std::string> expected = ring;
        expected[2] = "...###....";
        expected[3] = "..#####...";
        expected[4] = "...###....";
        EXPECT_EQ(RowsOf(image), expected);
    }
    {
        CRawImage image = BinaryFromRows(ring);
        CFillBin2BlockColor fill(&image);
        // With 8 neighbours the fill slips out diagonally, for example from (4, 2) to (3, 1)
        // between the ring pixels (4, 1) and (3, 2), and then blackens the whole background.
        ASSERT_EQ(fill.FillBin2BlockColor(Point(4, 3), 1, 1), 1);
        for (const std::string& row : RowsOf(image)) EXPECT_EQ(row, std::string(10, '#'));
    }
}

TEST(FloodFill, RefusalsAndPixelHelpers) {
    CRawImage image = BinaryFromRows({"##..", "#...", "...."});
    const CRawImage before(image);
    CFillBin2BlockColor fill(&image);
    EXPECT_EQ(fill.FillBin2BlockColor(Point(0, 0), 1, 1), 0);  // already black
    EXPECT_EQ(fill.FillBin2BlockColor(Point(3, 2), 0, 1), 0);  // already white
    // This seed and the next two lie just past the left, right and bottom edges of the 4 x 3
    // image. Unlike GetBincolor, the fill refuses such points instead of clamping them.
    EXPECT_EQ(fill.FillBin2BlockColor(Point(-1, 0), 1, 0), 0);
    EXPECT_EQ(fill.FillBin2BlockColor(Point(4, 0), 1, 0), 0);
    EXPECT_EQ(fill.FillBin2BlockColor(Point(0, 3), 1, 0), 0);
    EXPECT_TRUE(testsupport::SamePixels(image, before));

    // Starts at a value that is no pixel colour, so a call that leaves it unwritten would show.
    int value = -1;
    EXPECT_EQ(fill.GetBincolor(-5, -5, &value), 1);  // clamped to (0, 0)
    EXPECT_EQ(value, 1);
    EXPECT_EQ(fill.GetBincolor(9, 9, &value), 1);  // clamped to (3, 2)
    EXPECT_EQ(value, 0);

    // Spans are clamped to the row; one wholly right of the image paints nothing.
    EXPECT_EQ(fill.SetBin2LineColor(2, -3, 2, 1), 1);
    EXPECT_EQ(fill.SetBin2LineColor(2, 6, 9, 1), 0);
    // Row 3 is just below the last row; rows are refused, not clamped.
    EXPECT_EQ(fill.SetBin2LineColor(3, 0, 4, 1), 0);
    // The row comes first here, then the column: this paints the last pixel of row 1, while column
    // 4 and row -1 are refused.
    EXPECT_EQ(fill.Setpointcolor(1, 3, 1), 1);
    EXPECT_EQ(fill.Setpointcolor(1, 4, 1), 0);
    EXPECT_EQ(fill.Setpointcolor(-1, 0, 1), 0);
    // The end of a span is exclusive: -3 to 2 in row 2 is cut to start at 0 and blackens columns 0
    // and 1 only.
    EXPECT_EQ(RowsOf(image), (std::vector<std::string>{"##..", "#..#", "##.."}));

    // The helpers and the fill work on 1-bit images only, so each call on an 8-bit one returns 0.
    CRawImage grey = testsupport::MakeImage(4, 4, 8, [](int, int, int) { return 0; });
    CFillBin2BlockColor greyFill(&grey);
    EXPECT_EQ(greyFill.FillBin2BlockColor(Point(0, 0), 1, 0), 0);
    EXPECT_EQ(greyFill.GetBincolor(0, 0, &value), 0);
    EXPECT_EQ(greyFill.Setpointcolor(0, 0, 1), 0);
}

#if defined(CARDIVEX_HAVE_OPENCV)
// The same fills as OpenCV's floodFill of the equal-valued region (no tolerance) on larger
// random pages, with both connectivities.
TEST(FloodFill, AgreesWithOpenCv) {
    // 301 is not a multiple of 8, so rows end in a partly used byte and the padding check below
    // has bits to compare.
    const int w = 301, h = 203;
    for (const double density : {0.35, 0.5, 0.62}) {
        for (uint32_t seed = 11; seed <= 13; ++seed) {
            const CRawImage original = testsupport::RandomBinary(w, h, density, seed);
            for (const int eight : {0, 1}) {
                for (int k = 0; k < 4; ++k) {
                    const int sx = (k * 97 + static_cast<int>(seed) * 31) % w, sy = (k * 53 + static_cast<int>(seed) * 7) % h;
                    SCOPED_TRACE(testing::Message() << density << " " << seed << " " << eight << " (" << sx << ", " << sy << ")");
                    // The reference holds one byte per pixel, with 255 for black and 0 for white,
                    // and is rebuilt for each fill because floodFill changes it in place.
                    cv::Mat mat(h, w, CV_8UC1);
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) mat.at<unsigned char>(y, x) = Black(original, x, y) ? 255 : 0;
                    }
                    const bool seedBlack = Black(original, sx, sy);
                    // The new value is the opposite of the seed's, matching the colour passed to
                    // the fill below. Zero differences restrict the region to pixels equal to the
                    // seed.
                    cv::floodFill(mat, cv::Point(sx, sy), cv::Scalar(seedBlack ? 0 : 255), nullptr, cv::Scalar(0),
                                  cv::Scalar(0), eight ? 8 : 4);
                    CRawImage image(original);
                    CFillBin2BlockColor fill(&image);
                    ASSERT_EQ(fill.FillBin2BlockColor(Point(sx, sy), seedBlack ? 0 : 1, eight), 1);
                    // Mismatches are counted so that a wrong fill gives one failure with a total,
                    // not one for each of up to 61103 pixels.
                    int differing = 0;
                    for (int y = 0; y < h; ++y) {
                        for (int x = 0; x < w; ++x) differing += Black(image, x, y) != (mat.at<unsigned char>(y, x) != 0);
                    }
                    EXPECT_EQ(differing, 0);
                    EXPECT_EQ(PaddingOf(image), PaddingOf(original));
                }
            }
        }
    }
}
#endif
