// Fixtures of the SVM suites: digit crops rendered with known truth, their gradient features,
// range files in the scaling tool's format, small models trained on them, and the libsvm
// command-line tools (svm-scale, svm-predict) as oracles when they are installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/LibsvmModel.h"

namespace svmtest {

struct Sample {
    int label = 0;    // the character's code
    CRawImage image;  // 8-bit grey character crop
};

// Digits 0 .. 9 in DejaVu Sans, DejaVu Sans Mono and OCR-B, one crop per character and style.
// Training styles and test styles share no size.
std::vector<Sample> TrainingDigits();
std::vector<Sample> TestDigits();
// Arabic-Indic digits U+0660 .. U+0669 and "/" in the Noto Arabic faces (fonts-noto-core);
// empty when none is installed.
std::vector<Sample> TrainingArabicDigits();
std::vector<Sample> TestArabicDigits();
// The code the ara model reads for an Arabic sample: "0" .. "9", or "/".
int AraCode(int code);

using Features = std::vector<std::vector<uint16_t>>;  // 288 values per sample

// The 48 x 48 gradient features of every sample.
Features CharFeatures(const std::vector<Sample>& samples);

// Writes a range file for the features as the scaling tool does (target -1 .. 1, one line per
// feature whose minimum and maximum differ).
void WriteRangeFile(const std::string& path, const Features& features);

// Trains an RBF model with class probabilities on the features scaled by the range file and
// writes it; fails the test when it cannot.
void TrainModel(const std::string& modelPath, const std::string& rangePath, const Features& features,
                const std::vector<int>& labels);

// Writes "SVMModel//num.model" and "SVMModel//num.txt" (labels are codes) and, with ara,
// "SVMModel//ara.model" / "ara.txt" (Arabic-Indic digits as labels 0 .. 9, "/" as 10) under dir.
// The trained models are built once per process and copied.
void WriteDigitModels(const std::string& dir, bool ara = false);

// Features in libsvm's data format (label, then index:value for every value).
void WriteDataFile(const std::string& path, const Features& features, const std::vector<int>& labels);

// True when the libsvm tool is on the path.
bool HaveTool(const std::string& name);
// Runs a command line built from fixed words and test paths; its exit code.
int Run(const std::string& command);

}  // namespace svmtest
