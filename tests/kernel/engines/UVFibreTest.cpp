// The UV fibre detector: the scan-line rules on small crafted crops, the parameter choice, and
// fibre counts on rendered ultraviolet and infrared pairs with known fibres, whose edges the
// detectors' Canny finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "kernel/engines/UVFibre.h"

using libRURuzuKernal::CUVFibre;

namespace {

// An 8-bit crop from rows of '#' (0), '.' (255) and '+' (128).
CRawImage Crop(const std::vector<std::string>& rows) {
    return testsupport::MakeImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 8,
                                  [&](int x, int y, int) {
                                      const char c = rows[y][x];
                                      return c == '#' ? 0 : c == '+' ? 128 : 255;
                                  });
}

// A column crop (taller than wide, scanned along its middle row) of one row pattern.
CRawImage Row(const std::string& pattern) { return Crop(std::vector<std::string>(pattern.size() + 1, pattern)); }
// A wide crop scanned along its middle column, top to bottom, following the pattern.
CRawImage Column(const std::string& pattern) {
    std::vector<std::string> rows;
    for (char c : pattern) rows.push_back(std::string(pattern.size() + 1, c));
    return Crop(rows);
}

struct Fibre {
    int x, y, length;
    bool vertical;
    float bend;  // how far the middle bows out across the fibre, in pixels
};

// A rendered pair: the ultraviolet image (dark violet with noise, bright yellow-green fibres with
// a core of 4 pixels and a one-pixel glow on each side) and the infrared image (light grey, with dark print blocks
// where asked).
struct UvPair {
    CRawImage ultraviolet, infrared;
};

UvPair Render(const std::vector<Fibre>& fibres, const std::vector<tagRECT>& print = {}, int width = 480,
              int height = 360, uint32_t seed = 1) {
    // 0 background, 1 glow (one pixel on each side), 2 core (4 pixels).
    std::vector<unsigned char> mask(static_cast<size_t>(width) * height, 0);
    for (const Fibre& f : fibres)
        for (int t = 0; t < f.length; ++t)
            for (int k = -1; k <= 4; ++k) {
                const int along = t;
                const int across = k + static_cast<int>(std::lround(f.bend * std::sin(3.14159265 * t / f.length)));
                const int x = f.vertical ? f.x + across : f.x + along;
                const int y = f.vertical ? f.y + along : f.y + across;
                if (x < 0 || x >= width || y < 0 || y >= height) continue;
                unsigned char& m = mask[static_cast<size_t>(y) * width + x];
                m = std::max<unsigned char>(m, k < 0 || k > 3 ? 1 : 2);
            }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-6, 6);
    UvPair pair;
    pair.ultraviolet = testsupport::MakeImage(width, height, 24, [&](int x, int y, int c) {
        static const int kLevels[3][3] = {{80, 25, 50}, {100, 165, 130}, {120, 235, 200}};
        const int m = mask[static_cast<size_t>(y) * width + x];
        return std::clamp(kLevels[m][c] + noise(random), 0, 255);
    });
    pair.infrared = testsupport::MakeImage(width, height, 24, [&](int x, int y, int) {
        for (const tagRECT& r : print)
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 30;
        return 190;
    });
    return pair;
}

// Twelve fibres in the band (20, 100) .. (460, 340): horizontal and vertical, gently bowed.
std::vector<Fibre> TwelveFibres() {
    return {{40, 120, 50, false, 3.f},   {130, 130, 60, false, -3.f}, {240, 115, 45, false, 4.f},
            {340, 125, 55, false, -4.f}, {50, 200, 50, true, 3.f},    {120, 190, 60, true, -3.f},
            {200, 210, 45, true, 4.f},   {300, 200, 55, true, -4.f},  {380, 190, 50, true, 3.f},
            {60, 300, 60, false, 3.f},   {170, 310, 50, false, -3.f}, {280, 295, 65, false, 4.f}};
}

bool Covers(const tagRECT& r, const Fibre& f) {
    const int cx = f.vertical ? f.x + 2 : f.x + f.length / 2;
    const int cy = f.vertical ? f.y + f.length / 2 : f.y + 2;
    return cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom;
}


}  // namespace

TEST(UVFibre, IsAvailableRectWantsTwoCrossingsWithANarrowGap) {
    struct Case {
        const char* pattern;
        bool pass;
    };
    const Case cases[] = {
        {"......#....#.......", true},   // two runs closed, gap 4, white 89 %
        {"#....#.............", true},   // the leading 0 closes an empty run
        {"......#......#.....", false},  // gap 6 is not below 6
        {"...#..#..#.........", false},  // three runs closed
        {"......#............", false},  // one crossing
        {"......##...##......", true},   // a second 0 after an empty run does nothing
        {"###.#####.###", false},        // white share 15 %
        {".....#....#", true},           // a 0 at the end after a white pixel closes its run
        {"....#....##", true},           // ... and not after a 0
        {"....#.+..#.....", true},       // other values do nothing
    };
    CUVFibre fibre;
    for (const Case& c : cases) {
        EXPECT_EQ(fibre.IsAvailableRect(Row(c.pattern)), c.pass) << c.pattern;
        EXPECT_EQ(fibre.IsAvailableRect(Column(c.pattern)), c.pass) << c.pattern << " (column)";
    }
    ASSERT_EQ(fibre.InitParameters(2), 1);
    EXPECT_TRUE(fibre.IsAvailableRect(Row("......#.........#......................")));  // gap 9 < 15
}

TEST(UVFibre, FilterCCFromVChannelBoundsDependOnTheScanLine) {
    CUVFibre fibre;
    // A run of 11 passes along a middle row and fails along a middle column.
    const std::string eleven = std::string(6, '.') + std::string(11, '#') + std::string(6, '.');
    EXPECT_TRUE(fibre.FilterCCFromVChannel(Row(eleven), tagRECT{}));
    EXPECT_FALSE(fibre.FilterCCFromVChannel(Column(eleven), tagRECT{}));
    const std::string ten = std::string(6, '.') + std::string(10, '#') + std::string(6, '.');
    EXPECT_TRUE(fibre.FilterCCFromVChannel(Column(ten), tagRECT{}));
    EXPECT_FALSE(fibre.FilterCCFromVChannel(Row("....##......"), tagRECT{}));     // run of 2
    EXPECT_FALSE(fibre.FilterCCFromVChannel(Row("...###...###..."), tagRECT{}));  // two runs
    EXPECT_TRUE(fibre.FilterCCFromVChannel(Row("..........###"), tagRECT{}));     // closed at the end
    EXPECT_FALSE(fibre.FilterCCFromVChannel(Row("#########.#"), tagRECT{}));      // dark share 90 %
}

TEST(UVFibre, DensityAndPrintChecks) {
    CUVFibre fibre;
    // 20 x 6 crop with two edge rows of 20: 40 zeros over a diagonal of 20 -> 2.0.
    std::vector<std::string> rows(6, std::string(20, '.'));
    rows[0] = rows[5] = std::string(20, '#');
    EXPECT_TRUE(fibre.DiagonalDensity(Crop(rows)));
    rows[2] = std::string(20, '#');  // 60 zeros -> 3.0
    EXPECT_FALSE(fibre.DiagonalDensity(Crop(rows)));

    // TextCheck counts infrared pixels below p4 = 120: 20 pass, 21 fail.
    CRawImage infrared =
        testsupport::MakeImage(40, 10, 24, [](int x, int y, int) { return y == 0 && x < 21 ? 119 : 200; });
    EXPECT_TRUE(fibre.TextCheck(infrared, tagRECT{1, 0, 40, 10}));
    EXPECT_FALSE(fibre.TextCheck(infrared, tagRECT{0, 0, 40, 10}));
}

TEST(UVFibre, ParametersAreChosenOnceAndPositionsAreGuarded) {
    const UvPair pair = Render({});
    CUVFibre fresh;
    EXPECT_EQ(fresh.IsExistFibre(pair.ultraviolet, pair.infrared, 3), -2);
    EXPECT_EQ(fresh.InitParameters(3), 0);
    EXPECT_EQ(fresh.InitParameters(2), 1);
    EXPECT_EQ(fresh.Params().nMinFibres, 3);
    EXPECT_EQ(fresh.InitParameters(1), 1);
    EXPECT_EQ(fresh.Params().nMinFibres, 3);  // kept

    // Type 1 chooses Canny thresholds 62 / 78, and the detectors' Canny lets the check run.
    CUVFibre fibre;
    EXPECT_EQ(fibre.IsExistFibre(pair.ultraviolet, pair.infrared, 1), 0);
    EXPECT_EQ(fibre.Params().nCannyLow, 62);
    EXPECT_EQ(fibre.Params().nCannyHigh, 78);

    // Unusable images.
    CRawImage grey = testsupport::MakeImage(480, 360, 8, [](int, int, int) { return 0; });
    CRawImage small = testsupport::MakeImage(40, 120, 24, [](int, int, int) { return 0; });
    const UvPair other = Render({}, {}, 400, 360);
    EXPECT_EQ(fibre.IsExistFibre(grey, pair.infrared, 1), -2);
    EXPECT_EQ(fibre.IsExistFibre(pair.ultraviolet, other.infrared, 1), -2);
    EXPECT_EQ(fibre.IsExistFibre(small, small, 1), -2);

    int l = 7, t = 7, r = 7, b = 7;
    fibre.GetFibrePos(-1, l, t, r, b);
    fibre.GetFibrePos(0, l, t, r, b);
    EXPECT_EQ(l + t + r + b, 28);
}

TEST(UVFibre, OneBlobMatchingTwoEdgePairsGivesTwoEntries) {
    // One straight fibre of 70 pixels at (40, 120) of the image, that is (20, 20) of the searched
    // band: one bright blob.  Its columns 84-87 are made a bright blue as dark in grey as the
    // background, so Canny outlines its parts left and right of them as two components.
    UvPair pair = Render({{40, 120, 70, false, 0.f}});
    for (int y = 119; y <= 124; ++y)
        for (int x = 84; x < 88; ++x) {
            unsigned char* pixel = pair.ultraviolet.m_ppRows[y] + 3 * x;
            pixel[0] = y == 119 || y == 124 ? 165 : 235;  // blue, glow or core
            pixel[1] = 10;
            pixel[2] = 40;
        }
    const CRawImage& ultraviolet = pair.ultraviolet;
    const CRawImage& infrared = pair.infrared;

    CUVFibre fibre;
    ASSERT_EQ(fibre.IsExistFibre(ultraviolet, infrared, 1), 2);
    // Each entry is the union of the blob and one outline, in image coordinates.
    for (int i = 0; i < 2; ++i) {
        int l = 0, t = 0, r = 0, b = 0;
        fibre.GetFibrePos(i, l, t, r, b);
        EXPECT_LE(l, 40);
        EXPECT_LE(t, 120);
        EXPECT_GE(r, 109);
        EXPECT_LE(r, 112);
        EXPECT_GE(b, 124);
    }

    // Print in the infrared image under the right part removes its pair: one entry is too few.
    const CRawImage printed = testsupport::MakeImage(480, 360, 24, [](int x, int y, int) {
        return x >= 92 && x < 112 && y >= 120 && y < 126 ? 40 : 190;
    });
    EXPECT_EQ(fibre.IsExistFibre(ultraviolet, printed, 1), 0);
    EXPECT_TRUE(fibre.Fibres().empty());
}

TEST(UVFibreRendered, CountsRenderedFibres) {
    const std::vector<Fibre> truth = TwelveFibres();
    int covered = 0, entries = 0, runs = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        const UvPair pair = Render(truth, {}, 480, 360, seed);
        CUVFibre fibre;
        const int count = fibre.IsExistFibre(pair.ultraviolet, pair.infrared, 1);
        int found = 0;
        for (const Fibre& f : truth)
            found += std::any_of(fibre.Fibres().begin(), fibre.Fibres().end(),
                                 [&](const tagRECT& r) { return Covers(r, f); });
        EXPECT_GE(found, 10) << "seed " << seed;
        EXPECT_EQ(count, static_cast<int>(fibre.Fibres().size()));
        EXPECT_LE(count, static_cast<int>(truth.size()) + 2) << "seed " << seed;
        covered += found;
        entries += count;
        ++runs;
    }
    std::printf("[ figures  ] UV fibres: %d of %d rendered fibres covered, %d entries (%d scenes)\n", covered,
                runs * static_cast<int>(truth.size()), entries, runs);
}

TEST(UVFibreRendered, PrintInTheInfraredImageAndTooFewFibres) {
    const std::vector<Fibre> truth = TwelveFibres();
    // Dark print over the first three fibres (image coordinates) removes them.
    const std::vector<tagRECT> print = {{30, 110, 100, 140}, {120, 120, 200, 145}, {230, 105, 300, 135}};
    const UvPair printed = Render(truth, print);
    CUVFibre fibre;
    const int count = fibre.IsExistFibre(printed.ultraviolet, printed.infrared, 1);
    EXPECT_GE(count, 7);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::none_of(fibre.Fibres().begin(), fibre.Fibres().end(), [&](const tagRECT& r) {
            return Covers(r, truth[i]);
        })) << i;

    // One fibre is below p0 = 2: the answer is 0 and the list empty; no fibre at all likewise.
    const UvPair single = Render({truth[0]});
    EXPECT_EQ(fibre.IsExistFibre(single.ultraviolet, single.infrared, 1), 0);
    EXPECT_TRUE(fibre.Fibres().empty());
    int l = 7, t = 7, r = 7, b = 7;
    fibre.GetFibrePos(0, l, t, r, b);
    EXPECT_EQ(l, 7);
    const UvPair none = Render({});
    EXPECT_EQ(fibre.IsExistFibre(none.ultraviolet, none.infrared, 1), 0);

    // Type 3 after type 1 runs with the type 1 parameters.
    const UvPair two = Render({truth[0], truth[4]});
    EXPECT_EQ(fibre.IsExistFibre(two.ultraviolet, two.infrared, 3), 2);
    fibre.GetFibrePos(1, l, t, r, b);
    EXPECT_TRUE(Covers(tagRECT{l, t, r, b}, truth[4]));
}

TEST(UVFibreRendered, TypeTwoParameters) {
    // Type 2 wants 3 fibres and steeper edges (Canny 160 / 200).
    const UvPair pair = Render(TwelveFibres());
    CUVFibre fibre;
    const int count = fibre.IsExistFibre(pair.ultraviolet, pair.infrared, 2);
    EXPECT_EQ(fibre.Params().nMinFibres, 3);
    std::printf("[ figures  ] UV fibres, type 2: %d entries for 12 rendered fibres\n", count);
    EXPECT_TRUE(count == 0 || count >= 3);
}
