// Cuts documents out of images with one of the library's corner finders, as a template's
// automatic processing does before classification and reading: every JPEG of IN_DIR (by name)
// goes through the finder of KIND at WIDTH x HEIGHT, and its first crop is written to OUT_DIR
// as a PNG of the same name with the prefix "crop-".  The image classifier's training set takes
// these crops beside the images themselves, so that it learns the pictures it is shown after
// that step.  The same input always gives the same files.
//
//   crop_pages IN_DIR OUT_DIR KIND WIDTH HEIGHT
//
// Exit status: 0 done (images the finder hands nothing back for are left out), 1 a file could
// not be written, 2 bad arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cardivex/image_process.h"
#include "foundation/image/RawImage.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: crop_pages IN_DIR OUT_DIR KIND WIDTH HEIGHT\n");
        return 2;
    }
    const fs::path in = argv[1], out = argv[2];
    const int kind = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
    std::error_code error;
    // The crop is allocated at the size asked for: a page is never larger than this.
    constexpr int kLargestSide = 20000;
    if (!fs::is_directory(in, error) || width <= 0 || height <= 0 || width > kLargestSide ||
        height > kLargestSide) {
        std::fprintf(stderr, "crop_pages: bad arguments\n");
        return 2;
    }
    fs::create_directories(out, error);
    std::vector<fs::path> images;
    for (const fs::directory_entry& entry : fs::directory_iterator(in, error))
        if (entry.is_regular_file() && entry.path().extension() == ".jpg") images.push_back(entry.path());
    std::sort(images.begin(), images.end());
    int written = 0;
    for (const fs::path& path : images) {
        CRawImage image;
        if (image.Load(path.string().c_str()) != 0) continue;
        std::vector<CRawImage> crops;
        if (IPPTFindFourCorners(&crops, &image, kind, width, height) < 1 || crops.empty()) continue;
        const fs::path target = out / ("crop-" + path.stem().string() + ".png");
        if (!crops.front().Save(target.string().c_str(), 2)) {
            std::fprintf(stderr, "crop_pages: %s could not be written\n", target.string().c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%d of %zu images cropped\n", written, images.size());
    return 0;
}
