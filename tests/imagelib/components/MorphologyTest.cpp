// Binary line morphology of CMorphoProcessor and the grey square morphology, each against a
// straightforward per-pixel reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "BinaryImages.h"
#include "TestSupport.h"
#include "imagelib/components/GreyMorphology.h"
#include "imagelib/components/MorphoProcessor.h"

using testsupport::BinaryFromRows;
using testsupport::Black;
using testsupport::RowsOf;

namespace {

using Grid = std::vector<std::vector<bool>>;

// Turns the image into rows of booleans, indexed [y][x] and true where Black reports the pixel, so
// the references below never deal with how the bits are stored.
Grid GridOf(const CDib& image) {
    Grid g(image.m_nHeight, std::vector<bool>(image.m_nWidth));
    for (int y = 0; y < image.m_nHeight; ++y) {
        for (int x = 0; x < image.m_nWidth; ++x) g[y][x] = Black(image, x, y);
    }
    return g;
}

// The definitions: a dilation looks at the pixel and the L - 1 after it (right or below),
// outside white; an erosion at the pixel and the L - 1 before it (left or above), outside black.
Grid Slide(const Grid& g, int length, bool vertical, bool dilate) {
    // Results go to a copy while g stays untouched, so a pixel already decided never feeds a later
    // window. The grid needs at least one row, because the width comes from g[0].
    Grid out = g;
    const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
    const int step = dilate ? 1 : -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool any = false, all = true;
            // A length of 0 or below acts as 1: the window is the pixel itself and the grid comes
            // back unchanged.
            for (int k = 0; k < std::max(length, 1); ++k) {
                const int xx = vertical ? x : x + step * k, yy = vertical ? y + step * k : y;
                // Stopping here gives both border rules at once: white outside could not turn any
                // true, and black outside could not turn all false. The pixel itself is inside, so
                // at least one value is seen. Eroding ".####" with length 3 clears x = 1 and x =
                // 2, whose windows reach the white x = 0, and keeps x = 3, giving "...##".
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) break;
                any = any || g[yy][xx];
                all = all && g[yy][xx];
            }
            out[y][x] = dilate ? any : all;
        }
    }
    return out;
}

// The two windows face opposite ways, so one after the other does not shift a shape. A dilation
// extends runs to the left, and an erosion of the same length trims their left ends again.
Grid Dilate(const Grid& g, int length, bool vertical) { return Slide(g, length, vertical, true); }
Grid Erode(const Grid& g, int length, bool vertical) { return Slide(g, length, vertical, false); }

// Clears whole black runs of a column when they are longer than length; a run of exactly length
// stays. With a length of 0 or below every run goes.
Grid RemoveVerticalRuns(const Grid& g, int length) {
    Grid out = g;
    const int h = static_cast<int>(g.size()), w = static_cast<int>(g[0].size());
    for (int x = 0; x < w; ++x) {
        // The loop header does not advance y. A white pixel moves it by one, and a run moves it to
        // its end, so each run is measured once from its first pixel.
        for (int y = 0; y < h;) {
            if (!g[y][x]) {
                ++y;
                continue;
            }
            // One past the last black pixel of the run, so end - y is its length, also when the
            // run reaches the bottom row.
            int end = y;
            while (end < h && g[end][x]) ++end;
            if (end - y > length) {
                for (int r = y; r < end; ++r) out[r][x] = false;
            }
            y = end;
        }
    }
    return out;
}

// The order matters: each of the first four operations has its vertical form exactly four places
// later, and DocumentedRows gets from one to the other by adding 4. RemoveV has no horizontal form
// and stays last.
enum class Op { DilateH, ErodeH, CloseH, OpenH, DilateV, ErodeV, CloseV, OpenV, RemoveV };

// Expected result of an operation. A closing is a dilation followed by an erosion, an opening the
// reverse, both steps with the same length.
Grid Reference(const Grid& g, Op op, int length) {
    switch (op) {
        case Op::DilateH: return Dilate(g, length, false);
        case Op::ErodeH: return Erode(g, length, false);
        case Op::CloseH: return Erode(Dilate(g, length, false), length, false);
        case Op::OpenH: return Dilate(Erode(g, length, false), length, false);
        case Op::DilateV: return Dilate(g, length, true);
        case Op::ErodeV: return Erode(g, length, true);
        case Op::CloseV: return Erode(Dilate(g, length, true), length, true);
        case Op::OpenV: return Dilate(Erode(g, length, true), length, true);
        case Op::RemoveV: return RemoveVerticalRuns(g, length);
    }
    return g;
}

// Runs the member that Reference models under the same enumerator, so the two switches must stay
// in step. The member's own return value is passed on for the tests to check.
int Apply(CMorphoProcessor& m, Op op, int length) {
    switch (op) {
        case Op::DilateH: return m.binDilateHorz(length);
        case Op::ErodeH: return m.binErodeHorz(length);
        case Op::CloseH: return m.binCloseHorz(length);
        case Op::OpenH: return m.binOpenHorz(length);
        case Op::DilateV: return m.binDilateVert(length);
        case Op::ErodeV: return m.binErodeVert(length);
        case Op::CloseV: return m.binCloseVert(length);
        case Op::OpenV: return m.binOpenVert(length);
        case Op::RemoveV: return m.binVertLineRemoval(length);
    }
    // Differs from the 0 and 1 the tests expect, so an operation without a case fails wherever the
    // result is checked.
    return -1;
}

// The random and refusal tests loop over this list; a new operation is covered by them only once
// it is added here.
const Op kAllOps[] = {Op::DilateH, Op::ErodeH, Op::CloseH, Op::OpenH, Op::DilateV,
                      Op::ErodeV,  Op::CloseV, Op::OpenV,  Op::RemoveV};

// The naive minimum or maximum over the clamped square.
std::vector<unsigned char> GreyReference(const std::vector<unsigned char>& src, int w, int h, int n, bool dilate) {
    std::vector<unsigned char> out(src.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The neutral start values: 0 cannot raise a maximum and 255 cannot lower a minimum. A
            // negative n would leave them as the result, since the loops would not run, so callers
            // pass at least 0.
            int v = dilate ? 0 : 255;
            for (int dy = -n; dy <= n; ++dy) {
                for (int dx = -n; dx <= n; ++dx) {
                    // Clamping repeats the nearest edge pixel, so the border brings in no value
                    // that is missing from the image.
                    const int yy = std::clamp(y + dy, 0, h - 1), xx = std::clamp(x + dx, 0, w - 1);
                    v = dilate ? std::max<int>(v, src[yy * w + xx]) : std::min<int>(v, src[yy * w + xx]);
                }
            }
            out[y * w + x] = static_cast<unsigned char>(v);
        }
    }
    return out;
}

}  // namespace

TEST(BinaryMorphology, RandomImagesMatchTheDefinitions) {
    // Widths off the byte and word boundaries; lengths the system uses (2, 4, 16, 24) and the
    // edges of the word arithmetic.
    const int sizes[][2] = {{1, 1}, {13, 9}, {64, 17}, {71, 40}, {150, 33}};
    // Lengths below 1 must leave the line operations without effect but make the run removal clear
    // every run; 1000 is longer than any row or column here.
    const int lengths[] = {-1, 0, 1, 2, 3, 4, 16, 24, 63, 64, 65, 100, 1000};
    uint32_t seed = 100;
    for (const auto& size : sizes) {
        for (const double density : {0.2, 0.7}) {
            const CRawImage original = testsupport::RandomBinary(size[0], size[1], density, seed++);
            const Grid grid = GridOf(original);
            // The grid comparison sees only x below the width, so what lies beyond it in the rows
            // is recorded and compared separately.
            const std::vector<unsigned char> padding = testsupport::PaddingOf(original);
            for (const Op op : kAllOps) {
                for (const int length : lengths) {
                    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " density " << density << " op "
                                                    << static_cast<int>(op) << " length " << length);
                    // The operations change the image in place, so each combination starts from a
                    // fresh copy.
                    CRawImage image(original);
                    CMorphoProcessor morpho(&image);
                    ASSERT_EQ(Apply(morpho, op, length), 1);
                    ASSERT_EQ(GridOf(image), Reference(grid, op, length));
                    ASSERT_EQ(testsupport::PaddingOf(image), padding);
                }
            }
        }
    }
}

TEST(BinaryMorphology, DocumentedRows) {
    struct Case {
        Op op;
        const char* before;
        const char* after;
    };
    // All cases use length 3, so a closing fills gaps of two but not of three. Closing
    // "..##....###..": the dilation gives "####..#####..", the erosion "####....###..". The two
    // white pixels at the left edge fill because outside counts as black for the erosion. For the
    // same reason the short run in "##......" survives the opening, while the one away from the
    // edge vanishes.
    const std::vector<Case> cases = {
        {Op::DilateH, "..#..", "###.."},
        {Op::ErodeH, ".####", "...##"},
        {Op::ErodeH, "#####", "#####"},
        {Op::CloseH, "##..##", "######"},
        {Op::CloseH, "##...##", "##...##"},
        {Op::CloseH, "..##....###..", "####....###.."},
        {Op::OpenH, "..##....###..", "........###.."},
        {Op::OpenH, "##......", "##......"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        CRawImage row = BinaryFromRows({c.before});
        CMorphoProcessor horizontal(&row);
        Apply(horizontal, c.op, 3);
        EXPECT_EQ(RowsOf(row)[0], c.after);
        // The same column read from top to bottom under the vertical form.
        std::vector<std::string> column;
        for (const char* p = c.before; *p; ++p) column.push_back(std::string(1, *p));
        CRawImage image = BinaryFromRows(column);
        CMorphoProcessor vertical(&image);
        // Four places on in Op is the vertical form of the same operation.
        Apply(vertical, static_cast<Op>(static_cast<int>(c.op) + 4), 3);
        std::string after;
        for (const std::string& r : RowsOf(image)) after += r;
        EXPECT_EQ(after, c.after);
    }
}

TEST(BinaryMorphology, VerticalRunRemovalKeepsRunsUpToTheLength) {
    // Column 0 holds a run of 25 rows, column 2 one of 24 (rows 3 to 26), one on each side of the
    // limit of 24.
    CRawImage image = testsupport::MakeImage(3, 30, 1, [](int x, int y, int) {
        return (x == 0 && y < 25) || (x == 2 && y >= 3 && y < 27) ? 1 : 0;
    });
    CMorphoProcessor morpho(&image);
    EXPECT_EQ(morpho.binVertLineRemoval(24), 1);
    for (int y = 0; y < 30; ++y) {
        EXPECT_FALSE(Black(image, 0, y));
        EXPECT_EQ(Black(image, 2, y), y >= 3 && y < 27);
    }
}

TEST(BinaryMorphology, RefusesImagesThatAreNotBinary) {
    CRawImage grey = testsupport::MakeImage(9, 4, 8, [](int x, int, int) { return x * 20; });
    const CRawImage before(grey);
    CMorphoProcessor morpho(&grey);
    for (const Op op : kAllOps) {
        // The vertical closing and opening report 1 even for an image they do not process, so only
        // the pixel comparison after the loop shows that they left it alone.
        const bool alwaysOne = op == Op::CloseV || op == Op::OpenV;
        EXPECT_EQ(Apply(morpho, op, 3), alwaysOne ? 1 : 0) << static_cast<int>(op);
    }
    EXPECT_TRUE(testsupport::SamePixels(grey, before));
    EXPECT_EQ(morpho.ProcessTo(&grey), 0);
    EXPECT_EQ(morpho.Process(), 0);
    CRawImage empty;
    CMorphoProcessor onEmpty(&empty);
    EXPECT_EQ(onEmpty.binDilateHorz(3), 0);
    // The same split as for the grey image: the vertical opening reports 1 where the dilation
    // reports 0.
    EXPECT_EQ(onEmpty.binOpenVert(3), 1);
}

TEST(GreyMorphology, RandomBuffersMatchTheClampedSquare) {
    const int sizes[][2] = {{1, 1}, {1, 9}, {7, 5}, {33, 20}, {300, 4}};
    std::mt19937 rng(9);
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        std::vector<unsigned char> src(static_cast<size_t>(w) * h);
        for (unsigned char& v : src) v = static_cast<unsigned char>(rng());
        // A negative n must act as 0, which copies the source. With 20 the square is larger than
        // most of these images and is clamped on opposite sides at once.
        for (const int n : {-2, 0, 1, 2, 3, 7, 20}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " n " << n);
            const std::vector<unsigned char> eroded = GreyReference(src, w, h, std::max(n, 0), false);
            const std::vector<unsigned char> dilated = GreyReference(src, w, h, std::max(n, 0), true);
            // Filled with a fixed value so that bytes the erosion leaves unwritten show up in the
            // comparison.
            std::vector<unsigned char> out(src.size(), 77);
            Erode_Grayscale(src.data(), out.data(), w, h, n);
            EXPECT_EQ(out, eroded);
            unsigned char* dst = out.data();
            Dilat_Grayscale(src.data(), dst, w, h, n);
            EXPECT_EQ(out, dilated);
            // In place.
            std::vector<unsigned char> same = src;
            // With source and destination the same buffer, the result must still be computed from
            // the original values, not from bytes already replaced.
            Erode_Grayscale(same.data(), same.data(), w, h, n);
            EXPECT_EQ(same, eroded);
        }
    }
}

TEST(GreyMorphology, DarkPixelGrowsAndVanishes) {
    const int w = 9, h = 7;
    std::vector<unsigned char> src(w * h, 255);
    src[3 * w + 4] = 0;
    std::vector<unsigned char> eroded(src.size());
    Erode_Grayscale(src.data(), eroded.data(), w, h, 1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The minimum spreads the single dark pixel at (4, 3) over the 3 x 3 square around it.
            EXPECT_EQ(eroded[y * w + x], (std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1) ? 0 : 255);
        }
    }
    std::vector<unsigned char> closed(src.size());
    unsigned char* dst = closed.data();
    Dilat_Grayscale(src.data(), dst, w, h, 1);
    // One dilation of the source is enough: every 3 x 3 square also holds a 255, so the lone dark
    // pixel disappears.
    EXPECT_EQ(closed, std::vector<unsigned char>(src.size(), 255));
    // In a corner the clamped border adds nothing darker: a 2 x 2 square.
    std::vector<unsigned char> corner(w * h, 255);
    corner[0] = 0;
    Erode_Grayscale(corner.data(), eroded.data(), w, h, 1);
    int dark = 0;
    for (int y = 0; y < h; ++y) {
        // A dark pixel inside the 2 x 2 corner counts 1, one outside 100, so the total is 4 only
        // when all four are dark and no other is.
        for (int x = 0; x < w; ++x) dark += eroded[y * w + x] == 0 ? (x < 2 && y < 2 ? 1 : 100) : 0;
    }
    EXPECT_EQ(dark, 4);
    // Null buffers and empty sizes are ignored.
    Erode_Grayscale(nullptr, eroded.data(), w, h, 1);
    Erode_Grayscale(corner.data(), eroded.data(), 0, h, 1);
    unsigned char* none = nullptr;
    Dilat_Grayscale(corner.data(), none, w, h, 1);
}
