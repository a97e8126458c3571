/*
 * Checks the shared rules for 1-bit rows and grey histograms: the leftmost pixel is the top bit of
 * its byte, a grey value strictly below the threshold becomes black, and rectangles exclude their
 * right and bottom ends. Packing and histogram results are compared with plain per-pixel loops
 * over random data from fixed seeds, so failures repeat. Output buffers are often filled with a
 * known pattern first, which exposes bytes that were wrongly kept or wrongly written.
 */
#include "imagelib/binarise/BinaryConventions.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(BinaryConventions, BitTableMasksPixelsMostSignificantFirst) {
    const unsigned char expected[8] = {128, 64, 32, 16, 8, 4, 2, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Bit[i], expected[i]);
    unsigned char row[3] = {};
    SetBlackPixel(row, 9);
    // Pixel 9 is the second pixel of byte 1, hence 0x40.
    EXPECT_EQ(row[1], 0x40);
    EXPECT_TRUE(IsBlackPixel(row, 9));
    EXPECT_FALSE(IsBlackPixel(row, 8));
    for (int v = 0; v < 256; ++v) {
        // Bit i of the entry is bit 7 - i of the index, so entry 1 must be 128.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(((BitReverse[v] >> i) & 1), ((v >> (7 - i)) & 1));
    }
}

TEST(BinaryConventions, PackBelowMatchesThePixelRule) {
    std::mt19937 rng(7);
    std::vector<unsigned char> grey(70);
    for (auto& g : grey) g = static_cast<unsigned char>(rng());
    for (int width : {1, 7, 8, 9, 16, 17, 33, 70}) {
        // Thresholds of 0 or less make no pixel black, and those from 256 up make all of them
        // black, so the comparison must not be done in a wrapped byte.
        for (int threshold : {-3, 0, 1, 100, 128, 255, 256, 400}) {
            for (bool orInto : {false, true}) {
                // When adding, 0x81 makes the first and last pixel of each byte black beforehand,
                // and they must stay so. Otherwise 0xA5 is leftover content that must be replaced.
                std::vector<unsigned char> out(12, orInto ? 0x81 : 0xA5);
                const std::vector<unsigned char> before = out;
                PackBelow(grey.data(), width, threshold, out.data(), orInto);
                for (int x = 0; x < width; ++x) {
                    const bool black = grey[x] < threshold || (orInto && IsBlackPixel(before.data(), x));
                    ASSERT_EQ(IsBlackPixel(out.data(), x), black) << width << "/" << threshold << " at " << x;
                }
                // The bits after the width are cleared (or kept when adding); bytes after are untouched.
                const int bytes = (width + 7) / 8;
                for (int x = width; x < 8 * bytes; ++x) {
                    ASSERT_EQ(IsBlackPixel(out.data(), x), orInto && IsBlackPixel(before.data(), x));
                }
                // The widest row, 70 pixels, takes 9 of the 12 bytes, so there are always bytes
                // behind the row to check.
                for (size_t j = static_cast<size_t>(bytes); j < out.size(); ++j) ASSERT_EQ(out[j], before[j]);
            }
        }
    }
}

TEST(BinaryConventions, LevelledPackingEqualsLevellingThenPacking) {
    std::mt19937 rng(9);
    std::vector<unsigned char> grey(77);
    for (auto& g : grey) g = static_cast<unsigned char>(rng());
    BackgroundLevel levels[3];
    levels[0].cut = 150, levels[0].background = 200;  // the background stays white
    levels[1].cut = 130, levels[1].background = 90;   // the background turns black
    levels[2].cut = 254, levels[2].background = 255;
    for (const BackgroundLevel& level : levels) {
        std::vector<unsigned char> levelled = grey;
        unsigned char* row = levelled.data();
        // The function takes an array of row pointers; the address of row serves as an image one
        // row high.
        ApplyBackgroundLevel(level, &row, 77, 1);
        // A value equal to the cut is kept; only those above it become the background level.
        for (int x = 0; x < 77; ++x) ASSERT_EQ(levelled[x], grey[x] > level.cut ? level.background : grey[x]);
        for (int threshold : {-1, 0, 1, 60, 100, 140, 160, 210, 255, 256, 300}) {
            std::vector<unsigned char> expected(10, 0), packed(10, 0xEE);
            PackBelow(levelled.data(), 77, threshold, expected.data());
            // Packs straight from the unlevelled row. With cut 130, background 90 and threshold
            // 100, greys below 100 and above 130 turn black, while 100 to 130 stay white.
            PackLevelledBelow(grey.data(), 77, level, threshold, packed.data());
            // Whole bytes are compared, so the 3 bits after pixel 77 must be cleared too, despite
            // the 0xEE fill.
            for (int j = 0; j < 10; ++j) ASSERT_EQ(packed[j], expected[j]) << int(level.cut) << "/" << threshold << " byte " << j;
        }
    }
}

TEST(BinaryConventions, HistogramOfARectangle) {
    std::mt19937 rng(3);
    std::vector<std::vector<unsigned char>> pixels(9, std::vector<unsigned char>(13));
    std::vector<unsigned char*> rows;
    for (auto& row : pixels) {
        for (auto& p : row) p = static_cast<unsigned char>(rng() % 6);
        rows.push_back(row.data());
    }
    // Left uninitialised on purpose of the check: GreyHistogram has to clear all 256 counts before
    // adding to them.
    int64_t hist[256];
    GreyHistogram(rows.data(), 2, 11, 1, 8, hist);
    int64_t expected[256] = {};
    for (int y = 1; y < 8; ++y) {
        for (int x = 2; x < 11; ++x) ++expected[pixels[y][x]];
    }
    for (int v = 0; v < 256; ++v) EXPECT_EQ(hist[v], expected[v]);
    // An empty column range must wipe the counts left by the previous call.
    GreyHistogram(rows.data(), 5, 5, 0, 9, hist);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(hist[v], 0);
}

TEST(BinaryConventions, HistogramsOfLargeImages) {
    // Past a megapixel the counting goes by pairs of pixels: odd widths and offsets leave single
    // pixels at the row ends, and the copying and borrowing binariser copies count the same.
    std::mt19937 rng(5);
    // That is 1,060,899 pixels, and the smaller box below still has 1027 x 1026 = 1,053,702.
    // Shrinking either below a megapixel would leave the pairwise counting untested.
    const int width = 1031, height = 1029;
    std::vector<std::vector<unsigned char>> pixels(height, std::vector<unsigned char>(width));
    std::vector<unsigned char*> rows;
    for (int y = 0; y < height; ++y) {
        // Alike neighbours, runs of one level and full-range noise.
        for (int x = 0; x < width; ++x) {
            // Tiles of 97 x 89 pixels cycle through the three kinds, so a single row crosses from
            // one kind to another.
            const int kind = (x / 97 + y / 89) % 3;
            pixels[y][x] = static_cast<unsigned char>(kind == 0 ? 120 + (x + y) % 7 : kind == 1 ? 255 : rng() % 256);
        }
        // rows points into the inner vectors, so pixels must not be resized from here on.
        rows.push_back(pixels[y].data());
    }
    const auto direct = [&](int x0, int x1, int y0, int y1) {
        std::vector<int64_t> expected(256, 0);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ++expected[pixels[y][x]];
        return expected;
    };
    int64_t hist[256];
    for (auto box : {std::vector<int>{0, width, 0, height}, std::vector<int>{3, width - 1, 1, height - 2}}) {
        GreyHistogram(rows.data(), box[0], box[1], box[2], box[3], hist);
        EXPECT_EQ(std::vector<int64_t>(hist, hist + 256), direct(box[0], box[1], box[2], box[3]));
    }
    const std::vector<int64_t> whole = direct(0, width, 0, height);
    CGreyCopy copy;
    // hist still holds the counts of the smaller box, so Assign has to replace them with those of
    // the whole image.
    ASSERT_TRUE(copy.Assign(width, height, rows.data(), hist));
    EXPECT_EQ(std::vector<int64_t>(hist, hist + 256), whole);
    ASSERT_TRUE(copy.Borrow(width, height, rows.data(), hist));
    EXPECT_EQ(std::vector<int64_t>(hist, hist + 256), whole);
}
