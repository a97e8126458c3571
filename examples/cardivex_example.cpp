// Example: runs the image library over the sample images of a folder.  Each image is loaded,
// turned grey (filter code 0), binarised (block contrast, method 6), straightened by its measured
// skew, and written to the output folder as <name>_<ext>-grey.png and <name>_<ext>-binary.png.
// A file that does not load gets one line saying why (the image's load error).
//   cardivex_example <sample folder> <output folder>
// Exits 0 when every image was handled, 1 when some failed, 2 when a folder cannot be used.
#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "foundation/image/RawImage.h"

namespace {

constexpr int kPng = 2;
constexpr double kPi = 3.14159265358979323846;

// The folder's file names, sorted; false when it cannot be read.
bool SampleNames(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name with its dots made underscores, so that card.jpg and card.png write apart.
std::string Stem(std::string name) {
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The image as 8-bit grey: colour by filter code 0, binary as black and white.
void ToGrey(CRawImage& image) {
    if (image.m_nBitCount == 24) image.TrueColorToGray(nullptr, 0);
    if (image.m_nBitCount == 1) image.BinToGray(nullptr);
}

// The skew in radians, positive for lines rising to the right: from the binary image's text
// components, else from the long dark structures of the grey image.
double SkewOf(CRawImage& binary, CRawImage& grey) {
    const double angle = binary.CalculateSkew();
    if (angle != 0.0) return angle;
    return -std::atan(grey.DetectSkew());  // the detector's slope runs the other way
}

// The number of black components, by the component query's capacity answer.
int ComponentCount(CRawImage& binary) {
    int count = 0;
    binary.GetConnectedComponent(0, nullptr, count);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <sample folder> <output folder>\n", argv[0]);
        return 2;
    }
    const std::string in = argv[1];
    const std::string out = argv[2];
    std::vector<std::string> names;
    if (!SampleNames(in, names)) {
        std::fprintf(stderr, "cannot read the sample folder %s: %s\n", in.c_str(), std::strerror(errno));
        return 2;
    }
    if (!IsFolder(out)) {
        std::fprintf(stderr, "the output folder %s does not exist\n", out.c_str());
        return 2;
    }
    std::printf("reading %s, writing to %s\n", in.c_str(), out.c_str());
    int failures = 0;
    for (const std::string& name : names) {
        CRawImage image;
        if (image.Load((in + "/" + name).c_str()) != 0) {
            std::printf("%-24s not loaded: %s\n", name.c_str(), image.GetLoadError());
            ++failures;
            continue;
        }
        std::printf("%-24s %d x %d, %2d bits, %d x %d dpi", name.c_str(), image.m_nWidth, image.m_nHeight,
                    image.m_nBitCount, image.m_nXDpi, image.m_nYDpi);

        CRawImage grey(image);
        ToGrey(grey);
        CRawImage binary;
        grey.GrayToBinary(&binary, 6);
        if (grey.m_nBitCount != 8 || binary.m_nBitCount != 1) {
            std::printf(", not converted\n");
            ++failures;
            continue;
        }

        // Straighten both by the measured skew; a positive angle turns clockwise as displayed.
        const double angle = SkewOf(binary, grey);
        if (std::fabs(angle) > 0.001) {
            grey.RotateEx(nullptr, 0, angle, 1, 1, 1);
            binary.RotateEx(nullptr, 0, angle, 1, 1, 1);
        }
        std::printf(", skew %+.2f degrees, %d components", angle * 180.0 / kPi, ComponentCount(binary));

        // The image files carry grey and colour: the binary image is written as black and white grey.
        CRawImage binaryGrey;
        binary.BinToGray(&binaryGrey);
        const std::string stem = out + "/" + Stem(name);
        const bool saved = grey.Save((stem + "-grey.png").c_str(), kPng) == 1 &&
                           binaryGrey.Save((stem + "-binary.png").c_str(), kPng) == 1;
        std::printf(saved ? ", saved\n" : ", not saved\n");
        if (!saved) ++failures;
    }
    std::printf("%zu sample images, %d failed; results in %s\n", names.size(), failures, out.c_str());
    return failures ? 1 : 0;
}
