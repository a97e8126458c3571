// Fixtures of the SVM suites; see SvmDigitFixture.h.
#include "SvmDigitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"
#include "kernel/engines/GradFeature.h"
#include "kernel/engines/SVMRecog.h"
#include "tools/render/CharCrops.h"

namespace svmtest {

namespace {

// Renders digit characters in several fonts and styles, turns the crops into vectors of 288
// features, and trains small SVM models on them for the recogniser tests. The features yield a
// range file first, because training scales its input through that file before it fits and saves a
// model. This chain runs on the first request in a process; later requests copy the finished files
// into the directory they are given. Two shell helpers find and start outside tools.
const std::u32string kLatin = U"0123456789";
const std::u32string kArabic = U"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669/";

std::vector<std::string> LatinFonts() {
    return {render::DejaVuSansPath(), render::DejaVuSansMonoPath(), render::OcrBFontPath()};
}
std::vector<std::string> ArabicFonts() {
    return {render::NotoSansArabicPath(), render::NotoNaskhArabicPath(), render::NotoKufiArabicPath()};
}

// A font that does not open or a style that does not render is skipped without an error, so the
// result may be short or empty and the caller has to check. Crops are ordered by font, then by
// style.
std::vector<Sample> Render(const std::vector<std::string>& fonts, const std::u32string& text,
                           const std::vector<render::CropStyle>& styles) {
    std::vector<Sample> samples;
    for (const std::string& path : fonts) {
        auto font = render::Font::Open(path);
        if (!font) continue;
        for (const render::CropStyle& style : styles) {
            std::vector<render::CharCrop> crops;
            if (!render::RenderCharCrops(*font, text, text, style, crops)) continue;
            for (auto& crop : crops) samples.push_back({static_cast<int>(crop.code), std::move(crop.image)});
        }
    }
    return samples;
}

// 7 sizes x 3 bold steps x 2 noise levels give 42 styles with seeds 1 to 42. The nesting of the
// loops decides which style gets which seed, so reordering them changes the training crops.
std::vector<render::CropStyle> TrainingStyles() {
    std::vector<render::CropStyle> styles;
    uint32_t seed = 1;
    for (int size : {16, 18, 22, 26, 32, 38, 48})
        for (double bold : {0.0, 0.45, 0.9})
            for (int noise : {0, 16}) styles.push_back({size, bold, noise, seed++});
    return styles;
}

// 5 sizes x 2 bold steps give 10 styles with seeds 101 to 110. Sizes, bold steps, noise level and
// seeds all differ from the training ones; otherwise the accuracy test would measure crops the
// model has already seen.
std::vector<render::CropStyle> TestStyles() {
    std::vector<render::CropStyle> styles;
    uint32_t seed = 101;
    for (int size : {20, 24, 29, 35, 44})
        for (double bold : {0.3, 0.6}) styles.push_back({size, bold, 8, seed++});
    return styles;
}

}  // namespace

std::vector<Sample> TrainingDigits() { return Render(LatinFonts(), kLatin, TrainingStyles()); }
std::vector<Sample> TestDigits() { return Render(LatinFonts(), kLatin, TestStyles()); }
std::vector<Sample> TrainingArabicDigits() { return Render(ArabicFonts(), kArabic, TrainingStyles()); }
std::vector<Sample> TestArabicDigits() { return Render(ArabicFonts(), kArabic, TestStyles()); }

// For example U+0667 gives 0x0667 - 0x0660 + '0' = '7'. Apart from "/", the code is assumed to lie
// in U+0660 .. U+0669.
int AraCode(int code) { return code == '/' ? '/' : code - 0x0660 + '0'; }

Features CharFeatures(const std::vector<Sample>& samples) {
    libRURuzuKernal::CSVMRecog recog;
    Features features;
    for (const Sample& s : samples) {
        std::vector<uint16_t> values(288, 0);
        recog.extract_feat(s.image.m_ppRows, static_cast<unsigned short>(s.image.m_nWidth),
                           static_cast<unsigned short>(s.image.m_nHeight), values.data());
        features.push_back(std::move(values));
    }
    return features;
}

void WriteRangeFile(const std::string& path, const Features& features) {
    std::ofstream out(path);
    out << "x\n-1 1\n";
    // The empty check sits in the loop condition so that front() is not called on an empty set;
    // such a set leaves just the two header lines.
    for (size_t i = 0; !features.empty() && i < features.front().size(); ++i) {
        // Starting at the opposite ends of the 16-bit range lets the first sample set both bounds.
        uint16_t low = 65535, high = 0;
        for (const auto& f : features) {
            low = std::min(low, f[i]);
            high = std::max(high, f[i]);
        }
        // Indices in the file count from 1, so slot 0 is written as 1. A constant feature is left
        // out, since its span of 0 cannot be scaled.
        if (low != high) out << i + 1 << ' ' << low << ' ' << high << '\n';
    }
    // A fatal assertion leaves this function only; the caller carries on with the test already
    // marked as failed.
    ASSERT_TRUE(out.good()) << path;
}

void TrainModel(const std::string& modelPath, const std::string& rangePath, const Features& features,
                const std::vector<int>& labels) {
    libRURuzuKernal::CGradFeatureSvm scaler(libRURuzuKernal::kCharGeometry);
    ASSERT_EQ(scaler.svm_load_normpara(rangePath.c_str()), 1);
    std::vector<std::vector<double>> samples;
    for (const auto& f : features) {
        libRURuzuKernal::WM_GRAD_FEAT record{};
        std::copy(f.begin(), f.end(), record.feat);
        // Dense vectors of the scaled values (features left out become 0).
        std::vector<double> dense(288, 0.0);
        // Node indices count from 1 and the list ends with a node of index -1, which the test for
        // > 0 drops.
        for (const auto& node : scaler.ScaleFeatures(record))
            if (node.index > 0) dense[node.index - 1] = node.value;
        samples.push_back(std::move(dense));
    }
    libRURuzuKernal::CLibsvmModel model;
    libRURuzuKernal::CLibsvmModel::TrainParams params;
    params.C = 10.0;
    // Character features fill 72 of the 288 slots. The others are 0 in every sample and add
    // nothing to the RBF distance, so gamma follows the slots in use.
    params.gamma = 1.0 / 72;
    params.probability = true;
    ASSERT_TRUE(model.Train(samples, std::vector<double>(labels.begin(), labels.end()), params));
    ASSERT_TRUE(model.Save(modelPath));
}

// dir is joined to the names without a separator, so it must end in a slash.
void WriteDigitModels(const std::string& dir, bool ara) {
    namespace fs = std::filesystem;
    // The initialiser of a static local runs once, so training is paid for by the first call. Both
    // models are built there even if that call did not ask for ara, because a later one may. The
    // process id in the folder name keeps test processes running side by side apart.
    static const std::string cache = [] {
        const char* base = std::getenv("CARDIVEX_TMP");
        const fs::path root = base ? fs::path(base) : fs::temp_directory_path() / "cardivex-tests";
        const std::string folder = (root / ("svm-digit-models-" + std::to_string(getpid()))).string() + "/";
        fs::create_directories(folder);
        const std::vector<Sample> latin = TrainingDigits();
        const Features features = CharFeatures(latin);
        std::vector<int> codes;
        for (const Sample& s : latin) codes.push_back(s.label);
        WriteRangeFile(folder + "num.txt", features);
        TrainModel(folder + "num.model", folder + "num.txt", features, codes);

        const std::vector<Sample> arabic = TrainingArabicDigits();
        if (arabic.empty()) return folder;
        const Features araFeatures = CharFeatures(arabic);
        std::vector<int> araLabels;
        // Unlike the Latin labels, which are character codes, these are 0 .. 9 and 10; the
        // recogniser turns them back into codes for sub type 1.
        for (const Sample& s : arabic) araLabels.push_back(s.label == '/' ? 10 : s.label - 0x0660);
        WriteRangeFile(folder + "ara.txt", araFeatures);
        TrainModel(folder + "ara.model", folder + "ara.txt", araFeatures, araLabels);
        return folder;
    }();
    fs::create_directories(dir + "SVMModel");
    for (const char* name : {"num.model", "num.txt", "ara.model", "ara.txt"}) {
        if (!ara && name[0] == 'a') continue;
        // The ara files do not exist when no Arabic font could be rendered.
        if (!fs::exists(cache + name)) continue;
        fs::copy_file(cache + name, dir + "SVMModel/" + name, fs::copy_options::overwrite_existing);
    }
}

void WriteDataFile(const std::string& path, const Features& features, const std::vector<int>& labels) {
    std::ofstream out(path);
    for (size_t i = 0; i < features.size(); ++i) {
        out << labels[i];
        for (size_t j = 0; j < features[i].size(); ++j) out << ' ' << j + 1 << ':' << features[i][j];
        out << '\n';
    }
}

bool HaveTool(const std::string& name) {
    return Run("command -v " + name + " > /dev/null 2>&1") == 0;
}

int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be extracted. A command
    // ended by a signal gives -1, which cannot be mistaken for an exit code of 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace svmtest
