// The photocopy and colour check: scaling to cover 896 x 569, the colour count threshold, the
// 128 colour statistics, and the SVM decision against svm-predict on the same model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iomanip>
#include <random>

#include "SvmDigitFixture.h"
#include "TestSupport.h"
#include "kernel/engines/SIDCopyDistinguish.h"

using libRURuzuKernal::CSIDCopy_Distinguish;

namespace {

// A grey 24-bit card of 896 x 569 with `coloured` strongly red pixels in its first rows.
CRawImage GreyWithColouredPixels(int coloured) {
    return testsupport::MakeImage(896, 569, 24, [=](int x, int y, int c) {
        const bool red = y * 896 + x < coloured;
        return red ? (c == 2 ? 220 : 40) : 128;
    });
}

// Synthetic cards: colour ones with saturated patches, photocopies grey with a faint tint.
CRawImage SyntheticCard(bool colour, uint32_t seed, int width, int height) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> hue(0, 5), noise(-6, 6), level(60, 230);
    std::vector<int> patchHue(64), patchLevel(64);
    for (int k = 0; k < 64; ++k) {
        patchHue[k] = hue(random);
        patchLevel[k] = level(random);
    }
    return testsupport::MakeImage(width, height, 24, [&](int x, int y, int c) {
        const int k = (y * 8 / height) * 8 + x * 8 / width;
        const int base = patchLevel[k];
        const int n = noise(random);
        if (!colour) return std::clamp(base + n + (c == 2 ? 4 : 0), 0, 255);
        static const int kTints[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
        return std::clamp(kTints[patchHue[k]][c] ? base + n : base / 3 + n, 0, 255);
    });
}

}  // namespace

TEST(SIDCopy, ResizingCoversTheTarget) {
    CRawImage exact = GreyWithColouredPixels(500);
    const CRawImage before(exact);
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(exact, 896, 569), 0);
    EXPECT_TRUE(testsupport::SamePixels(exact, before));

    // 448 x 300: the scale 2 covers both sides; a flat image stays flat.
    CRawImage small = testsupport::MakeImage(448, 300, 8, [](int, int, int) { return 77; }, 96);
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(small, 896, 569), 0);
    EXPECT_EQ(small.m_nWidth, 896);
    EXPECT_EQ(small.m_nHeight, 600);
    EXPECT_EQ(small.m_nXDpi, 300);
    EXPECT_EQ(small.m_ppRows[599][895], 77);
    // Bilinear between neighbours: a ramp doubles into the halfway values.
    CRawImage ramp = testsupport::MakeImage(4, 2, 8, [](int x, int, int) { return x * 40; });
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(ramp, 8, 4), 0);
    EXPECT_EQ(ramp.m_ppRows[0][1], 20);
    EXPECT_EQ(ramp.m_ppRows[0][7], 120);  // the last column repeats

    CRawImage binary = testsupport::MakeImage(20, 20, 1, [](int, int, int) { return 0; });
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(binary, 896, 569), -1);
    EXPECT_EQ(binary.m_nWidth, 20);
    CRawImage empty;
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(empty, 896, 569), -1);
    // A 2 x 4000 sliver would need 896 x 1792000 pixels to cover the target.
    CRawImage sliver = testsupport::MakeImage(2, 4000, 24, [](int, int, int) { return 200; });
    EXPECT_EQ(CSIDCopy_Distinguish::ResizeImage(sliver, 896, 569), -1);
    EXPECT_EQ(sliver.m_nHeight, 4000);
    CSIDCopy_Distinguish check;
    EXPECT_EQ(check.IsColor(sliver), 8);
}

TEST(SIDCopy, IsColorCountsStronglyColouredPixels) {
    CSIDCopy_Distinguish check;
    struct Case {
        int coloured;
        int expected;
    } cases[] = {{0, 8}, {199, 8}, {200, 16}};
    for (const Case& c : cases) {
        CRawImage image = GreyWithColouredPixels(c.coloured);
        EXPECT_EQ(check.IsColor(image), c.expected) << c.coloured;
    }
    CRawImage grey = testsupport::MakeImage(100, 80, 8, [](int, int, int) { return 9; });
    EXPECT_EQ(check.IsColor(grey), 8);
}

TEST(SIDCopy, GreyBlocksHaveNoColourfulnessAndFewCells) {
    const CRawImage grey = testsupport::MakeImage(896, 569, 24, [](int x, int y, int) { return (x + y) % 256; });
    const std::vector<double> features = CSIDCopy_Distinguish::ExtractFeatures(grey);
    ASSERT_EQ(features.size(), 128u);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(features[2 * k], 0.0) << k;
        EXPECT_LE(features[2 * k + 1], 4.0 / 256) << k;
        EXPECT_GT(features[2 * k + 1], 0.0) << k;
    }
    // A pure red pixel: deviation sqrt(2 x 85^2 + 170^2) = 208.2 over 104.
    const CRawImage red = testsupport::MakeImage(8, 8, 24, [](int, int, int c) { return c == 2 ? 255 : 0; });
    const std::vector<double> r = CSIDCopy_Distinguish::ExtractFeatures(red);
    EXPECT_FLOAT_EQ(static_cast<float>(r[0]), static_cast<float>(208.0 / 104));
    EXPECT_FLOAT_EQ(static_cast<float>(r[1]), 1.0f / 256);
}

TEST(SIDCopy, PredictLoadsTheModelAndAgreesWithSvmPredict) {
    const std::string dir = testsupport::TempDir() + "/";
    const CStdStr<wchar_t> wdir(std::wstring(dir.begin(), dir.end()));
    CSIDCopy_Distinguish check;
    CRawImage grey8 = testsupport::MakeImage(300, 200, 8, [](int, int, int) { return 50; });
    EXPECT_EQ(check.Predict(grey8, wdir), -3);  // no model, even for an 8-bit image

    // Train on colour (label 2) and photocopy (label 1) cards of several sizes.
    std::vector<std::vector<double>> samples;
    std::vector<double> labels;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        for (bool colour : {true, false}) {
            CRawImage card = SyntheticCard(colour, seed, 896, 569);
            samples.push_back(CSIDCopy_Distinguish::ExtractFeatures(card));
            labels.push_back(colour ? 2 : 1);
        }
    }
    libRURuzuKernal::CLibsvmModel model;
    ASSERT_TRUE(model.Train(samples, labels, {10.0, 0.5, false}));
    std::filesystem::create_directories(dir + "IDCDF");
    ASSERT_TRUE(model.Save(dir + "IDCDF/SIDcopymodel.dat"));

    EXPECT_EQ(check.Predict(grey8, wdir), 1);
    EXPECT_EQ(grey8.m_nWidth, 300);  // an 8-bit image is not scaled

    // Unseen cards of other sizes: scaled, classified, and labelled as svm-predict labels them.
    std::ofstream data(dir + "cards.txt");
    std::vector<int> ours;
    int correct = 0, total = 0;
    for (uint32_t seed = 100; seed < 108; ++seed) {
        for (bool colour : {true, false}) {
            CRawImage card = SyntheticCard(colour, seed, 640 + 30 * (seed % 3), 420);
            const int label = check.Predict(card, wdir);
            EXPECT_TRUE(card.m_nWidth >= 896 && card.m_nHeight >= 569);  // scaled to cover the target
            ours.push_back(label);
            correct += label == (colour ? 2 : 1);
            ++total;
            data << label;
            const std::vector<double> f = CSIDCopy_Distinguish::ExtractFeatures(card);
            for (size_t i = 0; i < f.size(); ++i) data << ' ' << i + 1 << ':' << std::setprecision(17) << f[i];
            data << '\n';
        }
    }
    data.close();
    EXPECT_EQ(correct, total);
    if (!svmtest::HaveTool("svm-predict")) GTEST_SKIP() << "libsvm-tools (svm-predict) not installed";
    ASSERT_EQ(svmtest::Run("svm-predict '" + dir + "cards.txt' '" + dir + "IDCDF/SIDcopymodel.dat' '" + dir +
                           "out.txt' > /dev/null"),
              0);
    std::ifstream out(dir + "out.txt");
    for (int label : ours) {
        double tool = 0;
        ASSERT_TRUE(out >> tool);
        EXPECT_EQ(label, static_cast<int>(tool));
    }
}
