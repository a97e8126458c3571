// The gradient-feature image classifier at 192 x 192: loading once, the image checks, the grey
// conversion of colour images and classification with a small model trained on striped images.
#include <gtest/gtest.h>

#include <filesystem>

#include "SvmDigitFixture.h"
#include "TestSupport.h"
#include "kernel/engines/FeatureExtract.h"

using libRURuzuKernal::CFeatureExtract;

namespace {

// Stripes of the given period, horizontal (label 1) or vertical (label 2).
CRawImage Stripes(int width, int height, int period, bool horizontal, int bitCount = 8) {
    return testsupport::MakeImage(width, height, bitCount, [=](int x, int y, int) {
        return ((horizontal ? y : x) / period) % 2 ? 30 : 220;
    });
}

class FeatureExtractModel : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::TempDir() + "/";
        svmtest::Features features;
        std::vector<int> labels;
        for (int size : {60, 150, 300})
            for (int period : {4, 9, 20})
                for (bool horizontal : {true, false}) {
                    CRawImage image = Stripes(size, size * 2 / 3, period, horizontal);
                    std::vector<uint16_t> f(288);
                    ASSERT_EQ(CFeatureExtract::ExtractSobelFeatures(image.m_ppRows, image.m_nWidth, image.m_nHeight,
                                                                    f.data()),
                              0);
                    features.push_back(f);
                    labels.push_back(horizontal ? 1 : 2);
                }
        svmtest::WriteRangeFile(dir + "range.dat", features);
        svmtest::TrainModel(dir + "stripes.model", dir + "range.dat", features, labels);
    }
    std::string dir;
};

}  // namespace

TEST_F(FeatureExtractModel, LoadsOnceAndClassifies) {
    CFeatureExtract classifier;
    const CRawImage horizontal = Stripes(240, 170, 12, true), vertical = Stripes(130, 200, 6, false);
    const CStdStr<wchar_t> model = CStdStr<wchar_t>(std::wstring(dir.begin(), dir.end())) + L"stripes.model";
    const CStdStr<wchar_t> range = CStdStr<wchar_t>(std::wstring(dir.begin(), dir.end())) + L"range.dat";
    EXPECT_EQ(classifier.Predict(horizontal, model + L"x", range), -3);
    EXPECT_EQ(classifier.Predict(horizontal, model, range + L"x"), -3);
    EXPECT_EQ(classifier.Predict(horizontal, model, range), 1);
    // Later calls keep the first model whatever paths they name.
    EXPECT_EQ(classifier.Predict(vertical, L"none", L"none"), 2);

    // A colour image is read through its grey copy; the caller's image stays as it was.
    const CRawImage colour = Stripes(200, 140, 10, true, 24);
    const CRawImage before(colour);
    EXPECT_EQ(classifier.Predict(colour, L"", L""), 1);
    EXPECT_TRUE(testsupport::SamePixels(colour, before));

    EXPECT_EQ(classifier.Predict(Stripes(64, 64, 4, true, 1), L"", L""), -1);
    EXPECT_EQ(classifier.Predict(CRawImage(), L"", L""), -1);
    EXPECT_EQ(classifier.Predict(Stripes(1, 50, 4, true), L"", L""), -2);
}

TEST(FeatureExtract, ImageFeaturesFillEverySlotGroup) {
    const CRawImage image = testsupport::MakeImage(300, 200, 8, [](int x, int y, int) { return (x * x + y * 3) % 256; });
    CFeatureExtract extractor;
    std::vector<uint16_t> ours(288), shared(288);
    ASSERT_EQ(extractor.extract_feat(image.m_ppRows, 300, 200, ours.data()), 0);
    ASSERT_EQ(CFeatureExtract::ExtractSobelFeatures(image.m_ppRows, 300, 200, shared.data()), 0);
    EXPECT_EQ(ours, shared);
    int late = 0;
    for (int i = 72; i < 288; ++i) late += ours[i] != 0;
    EXPECT_GT(late, 50);  // 6 x 6 values per direction reach past the first 72 slots
    EXPECT_EQ(CFeatureExtract::ExtractSobelFeatures(image.m_ppRows, 1, 200, shared.data()), -1);
}
