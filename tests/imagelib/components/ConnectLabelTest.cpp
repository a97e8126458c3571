// Component labelling of CConnectAnalyzer and ConnectRC against an independent flood-fill
// labeller, plus the documented cases of the record conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/components/ConnectAnalyzer.h"
#include "imagelib/components/ConnectRC.h"

using testsupport::BinaryFromRows;
using testsupport::Black;
using testsupport::RandomBinary;

namespace {

// Reference record for one component, in image coordinates once the fill has shifted it. right is
// one past the last column, while lastRow is the last inked row itself, so the comparison can
// derive either labeller's bottom from it.
struct Component {
    int64_t left, top, right, lastRow;
    int pixels;
    int seedX, seedY;
};

// Breadth-first 8-connected flood fill inside rect; components in order of discovery by a
// raster scan, so each starts at its first pixel in raster order.
std::vector<Component> ReferenceComponents(const CDib& image, const tagRECT& rect) {
    // An inverted rectangle gives a negative width or height. The max calls below keep the
    // allocation at zero size, and the scan loops then run no iterations, so the result is an
    // empty list.
    const int w = static_cast<int>(rect.right - rect.left);
    const int h = static_cast<int>(rect.bottom - rect.top);
    std::vector<char> seen(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
    // Takes coordinates relative to rect. Anything outside rect reads as white, so a component
    // that crosses the rectangle's edge is cut there, and the parts left inside may count as
    // separate components.
    auto black = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && Black(image, x + static_cast<int>(rect.left), y + static_cast<int>(rect.top));
    };
    std::vector<Component> found;
    std::vector<std::pair<int, int>> queue;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!black(x, y) || seen[y * w + x]) continue;
            // The box starts as this one pixel, with right already exclusive. top needs no later
            // update: the raster scan meets a component first in its topmost row. That first pixel
            // is also the seed the labellers are expected to record.
            Component c{x, y, x + 1, y, 0, x, y};
            queue.assign(1, {x, y});
            // Pixels are marked when queued, not when taken out. Otherwise one pixel could be
            // queued by several neighbours and be counted more than once.
            seen[y * w + x] = 1;
            // The queue grows while it is walked, so the loop goes by index and copies the pair
            // out; push_back may reallocate and would invalidate an iterator or reference.
            for (size_t i = 0; i < queue.size(); ++i) {
                const auto [px, py] = queue[i];
                ++c.pixels;
                c.left = std::min<int64_t>(c.left, px);
                c.right = std::max<int64_t>(c.right, px + 1);
                c.lastRow = std::max<int64_t>(c.lastRow, py);
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (black(px + dx, py + dy) && !seen[(py + dy) * w + px + dx]) {
                            seen[(py + dy) * w + px + dx] = 1;
                            queue.push_back({px + dx, py + dy});
                        }
                    }
                }
            }
            // From rectangle to image coordinates. With rect.left at 40, a component whose
            // leftmost pixel was found at x = 3 is recorded with left 43.
            c.left += rect.left;
            c.right += rect.left;
            c.seedX += static_cast<int>(rect.left);
            c.top += rect.top;
            c.lastRow += rect.top;
            c.seedY += static_cast<int>(rect.top);
            found.push_back(c);
        }
    }
    return found;
}

// Checks records against the reference; clampBottom selects the analyser's bottom convention.
template <typename T>
void ExpectSameComponents(const CSimpleArrayLocal<T>& blocks, const std::vector<Component>& expected,
                          const tagRECT& rect, bool clampBottom) {
    // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves just this
    // helper, so the calling test goes on with its next rectangle.
    ASSERT_EQ(blocks.GetSize(), static_cast<int>(expected.size()));
    // Records are compared by position, so the labellers must also deliver components in raster
    // order of their first pixels, not merely the same set.
    for (int i = 0; i < blocks.GetSize(); ++i) {
        const T& b = blocks[i];
        const Component& e = expected[i];
        // The analyser's bottom stops at rect.bottom - 1. In a rectangle ending at 3, a component
        // whose last row is 2 gets min(3, 2) = 2 instead of 3; one whose last row is 1 gets 2
        // under both conventions.
        const int64_t bottom = clampBottom ? std::min(e.lastRow + 1, rect.bottom - 1) : e.lastRow + 1;
        EXPECT_EQ(b.m_rect.left, e.left) << "record " << i;
        EXPECT_EQ(b.m_rect.top, e.top) << "record " << i;
        EXPECT_EQ(b.m_rect.right, e.right) << "record " << i;
        EXPECT_EQ(b.m_rect.bottom, bottom) << "record " << i;
        EXPECT_EQ(b.m_nPixelCount, e.pixels) << "record " << i;
        EXPECT_EQ(b.m_nSeedX, e.seedX) << "record " << i;
        EXPECT_EQ(b.m_nSeedY, e.seedY) << "record " << i;
        // Both labellers are expected to leave attribute 6 on the records they keep after a normal
        // labelling run.
        EXPECT_EQ(b.m_nAttrib, 6) << "record " << i;
    }
}

// Argument order is left, top, right, bottom; the tests use right and bottom as exclusive.
tagRECT Rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    tagRECT r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

}  // namespace

TEST(ConnectLabel, RandomImagesMatchFloodFill) {
    // Widths of 64 and 65 lie at and just past a 64-pixel boundary, where a labeller that scans
    // packed bits is most likely to split or join runs wrongly; 1 and 7 do not fill a single byte.
    const std::vector<std::tuple<int, int>> sizes = {{1, 1}, {7, 5}, {64, 3}, {65, 40}, {130, 77}, {200, 150}};
    uint32_t seed = 1;
    for (const auto& [width, height] : sizes) {
        for (const double density : {0.05, 0.3, 0.5, 0.65}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " density " << density);
            // The seed advances with each image, so the 24 size and density pairs use different
            // seeds, yet a failure can be repeated.
            CRawImage image = RandomBinary(width, height, density, seed++);
            // Kept for the comparison after both rectangles: labelling must leave the source
            // pixels as they were.
            const CRawImage before(image);
            const tagRECT whole = Rect(0, 0, width, height);
            // A sub-rectangle with edges off the byte and word boundaries.
            const tagRECT inner = Rect(width / 5, height / 4, width - width / 7, height - height / 6);
            for (const tagRECT& rect : {whole, inner}) {
                const std::vector<Component> expected = ReferenceComponents(image, rect);
                // A new analyser for each rectangle, because Analyse appends to the records
                // already held and a reused one would report both runs.
                CConnectAnalyzer analyzer(&image);
                analyzer.m_rcAnalyse = rect;
                ASSERT_EQ(analyzer.Analyse(nullptr), 1);
                ExpectSameComponents(analyzer.m_ConnectBlocks, expected, rect, true);

                ConnectRC plain;
                // ConnectRC is given the image's row pointers rather than the image, so the image
                // has to outlive it, and the rectangle must be set by hand.
                plain.m_ppRows = image.m_ppRows;
                plain.m_rcAnalyse = rect;
                plain.CalcConnectComponent();
                ExpectSameComponents(plain.m_Blocks, expected, rect, false);
            }
            EXPECT_TRUE(testsupport::SamePixels(image, before));
        }
    }
}

TEST(ConnectLabel, DocumentedShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int count;
        // The first record: left, top, right, bottom (analyser convention), pixels, seed.
        int64_t left, top, right, bottom;
        int pixels, seedX, seedY;
    };
    // Apart from the pixel in the last row, the inked shapes leave their last row white, so the
    // clamp on bottom does not change them: the U ends in row 2 of 4 and gets min(3, 3) = 3. In
    // "join right of the run", (2, 1) touches (3, 0) and that touches (4, 1), so two
    // separate-looking upper runs become one component of 6 pixels.
    const std::vector<Case> cases = {
        {"single pixel", {".....", "..#..", "....."}, 1, 2, 1, 3, 2, 1, 2, 1},
        {"pixel in the last row", {".....", ".....", "..#.."}, 1, 2, 2, 3, 2, 1, 2, 2},
        {"corner touch", {"#....", ".#...", "....."}, 1, 0, 0, 2, 2, 2, 0, 0},
        {"runs one column apart", {"##.##", ".....", "....."}, 2, 0, 0, 2, 1, 2, 0, 0},
        {"V shape", {"#...#", ".#.#.", "..#..", "....."}, 1, 0, 0, 5, 3, 5, 0, 0},
        {"U shape", {"#..#.", "#..#.", "####.", "....."}, 1, 0, 0, 4, 3, 8, 0, 0},
        {"join right of the run", {"##.#.", ".##.#", "....."}, 1, 0, 0, 5, 2, 6, 0, 0},
        {"all white", {"....", "...."}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRawImage image = BinaryFromRows(c.rows);
        CConnectAnalyzer analyzer(&image);
        // No rectangle is set here, and the expected boxes are those of the whole image.
        ASSERT_EQ(analyzer.Analyse(nullptr), 1);
        ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), c.count);
        // Without components there is no record 0 to read; the zeros in that case are fillers.
        if (c.count == 0) continue;
        const CBlockConnect& b = analyzer.m_ConnectBlocks[0];
        EXPECT_EQ(b.m_rect.left, c.left);
        EXPECT_EQ(b.m_rect.top, c.top);
        EXPECT_EQ(b.m_rect.right, c.right);
        EXPECT_EQ(b.m_rect.bottom, c.bottom);
        EXPECT_EQ(b.m_nPixelCount, c.pixels);
        EXPECT_EQ(b.m_nSeedX, c.seedX);
        EXPECT_EQ(b.m_nSeedY, c.seedY);
        EXPECT_EQ(b.m_nAttrib, 6);
    }
}

// Pins the difference in conventions on a single pixel in row 2 of 3. Code that takes bottom - top
// as a height gets 0 from the analyser's record and 1 from ConnectRC's, so the two kinds of record
// cannot be exchanged freely.
TEST(ConnectLabel, LastRowBottomDiffersBetweenLabellers) {
    CRawImage image = BinaryFromRows({".....", ".....", "..#.."});
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    ConnectRC plain;
    plain.m_ppRows = image.m_ppRows;
    plain.m_rcAnalyse = Rect(0, 0, 5, 3);
    plain.CalcConnectComponent();
    ASSERT_EQ(plain.m_Blocks.GetSize(), 1);
    EXPECT_EQ(analyzer.m_ConnectBlocks[0].m_rect.bottom, 2);
    EXPECT_EQ(plain.m_Blocks[0].m_rect.bottom, 3);
}

TEST(ConnectLabel, SourceAndRectangleChecks) {
    // Analyse refuses an 8-bit image, an empty image and a null image with 0. The null pointer is
    // accepted by the constructor and reported only by Analyse.
    CRawImage grey = testsupport::MakeImage(8, 8, 8, [](int, int, int) { return 0; });
    CConnectAnalyzer onGrey(&grey);
    EXPECT_EQ(onGrey.Analyse(nullptr), 0);
    CRawImage empty;
    CConnectAnalyzer onEmpty(&empty);
    EXPECT_EQ(onEmpty.Analyse(nullptr), 0);
    CConnectAnalyzer onNull(nullptr);
    EXPECT_EQ(onNull.Analyse(nullptr), 0);

    CRawImage image = RandomBinary(50, 30, 0.4, 7);
    CConnectAnalyzer whole(&image);
    whole.Analyse(nullptr);
    // A rectangle reaching past the image labels the image.
    CConnectAnalyzer beyond(&image);
    // The image is 50 x 30, so this rectangle overshoots it on all four sides.
    beyond.m_rcAnalyse = Rect(-10, -3, 90, 31);
    ASSERT_EQ(beyond.Analyse(nullptr), 1);
    ASSERT_EQ(beyond.m_ConnectBlocks.GetSize(), whole.m_ConnectBlocks.GetSize());
    for (int i = 0; i < whole.m_ConnectBlocks.GetSize(); ++i) {
        EXPECT_EQ(beyond.m_ConnectBlocks[i].m_nPixelCount, whole.m_ConnectBlocks[i].m_nPixelCount);
    }
    // Inverted and outside rectangles hold nothing.
    for (const tagRECT& rect : {Rect(20, 10, 5, 25), Rect(60, 0, 80, 30), Rect(0, -20, 50, -1)}) {
        // The three rectangles are inverted in x (20 to 5), right of the 50-pixel width, and above
        // row 0. Analyse still returns 1 for them: finding nothing is not a failure, so callers
        // must check the record count separately.
        CConnectAnalyzer nothing(&image);
        nothing.m_rcAnalyse = rect;
        EXPECT_EQ(nothing.Analyse(nullptr), 1);
        EXPECT_EQ(nothing.m_ConnectBlocks.GetSize(), 0);
    }
}

// The image holds three components in row 0 and two in row 2. A second run without Destroy appends
// the same five again, so record 5 repeats record 0.
TEST(ConnectLabel, AnalyseAppendsUntilDestroyed) {
    CRawImage image = BinaryFromRows({"#.#.#", ".....", "##..#"});
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 5);
    analyzer.Analyse(nullptr);
    ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 10);
    EXPECT_EQ(analyzer.m_ConnectBlocks[5].m_nSeedX, analyzer.m_ConnectBlocks[0].m_nSeedX);
    // Destroy must release the storage as well as reset the count, and leave the analyser usable:
    // the next run starts again from five records.
    analyzer.Destroy();
    EXPECT_EQ(analyzer.m_ConnectBlocks.GetSize(), 0);
    EXPECT_EQ(analyzer.m_ConnectBlocks.m_nAllocSize, 0);
    EXPECT_EQ(analyzer.m_ConnectBlocks.m_aT, nullptr);
    analyzer.Analyse(nullptr);
    EXPECT_EQ(analyzer.m_ConnectBlocks.GetSize(), 5);
}

TEST(ConnectLabel, RemoveBlockKeepsOrder) {
    CRawImage image = BinaryFromRows({"#.#.#.#"});
    CConnectAnalyzer analyzer(&image);
    analyzer.Analyse(nullptr);
    ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 4);
    // The second argument is matched against m_nAttrib. Fresh records carry 6, so asking for 3
    // removes nothing.
    CConnectAnalyzer::RemoveBlock(&analyzer.m_ConnectBlocks, 3);
    EXPECT_EQ(analyzer.m_ConnectBlocks.GetSize(), 4);
    // Marking records 0 and 2 drops the seeds at x = 0 and x = 4; those at 2 and 6 close up into
    // positions 0 and 1 in their old order.
    analyzer.m_ConnectBlocks[0].m_nAttrib = 11;
    analyzer.m_ConnectBlocks[2].m_nAttrib = 11;
    CConnectAnalyzer::RemoveBlock(&analyzer.m_ConnectBlocks, 11);
    ASSERT_EQ(analyzer.m_ConnectBlocks.GetSize(), 2);
    EXPECT_EQ(analyzer.m_ConnectBlocks[0].m_nSeedX, 2);
    EXPECT_EQ(analyzer.m_ConnectBlocks[1].m_nSeedX, 6);
}

TEST(ConnectLabel, ArrayGrowsByItsStep) {
    CSimpleArrayLocal<CBlock> blocks;
    // With both defaults at 1 the capacity follows the element count exactly, which the loop
    // checks after each Add.
    EXPECT_EQ(blocks.m_nGrowBy, 1);
    EXPECT_EQ(blocks.m_nInitSize, 1);
    CBlock b;
    for (int i = 0; i < 5; ++i) {
        b.m_nPixelCount = i;
        ASSERT_EQ(blocks.Add(b), 1);
        EXPECT_EQ(blocks.m_nAllocSize, i + 1);
    }
    // The new initial size takes effect only if RemoveAll also gives up the old capacity of 5;
    // otherwise the growth would not run 3, 7, 11.
    blocks.RemoveAll();
    blocks.m_nInitSize = 3;
    blocks.m_nGrowBy = 4;
    for (int i = 0; i < 8; ++i) blocks.Add(b);
    EXPECT_EQ(blocks.m_nAllocSize, 11);  // 3, then 7, then 11
    EXPECT_EQ(blocks.GetSize(), 8);
    blocks.m_nGrowBy = 0;  // a step below 1 still grows
    // Capacity is 11 with 8 in use, so the fourth of these adds is the one that must grow the
    // array with a step of 0.
    for (int i = 0; i < 4; ++i) blocks.Add(b);
    EXPECT_EQ(blocks.GetSize(), 12);
    // b still holds the 4 left by the first loop, so this confirms that the element stored after
    // that growth is intact.
    EXPECT_EQ(blocks[11].m_nPixelCount, 4);
}

TEST(ConnectRCNoise, DeleteNoiseBySize) {
    // A 4 x 4 block, a 5 x 1 line and a 6 x 1 line.
    const std::vector<std::string> rows = {
        "............", ".####.......", ".####..#####", ".####.......", ".####.######", "............",
    };
    struct Case {
        int size, mode;
        std::vector<int> keptWidths;
    };
    // The outcomes fit a test on the longer side, not on the pixel count: mode 0 drops the block
    // (4 < 5) although its 16 pixels are the most, mode 1 drops the 6-pixel line (6 > 5), and mode
    // 2 drops none of the three. A side of exactly 5 stays in each mode.
    const std::vector<Case> cases = {{5, 0, {5, 6}}, {5, 1, {4, 5}}, {5, 2, {4, 5, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " mode " << c.mode);
        CRawImage image = BinaryFromRows(rows);
        ConnectRC plain;
        plain.m_ppRows = image.m_ppRows;
        plain.m_rcAnalyse = Rect(0, 0, image.m_nWidth, image.m_nHeight);
        plain.CalcConnectComponent();
        EXPECT_EQ(plain.DeleteNoise(c.size, c.mode), 1);
        std::vector<int> widths;
        for (int i = 0; i < plain.m_Blocks.GetSize(); ++i) {
            widths.push_back(static_cast<int>(plain.m_Blocks[i].m_rect.right - plain.m_Blocks[i].m_rect.left));
        }
        // Sorting keeps the check independent of the order in which the surviving records are
        // stored.
        std::sort(widths.begin(), widths.end());
        EXPECT_EQ(widths, c.keptWidths);
        // The removed blocks are white in the image, the kept ones untouched.
        int black = 0;
        for (int y = 0; y < image.m_nHeight; ++y) {
            for (int x = 0; x < image.m_nWidth; ++x) black += Black(image, x, y);
        }
        int expected = 0;
        // The lines are one row high, so their width is their pixel count; width 4 stands for the
        // 4 x 4 block. The totals are 11, 21 and 27 for the three modes.
        for (int w : c.keptWidths) expected += w == 4 ? 16 : w;
        EXPECT_EQ(black, expected);
    }
}

TEST(ConnectRCNoise, BigBlockTest) {
    // Components of 10 and 3 pixels; the 10-pixel one is a U whose arms merge.
    const std::vector<std::string> rows = {"#..#...##", "#..#....#", "#..#.....", "####.....", "........."};
    CRawImage image = BinaryFromRows(rows);
    ConnectRC plain;
    plain.m_ppRows = image.m_ppRows;
    plain.m_rcAnalyse = Rect(0, 0, image.m_nWidth, image.m_nHeight);
    // IsHaveBigBlock labels the image itself, with no CalcConnectComponent before it. The limit is
    // exclusive: a component of exactly 10 pixels is not big at 10.
    EXPECT_EQ(plain.IsHaveBigBlock(10), 0);
    // Every record made is kept: the U's two arms (one merged away) and the small one.
    ASSERT_EQ(plain.m_Blocks.GetSize(), 3);
    // Records left by this call carry 0 when live and 7 when merged into another, unlike the 6 of
    // a normal labelling run. The surviving record takes over the pixels of both arms and of the
    // bar joining them: 3 + 3 + 4 = 10.
    EXPECT_EQ(plain.m_Blocks[0].m_nAttrib, 0);
    EXPECT_EQ(plain.m_Blocks[0].m_nPixelCount, 10);
    EXPECT_EQ(plain.m_Blocks[1].m_nAttrib, 7);
    EXPECT_EQ(plain.m_Blocks[2].m_nAttrib, 0);
    EXPECT_EQ(plain.m_Blocks[2].m_nPixelCount, 3);

    // Now 10 exceeds the limit. On this result the records are gone and their storage is released,
    // so a caller cannot look up which component was big.
    EXPECT_EQ(plain.IsHaveBigBlock(9), 1);
    EXPECT_EQ(plain.m_Blocks.GetSize(), 0);
    EXPECT_EQ(plain.m_Blocks.m_aT, nullptr);
}

TEST(ConnectRCNoise, SetBlockStaysInsideTheRectangle) {
    CRawImage image = RandomBinary(20, 10, 1.0, 3);
    // Taken before painting: a span running past column 19 could change row padding without
    // altering any pixel that the loop below looks at.
    const std::vector<unsigned char> padding = testsupport::PaddingOf(image);
    ConnectRC plain;
    plain.m_ppRows = image.m_ppRows;
    plain.m_rcAnalyse = Rect(0, 0, 20, 10);
    CBlock block;
    // The block overshoots on the left, right and bottom. Clipped to the rectangle it covers
    // columns 0 to 19 of rows 8 and 9, which colour 0 turns white.
    block.m_rect = Rect(-5, 8, 40, 30);
    EXPECT_EQ(plain.SetBlock(block, 0), 1);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) EXPECT_EQ(Black(image, x, y), y < 8) << x << "," << y;
    }
    EXPECT_EQ(testsupport::PaddingOf(image), padding);
}
