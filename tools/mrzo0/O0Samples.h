// Feature sets for the O/0 decision of machine-readable zones: OCR-B lines holding letters O and
// digits 0 among other zone characters are rendered in several styles, every O and 0 is cut out
// by its ink box and described by CMRZ_O_0_Processor::ComputeFeatures.  Label 1 is the letter,
// 0 the digit.  The model trainer and the tests share these sets; training and held-out styles do
// not overlap (other sizes, boldness, noise and texts).
#pragma once

#include <vector>

#include "kernel/engines/LibsvmModel.h"
#include "tools/render/CharCrops.h"

namespace render {

struct O0Set {
    std::vector<std::vector<double>> features;
    std::vector<double> labels;
};

// Styles for training (small: a handful, for tests) and for the held-out measurement.
std::vector<CropStyle> O0TrainingStyles(bool small);
std::vector<CropStyle> O0HeldOutStyles();

// Appends the samples of every style (lines per style: how many texts); false when the OCR-B
// face is missing.
bool MakeO0Set(const std::vector<CropStyle>& styles, int linesPerStyle, O0Set& set);

// The training parameters the shipped model uses.
libRURuzuKernal::CLibsvmModel::TrainParams O0TrainParams();

// Share of samples the model labels right (0 for an empty set).
double O0Accuracy(const libRURuzuKernal::CLibsvmModel& model, const O0Set& set);

}  // namespace render
