#include "imagelib/binarise/BlockBinary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "BinariserFixture.h"
#include "TestSupport.h"

using testsupport::Binarise;
using testsupport::Black;
using testsupport::BlackCount;
using testsupport::MakeImage;

namespace {

// A direct, slow rendering of the block-contrast method: every tap of the kernel visited, the
// filling passes run over whole alternating grids.
std::vector<std::vector<bool>> Reference(const CRawImage& grey) {
    static const int kernel[4][4] = {{2113, 1807, 1056, 234}, {1807, 1549, 915, 211}, {1056, 915, 540, 117}, {234, 211, 117, 23}};
    const int w = grey.m_nWidth, h = grey.m_nHeight, gw = (w + 7) / 8, gh = (h + 7) / 8;
    auto at = [&](int x, int y) { return static_cast<int>(grey.m_ppRows[y][x]); };
    std::vector<int> low(gw * gh, 0), high(gw * gh, 0);
    if (h > 6) {
        for (int y = 3; y <= h - 4; ++y) {
            const int by = (y - 3) / 8;
            if ((y - 3) % 8 == 0) {
                for (int bx = 0; bx < gw; ++bx) low[by * gw + bx] = 255, high[by * gw + bx] = 0;
            }
            for (int x = 0; x < w; ++x) {
                const bool border = x < 3 || x >= w - 3;
                int sum = 0;
                for (int dy = -3; dy <= 3; ++dy) {
                    for (int dx = -3; dx <= 3; ++dx) {
                        if (!border && (std::abs(dx) + std::abs(dy)) % 2) continue;
                        sum += kernel[std::abs(dy)][std::abs(dx)] * at(std::clamp(x + dx, 0, w - 1), y + dy);
                    }
                }
                const int v = std::min(sum >> (border ? 15 : 14), 255);
                low[by * gw + x / 8] = std::min(low[by * gw + x / 8], v);
                high[by * gw + x / 8] = std::max(high[by * gw + x / 8], v);
            }
        }
    }
    std::vector<int> grid(gw * gh);
    for (int i = 0; i < gw * gh; ++i) grid[i] = high[i] - low[i] > 40 ? (high[i] + low[i]) / 2 : 0;
    for (int pass = 0; pass < 100; ++pass) {
        std::vector<int> next = grid;
        bool averaged = false;
        for (int by = 0; by < gh; ++by) {
            for (int bx = 0; bx < gw; ++bx) {
                if (pass >= 2 && grid[by * gw + bx]) continue;
                int sum = 0, count = 0;
                for (int yy = by - 1; yy <= by + 1; ++yy) {
                    for (int xx = bx - 1; xx <= bx + 1; ++xx) {
                        if (yy < 0 || yy >= gh || xx < 0 || xx >= gw || !grid[yy * gw + xx]) continue;
                        sum += grid[yy * gw + xx];
                        ++count;
                    }
                }
                if (count >= 2) {
                    next[by * gw + bx] = (sum + count / 2) / count;
                    averaged = true;
                }
            }
        }
        grid = next;
        if (!averaged) break;
    }
    for (int& t : grid) t = t ? t : 128;
    std::vector<std::vector<bool>> black(h, std::vector<bool>(w, false));
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int l = x > 0 ? x - 1 : std::min(1, w - 1), r = x + 1 < w ? x + 1 : std::max(w - 2, 0);
            auto column = [&](int c) { return at(c, y - 1) + 2 * at(c, y) + at(c, y + 1); };
            const int sum = column(l) + 2 * column(x) + column(r);
            black[y][x] = sum < 16 * grid[(y / 8) * gw + x / 8];
        }
    }
    return black;
}

void ExpectReference(CRawImage& grey, const char* what) {
    CBlockBinary block;
    const CRawImage binary = Binarise<CBlockBinary>(block, grey);
    const auto expected = Reference(grey);
    for (int y = 0; y < grey.m_nHeight; ++y) {
        for (int x = 0; x < grey.m_nWidth; ++x) {
            ASSERT_EQ(Black(binary, x, y), expected[y][x]) << what << " " << grey.m_nWidth << "x" << grey.m_nHeight
                                                          << " at " << x << "," << y;
        }
        // Padding bits and bytes of the row are clear.
        for (int x = grey.m_nWidth; x < binary.m_nRowBytes * 8; ++x) ASSERT_FALSE(Black(binary, x, y));
    }
}

}  // namespace

TEST(BlockBinary, AgreesWithADirectRendering) {
    std::mt19937 rng(17);
    // Dark blobs and strokes on a page with a gradient, in sizes around the block grid.
    auto document = [&rng](int width, int height) {
        const int seed = static_cast<int>(rng() % 1000);
        return MakeImage(width, height, 8, [=](int x, int y, int) {
            const bool ink = ((x + seed) % 17 < 3 && y % 23 > 4) || ((x * 3 + y * 2 + seed) % 41 < 4);
            return ink ? 30 + (x * 7 + y) % 40 : 150 + (x + 2 * y) % 90;
        });
    };
    for (auto size : {std::pair<int, int>{64, 48}, std::pair<int, int>{37, 29}, std::pair<int, int>{100, 7},
                      std::pair<int, int>{9, 90}, std::pair<int, int>{131, 67}}) {
        CRawImage grey = document(size.first, size.second);
        ExpectReference(grey, "document");
    }
    CRawImage noise = MakeImage(45, 35, 8, [&](int, int, int) { return static_cast<int>(rng() % 256); });
    ExpectReference(noise, "noise");
    // Wide rows through the 16-column fast path and its tail: full-range noise, and white with dark
    // specks (sums near the 255 ceiling).
    CRawImage wideNoise = MakeImage(517, 27, 8, [&](int, int, int) { return static_cast<int>(rng() % 256); });
    ExpectReference(wideNoise, "wide noise");
    CRawImage specks = MakeImage(203, 30, 8, [&](int, int, int) { return rng() % 50 ? 255 : static_cast<int>(rng() % 60); });
    ExpectReference(specks, "white with specks");
    // A lone block with contrast on a large flat page: the threshold spreads over many passes.
    CRawImage lone = MakeImage(160, 120, 8, [](int x, int y, int) { return x >= 20 && x < 30 && y >= 20 && y < 30 ? 0 : 180; });
    ExpectReference(lone, "lone block");
    // Scattered blocks whose filled areas grow towards each other and meet, at the grid's edges too.
    CRawImage scattered = MakeImage(203, 157, 8, [](int x, int y, int) {
        const bool spot = (x >= 8 && x < 14 && y >= 100 && y < 106) || (x >= 150 && x < 160 && y >= 10 && y < 16) ||
                          (x >= 195 && y >= 140) || (x >= 90 && x < 92 && y >= 60 && y < 90);
        return spot ? 10 : 200 + (x + y) % 3;
    });
    ExpectReference(scattered, "scattered blocks");
    // Wider than the filling passes reach: the blocks the threshold never reaches decide by 128,
    // and a grey between the two thresholds shows where the passes stopped.
    CRawImage wide = MakeImage(8 * 130, 24, 8, [](int x, int y, int) {
        return x >= 8 && x < 16 && y >= 8 && y < 16 ? 0 : 110;
    });
    ExpectReference(wide, "beyond the last pass");
}

TEST(BlockBinary, NarrowAndShortImages) {
    // Narrower than the kernel: the border columns overlap; nothing is read outside the rows.
    for (int width = 1; width <= 8; ++width) {
        for (int height : {1, 2, 3, 6, 7, 8, 20}) {
            CRawImage grey = MakeImage(width, height, 8, [](int x, int y, int) { return (x * 5 + y * 3) % 4 ? 230 : 20; });
            ExpectReference(grey, "narrow");
        }
    }
}

TEST(BlockBinary, EdgeRowsAndFlatPages) {
    // Up to 2 rows: all white.  Up to 6 rows: threshold 128 everywhere.
    CRawImage dark2 = MakeImage(20, 2, 8, [](int, int, int) { return 0; });
    CBlockBinary a;
    EXPECT_EQ(BlackCount(Binarise<CBlockBinary>(a, dark2)), 0);
    CRawImage grey5 = MakeImage(20, 5, 8, [](int x, int, int) { return x < 10 ? 127 : 128; });
    CBlockBinary b;
    const CRawImage five = Binarise<CBlockBinary>(b, grey5);
    EXPECT_EQ(BlackCount(five), 11 * 3);  // rows 1 .. 3; column 10 still sums 2044 < 16 x 128
    // A blank page (contrast at most 40): 128 decides.
    for (int level : {100, 200}) {
        CRawImage page = MakeImage(50, 40, 8, [level](int x, int y, int) { return level + (x + y) % 20; });
        CBlockBinary c;
        const CRawImage binary = Binarise<CBlockBinary>(c, page);
        EXPECT_EQ(BlackCount(binary), level < 128 ? 50 * 38 : 0);
        for (int x = 0; x < 50; ++x) EXPECT_FALSE(Black(binary, x, 0) || Black(binary, x, 39));
    }
    // The destination need not be cleared: every row is rewritten.
    CRawImage page = MakeImage(50, 40, 8, [](int, int, int) { return 220; });
    CRawImage binary;
    binary.Init(50, 40, 1, 300);
    std::fill(binary.m_pBits, binary.m_pBits + binary.m_nRowBytes * 40, 0xFF);
    CBlockBinary d;
    d.SetGrayImgBuf(50, 40, page.m_ppRows);
    d.SetBzImgBuf(50, 40, binary.m_ppRows);
    EXPECT_EQ(d.Binarize(), 1);
    for (int i = 0; i < binary.m_nRowBytes * 40; ++i) ASSERT_EQ(binary.m_pBits[i], 0);
}
