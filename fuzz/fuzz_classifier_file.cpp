// Feeds arbitrary bytes to the classifier library's model-file readers through a file, one
// reader per program (FUZZ_CLASSIFIER_FILE): 0 the libsvm model check (a file it accepts is then
// read by libsvm and asked for a prediction), 1 the PCA model files, packed and text (a text model
// it accepts projects a vector), 2 the scaling-range file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <libsvm/svm.h>

#include "classifier/MySVMML.h"
#include "kernel/engines/SvmModelFile.h"
#include "classifier/pca/PCAML.h"

namespace {

const std::string& InputPath() {
    static const std::string path = "/tmp/fuzz_classifier_file." + std::to_string(getpid());
    return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file) return false;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteInput(data, size)) return 0;
    const std::string& path = InputPath();
#if FUZZ_CLASSIFIER_FILE == 0
    static const bool quiet = (svm_set_print_string_function([](const char*) {}), true);
    (void)quiet;
    if (libRURuzuKernal::IsWellFormedSvmModel(path)) {
        svm_model* model = svm_load_model(path.c_str());
        if (model) {
            const svm_node nodes[] = {{1, 0.25}, {2, 0.5}, {3, 0.75}, {-1, 0}};
            std::vector<double> estimates(static_cast<size_t>(svm_get_nr_class(model)) + 1, 0.0);
            svm_predict_probability(model, nodes, estimates.data());
            svm_free_and_destroy_model(&model);
        }
    }
#elif FUZZ_CLASSIFIER_FILE == 1
    PCAML<float> pca;
    pca.load_model(path.c_str());
    if (pca.load_modelEx(path.c_str()) == 0) {
        std::vector<float> out;
        pca.project(std::vector<float>(static_cast<size_t>(pca.FeatureCount()), 0.5f), out);
    }
#else
    CMySVMML model(nullptr, true, 7, 1, false);
    model.svm_load_normpara(path.c_str());
#endif
    return 0;
}
