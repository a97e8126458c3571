// Feeds arbitrary bytes to the gradient features' range-file reader through a file, then scales
// a feature record with whatever it read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kernel/engines/GradFeature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_grad_range." + std::to_string(getpid());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !whole) return 0;
    static libRURuzuKernal::CGradFeatureSvm scaler(libRURuzuKernal::kCharGeometry);
    scaler.svm_load_normpara(path.c_str());
    libRURuzuKernal::WM_GRAD_FEAT feature{};
    for (int i = 0; i < 288; ++i) feature.feat[i] = static_cast<uint16_t>(i * 37);
    scaler.ScaleFeatures(feature);
    return 0;
}
