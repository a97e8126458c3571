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

std::vector<Sample> Render(const std::vector<render::CropStyle>& styles, bool slash) {
    std::vector<Sample> samples;
    const std::u32string text = slash ? U"0123456789/" : U"0123456789";
    for (const std::string& path :
         {render::DejaVuSansPath(), render::DejaVuSansMonoPath(), render::OcrBFontPath()}) {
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

}  // namespace

std::vector<Sample> TrainingDigits(bool slash) {
    std::vector<render::CropStyle> styles;
    uint32_t seed = 1;
    for (int size : {18, 22, 26, 32, 40, 48})
        for (double bold : {0.0, 0.8})
            for (int noise : {0, 16}) styles.push_back({size, bold, noise, seed++});
    return Render(styles, slash);
}

std::vector<Sample> TestDigits() {
    std::vector<render::CropStyle> styles;
    uint32_t seed = 101;
    for (int size : {20, 24, 29, 35, 44})
        for (double bold : {0.3, 0.6}) styles.push_back({size, bold, 8, seed++});
    return Render(styles, false);
}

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
    for (size_t i = 0; !features.empty() && i < features.front().size(); ++i) {
        uint16_t low = 65535, high = 0;
        for (const auto& f : features) {
            low = std::min(low, f[i]);
            high = std::max(high, f[i]);
        }
        if (low != high) out << i + 1 << ' ' << low << ' ' << high << '\n';
    }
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
        for (const auto& node : scaler.ScaleFeatures(record))
            if (node.index > 0) dense[node.index - 1] = node.value;
        samples.push_back(std::move(dense));
    }
    libRURuzuKernal::CLibsvmModel model;
    libRURuzuKernal::CLibsvmModel::TrainParams params;
    params.C = 10.0;
    params.gamma = 1.0 / 72;
    params.probability = true;
    ASSERT_TRUE(model.Train(samples, std::vector<double>(labels.begin(), labels.end()), params));
    ASSERT_TRUE(model.Save(modelPath));
}

void WriteDigitModels(const std::string& dir, bool ara) {
    namespace fs = std::filesystem;
    static const std::string cache = [] {
        const char* base = std::getenv("CARDIVEX_TMP");
        const fs::path root = base ? fs::path(base) : fs::temp_directory_path() / "cardivex-tests";
        const std::string folder = (root / ("svm-digit-models-" + std::to_string(getpid()))).string() + "/";
        fs::create_directories(folder);
        const std::vector<Sample> samples = TrainingDigits(true);
        const Features features = CharFeatures(samples);
        std::vector<int> codes, araLabels;
        Features digitFeatures;
        for (size_t i = 0; i < samples.size(); ++i) {
            araLabels.push_back(samples[i].label == '/' ? 10 : samples[i].label - '0');
            if (samples[i].label == '/') continue;
            codes.push_back(samples[i].label);
            digitFeatures.push_back(features[i]);
        }
        WriteRangeFile(folder + "num.txt", digitFeatures);
        TrainModel(folder + "num.model", folder + "num.txt", digitFeatures, codes);
        WriteRangeFile(folder + "ara.txt", features);
        TrainModel(folder + "ara.model", folder + "ara.txt", features, araLabels);
        return folder;
    }();
    fs::create_directories(dir + "SVMModel");
    for (const char* name : {"num.model", "num.txt", "ara.model", "ara.txt"}) {
        if (!ara && name[0] == 'a') continue;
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
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace svmtest
