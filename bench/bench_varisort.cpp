// The classifier library through its C interface, one thread, on rendered photographs of five
// card kinds at 1000 x 640 (tests/support/CardKinds): prediction of one image handed over as
// grey and as colour rows (PredictImageMemory: copy, grey, HOG, PCA, SVM), and training runs
// over 100 and 1,000 image files (TrainImage: load, HOG, PCA, SVM, model files; the 1,000 files
// are rendered once, which takes a while).  The 100-file benchmark reports the accuracy on 100
// held-out photographs.  After the runs the program prints the ratio of our time to OpenCV's for
// each pair (fastest repetition of each).
//
// Yardstick, when OpenCV is installed: cv::resize to the same 80 x 48 window, HOGDescriptor with
// the same block, stride, cell and bins, and an RBF ml::SVM with the same C and gamma on the raw
// descriptors (no PCA), trained on the same files and asked about the same rows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CardKinds.h"
#include "foundation/image/RawImage.h"
#include "foundation/text/CommanfuncRURuzu.h"
#include "varisort/varisort.h"

#ifdef CARDIVEX_HAVE_OPENCV_ML
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ml.hpp>
#include <opencv2/objdetect.hpp>
#endif

namespace {

// The value kPerKind also marks the small set: Training(), the folder name and the accuracy part
// of both training benchmarks compare against it.
constexpr int kWidth = 1000, kHeight = 640, kPerKind = 20, kHeldOut = 20;

struct Sample {
    std::string path;
    int label;
};

// Training files (perKind a kind, labels 1 .. 5) under a temporary folder, and their list.
struct TrainingSet {
    std::filesystem::path root;
    std::vector<Sample> samples;
    std::string list;
    // Deletes and renders the set's folder afresh. The set of 20 a kind uses the plain folder name
    // and the one of 200 adds "-200", so building one does not wipe the files of the other.
    explicit TrainingSet(int perKind)
        : root(std::filesystem::temp_directory_path() /
               ("cardivex-bench-varisort" + (perKind == kPerKind ? std::string() : "-" + std::to_string(perKind)))) {
        std::filesystem::remove_all(root);
        std::string text;
        for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
            const std::filesystem::path folder = root / "train" / std::to_string(kind + 1);
            std::filesystem::create_directories(folder);
            for (int v = 0; v < perKind; ++v) {
                // Variants run from 0 to perKind - 1, at most 199 here, which keeps them apart
                // from the variants from 5000 up that the accuracy checks use.
                const std::vector<unsigned char> pixels = testsupport::CardKindPixels(kind, kWidth, kHeight, v);
                CRawImage image;
                image.Init(kWidth, kHeight, 8, 300);
                // Copied row by row through the row pointers, because the pixels are packed at
                // kWidth bytes a row while the image has its own row layout.
                for (int y = 0; y < kHeight; ++y)
                    std::copy_n(&pixels[size_t(y) * kWidth], kWidth, image.m_ppRows[y]);
                const std::string path = (folder / (std::to_string(v) + ".png")).string();
                image.Save(path.c_str(), 2);
                samples.push_back({path, kind + 1});
                // The list holds bare paths, one a line. The class number appears in them only as
                // the folder name, for example train/3/0.png for kind 2.
                text += path + "\n";
            }
        }
        list = (root / "train" / "list.txt").string();
        FILE* file = std::fopen(list.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        std::filesystem::create_directories(root / "model");
    }
    std::string ModelDir() const { return (root / "model").string(); }
};

constexpr int kLargePerKind = 200;

// Each set is rendered on the first request for it, so the large one costs nothing unless its
// benchmark runs. Any perKind other than kPerKind returns the large set.
const TrainingSet& Training(int perKind = kPerKind) {
    static const TrainingSet set(kPerKind);
    if (perKind == kPerKind) return set;
    static const TrainingSet large(kLargePerKind);
    return large;
}

std::vector<unsigned char> Rows(int kind, unsigned variant, int bitCount) {
    return testsupport::CardKindRows(kind, kWidth, kHeight, variant, bitCount);
}

// Trains the library's model once and registers it as SVM id 1 (labels 1 .. 5).
void StartLibrary() {
    // The initialiser of the static runs once per process, so later calls return at once. Callers
    // make the call outside their timed loops, as the first one trains a model.
    static const bool started = [] {
        const TrainingSet& set = Training();
        const std::wstring list = CCommanfuncRURuzu::s2ws(set.list), model = CCommanfuncRURuzu::s2ws(set.ModelDir());
        TrainImage(list.c_str(), model.c_str(), 0, VARISORT_FEATURE_HOG);
        // The dataPath "model" in this file is the folder ModelDir() returns, written relative to
        // the root that InitVarisort receives below. Training comes first so that the model files
        // are there when the classifier is registered.
        const std::string xml = (set.root / "classifiers.xml").string();
        FILE* file = std::fopen(xml.c_str(), "wb");
        std::fputs("<vecSVMClassfier><SVMClassfier SVMID=\"1\" sizeType=\"0\" dataPath=\"model\">"
                   "<ID subClassFierID=\"1\" mainID=\"1\" subID=\"1\"/><ID subClassFierID=\"2\" mainID=\"1\" subID=\"2\"/>"
                   "<ID subClassFierID=\"3\" mainID=\"1\" subID=\"3\"/><ID subClassFierID=\"4\" mainID=\"1\" subID=\"4\"/>"
                   "<ID subClassFierID=\"5\" mainID=\"1\" subID=\"5\"/></SVMClassfier></vecSVMClassfier>",
                   file);
        std::fclose(file);
        InitVarisort(CCommanfuncRURuzu::s2ws(set.root.string() + "/").c_str(), 0);
        // Five classes with a main and a sub number each take 5 x 2 = 10 ints.
        int capacity = 10, pairs[10];
        return GetVarsortInfo(CCommanfuncRURuzu::s2ws(xml).c_str(), 1, pairs, &capacity, nullptr, nullptr) == 0;
    }();
    (void)started;
}

void BM_VarisortPredictImageMemory(benchmark::State& state) {
    StartLibrary();
    const int bitCount = static_cast<int>(state.range(0));
    // Kind 2 carries label 3, the value to expect in the "label" counter. Variant 7777 is in
    // neither the training nor the held-out range, and the OpenCV benchmark asks about the same
    // rows.
    std::vector<unsigned char> rows = Rows(2, 7777, bitCount);
    for (auto _ : state) benchmark::DoNotOptimize(PredictImageMemory(rows.data(), kWidth, kHeight, bitCount, 1));
    state.counters["label"] = PredictImageMemory(rows.data(), kWidth, kHeight, bitCount, 1);
}
BENCHMARK(BM_VarisortPredictImageMemory)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_VarisortTrainImage(benchmark::State& state) {
    const int perKind = static_cast<int>(state.range(0));
    const TrainingSet& set = Training(perKind);
    const std::wstring list = CCommanfuncRURuzu::s2ws(set.list);
    // A folder apart from ModelDir(), so that the timed runs do not overwrite the model that
    // StartLibrary registers.
    const std::filesystem::path dir = set.root / "model-bench";
    std::filesystem::create_directories(dir);
    const std::wstring model = CCommanfuncRURuzu::s2ws(dir.string());
    for (auto _ : state) benchmark::DoNotOptimize(TrainImage(list.c_str(), model.c_str(), 0, VARISORT_FEATURE_HOG));
    if (perKind != kPerKind) return;

    // The accuracy comes from the model of StartLibrary, trained on the same list with the same
    // options, not from the files written in the timed loop.
    StartLibrary();
    int right = 0, total = 0;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
        // Variants 5000 to 5019 of each of the five kinds give 100 predictions.
        for (unsigned v = 5000; v < 5000 + kHeldOut; ++v, ++total) {
            std::vector<unsigned char> rows = Rows(kind, v, 8);
            right += PredictImageMemory(rows.data(), kWidth, kHeight, 8, 1) == kind + 1;
        }
    }
    state.counters["held_out_accuracy_pct"] = 100.0 * right / total;
}
// The fixed count puts "/iterations:3" into the benchmark's name, which main() has to spell out.
BENCHMARK(BM_VarisortTrainImage)->Arg(kPerKind)->Arg(kLargePerKind)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef CARDIVEX_HAVE_OPENCV_ML

// The window holds 9 x 5 block positions, (80 - 16) / 8 + 1 by (48 - 16) / 8 + 1. With 4 cells of
// 9 bins each, a descriptor has 45 x 36 = 1620 values.
cv::HOGDescriptor Hog() { return cv::HOGDescriptor(cv::Size(80, 48), cv::Size(16, 16), cv::Size(8, 8), cv::Size(8, 8), 9); }

cv::Mat Descriptor(const cv::HOGDescriptor& hog, const cv::Mat& grey) {
    cv::Mat window;
    cv::resize(grey, window, cv::Size(80, 48), 0, 0, cv::INTER_LINEAR);
    std::vector<float> values;
    hog.compute(window, values);
    // The copy (true) is needed because values dies on return. The reshape turns the column into
    // one row, as ROW_SAMPLE training expects.
    return cv::Mat(values, true).reshape(1, 1);
}

cv::Ptr<cv::ml::SVM> TrainOpenCv(int perKind = kPerKind) {
    const cv::HOGDescriptor hog = Hog();
    cv::Mat features, labels;
    for (const Sample& s : Training(perKind).samples) {
        // Files are read here, inside the timed call, because TrainImage loads its files too.
        features.push_back(Descriptor(hog, cv::imread(s.path, cv::IMREAD_GRAYSCALE)));
        // Pushing an int makes an integer label column, which OpenCV needs for classification.
        labels.push_back(s.label);
    }
    cv::Ptr<cv::ml::SVM> svm = cv::ml::SVM::create();
    svm->setType(cv::ml::SVM::C_SVC);
    svm->setKernel(cv::ml::SVM::RBF);
    svm->setC(10);
    svm->setGamma(0.09);
    svm->train(features, cv::ml::ROW_SAMPLE, labels);
    return svm;
}

void BM_OpenCvHogSvmPredict(benchmark::State& state) {
    cv::setNumThreads(1);
    // Trained on the first call only and before the loop, so training never counts as prediction
    // time.
    static const cv::Ptr<cv::ml::SVM> svm = TrainOpenCv();
    const cv::HOGDescriptor hog = Hog();
    const int bitCount = static_cast<int>(state.range(0));
    std::vector<unsigned char> rows = Rows(2, 7777, bitCount);
    // Rows are padded to a multiple of 4 bytes: 1000 stays 1000 and 3000 stays 3000 here, while a
    // grey width of 1001 would give 1004.
    const int stride = (kWidth * bitCount / 8 + 3) / 4 * 4;
    // Wraps the rows without copying, so the vector must outlive it.
    const cv::Mat caller(kHeight, kWidth, bitCount == 8 ? CV_8UC1 : CV_8UC3, rows.data(), stride);
    float label = 0;
    for (auto _ : state) {
        cv::Mat grey;
        if (bitCount == 8)
            grey = caller.clone();
        else
            cv::cvtColor(caller, grey, cv::COLOR_BGR2GRAY);
        label = svm->predict(Descriptor(hog, grey));
        benchmark::DoNotOptimize(label);
    }
    state.counters["label"] = label;
}
BENCHMARK(BM_OpenCvHogSvmPredict)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_OpenCvHogSvmTrain(benchmark::State& state) {
    const int perKind = static_cast<int>(state.range(0));
    // Called only to render the files before timing starts.
    Training(perKind);
    cv::setNumThreads(1);
    cv::Ptr<cv::ml::SVM> svm;
    for (auto _ : state) svm = TrainOpenCv(perKind);
    if (perKind != kPerKind) return;
    const cv::HOGDescriptor hog = Hog();
    int right = 0, total = 0;
    for (int kind = 0; kind < testsupport::kCardKinds; ++kind) {
        for (unsigned v = 5000; v < 5000 + kHeldOut; ++v, ++total) {
            const std::vector<unsigned char> grey = testsupport::CardKindPixels(kind, kWidth, kHeight, v);
            // The cast only satisfies the constructor; Descriptor reads the pixels and resizes
            // into its own window.
            const cv::Mat image(kHeight, kWidth, CV_8UC1, const_cast<unsigned char*>(grey.data()));
            right += static_cast<int>(svm->predict(Descriptor(hog, image))) == kind + 1;
        }
    }
    state.counters["held_out_accuracy_pct"] = 100.0 * right / total;
}
BENCHMARK(BM_OpenCvHogSvmTrain)->Arg(kPerKind)->Arg(kLargePerKind)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

}  // namespace

int main(int argc, char** argv) {
    // The names must match the registered ones exactly, arguments and iteration count included, so
    // a change to kPerKind, kLargePerKind or Iterations(3) has to be repeated here. The library's
    // benchmark stands first in each pair.
    return RunWithRatios(argc, argv,
                         {{"BM_VarisortPredictImageMemory/8", "BM_OpenCvHogSvmPredict/8"},
                          {"BM_VarisortPredictImageMemory/24", "BM_OpenCvHogSvmPredict/24"},
                          {"BM_VarisortTrainImage/20/iterations:3", "BM_OpenCvHogSvmTrain/20/iterations:3"},
                          {"BM_VarisortTrainImage/200/iterations:3", "BM_OpenCvHogSvmTrain/200/iterations:3"}});
}
