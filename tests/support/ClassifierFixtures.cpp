/*
 * Makes classifier test input of three sorts: description text put together from strings,
 * clustered feature vectors and drawn card images. The text makers nest, as the attribute text of
 * a class goes into an element and the elements into a document. The two random makers each seed
 * their own generator from their arguments and share no state, so their results do not depend on
 * the order of calls.
 */
#include "ClassifierFixtures.h"

#include <algorithm>
#include <random>

namespace testsupport {

// Attributes and ids go in as they stand, without escaping, so the caller passes text that is
// already valid inside a tag.
std::string SvmClassfierElement(const std::string& attributes, const std::vector<std::string>& ids) {
    std::string text = "  <SVMClassfier " + attributes + ">\n";
    for (const std::string& id : ids) text += "    <ID " + id + "/>\n";
    return text + "  </SVMClassfier>\n";
}

std::string SvmClassId(int label, int mainID, int subID) {
    return "subClassFierID=\"" + std::to_string(label) + "\" mainID=\"" + std::to_string(mainID) + "\" subID=\"" +
           std::to_string(subID) + "\"";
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
        // Centres and jitter come from one generator, so a different perClass or dims also moves
        // the centres of the later classes.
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

std::vector<unsigned char> CardLayoutPixels(int kind, int width, int height, unsigned variant) {
    struct Box {
        double left, top, right, bottom;  // fractions of the card
    };
    static const std::vector<std::vector<Box>> layouts = {
        {{0.05, 0.15, 0.35, 0.85}, {0.45, 0.2, 0.95, 0.27}, {0.45, 0.4, 0.9, 0.47}, {0.45, 0.6, 0.8, 0.67}},
        {{0.65, 0.15, 0.95, 0.85}, {0.05, 0.2, 0.55, 0.27}, {0.05, 0.4, 0.5, 0.47}, {0.05, 0.6, 0.45, 0.67}},
        {{0.0, 0.05, 1.0, 0.2}, {0.1, 0.35, 0.9, 0.42}, {0.1, 0.55, 0.9, 0.62}, {0.1, 0.75, 0.9, 0.82}},
        {{0.05, 0.7, 0.95, 0.9}, {0.05, 0.1, 0.3, 0.6}, {0.4, 0.1, 0.95, 0.17}, {0.4, 0.3, 0.95, 0.37}},
    };
    // Kind 5 is layout 1 turned by 180 degrees, as 5 % 4 is 1.
    const bool turned = kind >= 4;
    const std::vector<Box>& boxes = layouts[static_cast<size_t>(kind % 4)];
    // The kind enters the seed too, so two kinds of one variant get their own shift, tones and
    // noise.
    std::mt19937 rng(variant * 7919u + static_cast<unsigned>(kind));
    std::uniform_int_distribution<int> shift(-3, 3), tone(-20, 20), noise(-12, 12);
    // The order of these draws fixes the picture for a seed. The ground comes out at 180 to 220
    // and the ink at 20 to 60, so the noise of up to 12 cannot make them meet.
    const int dx = shift(rng), dy = shift(rng), ground = 200 + tone(rng), ink = 40 + tone(rng);
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Each output pixel looks up its place in the upright layout; the shift is then taken
            // off in that frame, so on a turned card it moves the blocks the opposite way.
            const int sx = turned ? width - 1 - x : x, sy = turned ? height - 1 - y : y;
            const double fx = double(sx - dx) / width, fy = double(sy - dy) / height;
            bool dark = false;
            for (const Box& b : boxes) dark = dark || (fx >= b.left && fx < b.right && fy >= b.top && fy < b.bottom);
            const int value = (dark ? ink : ground) + noise(rng);
            pixels[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(std::clamp(value, 0, 255));
        }
    }
    return pixels;
}

}  // namespace testsupport
