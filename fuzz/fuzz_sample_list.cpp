// Feeds arbitrary bytes to the classifier trainer's sample-list reader: lines, labels read at the
// byte after the list's folder, and the sample-count report made from them.  No image of the
// list is read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "classifier/SampleList.h"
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
    varisort::SampleList samples;
    if (varisort::ReadSampleList(CCommanfuncRURuzu::s2ws(list).c_str(), samples) == 0)
        varisort::SampleCountReport(samples.labels, samples.classes);
    return 0;
}
