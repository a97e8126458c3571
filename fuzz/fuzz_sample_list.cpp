// Feeds arbitrary bytes to the classifier trainer as a sample list: lines, labels read at the
// byte after the list's folder, and the sample-count report written from them.  No image of
// the list is read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "classifier/MLTrainer.h"
#include "foundation/text/CommanfuncRURuzu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        const std::string path = "/tmp/fuzz_sample_list." + std::to_string(getpid());
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::string list = dir + "/list.txt";
    FILE* file = std::fopen(list.c_str(), "wb");
    if (!file) return 0;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !whole) return 0;
    CMLTrainer trainer;
    trainer.SetParams(IMAGEFEATURE_HOG, static_cast<IMAGESIZEYPE>(0));
    trainer.GetImageData(CCommanfuncRURuzu::s2ws(list).c_str(), CCommanfuncRURuzu::s2ws(dir).c_str(), 1);
    return 0;
}
