/*
 * Builds the data and the model that the classifier tests share. Clustered samples are split into
 * a training and a test part, and the first request for the model directory trains on the former.
 * Later requests in the same process get the same directory, so tests should copy files out of it
 * and not change it.
 */
#include "TrainedModel.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>
#include <libsvm/svm.h>

#include "XmlSupport.h"
#include "classifier/MySVMML.h"

namespace classifiertest {
namespace {

// libsvm reports its progress on stdout; the tests keep it quiet.
const bool kQuietLibsvm = (svm_set_print_string_function([](const char*) {}), true);

}  // namespace

std::wstring Wide(const std::string& text) { return testsupport::WideFromUtf8(text); }

Split ThreeClasses() {
    const testsupport::LabelledSamples all = testsupport::ClusteredSamples(3, 18, 10, 17, 0.05f, 4);
    Split split;
    for (size_t i = 0; i < all.features.size(); ++i) {
        // Relies on the samples lying class by class, 18 in a row: indices 0 to 11 train, 12 to 17
        // test, and 18 trains again as the next class begins.
        auto& part = i % 18 < 12 ? split.train : split.test;
        part.features.push_back(all.features[i]);
        part.labels.push_back(all.labels[i]);
    }
    return split;
}

const std::string& TrainedModelDir() {
    static const std::string dir = [] {
        (void)kQuietLibsvm;
        // One folder per test process: ctest runs the suite's tests as parallel processes.
        const std::string path =
            std::string(CARDIVEX_BINARY_DIR) + "/test-tmp/svm-model-fixture-" + std::to_string(getpid());
        // Process numbers are reused, so a folder left by an earlier run may be in the way.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        const std::wstring wide = Wide(path);
        CMySVMML trainer(wide.c_str(), true, 7, 0, true);
        const Split split = ThreeClasses();
        EXPECT_EQ(trainer.Train(split.train.features, split.train.labels), 0);
        return path;
    }();
    return dir;
}

void CopyModelFiles(const std::string& to, bool svm, bool pca) {
    if (svm) std::filesystem::copy_file(TrainedModelDir() + "/SVM_DATA.xml", to + "/SVM_DATA.xml");
    if (pca) std::filesystem::copy_file(TrainedModelDir() + "/pcaconfig.yml", to + "/pcaconfig.yml");
}

}  // namespace classifiertest
