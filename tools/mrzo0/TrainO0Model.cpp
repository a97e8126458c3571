// Trains the O/0 model of machine-readable zones on rendered OCR-B crops and writes it in
// libsvm's text format, normally to <data directory>/IDCDF/O_0_model.dat.  Prints the accuracy
// on the training set and on held-out crops of other sizes, boldness and noise.
//
//   train_o0_model <output model file>
#include <cstdio>

#include "tools/mrzo0/O0Samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output model file>\n", argv[0]);
        return 2;
    }
    render::O0Set train, heldOut;
    if (!render::MakeO0Set(render::O0TrainingStyles(false), 6, train) ||
        !render::MakeO0Set(render::O0HeldOutStyles(), 4, heldOut)) {
        std::fprintf(stderr, "the OCR-B face (fonts-ocr-b) is not installed\n");
        return 1;
    }
    libRURuzuKernal::CLibsvmModel model;
    if (!model.Train(train.features, train.labels, render::O0TrainParams())) {
        std::fprintf(stderr, "training failed\n");
        return 1;
    }
    if (!model.Save(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("training samples %zu, accuracy %.4f\n", train.labels.size(), render::O0Accuracy(model, train));
    std::printf("held-out samples %zu, accuracy %.4f\n", heldOut.labels.size(), render::O0Accuracy(model, heldOut));
    return 0;
}
