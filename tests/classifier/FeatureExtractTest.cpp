// HOG and gradient feature extractors: descriptor lengths, gradients and bins, block order,
// file lists and the gradient seam.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "XmlSupport.h"
#include "kernel/engines/FeatureExtract.h"
#include "classifier/HOGML.h"
#include "classifier/MyGRADML.h"
#include "classifier/MyHOGML.h"

namespace {

CRawImage Grey(int w, int h, const std::function<int(int, int)>& fn) {
    return testsupport::MakeImage(w, h, 8, [&](int x, int y, int) { return fn(x, y); });
}

std::vector<float> HogOf(const CRawImage& image, int sizeType) {
    CMyHOGML hog;
    hog.SetParas(sizeType, false);
    std::vector<std::vector<float>> features;
    EXPECT_EQ(hog.GetFeatureData(image, 1, features, 0), 0);
    return features.empty() ? std::vector<float>() : features[0];
}

}  // namespace

TEST(HOGExtractor, DescriptorLengthFollowsTheSizeType) {
    const CRawImage image = Grey(123, 77, [](int x, int y) { return (x * 7 + y * 13) % 256; });
    struct Case {
        int sizeType;
        size_t length;
    };
    for (const Case& c : {Case{2, 1440}, Case{4, 1260}, Case{7, 1620}, Case{0, 1620}}) {
        const std::vector<float> hog = HogOf(image, c.sizeType);
        EXPECT_EQ(hog.size(), c.length) << "size type " << c.sizeType;
        EXPECT_EQ(CMyHOGML::FeatureLength(c.sizeType), static_cast<int>(c.length)) << "size type " << c.sizeType;
        // Every block is normalised: its 36 values have unit L2 norm (or are all 0).
        for (size_t b = 0; b + 36 <= hog.size(); b += 36) {
            double sum = 0;
            for (size_t v = b; v < b + 36; ++v) sum += double(hog[v]) * hog[v];
            EXPECT_TRUE(std::fabs(sum - 1.0) < 1e-5 || sum == 0.0) << "block at " << b;
        }
    }
}

TEST(HOGExtractor, UniformImageGivesZeros) {
    // The histogram of a uniform window is all zeros: every block norm is 0.
    CRawImage window = Grey(80, 48, [](int, int) { return 77; });
    HOGML hog(Size2i(80, 48), Size2i(16, 16), Size2i(8, 8), Size2i(8, 8), 9);
    std::vector<float> descriptor;
    hog.compute(window, descriptor, Size2i(1, 1), Size2i(0, 0));
    ASSERT_EQ(descriptor.size(), 1620u);
    EXPECT_TRUE(std::all_of(descriptor.begin(), descriptor.end(), [](float v) { return v == 0.0f; }));

    // Through the extractor the input is mapped onto the window with its far corners at
    // (width, height): the window's last row and column fall outside the source and come out
    // white, so only the cells of the last cell row or column (10 x 6 cells, numbered row by row)
    // see an edge, and a block is 0 when none of its four cells is one of them.
    auto edgeCell = [](int n) { return n % 10 == 9 || n / 10 == 5; };
    for (int level : {0, 128, 255}) {
        const std::vector<float> features = HogOf(Grey(100, 60, [&](int, int) { return level; }), 7);
        ASSERT_EQ(features.size(), 1620u);
        int zeroBlocks = 0;
        for (int i = 0; i < 9; ++i) {
            for (int j = 0; j < 5; ++j) {
                const int k = i * 6 + j;
                if (edgeCell(k) || edgeCell(k + 1) || edgeCell(k + 6) || edgeCell(k + 7)) continue;
                const float* block = &features[(i * 5 + j) * 36];
                EXPECT_TRUE(std::all_of(block, block + 36, [](float v) { return v == 0.0f; }))
                    << "level " << level << " block " << i << "," << j;
                ++zeroBlocks;
            }
        }
        EXPECT_GT(zeroBlocks, 20);
    }
}

TEST(HOGExtractor, StepEdgesLandInTheirBins) {
    HOGML hog;
    // Vertical edge: dx = 255.0001, dy = 0, magnitude 255, orientation 90 on both edge columns.
    GradientPlanes planes;
    hog.cal_gradient(Grey(16, 16, [](int x, int) { return x < 8 ? 0 : 255; }), planes);
    for (int y = 1; y < 15; ++y) {
        for (int x : {7, 8}) {
            EXPECT_EQ(planes.magnitude[y * 16 + x], 255u);
            EXPECT_FLOAT_EQ(planes.orientation[y * 16 + x], 90.0f);
        }
        EXPECT_EQ(planes.magnitude[y * 16 + 3], 0u);
    }
    EXPECT_EQ(planes.magnitude[7], 0u) << "the border rows keep 0";
    // Cell 0 holds column 7 of rows 1..7: each pixel puts 127.5 into bins 4 and 5.
    const std::vector<float> cells = hog.cal_cell8x8_gradient_histgram(planes, 16, 16);
    ASSERT_EQ(cells.size(), 4u * 9);
    // (The orientation is 90 to within one float step, so the halves agree to 2e-4 a pixel.)
    for (int bin = 0; bin < 9; ++bin)
        EXPECT_NEAR(cells[bin], bin == 4 || bin == 5 ? 7 * 127.5f : 0.0f, 7 * 2e-4f) << "bin " << bin;

    // Horizontal edges, dark above or below: nearly all of 255 a pixel lands in bin 0, directly or
    // through the wrap from bin 8 (cell 0 holds row 7, columns 1..7).
    for (bool darkAbove : {true, false}) {
        hog.cal_gradient(Grey(16, 16, [&](int, int y) { return (y < 8) == darkAbove ? 0 : 255; }), planes);
        const float angle = planes.orientation[7 * 16 + 4];
        EXPECT_TRUE(angle >= 0.0f && angle < 180.0f) << angle;
        const std::vector<float> h = hog.cal_cell8x8_gradient_histgram(planes, 16, 16);
        EXPECT_GT(h[0], 7 * 255 - 0.01f) << darkAbove;
        EXPECT_NEAR(std::accumulate(h.begin(), h.begin() + 9, 0.0f), 7 * 255.0f, 1e-2f);
    }
}

TEST(HOGExtractor, AngleAtTheTopOfTheRangeWrapsToBinZero) {
    // An orientation that rounds to 180 would name a tenth bin; it belongs with 0 degrees.
    GradientPlanes planes;
    planes.width = planes.height = 8;
    planes.magnitude.assign(64, 0);
    planes.orientation.assign(64, 0.0f);
    planes.magnitude[0] = 100;
    planes.orientation[0] = 180.0f;
    const std::vector<float> cells = HOGML().cal_cell8x8_gradient_histgram(planes, 8, 8);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_FLOAT_EQ(cells[0], 100.0f);
    EXPECT_FLOAT_EQ(std::accumulate(cells.begin(), cells.end(), 0.0f), 100.0f);
}

TEST(HOGExtractor, BlocksTakeCellsStepByTheNumberOfCellRows) {
    // The 80 x 48 window: 10 cells a row, 6 rows.  Cell c carries c + 1 in every bin, so a
    // block's four quarters are proportional to the numbers of its cells plus one.
    const int cx = 10, cy = 6;
    std::vector<float> cells(cx * cy * 9);
    for (int c = 0; c < cx * cy; ++c)
        for (int b = 0; b < 9; ++b) cells[c * 9 + b] = float(c + 1);
    const std::vector<float> blocks = HOGML().cal_cell8x8_block2x2gradient_histgram(cells, cy, cx);
    ASSERT_EQ(blocks.size(), size_t((cx - 1) * (cy - 1) * 36));
    auto expectCells = [&](int block, std::vector<int> ids) {
        const float* v = &blocks[block * 36];
        for (int q = 1; q < 4; ++q)
            EXPECT_NEAR(v[9 * q] / v[0], float(ids[q] + 1) / float(ids[0] + 1), 1e-5f) << "block " << block;
    };
    expectCells(0, {0, 1, 6, 7});
    expectCells(1, {1, 2, 7, 8});       // i = 0, j = 1
    expectCells(5, {6, 7, 12, 13});     // i = 1, j = 0
    expectCells(44, {52, 53, 58, 59});  // the last block stays inside the grid
    EXPECT_TRUE(HOGML().cal_cell8x8_block2x2gradient_histgram(cells, 1, cx).empty());
}

TEST(HOGExtractor, BlockNormalisationDividesByTheL2Norm) {
    struct Case {
        std::vector<float> values, want;
    };
    const Case cases[] = {
        {{3, 4}, {0.6f, 0.8f}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-2, 0, 0, 0}, {-1, 0, 0, 0}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        std::vector<float> v = c.values;
        HOGML::normalization_block(v.data(), static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], c.want[i]) << i;
    }
    HOGML::normalization_block(nullptr, 4);  // nothing to do
    std::vector<float> none{5};
    HOGML::normalization_block(none.data(), 0);
    EXPECT_EQ(none[0], 5.0f);
}

TEST(HOGExtractor, InputsOtherThanGreyAndListIndices) {
    const CRawImage grey = Grey(90, 50, [](int x, int y) { return (x * x + 3 * y) % 256; });
    CRawImage colour = testsupport::MakeImage(90, 50, 24, [&](int x, int y, int) { return grey.m_ppRows[y][x]; });
    EXPECT_EQ(HogOf(colour, 7), HogOf(grey, 7)) << "equal channels convert to the same grey";

    CMyHOGML hog;
    std::vector<std::vector<float>> features(5, std::vector<float>{1.0f});
    EXPECT_EQ(hog.GetFeatureData(grey, 3, features, 0), 0);
    EXPECT_EQ(features.size(), 3u) << "index 0 resizes the list to count";
    EXPECT_EQ(hog.GetFeatureData(grey, 3, features, 2), 0);
    EXPECT_EQ(hog.GetFeatureData(grey, 3, features, 3), -1) << "no such entry";
    EXPECT_EQ(hog.GetFeatureData(CRawImage(), 3, features, 1), -1);
    EXPECT_TRUE(features[1].empty());
    EXPECT_EQ(features[2].size(), 1620u);
}

TEST(HOGExtractor, FileListStopsAtTheFirstMissingFileAndWritesTheDebugList) {
    const std::string dir = testsupport::TempDir();
    const std::string a = dir + "/a.png", c = dir + "/c.png";
    ASSERT_TRUE(Grey(60, 40, [](int x, int) { return x * 4; }).Save(a.c_str(), 2));
    CRawImage colour = testsupport::MakeImage(60, 40, 24, [](int x, int y, int ch) { return (x + y + 40 * ch) % 256; });
    ASSERT_TRUE(colour.Save(c.c_str(), 2));
    std::vector<std::wstring> files = {testsupport::WideFromUtf8(a), testsupport::WideFromUtf8(c),
                                       testsupport::WideFromUtf8(dir + "/missing.png")};

    CMyHOGML hog;
    hog.SetParas(7, true);
    std::vector<std::vector<float>> features;
    std::vector<int> ticks{42};
    EXPECT_EQ(hog.GetFeatureData(files, testsupport::WideFromUtf8(dir).c_str(), features, ticks), -1);
    ASSERT_EQ(features.size(), 3u);
    EXPECT_EQ(features[0].size(), 1620u);
    EXPECT_EQ(features[1].size(), 1620u);
    EXPECT_TRUE(features[2].empty());
    EXPECT_EQ(ticks.size(), 2u);
    // The debug list is the "HOGMLProcess.txt" inside the directory.
    std::ifstream list(dir + "/HOGMLProcess.txt");
    std::string line;
    ASSERT_TRUE(std::getline(list, line));
    EXPECT_EQ(line, a + "0");

    // All files present: 0; the gradient extractor writes its own list name.
    files.pop_back();
    CMyGRADML grad;
    grad.SetParas(0, true);
    EXPECT_EQ(grad.GetFeatureData(files, testsupport::WideFromUtf8(dir).c_str(), features, ticks), 0);
    EXPECT_EQ(features.size(), 2u);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_TRUE(std::ifstream(dir + "/GradProcess.txt").good());
}

TEST(GradientFeatures, ComputationIsTheKernels) {
    CGradientML gradient;
    std::vector<float> out{1.0f};
    CRawImage grey = Grey(40, 30, [](int x, int y) { return (x * 7 + y * 13) % 256; });
    ASSERT_EQ(gradient.extract_feature(grey, out), 0);
    uint16_t expected[288] = {};
    ASSERT_EQ(libRURuzuKernal::CFeatureExtract::ExtractSobelFeatures(grey.m_ppRows, 40, 30, expected), 0);
    ASSERT_EQ(out.size(), 288u);
    for (int i = 0; i < 288; ++i) EXPECT_EQ(out[i], float(expected[i]));
    CRawImage empty;
    EXPECT_EQ(gradient.extract_feature(empty, out), -1);
    CRawImage binary = testsupport::MakeImage(20, 20, 1, [](int, int, int) { return 0; });
    EXPECT_EQ(gradient.extract_feature(binary, out), -1) << "1-bit is not converted";

    CMyGRADML grad;
    std::vector<std::vector<float>> features;
    EXPECT_EQ(grad.GetFeatureData(grey, 2, features, 0), 0);
    ASSERT_EQ(features.size(), 2u);
    EXPECT_EQ(features[0].size(), 288u);
}

TEST(GradientFeatures, ColourImageGivesTheFeaturesOfItsGreyCopy) {
    CGradientML gradient;
    std::vector<float> out;
    // Red ink (red above blue and green by more than 20) keeps its red value under filter 0; the
    // ink draws a diagonal band so that the gradients are not all zero.
    CRawImage colour = testsupport::MakeImage(30, 12, 24, [](int x, int y, int c) {
        const bool ink = std::abs(x - 2 * y) < 4;
        return ink ? (c == 2 ? 200 : 50) : 240;
    });
    EXPECT_EQ(gradient.extract_feature(colour, out), 0);
    ASSERT_EQ(out.size(), 288u);
    CRawImage grey(colour);
    grey.TrueColorToGray(nullptr, 0);
    ASSERT_EQ(grey.m_nBitCount, 8);
    EXPECT_EQ(grey.m_ppRows[0][0], 200) << "the ink's red value";
    uint16_t expected[288] = {};
    ASSERT_EQ(libRURuzuKernal::CFeatureExtract::ExtractSobelFeatures(grey.m_ppRows, 30, 12, expected), 0);
    int nonZero = 0;
    for (int i = 0; i < 288; ++i) {
        EXPECT_EQ(out[i], float(expected[i])) << i;
        nonZero += expected[i] != 0;
    }
    EXPECT_GT(nonZero, 0);
    EXPECT_EQ(colour.m_nBitCount, 24) << "the caller's image is not changed";

    CRawImage thin = Grey(1, 30, [](int, int) { return 0; });
    out.assign(3, 1.0f);
    EXPECT_EQ(gradient.extract_feature(thin, out), -2) << "width below 2";
    EXPECT_TRUE(out.empty());
    uint16_t features[288] = {};
    EXPECT_EQ(gradient.extract_sobel_feat(thin.m_ppRows, 1, 30, features), -1);
}
