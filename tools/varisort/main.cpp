// varisort_train: trains the image classifier library's model from a folder of labelled card
// images, or tests a trained model on such a folder.
//
//   varisort_train [--size-type N] <sample folder> <model folder>
//   varisort_train --test [--size-type N] <sample folder> <model folder>
//
// The sample folder holds one subfolder per class, named by the class's label (the number a
// classifier description's subClassFierID names), with that class's images (JPEG, PNG, BMP or
// WebP).  Training writes into the model folder (made when missing) the model files
// "SVM_DATA.xml" and "pcaconfig.yml", the sample list "TrainSamples.txt", the report
// "TrainImageInfo.txt" and the feature list "HOGMLProcess.txt".  Testing reads that model and
// writes "TestSamples.txt", "TestImageInfo.txt", "PredictResult.txt" and "error.txt" beside it,
// then prints each class's accuracy.  The size type chooses the HOG window (2: 72 x 48,
// 4: 48 x 64, others 80 x 48; 0 by default) and must match the classifier description's; testing
// refuses a size type whose feature length is not the model's.
//
// Exit status: 0 done, 1 the run failed, 2 bad arguments or a bad sample folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SampleTree.h"
#include "classifier/MyHOGML.h"
#include "classifier/pca/PCAML.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "varisort/varisort.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: varisort_train [--test] [--size-type N] <sample folder> <model folder>\n"
    "  Trains a classifier from <sample folder>, which holds one folder per class named by its\n"
    "  label (digits) with that class's JPEG, PNG, BMP or WebP images, and writes the model and\n"
    "  its reports into <model folder>.  --test tests the model of <model folder> on the samples\n"
    "  instead.  --size-type chooses the feature window (2: 72 x 48, 4: 48 x 64, others 80 x 48;\n"
    "  default 0) and must match the classifier description's sizeType.\n";

int Fail(int status, const std::string& message) {
    const bool ended = !message.empty() && message.back() == '\n';
    std::fprintf(stderr, "varisort_train: %s%s", message.c_str(), ended ? "" : "\n");
    return status;
}

// Paths reach the library as wide text; it turns them back into UTF-8.
std::wstring Wide(const std::string& text) { return CCommanfuncRURuzu::s2ws(text); }

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The image of the feature list's last line (its name followed directly by its index).
std::string LastListedImage(const fs::path& modelFolder) {
    const std::vector<std::string> lines = Lines(ReadText(modelFolder / "HOGMLProcess.txt"));
    if (lines.empty()) return {};
    const std::string index = std::to_string(lines.size() - 1);
    const std::string& last = lines.back();
    return last.size() > index.size() ? last.substr(0, last.size() - index.size()) : std::string();
}

std::string WindowText(int sizeType) {
    const Size2i window = CMyHOGML::Window(sizeType);
    return std::to_string(window.width) + " x " + std::to_string(window.height) + ", " +
           std::to_string(CMyHOGML::FeatureLength(sizeType)) + " features";
}

// Empty when the model's features have the length of the size type's; otherwise why the model
// cannot be tested with it (the model's feature length tells the size type it was trained with).
std::string SizeTypeMismatch(const fs::path& modelFolder, int sizeType) {
    PCAML<float> pca;
    if (pca.load_modelEx((modelFolder / "pcaconfig.yml").string().c_str()) != 0)
        return "no model in " + modelFolder.string() + ": pcaconfig.yml does not read as a PCA model";
    const int length = pca.FeatureCount();
    if (length == CMyHOGML::FeatureLength(sizeType)) return {};
    std::string trained;
    for (int type : {0, 2, 4}) {
        if (CMyHOGML::FeatureLength(type) == length)
            trained = "it was trained with --size-type " + std::to_string(type) + " (" + WindowText(type) + ")";
    }
    if (trained.empty()) trained = "its features (" + std::to_string(length) + ") fit no size type";
    return "the model in " + modelFolder.string() + " does not fit --size-type " + std::to_string(sizeType) + " (" +
           WindowText(sizeType) + "): " + trained;
}

void PrintTestResult(const fs::path& modelFolder) {
    const std::vector<std::string> rows = Lines(ReadText(modelFolder / "PredictResult.txt"));
    long samples = 0, right = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        long label = 0, count = 0, correct = 0, ticks = 0;
        double accuracy = 0.0;
        if (std::sscanf(rows[i].c_str(), "%ld %ld %ld %lf %ld", &label, &count, &correct, &accuracy, &ticks) != 5)
            continue;
        std::printf("class %ld: %ld of %ld right (%g %%), %ld clock ticks an image\n", label, correct, count, accuracy,
                    ticks);
        samples += count;
        right += correct;
    }
    if (samples > 0)
        std::printf("accuracy: %ld of %ld right (%.2f %%); wrongly classified images are listed in %s\n", right,
                    samples, 100.0 * right / samples, (modelFolder / "error.txt").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bool test = false;
    int sizeType = 0;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--test") {
            test = true;
        } else if (arg == "--size-type") {
            if (i + 1 >= argc) return Fail(2, "--size-type needs a number\n" + std::string(kUsage));
            const std::string value = argv[++i];
            size_t used = 0;
            try {
                sizeType = std::stoi(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != value.size() || sizeType < 0)
                return Fail(2, "--size-type takes a number of 0 or more, not \"" + value + "\"");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail(2, "unknown option " + arg + "\n" + kUsage);
        } else {
            folders.push_back(arg);
        }
    }
    if (folders.size() != 2) return Fail(2, std::string("a sample folder and a model folder are needed\n") + kUsage);

    std::string error;
    std::vector<std::string> notes;
    const std::vector<varisorttool::SampleClass> classes = varisorttool::ReadSampleTree(folders[0], error, notes);
    for (const std::string& note : notes) std::fprintf(stderr, "varisort_train: %s\n", note.c_str());
    if (classes.empty()) return Fail(2, error);
    if (!test && classes.size() < 2) return Fail(2, "training needs at least two classes; " + folders[0] + " has one");

    const fs::path modelFolder = folders[1];
    std::error_code ec;
    if (test) {
        for (const char* name : {"SVM_DATA.xml", "pcaconfig.yml"})
            if (!fs::is_regular_file(modelFolder / name, ec))
                return Fail(2, "no model in " + folders[1] + ": " + name + " is missing");
        const std::string mismatch = SizeTypeMismatch(modelFolder, sizeType);
        if (!mismatch.empty()) return Fail(2, mismatch);
    } else if (!fs::create_directories(modelFolder, ec) && !fs::is_directory(modelFolder, ec)) {
        return Fail(2, "model folder " + folders[1] + " cannot be made" + (ec ? ": " + ec.message() : ""));
    }

    size_t samples = 0;
    for (const varisorttool::SampleClass& c : classes) {
        std::printf("class %d: %zu image%s in %s\n", c.label, c.images.size(), c.images.size() == 1 ? "" : "s",
                    c.folder.c_str());
        samples += c.images.size();
    }
    std::string text;
    const std::string list = varisorttool::SampleList(folders[0], folders[1], test ? "TestSamples.txt" : "TrainSamples.txt",
                                                      classes, text);
    {
        std::ofstream out(list, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return Fail(1, "the sample list " + list + " cannot be written");
    }
    std::fflush(stdout);

    const std::wstring wideList = Wide(list), wideFolder = Wide(fs::absolute(modelFolder).string());
    if (test) {
        std::printf("testing the model of %s on %zu images of %zu classes\n", folders[1].c_str(), samples,
                    classes.size());
        const int result = TestImage(wideList.c_str(), wideFolder.c_str(), true, sizeType, VARISORT_FEATURE_HOG);
        if (result != VARISORT_OK) return Fail(1, "testing failed (library answer " + std::to_string(result) + ")");
        PrintTestResult(modelFolder);
        return 0;
    }
    std::printf("training on %zu images of %zu classes\n", samples, classes.size());
    std::fflush(stdout);
    const int result = TrainImage(wideList.c_str(), wideFolder.c_str(), sizeType, VARISORT_FEATURE_HOG);
    if (result == VARISORT_OK) {
        std::printf("model written to %s (SVM_DATA.xml, pcaconfig.yml); samples per class in TrainImageInfo.txt\n",
                    folders[1].c_str());
        return 0;
    }
    // The extraction writes each image's name into its list before reading it, so after a failed
    // run the list ends with the image that could not be read.
    const std::string image = LastListedImage(modelFolder);
    CRawImage probe;
    if (!image.empty() && probe.Load(image.c_str()) != 0)
        return Fail(1, "image " + image + " could not be read: " + probe.GetLoadError());
    return Fail(1, "training failed: the model could not be written to " + folders[1] + " (library answer " +
                       std::to_string(result) + ")");
}
