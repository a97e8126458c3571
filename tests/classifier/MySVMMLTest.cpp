// The SVM model wrapper: both training roads, prediction against libsvm itself, load codes and
// training refusals.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <gtest/gtest.h>
#include <libsvm/svm.h>

#include "ClassifierFixtures.h"
#include "TestSupport.h"
#include "TrainedModel.h"
#include "XmlSupport.h"
#include "classifier/MySVMML.h"
#include "kernel/engines/LibsvmModel.h"

using classifiertest::CopyModelFiles;
using classifiertest::Split;
using classifiertest::ThreeClasses;
using classifiertest::TrainedModelDir;
using classifiertest::Wide;

// The wrapper predicts the whole batch in one call; the loop then repeats each prediction by hand
// with the PCA projection and libsvm's own functions, so a difference in projection, node
// numbering or label mapping fails at the sample where it occurs.
TEST(SVMModel, PcaRoadLabelsEqualLibsvmOnTheSameModelAndScaledFeatures) {
    const std::string dir = TrainedModelDir();
    EXPECT_TRUE(std::filesystem::exists(dir + "/SVM_DATA.xml"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/pcaconfig.yml"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/svm.model"));

    const std::wstring wide = Wide(dir);
    CMySVMML model(wide.c_str(), true, 7, 12, 0, false);
    EXPECT_EQ(model.SvmId(), 12);
    ASSERT_EQ(model.LoadSVMAndPCAMLData(), 0);
    const Split split = ThreeClasses();
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    // False as the last argument predicts with what the load above left in memory; true makes Test
    // load the model files itself first.
    ASSERT_EQ(model.Test(split.test.features, labels, probabilities, ticks, false), 0);
    ASSERT_EQ(labels.size(), split.test.features.size());
    ASSERT_EQ(ticks.size(), labels.size());

    // The independent side: libsvm reads the saved model and predicts the projections, indices
    // from 1, as svm-predict -b 1 would on the scaled feature file.
    svm_model* reference = svm_load_model((dir + "/SVM_DATA.xml").c_str());
    ASSERT_NE(reference, nullptr);
    PCAML<float> pca;
    ASSERT_EQ(pca.load_modelEx((dir + "/pcaconfig.yml").c_str()), 0);
    int correct = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        std::vector<float> projected;
        pca.project(split.test.features[i], projected);
        std::vector<svm_node> nodes;
        for (size_t j = 0; j < projected.size(); ++j) nodes.push_back({int(j) + 1, projected[j]});
        // libsvm reads a sample up to a node with index -1, so without this terminator it would
        // run past the end of the vector.
        nodes.push_back({-1, 0});
        std::vector<double> estimates(svm_get_nr_class(reference));
        const double label = svm_predict_probability(reference, nodes.data(), estimates.data());
        EXPECT_EQ(labels[i], int(label)) << "sample " << i;
        // For a classification model libsvm returns the label whose estimate is largest, so the
        // wrapper's single probability must be the maximum of the estimates.
        EXPECT_DOUBLE_EQ(probabilities[i], *std::max_element(estimates.begin(), estimates.end()));
        EXPECT_TRUE(probabilities[i] > 0.0 && probabilities[i] <= 1.0);
        correct += labels[i] == split.test.labels[i];
    }
    svm_free_and_destroy_model(&reference);
    EXPECT_EQ(correct, int(labels.size())) << "well separated classes are all recognised";

    // A vector of another length has no projection: label -1, probability 0.  An empty list
    // predicts nothing.
    ASSERT_EQ(model.Test({std::vector<float>(11, 0.5f)}, labels, probabilities, ticks, false), 0);
    // The call above still returned 0: a sample that cannot be projected is marked in its own slot
    // and does not fail the batch.
    EXPECT_EQ(labels, std::vector<int32_t>{-1});
    EXPECT_EQ(probabilities, std::vector<double>{0.0});
    // The three vectors still hold the entry of the call before, so this also shows that Test
    // clears its outputs.
    ASSERT_EQ(model.Test({}, labels, probabilities, ticks, false), 0);
    EXPECT_TRUE(labels.empty() && probabilities.empty() && ticks.empty());
}

TEST(SVMModel, ReloadWritesTheLoadTimeFile) {
    const std::string dir = testsupport::TempDir();
    CopyModelFiles(dir, true, true);
    const std::wstring wide = Wide(dir);
    CMySVMML model(wide.c_str(), true, 7, 0, true);
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    // No load call comes first: true as the last argument makes Test load the SVM and PCA files,
    // and that load leaves its time in SVM_PREDICT.txt.
    ASSERT_EQ(model.Test(ThreeClasses().test.features, labels, probabilities, ticks, true), 0);
    EXPECT_EQ(labels.size(), 18u);
    const std::string text = testsupport::ReadBytes(dir + "/SVM_PREDICT.txt");
    // rfind from position 0 can match only at position 0, so this is a prefix check; the measured
    // time after it differs from run to run and is left open.
    EXPECT_EQ(text.rfind("loadSVMANDPCAMLDATAtime:", 0), 0u) << text;
    EXPECT_EQ(text.back(), '\n');
}

// The folder is filled step by step, so the blocks depend on their order: no files gives -1, the
// SVM model without its PCA file gives -2, and the same folder gives 0 once the second constructor
// argument switches PCA off.
TEST(SVMModel, LoadCodes) {
    const std::string dir = testsupport::TempDir();
    const std::wstring wide = Wide(dir);
    // Each vector starts with one entry so that the emptiness check after the failed call proves
    // something.
    std::vector<int32_t> labels{1}, ticks{1};
    std::vector<double> probabilities{1};
    {
        CMySVMML model(wide.c_str(), true, 7, 0, false);
        EXPECT_EQ(model.LoadSVMAndPCAMLData(), -1);
        EXPECT_EQ(model.Test({{1.0f}}, labels, probabilities, ticks, true), -1);
        EXPECT_TRUE(labels.empty() && probabilities.empty() && ticks.empty());
        EXPECT_EQ(model.Test({{1.0f}}, labels, probabilities, ticks, false), -1) << "no model loaded";
    }
    CopyModelFiles(dir, true, false);
    {
        CMySVMML model(wide.c_str(), true, 7, 0, false);
        EXPECT_EQ(model.LoadSVMAndPCAMLData(), -2);
        EXPECT_TRUE(model.HasModel()) << "the SVM model stays loaded";
        EXPECT_EQ(model.Test({{1.0f}}, labels, probabilities, ticks, false), -1) << "no PCA model";
        EXPECT_FALSE(std::filesystem::exists(dir + "/SVM_PREDICT.txt"));
    }
    {
        CMySVMML model(wide.c_str(), false, 7, 0, true);
        EXPECT_EQ(model.LoadSVMAndPCAMLData(), 0);
        EXPECT_TRUE(std::filesystem::exists(dir + "/SVM_PREDICT.txt"));
    }
    // The fixed pairs by type: 2 and 3 share "2_3"; 4 has none; 14 has no file here.
    std::filesystem::create_directories(dir + "/CloudClassify");
    std::filesystem::copy_file(dir + "/SVM_DATA.xml", dir + "/CloudClassify/2_3.model");
    for (int type : {2, 3, 4, 14}) {
        CMySVMML model(wide.c_str(), true, type, 0, false);
        // Only the model was put into CloudClassify, with no range file beside it, and types 2 and
        // 3 still load with 0.
        EXPECT_EQ(model.LoadSVMAndNORMData(), type <= 3 ? 0 : -1) << type;
        EXPECT_EQ(model.HasModel(), type <= 3);
    }
}

TEST(SVMModel, MinMaxRoadScalesEachFeatureByItsWholeNumberRange) {
    // Feature 2 is the same in every sample and feature 3 stays inside (-1, 1): both have
    // equal whole-number extremes and are left out; the others keep their own numbers.
    testsupport::LabelledSamples samples;
    for (int i = 0; i < 12; ++i) {
        const float shift = i < 6 ? 0.0f : 50.0f;
        samples.features.push_back({shift + float(i) + 0.25f, 7.0f, 0.1f * float(i % 5) - 0.2f,
                                    -shift - 3.5f * float(i), 100.0f + float(i % 3)});
        samples.labels.push_back(i < 6 ? 1 : 2);
    }
    const std::string dir = testsupport::TempDir();
    const std::wstring wide = Wide(dir);
    CMySVMML trainer(wide.c_str(), true, 3, 1, true);
    ASSERT_EQ(trainer.Train(samples.features, samples.labels), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/SVM_DATA.xml"));
    // The row after x holds the target range; the rest hold index, minimum and maximum. Feature 1
    // peaks at 50 + 11 + 0.25 = 61.25 and is written as 61; feature 4 bottoms out at -50 - 38.5 =
    // -88.5 and is written as -88, so fractions are cut toward zero, not rounded down. The
    // left-out features 2 and 3 keep their rows.
    EXPECT_EQ(testsupport::ReadBytes(dir + "/normal.txt"),
              "x\n0 1\n1 0 61\n2 7 7\n3 0 0\n4 -88 0\n5 100 102\n");
    EXPECT_EQ(trainer.Lower(), 0.0);
    EXPECT_EQ(trainer.Upper(), 1.0);
    EXPECT_EQ(trainer.FeatureMin(4), -88.0);
    EXPECT_EQ(trainer.FeatureMax(5), 102.0);

    svm_model* model = svm_load_model((dir + "/svm.model").c_str());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(svm_check_probability_model(model), 1);
    bool sawLower = false, sawUpper = false;
    for (int s = 0; s < model->l; ++s) {
        std::vector<int> indices;
        for (const svm_node* node = model->SV[s]; node->index != -1; ++node) {
            indices.push_back(node->index);
            // Cutting the fractions lets raw values lie just outside their range: 61.25 over 61 is
            // about 1.004, and -88.5 scales to about -0.006. Support vectors must still stay
            // within 0 to 1; the slack of 1e-6 is for rounding only.
            EXPECT_GE(node->value, -1e-6);
            EXPECT_LE(node->value, 1.0 + 1e-6);
            // Feature 5 at 100 equals its minimum's whole part: exactly the lower end; at 102
            // its maximum's: exactly the upper end.
            sawLower |= node->index == 5 && node->value == 0.0;
            sawUpper |= node->index == 5 && node->value == 1.0;
        }
        // Zeros are stored as nodes and not skipped as in a sparse file, so a vector with feature
        // 5 at 100 still lists index 5.
        EXPECT_EQ(indices, (std::vector<int>{1, 4, 5}));
    }
    EXPECT_TRUE(sawLower);
    EXPECT_TRUE(sawUpper);
    svm_free_and_destroy_model(&model);
}

TEST(SVMModel, TrainingRefusesWhatItCannotTrainOrSave) {
    const testsupport::LabelledSamples samples = testsupport::ClusteredSamples(2, 5, 4, 2);
    const std::wstring missing = L"/no/such/folder";
    // A directory whose paths would pass the 1023-byte limit is refused, not cut short.
    const std::wstring tooLong = Wide(testsupport::TempDir()) + L"/" + std::wstring(1100, L'd');
    for (int mode : {0, 1}) {
        CMySVMML longer(tooLong.c_str(), true, 7, mode, true);
        EXPECT_EQ(longer.Train(samples.features, samples.labels), -1) << "mode " << mode;
        EXPECT_EQ(longer.LoadSVMAndPCAMLData(), -1);
        CMySVMML nowhere(missing.c_str(), true, 7, mode, true);
        EXPECT_EQ(nowhere.Train(samples.features, samples.labels), -1) << "mode " << mode;
        CMySVMML none(nullptr, true, 7, mode, true);
        EXPECT_EQ(none.Train(samples.features, samples.labels), -1) << "mode " << mode;
    }
    const std::wstring dir = Wide(testsupport::TempDir());
    CMySVMML trainer(dir.c_str(), true, 7, 1, true);
    // Refused in turn: no samples, rows of unequal length, and a label count that differs from the
    // sample count.
    EXPECT_EQ(trainer.Train({}, {}), -1);
    EXPECT_EQ(trainer.Train({{1, 2}, {1}}, {1, 2}), -1);
    EXPECT_EQ(trainer.Train(samples.features, {1, 2}), -1);
    EXPECT_EQ(trainer.Train({std::vector<float>(289, 1.0f)}, {1}), -1) << "the range tables hold 288 features";
    // Exactly 288 features are accepted, and one sample in each of two classes is enough to train.
    EXPECT_EQ(trainer.Train({std::vector<float>(288, 1.0f), std::vector<float>(288, 2.0f)}, {1, 2}), 0);
}

TEST(SVMModel, ModelWithoutProbabilitiesGivesItsLabelWithProbabilityZero) {
    const std::string dir = testsupport::TempDir();
    CopyModelFiles(dir, false, true);
    // A plain C-SVC model over the projections, trained through libsvm directly.
    PCAML<float> pca;
    ASSERT_EQ(pca.load_modelEx((dir + "/pcaconfig.yml").c_str()), 0);
    const Split split = ThreeClasses();
    std::vector<std::vector<svm_node>> nodes;
    for (const auto& f : split.train.features) {
        std::vector<float> p;
        pca.project(f, p);
        nodes.emplace_back();
        for (size_t j = 0; j < p.size(); ++j) nodes.back().push_back({int(j) + 1, p[j]});
        nodes.back().push_back({-1, 0});
    }
    std::vector<svm_node*> x;
    // Row pointers are collected only after all rows are finished, because a push_back can move a
    // row's nodes and leave an earlier pointer dangling.
    for (auto& n : nodes) x.push_back(n.data());
    std::vector<double> y(split.train.labels.begin(), split.train.labels.end());
    svm_problem problem{int(x.size()), y.data(), x.data()};
    // Zero initialisation leaves probability at 0, so the saved model has no probability data,
    // which is the case under test.
    svm_parameter param{};
    param.svm_type = C_SVC;
    param.kernel_type = RBF;
    param.gamma = 0.5;
    param.C = 10;
    param.cache_size = 10;
    param.eps = 1e-3;
    // The support vectors of a trained model point into the problem's nodes, so nodes must live
    // until the model has been saved and freed.
    svm_model* plain = svm_train(&problem, &param);
    ASSERT_EQ(svm_save_model((dir + "/SVM_DATA.xml").c_str(), plain), 0);
    svm_free_and_destroy_model(&plain);

    const std::wstring wide = Wide(dir);
    CMySVMML model(wide.c_str(), true, 7, 0, false);
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    ASSERT_EQ(model.Test(split.test.features, labels, probabilities, ticks, true), 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i], split.test.labels[i]);
        EXPECT_EQ(probabilities[i], 0.0);
    }
}

namespace {

// The hook is a plain function pointer with no user data, so the count has to be global.
int g_hostPrints = 0;
void HostPrint(const char*) { ++g_hostPrints; }

// libsvm's own training on two points: it reports through whatever print hook is set.
void TrainDirectlyWithLibsvm() {
    svm_node a[] = {{1, 0.0}, {-1, 0.0}}, b[] = {{1, 1.0}, {-1, 0.0}};
    svm_node* rows[] = {a, b};
    double labels[] = {1, 2};
    svm_problem problem{2, labels, rows};
    svm_parameter param{};
    param.svm_type = C_SVC;
    param.kernel_type = LINEAR;
    param.C = 1;
    param.cache_size = 8;
    param.eps = 1e-3;
    svm_model* model = svm_train(&problem, &param);
    svm_free_and_destroy_model(&model);
}

}  // namespace

// Training is silent, and the print hook the host had set is its hook again afterwards, for
// both trainers (the classifier's and the recognisers' model), nested or not.
TEST(SVMModel, TrainingHandsTheHostsPrintHookBack) {
    svm_set_print_string_function(&HostPrint);
    g_hostPrints = 0;
    // Control run: if libsvm never called the hook, a count of 0 after the trainers would prove
    // nothing.
    TrainDirectlyWithLibsvm();
    ASSERT_GT(g_hostPrints, 0) << "libsvm reports its training through the hook";

    const testsupport::LabelledSamples samples = testsupport::ClusteredSamples(2, 10, 6, 3, 0.05f, 4);
    const std::string dir = testsupport::TempDir();
    const std::wstring wide = Wide(dir);
    g_hostPrints = 0;
    CMySVMML trainer(wide.c_str(), true, 3, 1, true);
    ASSERT_EQ(trainer.Train(samples.features, samples.labels), 0);
    libRURuzuKernal::CLibsvmModel model;
    std::vector<std::vector<double>> rows;
    std::vector<double> labels;
    for (size_t i = 0; i < samples.features.size(); ++i) {
        rows.emplace_back(samples.features[i].begin(), samples.features[i].end());
        labels.push_back(samples.labels[i]);
    }
    {
        const libRURuzuKernal::CQuietLibsvm outer;
        ASSERT_TRUE(model.Train(rows, labels, {}));
    }
    // The guard ended with the braces, so this training has to silence libsvm and restore the hook
    // on its own; the one above ran nested inside the guard.
    ASSERT_TRUE(model.Train(rows, labels, {}));
    EXPECT_EQ(g_hostPrints, 0) << "training printed";

    TrainDirectlyWithLibsvm();
    EXPECT_GT(g_hostPrints, 0) << "the host's hook was not handed back";
    // The hook is global to the process; a silent one is left so that later training does not call
    // HostPrint.
    svm_set_print_string_function([](const char*) {});
}
