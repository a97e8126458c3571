#include "ClassifierFixtures.h"

#include <random>

namespace testsupport {

std::string SvmClassfierElement(const std::string& attributes, const std::vector<std::string>& ids) {
    std::string text = "  <SVMClassfier " + attributes + ">\n";
    for (const std::string& id : ids) text += "    <ID " + id + "/>\n";
    return text + "  </SVMClassfier>\n";
}

std::string SvmClassfierDocument(const std::vector<std::string>& elements) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vecSVMClassfier>\n";
    for (const std::string& element : elements) text += element;
    return text + "</vecSVMClassfier>\n";
}

LabelledSamples ClusteredSamples(int classes, int perClass, int dims, unsigned seed, float spread, int firstLabel) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> jitter(-spread, spread);
    LabelledSamples samples;
    for (int c = 0; c < classes; ++c) {
        std::vector<float> centre(dims);
        for (float& v : centre) v = unit(rng);
        for (int i = 0; i < perClass; ++i) {
            std::vector<float> sample(centre);
            for (float& v : sample) v += jitter(rng);
            samples.features.push_back(sample);
            samples.labels.push_back(firstLabel + c);
        }
    }
    return samples;
}

}  // namespace testsupport
