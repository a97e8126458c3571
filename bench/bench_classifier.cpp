// The image classifier on rendered card photographs (eight classes: four layouts, upright and
// turned by 180 degrees; 160 x 100 grey, shifted, toned and noisy per photograph), one thread:
// the HOG features of one photograph, the PCA projection and SVM prediction of one vector, and
// the training of the PCA road on 12 photographs a class.  The training benchmark reports the
// accuracy on 15 held-out photographs a class and the number of directions kept.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <libsvm/svm.h>

#include "ClassifierFixtures.h"
#include "classifier/MyHOGML.h"
#include "classifier/MySVMML.h"
#include "foundation/text/CommanfuncRURuzu.h"

namespace {

constexpr int kKinds = 8, kTrain = 12, kTest = 15;

// libsvm reports its progress on stdout; the benchmark's table stays readable.
const bool kQuietLibsvm = (svm_set_print_string_function([](const char*) {}), true);

CRawImage CardImage(int kind, unsigned variant) {
    const int w = 160, h = 100;
    const std::vector<unsigned char> pixels = testsupport::CardLayoutPixels(kind, w, h, variant);
    CRawImage image;
    image.Init(w, h, 8, 300);
    for (int y = 0; y < h; ++y) std::copy_n(&pixels[size_t(y) * w], w, image.m_ppRows[y]);
    return image;
}

struct Samples {
    std::vector<std::vector<float>> trainFeatures, testFeatures;
    std::vector<int> trainLabels, testLabels;
    Samples() {
        CMyHOGML hog;
        hog.SetParas(7, false);
        for (int kind = 0; kind < kKinds; ++kind) {
            for (int v = 0; v < kTrain + kTest; ++v) {
                std::vector<std::vector<float>> one;
                hog.GetFeatureData(CardImage(kind, unsigned(v)), 1, one, 0);
                (v < kTrain ? trainFeatures : testFeatures).push_back(one[0]);
                (v < kTrain ? trainLabels : testLabels).push_back(kind + 1);
            }
        }
    }
};

const Samples& TheSamples() {
    (void)kQuietLibsvm;
    static const Samples samples;
    return samples;
}

std::wstring ModelDir() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cardivex-bench-classifier";
    std::filesystem::create_directories(dir);
    return CCommanfuncRURuzu::s2ws(dir.string());
}

void BM_HogFeatures(benchmark::State& state) {
    const CRawImage image = CardImage(2, 99);
    CMyHOGML hog;
    hog.SetParas(7, false);
    std::vector<std::vector<float>> features;
    for (auto _ : state) {
        hog.GetFeatureData(image, 1, features, 0);
        benchmark::DoNotOptimize(features[0].data());
    }
}
BENCHMARK(BM_HogFeatures)->Unit(benchmark::kMicrosecond);

void BM_TrainPcaRoad(benchmark::State& state) {
    const Samples& samples = TheSamples();
    const std::wstring dir = ModelDir();
    for (auto _ : state) {
        CMySVMML trainer(dir.c_str(), true, 7, 0, false);
        benchmark::DoNotOptimize(trainer.Train(samples.trainFeatures, samples.trainLabels));
    }
    CMySVMML model(dir.c_str(), true, 7, 1, 0, false);
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    model.Test(samples.testFeatures, labels, probabilities, ticks, true);
    int correct = 0;
    for (size_t i = 0; i < labels.size(); ++i) correct += labels[i] == samples.testLabels[i];
    state.counters["accuracy_pct"] = labels.empty() ? 0.0 : 100.0 * correct / labels.size();
    state.counters["kept"] = model.Pca().KeptCount();
}
BENCHMARK(BM_TrainPcaRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PredictOne(benchmark::State& state) {
    const Samples& samples = TheSamples();
    const std::wstring dir = ModelDir();
    {
        CMySVMML trainer(dir.c_str(), true, 7, 0, false);
        trainer.Train(samples.trainFeatures, samples.trainLabels);
    }
    CMySVMML model(dir.c_str(), true, 7, 1, 0, false);
    model.LoadSVMAndPCAMLData();
    const std::vector<std::vector<float>> one{samples.testFeatures[0]};
    std::vector<int32_t> labels, ticks;
    std::vector<double> probabilities;
    for (auto _ : state) {
        model.Test(one, labels, probabilities, ticks, false);
        benchmark::DoNotOptimize(labels.data());
    }
}
BENCHMARK(BM_PredictOne)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
