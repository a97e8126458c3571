// Example: runs the image container over the sample images of a folder and writes what it made.
//   cardivex_example <sample folder> <output folder>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>
#include <algorithm>

#include "foundation/image/RawImage.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sample folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string in = argv[1];
    std::vector<std::string> names;
    if (DIR* dir = opendir(in.c_str())) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    int failures = 0;
    for (const std::string& name : names) {
        CRawImage image;
        const std::string path = in + "/" + name;
        if (image.Load(path.c_str()) != 0) {
            std::printf("%-32s not loaded\n", name.c_str());
            ++failures;
            continue;
        }
        std::printf("%-32s %d x %d, %d bits, %d x %d dpi\n", name.c_str(), image.m_nWidth, image.m_nHeight,
                    image.m_nBitCount, image.m_nXDpi, image.m_nYDpi);
    }
    std::printf("%zu sample images, %d not loaded\n", names.size(), failures);
    return 0;
}
