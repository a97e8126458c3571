// The SVM character recogniser: its gradient-feature pipeline, range files and scaling (against
// svm-scale), prediction (against svm-predict -b 1), its failure codes and the kernel's main
// type 10, and its accuracy on rendered digits it was not trained on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GrayLibFixture.h"
#include "LogSupport.h"
#include "SvmDigitFixture.h"
#include "TestSupport.h"
#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/engines/SVMRecog.h"

using libRURuzuKernal::CGradFeatureSvm;
using libRURuzuKernal::CSVMRecog;
using libRURuzuKernal::WM_GRAD_FEAT;

namespace {

// Checks the SVM recogniser from the bottom up: single image steps on hand-made pixels, then range
// files and scaling, then whole predictions, and last the libsvm wrapper by itself. Pixels are
// passed as row pointers into the caller's vector, so that vector must outlive them and keep its
// size. The file-based tests share a fixture holding a directory and the rendered test digits, and
// write the models into that directory when they need them. Predictions are compared with the
// rendered characters and, where its tools are installed, with libsvm's own output.
std::vector<unsigned char*> RowsOf(std::vector<unsigned char>& pixels, int width, int height) {
    std::vector<unsigned char*> rows(height);
    for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
    return rows;
}

// The slash at the end matters, because the tests build paths by plain appending.
std::string Fresh() { return testsupport::TempDir() + "/"; }

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next statement loads it.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

TEST(GradFeatures, BlankAndUniformCharacters) {
    CSVMRecog recog;
    // A blank character: inverted to 0, left as it is, no gradient anywhere.
    std::vector<unsigned char> blank(20 * 30, 255);
    WM_GRAD_FEAT feature{};
    // A value other than 0 is planted so that the check below shows the call resets the field.
    feature.reserved = 7;
    ASSERT_EQ(recog.extract_sobel_feat(RowsOf(blank, 20, 30).data(), 20, 30, &feature), 0);
    for (uint16_t v : feature.feat) EXPECT_EQ(v, 0);
    EXPECT_EQ(feature.reserved, 0);

    // A uniform character: the stretch leaves it, smoothing lowers the top-left pixel to 3c/4.
    std::vector<unsigned char> uniform(48 * 48, 100);
    auto rows = RowsOf(uniform, 48, 48);
    // The result 0 means there was no contrast to stretch; the next test gets 1 for an image that
    // is stretched.
    EXPECT_EQ(CGradFeatureSvm::enhance_image(rows.data(), 48, 48), 0);
    std::vector<unsigned char> work(50 * 50, 0);
    auto workRows = RowsOf(work, 50, 50);
    EXPECT_EQ(CGradFeatureSvm::blur_image(rows.data(), workRows.data(), tagRECT{0, 0, 48, 48}), 1);
    // 3 x 100 / 4 = 75.
    EXPECT_EQ(uniform[0], 75);
    EXPECT_EQ(uniform[47], 100);           // the last column keeps its value
    EXPECT_EQ(uniform[1], 100);            // its horizontal sum stays 4c
    EXPECT_EQ(uniform[48 * 47 + 3], 100);  // the last row keeps its value
    // A negative left edge and an empty width are both refused with 0. Right and bottom are
    // exclusive, so 0 .. 48 above covers the whole image.
    EXPECT_EQ(CGradFeatureSvm::blur_image(rows.data(), workRows.data(), tagRECT{-1, 0, 4, 4}), 0);
    EXPECT_EQ(CGradFeatureSvm::blur_image(rows.data(), workRows.data(), tagRECT{0, 0, 0, 4}), 0);

    // Width or height below 2 gives no features.
    std::vector<unsigned char> line(10, 0);
    auto lineRows = RowsOf(line, 10, 1);
    EXPECT_EQ(recog.extract_sobel_feat(lineRows.data(), 10, 1, &feature), -1);
}

TEST(GradFeatures, ContrastStretchAndSubSampling) {
    // 10 % dark, 80 % mid, 10 % light: low point 10 and high point 200 after the 5 % tails.
    std::vector<unsigned char> pixels(100);
    // Row 0 is dark, rows 1 to 8 are mid grey and row 9 is light. A 5 % tail is 5 of the 100
    // pixels, fewer than the 10 at either end, so the low and high points land on the dark and
    // light levels themselves.
    for (int i = 0; i < 100; ++i) pixels[i] = i < 10 ? 10 : i < 90 ? 100 : 200;
    auto rows = RowsOf(pixels, 10, 10);
    EXPECT_EQ(CGradFeatureSvm::enhance_image(rows.data(), 10, 10), 1);
    EXPECT_EQ(pixels[0], 0);
    // (100 - 10) x 255 / 190 = 120.79, which is cut to 120 and not rounded to 121.
    EXPECT_EQ(pixels[50], static_cast<int>(90.0f * (255.0f / 190.0f)));
    EXPECT_EQ(pixels[99], 255);

    // One block sum of 1 at grid (2, 2) reaches output (1, 1) with weight 4 x 1443 and its
    // neighbours with the kernel's other weights; values add to what the output holds.
    std::vector<uint32_t> grid(36, 0), out(9, 5);
    grid[2 * 6 + 2] = 1;
    CGradFeatureSvm::SubSampling(grid.data(), out.data(), 6, 3);
    // The expected cells are 5 + 5772 = 5777 here, 5 + 488 = 493 at (0, 0) and 5 + 1680 = 1685 at
    // (0, 1).
    EXPECT_EQ(out[4], 5u + 4 * 1443);
    EXPECT_EQ(out[0], 5u + 4 * 122);  // (r, c) = (0, 0): i = j = 3
    EXPECT_EQ(out[1], 5u + 4 * 420);  // (0, 1): i = 3, j = 1
    EXPECT_EQ(out[2], 5u);            // (0, 2) does not reach grid column 2
    EXPECT_EQ(out[8], 5u);
}

TEST(GradFeatures, CharacterFeaturesFillOnlyTheFirst72Slots) {
    const auto samples = svmtest::TestDigits();
    ASSERT_FALSE(samples.empty());
    const auto features = svmtest::CharFeatures({samples.begin(), samples.begin() + 10});
    for (const auto& f : features) {
        int nonzero = 0;
        for (int i = 0; i < 288; ++i) {
            if (i >= 72) {
                EXPECT_EQ(f[i], 0) << i;
            }
            nonzero += f[i] != 0;
        }
        // Without this check an extraction that returned nothing but zeros would pass the test of
        // the upper slots.
        EXPECT_GT(nonzero, 10);
    }
}

TEST(GradFeatures, ResizingKeepsAnImageOfTheSameSize) {
    std::vector<unsigned char> src(7 * 5), dst(7 * 5, 0), interp(7 * 5, 0), big(14 * 10, 0);
    // The largest value is 34 x 7 = 238, so nothing wraps at 256 and all 35 pixels differ; a pixel
    // copied from the wrong place therefore shows.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7);
    auto s = RowsOf(src, 7, 5), d = RowsOf(dst, 7, 5), b = RowsOf(interp, 7, 5), g = RowsOf(big, 14, 10);
    EXPECT_EQ(CGradFeatureSvm::normal_image_size_imp(s.data(), 7, 5, d.data(), 7, 5, false), 1);
    EXPECT_EQ(dst, src);
    EXPECT_EQ(CGradFeatureSvm::normal_image_size_imp(s.data(), 7, 5, b.data(), 7, 5, true), 1);
    // Interpolation goes through fractions, so a difference of one grey level is accepted where
    // the nearest-neighbour copy must be exact.
    for (size_t i = 0; i < src.size(); ++i) EXPECT_NEAR(interp[i], src[i], 1) << i;
    // Doubling by nearest neighbour repeats every pixel twice in each direction.
    EXPECT_EQ(CGradFeatureSvm::normal_image_size_imp(s.data(), 7, 5, g.data(), 14, 10, false), 1);
    // Row 3 and column 5 halve to source row 1 and column 2, whose value is 9 x 7 = 63.
    EXPECT_EQ(big[3 * 14 + 5], src[1 * 7 + 2]);
}

TEST(SvmRanges, FileFormsAndIndicesOutsideTheSlots) {
    const std::string dir = Fresh();
    CGradFeatureSvm scaler(libRURuzuKernal::kCharGeometry);
    EXPECT_EQ(scaler.svm_load_normpara((dir + "missing.txt").c_str()), 0);

    // Indices 0, 289 and -3 are skipped; the rest is read.
    WriteText(dir + "r.txt", "x\n-1 1\n0 5 6\n1 2 10\n289 1 2\n-3 1 2\n3 4 4\n");
    EXPECT_EQ(scaler.svm_load_normpara((dir + "r.txt").c_str()), 1);
    EXPECT_EQ(scaler.Lower(), -1);
    EXPECT_EQ(scaler.Upper(), 1);
    EXPECT_EQ(scaler.FeatureMin(1), 2);
    EXPECT_EQ(scaler.FeatureMax(1), 10);
    WM_GRAD_FEAT f{};
    f.feat[0] = 6;
    f.feat[1] = 9;  // unlisted: left out
    f.feat[2] = 4;  // equal bounds: left out
    const auto nodes = scaler.ScaleFeatures(f);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].index, 1);
    // (6 - 2) / (10 - 2) = 0.5 is the middle of the target range: -1 + 0.5 x 2 = 0. The node is
    // kept although its value is 0.
    EXPECT_DOUBLE_EQ(nodes[0].value, 0.0);
    // The list is closed by a node of index -1, the end mark libsvm looks for.
    EXPECT_EQ(nodes[1].index, -1);

    // No "x": read, nothing set.
    WriteText(dir + "n.txt", "y\n0 1\n1 2 3\n");
    EXPECT_EQ(scaler.svm_load_normpara((dir + "n.txt").c_str()), 1);
    // Only the end node is left, so this load has also dropped the bounds of feature 1 that r.txt
    // had set on the same object.
    EXPECT_EQ(scaler.ScaleFeatures(f).size(), 1u);
    // A target range that does not read.
    WriteText(dir + "b.txt", "x\nlow high\n");
    EXPECT_EQ(scaler.svm_load_normpara((dir + "b.txt").c_str()), 0);
}

TEST(SvmRecog, LabelCodesAndDistances) {
    // For sub type 1 the label is added to '0': 3 gives 51, which is '3', and 10 is the exception
    // that gives 47, which is '/'. For sub type 2 the label already is the code.
    EXPECT_EQ(CSVMRecog::label_wCode(1, 10), 47);
    EXPECT_EQ(CSVMRecog::label_wCode(1, 3), 51);
    EXPECT_EQ(CSVMRecog::label_wCode(2, 65), 65);
    // Distance runs against confidence on a scale of 100, so smaller is better: 0.87 leaves 13,
    // and 0.999 leaves 0.1, which becomes 0.
    EXPECT_EQ(CSVMRecog::ConfidenceDistance(0.87), 13);
    EXPECT_EQ(CSVMRecog::ConfidenceDistance(0.999), 0);
    EXPECT_EQ(CSVMRecog::ConfidenceDistance(0.0), 100);
}

class SvmRecogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Fresh();
        samples = svmtest::TestDigits();
        // One font yields 10 styles x 10 digits = 100 crops, so more than 100 means that at least
        // two of the three fonts were rendered.
        ASSERT_GT(samples.size(), 100u);
    }
    std::string dir;
    std::vector<svmtest::Sample> samples;
};

// The steps follow the recogniser's state: no directory, no files, files that do not parse, then
// valid models. The order matters, because a loaded model stays in memory and the load failures
// could not be provoked on this object afterwards. The codes are -2 for no directory, -3 for a
// model that does not load, -4 for an unknown sub type and -1 for an unusable region.
TEST_F(SvmRecogFiles, FailureCodesAndModelCaching) {
    CSVMRecog recog;
    // Crops of one style follow the order of the digits, so index 7 is a "7".
    const svmtest::Sample& seven = samples[7];
    OCR_REGION region = graylibtest::RegionOf(seven.image, tagRECT{0, 0, seven.image.m_nWidth, seven.image.m_nHeight});
    _OCR_RESULT result;
    // Planted so that the check after the failing call shows the result is cleared even then.
    result.wCandidate[3] = 9;
    EXPECT_EQ(recog.Predict(2, 0, 0, &region, &result), -2);  // no directory yet
    EXPECT_EQ(result.wCandidate[3], 0);

    EXPECT_EQ(recog.svmRecogInit(0, dir.c_str()), 0);
    // Sub type 3 gives -4 and not -3 although no model files exist either, so the two cases can be
    // told apart.
    EXPECT_EQ(recog.Predict(3, 0, 0, &region, &result), -4);
    EXPECT_EQ(recog.Predict(2, 0, 0, &region, &result), -3);  // no files: tried again next time
    std::filesystem::create_directories(dir + "SVMModel");
    WriteText(dir + "SVMModel/num.txt", "x\n-1 1\n1 0 5\n");
    WriteText(dir + "SVMModel/num.model", "svm_type c_svc\n");  // not a model
    EXPECT_EQ(recog.Predict(2, 0, 0, &region, &result), -3);

    // This replaces the two broken files. The same object must now succeed, which shows that a
    // failed load is not remembered.
    svmtest::WriteDigitModels(dir);
    // The recogniser's trace goes into the timing log, nothing onto standard output.
    const std::string logDir = dir + "log";
    std::filesystem::create_directories(logDir);
    const testsupport::ScopedTimingLog log(logDir);
    testing::internal::CaptureStdout();
    ASSERT_EQ(recog.Predict(2, 0, 0, &region, &result), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string first = log.Content();
    // The recogniser builds its paths with a double slash, which the file system treats as one;
    // the text in the trace has to match it literally.
    EXPECT_NE(first.find(" model = " + dir + "SVMModel//num.model, normpara = " + dir + "SVMModel//num.txt: "),
              std::string::npos)
        << first;
    EXPECT_EQ(result.wCandidate[0], '7');
    EXPECT_EQ(result.wCandidate[1], 0);
    // An unused candidate slot holds code 0 and the worst distance, 100.
    EXPECT_EQ(result.wDistance[1], 100);
    EXPECT_LE(result.wDistance[0], 50);
    EXPECT_EQ(result.rcChar.right, seven.image.m_nWidth);

    // The second read loads nothing and says so in its trace.
    std::filesystem::remove_all(dir + "SVMModel");
    // Removing the log as well leaves nothing but the second call's trace in it, which is why step
    // 1 is expected at position 0.
    std::filesystem::remove(log.Path());
    EXPECT_EQ(recog.Predict(2, 0, 0, &region, &result), 0);
    const std::string second = log.Content();
    const size_t one = second.find(" CSVMRecog::Predict 1: "), six = second.find(" CSVMRecog::Predict 6: ");
    EXPECT_EQ(one, 0u) << second;
    EXPECT_NE(six, std::string::npos) << second;
    EXPECT_EQ(second.find("model = "), std::string::npos) << second;
    EXPECT_EQ(result.wCandidate[0], '7');

    // Bad regions: another depth, no rows, fewer than 2 x 2 pixels inside the image.
    OCR_REGION bad = region;
    bad.nBitCount = 24;
    EXPECT_EQ(recog.Predict(2, 0, 0, &bad, &result), -1);
    bad = region;
    bad.ppRows = nullptr;
    EXPECT_EQ(recog.Predict(2, 0, 0, &bad, &result), -1);
    bad = region;
    // Right and bottom are exclusive, so this rectangle is a single pixel.
    bad.rcRegion = tagRECT{3, 3, 4, 4};
    EXPECT_EQ(recog.Predict(2, 0, 0, &bad, &result), -1);
    EXPECT_EQ(result.wCandidate[0], 0);
    // Large as it is, this rectangle overlaps the image in column 0 alone, so the width left after
    // clipping is 1.
    bad.rcRegion = tagRECT{-100, -100, 1, 1000};
    EXPECT_EQ(recog.Predict(2, 0, 0, &bad, &result), -1);
    // A rectangle reaching past the image is read where it lies inside.
    bad.rcRegion = tagRECT{-5, -5, seven.image.m_nWidth + 40, seven.image.m_nHeight + 40};
    EXPECT_EQ(recog.Predict(2, 0, 0, &bad, &result), 0);
    EXPECT_EQ(result.wCandidate[0], '7');
}

// The kernel is reached through free functions that share one state, so it is reset before the
// test and again at the end to keep other tests independent of it.
TEST_F(SvmRecogFiles, TheKernelReadsMainType10) {
    const auto arabic = svmtest::TestArabicDigits();
    if (arabic.empty()) GTEST_SKIP() << "fonts-noto-core (Arabic faces) not installed";
    svmtest::WriteDigitModels(dir, true);
    std::string directory = dir;
    libRURuzuKernal::ResetKernal();
    EXPECT_EQ(KernalInit(10, 1, directory.data()), 0);
    // Text of the same length is written over the old characters, so a pointer kept from
    // KernalInit would now see a path of "z".
    directory.assign(directory.size(), 'z');  // the recogniser keeps its own copy
    KernalSetParameter(10, 1, 0, 0);
    _OCR_RESULT result;
    // Arabic-Indic digits read as "0" .. "9" and "/" as itself (label 10).
    for (size_t i : {size_t{3}, size_t{10}, size_t{11 + 7}}) {
        const auto& s = arabic[i];
        OCR_REGION region = graylibtest::RegionOf(s.image, tagRECT{0, 0, s.image.m_nWidth, s.image.m_nHeight});
        ASSERT_EQ(KernalRecogChar(&region, &result), 0);
        EXPECT_EQ(result.wCandidate[0], svmtest::AraCode(s.label)) << i;
    }
    // Sub type 2 is cached beside it.
    KernalSetParameter(10, 2, 0, 0);
    // Latin labels are character codes already, so the result is compared without AraCode.
    OCR_REGION region = graylibtest::RegionOf(samples[5].image,
                                              tagRECT{0, 0, samples[5].image.m_nWidth, samples[5].image.m_nHeight});
    ASSERT_EQ(KernalRecogChar(&region, &result), 0);
    EXPECT_EQ(result.wCandidate[0], samples[5].label);
    KernalSetParameter(10, 5, 0, 0);
    EXPECT_EQ(KernalRecogChar(&region, &result), -4);
    libRURuzuKernal::ResetKernal();
}

TEST_F(SvmRecogFiles, UnseenRenderedDigitsReadAtLeast99Percent) {
    const auto arabic = svmtest::TestArabicDigits();
    // The ara model is requested only if there are Arabic crops to read with it.
    svmtest::WriteDigitModels(dir, !arabic.empty());
    CSVMRecog recog;
    recog.svmRecogInit(0, dir.c_str());
    struct Set {
        const char* name;
        int subType;
        // Held by reference, so both sample vectors have to outlive the array; they do, as a
        // fixture member and a local declared before it.
        const std::vector<svmtest::Sample>& samples;
        bool arabic;
    } sets[] = {{"Latin digits (num)", 2, samples, false}, {"Arabic-Indic digits and / (ara)", 1, arabic, true}};
    for (const Set& set : sets) {
        if (set.samples.empty()) continue;
        int correct = 0;
        std::string misses;
        testing::internal::CaptureStdout();
        for (const auto& s : set.samples) {
            OCR_REGION region = graylibtest::RegionOf(s.image, tagRECT{0, 0, s.image.m_nWidth, s.image.m_nHeight});
            _OCR_RESULT result;
            const int expected = set.arabic ? svmtest::AraCode(s.label) : s.label;
            // A call that fails counts as a miss, just like a wrong character.
            if (recog.Predict(set.subType, 0, 0, &region, &result) == 0 && result.wCandidate[0] == expected) ++correct;
            else misses += std::to_string(expected) + "->" + std::to_string(result.wCandidate[0]) + " (" +
                           std::to_string(s.image.m_nWidth) + "x" + std::to_string(s.image.m_nHeight) + ") ";
        }
        // Capturing has to end before the summary is printed, or that line would be swallowed too.
        // The captured text is dropped on purpose.
        testing::internal::GetCapturedStdout();
        const double rate = 100.0 * correct / set.samples.size();
        RecordProperty(set.arabic ? "ara_accuracy_percent" : "num_accuracy_percent", std::to_string(rate));
        std::printf("SVM %s: %d of %zu read (%.2f%%)\n", set.name, correct, set.samples.size(), rate);
        // With all fonts there are 300 Latin and 330 Arabic crops, so each set may have 3 misses:
        // 297 of 300 is exactly 99 %, while 326 of 330 is 98.8 %.
        EXPECT_GE(rate, 99.0) << set.name << ": " << misses;
    }
}

// The same raw features go through two separate chains: svm-scale followed by svm-predict, and the
// recogniser's own scaling and classification. Both use the same model and range file, so a
// difference points to the code and not to the data.
TEST_F(SvmRecogFiles, ScalingAndLabelsEqualTheLibsvmTools) {
    if (!svmtest::HaveTool("svm-scale") || !svmtest::HaveTool("svm-predict"))
        GTEST_SKIP() << "libsvm-tools (svm-scale, svm-predict) not installed";
    svmtest::WriteDigitModels(dir);
    const std::string model = dir + "SVMModel/num.model", range = dir + "SVMModel/num.txt";
    const svmtest::Features features = svmtest::CharFeatures(samples);
    std::vector<int> labels;
    for (const auto& s : samples) labels.push_back(s.label);
    svmtest::WriteDataFile(dir + "raw.txt", features, labels);
    ASSERT_EQ(svmtest::Run("svm-scale -r '" + range + "' '" + dir + "raw.txt' > '" + dir + "scaled.txt' 2>/dev/null"), 0);
    // With -b 1 the tool writes a header line and then, for each sample, the label followed by one
    // probability per class.
    ASSERT_EQ(svmtest::Run("svm-predict -b 1 '" + dir + "scaled.txt' '" + model + "' '" + dir +
                           "predicted.txt' > /dev/null"),
              0);

    CSVMRecog recog;
    // Mind the opposite conventions: svm_init reports success with 1, svm_classify further down
    // with 0.
    ASSERT_EQ(recog.svm_init(model.c_str(), range.c_str()), 1);
    std::ifstream scaled(dir + "scaled.txt"), predicted(dir + "predicted.txt");
    std::string header;
    // The header must be consumed here, or each prediction would be compared with the line of the
    // sample before it.
    std::getline(predicted, header);
    ASSERT_EQ(header.rfind("labels", 0), 0u);
    // Both tool files hold one line per sample in the order of the data file, so each turn reads
    // exactly one line from each.
    for (size_t i = 0; i < samples.size(); ++i) {
        // Scaling: every value the tool printed (it leaves zeros out) against ours.
        WM_GRAD_FEAT record{};
        std::copy(features[i].begin(), features[i].end(), record.feat);
        std::map<int, double> ours;
        for (const auto& node : recog.ScaleFeatures(record))
            if (node.index > 0) ours[node.index] = node.value;
        std::string line;
        ASSERT_TRUE(std::getline(scaled, line));
        std::istringstream in(line);
        std::string token;
        in >> token;
        // The token before the pairs is the label and is skipped. In a pair such as "12:0.5", stoi
        // stops at the colon and gives 12, and the text after the colon gives 0.5.
        std::map<int, double> theirs;
        while (in >> token) theirs[std::stoi(token)] = std::stod(token.substr(token.find(':') + 1));
        for (const auto& [index, value] : ours) {
            const double tool = theirs.count(index) ? theirs[index] : 0.0;
            // The tool prints rounded decimals, so the tolerance is relative for values above 1
            // and absolute below.
            EXPECT_NEAR(value, tool, 1e-5 * std::max(1.0, std::fabs(tool))) << "sample " << i << " index " << index;
        }
        // The loop above walks our values only; this one catches a feature that the tool kept and
        // our scaling lost.
        for (const auto& [index, value] : theirs) EXPECT_TRUE(ours.count(index)) << index;

        // Prediction: label and best probability.
        int label = 0;
        double confidence = 0.0;
        const auto& image = samples[i].image;
        ASSERT_EQ(recog.svm_classify(image.m_ppRows, static_cast<unsigned short>(image.m_nWidth),
                                     static_cast<unsigned short>(image.m_nHeight), label, confidence),
                  0);
        ASSERT_TRUE(std::getline(predicted, line));
        std::istringstream p(line);
        int toolLabel = 0;
        p >> toolLabel;
        double best = 0.0, probability = 0.0;
        while (p >> probability) best = std::max(best, probability);
        EXPECT_EQ(label, toolLabel) << "sample " << i;
        EXPECT_NEAR(confidence, best, 1e-4) << "sample " << i;
    }
}

TEST(LibsvmWrapper, ForgedModelsDoNotLoadAndPlainModelsGiveNoProbabilities) {
    const std::string dir = Fresh();
    libRURuzuKernal::CLibsvmModel model;
    // Support-vector counts that add up to more than total_sv: libsvm would read past its arrays.
    WriteText(dir + "forged.model",
              "svm_type c_svc\nkernel_type linear\nnr_class 2\ntotal_sv 1\nrho 0\nlabel 1 2\nnr_sv 5 5\nSV\n1 1:0.5\n");
    EXPECT_FALSE(model.Load(dir + "forged.model"));
    // The library's loader is called directly as well, which shows that the refusal does not
    // depend on the wrapper.
    EXPECT_EQ(lib_svm_311::svm_load_model_ex((dir + "forged.model").c_str()), nullptr);

    // A model trained without probabilities: the plain label, every estimate 0.
    ASSERT_TRUE(model.Train({{0.0, 0.0}, {0.1, 0.0}, {1.0, 1.0}, {0.9, 1.0}}, {3, 3, 8, 8}, {10.0, 0.0, false}));
    ASSERT_TRUE(model.Save(dir + "plain.model"));
    ASSERT_TRUE(model.Load(dir + "plain.model"));
    std::vector<double> probabilities;
    // The point (0.95, 1.0) lies among the samples of label 8.
    EXPECT_EQ(model.PredictProbability({{1, 0.95}, {2, 1.0}}, probabilities), 8.0);
    EXPECT_EQ(probabilities, std::vector<double>(2, 0.0));
    EXPECT_EQ(model.GetNrClass(), 2);
}
