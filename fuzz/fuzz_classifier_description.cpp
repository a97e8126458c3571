// Feeds arbitrary bytes to the card classifier as its description file: the file is read with
// every initialisation type byte and both classifier roles, and a classifier that loads
// classifies a small image set on all three roads.  The image classifier library is pointed at
// a file that does not exist, so image-classifier filters fail their loading as on a device
// without it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"
#include "kernel/engines/ClassifierLight.h"
#include "kernel/engines/ClassifierVarisort.h"

namespace {

using namespace libRURuzuKernal;

// A private folder for the description file, removed when the fuzzer exits (plain character
// arrays, so they outlive the exit handler).
char g_folder[] = "/tmp/fuzz-classifier-XXXXXX";
char g_file[sizeof g_folder + 8] = {};

const char* File() {
    if (g_file[0] == '\0') {
        if (!mkdtemp(g_folder)) std::abort();
        std::snprintf(g_file, sizeof g_file, "%s/c.xml", g_folder);
        std::atexit([] {
            std::remove(g_file);
            rmdir(g_folder);
        });
    }
    return g_file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CVarisortLinux::SetLibraryPath("/nonexistent/libVarisort.so");
    FILE* file = std::fopen(File(), "wb");
    if (!file) return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    const int initType = data[0] % 10;
    const bool mrz = (data[0] & 0x80) != 0;
    CClassifierLight classifier;
    const std::string folder = std::string(g_folder) + "/";
    const std::wstring dir(folder.begin(), folder.end());
    if (classifier.Init(dir, L"c.xml", initType, mrz) != 0) return 0;

    CRawImage image;
    image.Init(16, 8, 8, 300);
    const ClassifierImageSet images = {ClassifierImage{1, &image, &image}};
    const std::vector<CID> cids = {CID(13, nullptr, 0), CID(2, nullptr, 0)};
    int mainID = 0;
    int subID = 0;
    classifier.Classify(images, nullptr, cids, mainID, subID);
    classifier.ClassifyMRZCard(images, nullptr, cids, mainID, subID);
    classifier.ClassifyCCJR(images, nullptr, mainID, subID);
    return 0;
}
