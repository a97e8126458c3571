// Feature sets for the O/0 decision; see O0Samples.h.
#include "tools/mrzo0/O0Samples.h"

#include <random>

#include "kernel/dictionaries/MRZ_O_0_Processor.h"

namespace render {

namespace {

// A zone-like text of length 30 with O and 0 mixed among letters, digits and fillers.
std::u32string ZoneText(std::mt19937& random) {
    // O and 0 are left out, so they enter a text only through the draw of p below.
    static const char32_t kOthers[] = U"ABCDEGHLMPRSTUXZ123456789<";
    std::u32string text;
    std::uniform_int_distribution<int> pick(0, 9);
    // The array holds 26 characters and a terminating zero, 27 elements, so the last index to draw
    // is 27 - 2 = 25.
    std::uniform_int_distribution<int> other(0, static_cast<int>(sizeof(kOthers) / sizeof(kOthers[0])) - 2);
    for (int i = 0; i < 30; ++i) {
        const int p = pick(random);
        // p of 0 to 2 gives O, 3 to 5 gives 0 and 6 to 9 another character: about 9 letters O and
        // 9 zeros in a text of 30, which keeps the two labels balanced.
        text += p < 3 ? U'O' : p < 6 ? U'0' : kOthers[other(random)];
    }
    return text;
}

}  // namespace

// The full grid has 6 x 3 x 3 = 54 styles with seeds 1 to 54, the small one 3 x 2 x 1 = 6.
// Changing a list renumbers the seeds of the styles after it, and so their texts and noise.
std::vector<CropStyle> O0TrainingStyles(bool small) {
    std::vector<CropStyle> styles;
    const std::vector<int> sizes = small ? std::vector<int>{18, 30, 44} : std::vector<int>{18, 22, 26, 30, 36, 44};
    const std::vector<double> bold = small ? std::vector<double>{0.0, 1.2} : std::vector<double>{0.0, 0.6, 1.2};
    const std::vector<int> noise = small ? std::vector<int>{30} : std::vector<int>{0, 30, 60};
    uint32_t seed = 1;
    for (int size : sizes) {
        for (double b : bold) {
            for (int n : noise) styles.push_back({size, b, n, seed++});
        }
    }
    return styles;
}

// 6 x 2 x 3 = 36 styles. No size, boldness or noise level here may also stand in the training
// lists, and seeds from 1000 keep clear of the training seeds; otherwise the held-out accuracy
// would partly measure memory.
std::vector<CropStyle> O0HeldOutStyles() {
    std::vector<CropStyle> styles;
    uint32_t seed = 1000;
    for (int size : {16, 20, 28, 33, 40, 50}) {
        for (double b : {0.3, 0.9}) {
            for (int n : {10, 40, 70}) styles.push_back({size, b, n, seed++});
        }
    }
    return styles;
}

// Fails only before anything is appended. Lines and crops that cannot be used are skipped
// silently, so true does not promise that the set has grown.
bool MakeO0Set(const std::vector<CropStyle>& styles, int linesPerStyle, O0Set& set) {
    const std::string path = OcrBFontPath();
    if (path.empty()) return false;
    const std::unique_ptr<Font> font = Font::Open(path);
    if (!font) return false;
    for (const CropStyle& style : styles) {
        // One generator serves all lines of a style, so asking for more lines keeps the earlier
        // texts and adds new ones.
        std::mt19937 random(style.seed * 7919u);
        for (int line = 0; line < linesPerStyle; ++line) {
            std::vector<CharCrop> crops;
            CropStyle lineStyle = style;
            lineStyle.seed = style.seed * 131u + line;
            if (!RenderCharCrops(*font, ZoneText(random), U"O0", lineStyle, crops)) continue;
            for (const CharCrop& crop : crops) {
                std::vector<double> features;
                const int w = static_cast<int>(crop.box.right - crop.box.left);
                const int h = static_cast<int>(crop.box.bottom - crop.box.top);
                // Skipping before either push keeps features[i] and labels[i] describing the same
                // crop.
                if (!libRURuzuKernal::CMRZ_O_0_Processor::ComputeFeatures(crop.image, w, h, features)) continue;
                set.features.push_back(std::move(features));
                set.labels.push_back(crop.code == U'O' ? 1.0 : 0.0);
            }
        }
    }
    return true;
}

libRURuzuKernal::CLibsvmModel::TrainParams O0TrainParams() {
    libRURuzuKernal::CLibsvmModel::TrainParams params;
    params.C = 10.0;
    params.gamma = 0.01;
    return params;
}

double O0Accuracy(const libRURuzuKernal::CLibsvmModel& model, const O0Set& set) {
    // Without this an empty set would divide zero by zero.
    if (set.labels.empty()) return 0.0;
    size_t right = 0;
    for (size_t i = 0; i < set.labels.size(); ++i) {
        const bool letter = static_cast<int>(model.Predict(set.features[i])) != 0;
        right += letter == (set.labels[i] != 0.0);
    }
    return static_cast<double>(right) / set.labels.size();
}

}  // namespace render
