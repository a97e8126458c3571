// Shared by the classifier tests: labelled samples in three classes and a model directory
// trained from them once per test program.
#pragma once

#include <string>

#include "ClassifierFixtures.h"

namespace classifiertest {

struct Split {
    testsupport::LabelledSamples train, test;
};

// Three well separated classes (labels 4, 5, 6) in 10 dimensions: 12 samples each to train, 6
// to test.
Split ThreeClasses();

// A PCA-road model directory ("SVM_DATA.xml", "pcaconfig.yml") trained from ThreeClasses().
const std::string& TrainedModelDir();

// Copies the trained model file and/or PCA model file into another directory.
void CopyModelFiles(const std::string& to, bool svm, bool pca);

std::wstring Wide(const std::string& text);

}  // namespace classifiertest
