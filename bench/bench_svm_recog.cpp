// Character reading speed of the SVM character recogniser, one thread, through the kernel's C
// interface (KernalRecogChar, main type 10, sub type 2) on digit crops rendered in DejaVu Sans,
// DejaVu Sans Mono and OCR-B at sizes the model was not trained on.  The model is trained here
// on other sizes (RBF kernel with class probabilities, as the recogniser predicts).  The
// recogniser writes two trace lines per character to standard output; they go to /dev/null
// while it is timed.  Reports characters per second ("chars/s") and the share read as their own
// code ("accuracy"); a second benchmark times the 48 x 48 feature pipeline alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/engines/KernalEngine.h"
#include "kernel/engines/RecogKernal.h"
#include "kernel/engines/SVMRecog.h"
#include "tools/render/CharCrops.h"

namespace {

using libRURuzuKernal::CSVMRecog;

struct Crop {
    int code;
    CRawImage image;
};

std::vector<Crop> Render(const std::vector<int>& sizes, uint32_t seed) {
    std::vector<Crop> crops;
    for (const std::string& path : {render::DejaVuSansPath(), render::DejaVuSansMonoPath(), render::OcrBFontPath()}) {
        auto font = render::Font::Open(path);
        if (!font) continue;
        for (int size : sizes)
            for (double bold : {0.0, 0.6}) {
                std::vector<render::CharCrop> out;
                render::RenderCharCrops(*font, U"0123456789", U"0123456789", {size, bold, 8, seed++}, out);
                for (auto& c : out) crops.push_back({static_cast<int>(c.code), std::move(c.image)});
            }
    }
    return crops;
}

std::vector<uint16_t> Features(CSVMRecog& recog, const CRawImage& image) {
    std::vector<uint16_t> f(288);
    recog.extract_feat(image.m_ppRows, static_cast<unsigned short>(image.m_nWidth),
                       static_cast<unsigned short>(image.m_nHeight), f.data());
    return f;
}

// Trains the digit model and writes it with its range file; the data directory, or "" on failure.
std::string DataDir() {
    static const std::string dir = []() -> std::string {
        const auto root = std::filesystem::temp_directory_path() / "cardivex-bench-svm";
        std::filesystem::create_directories(root / "SVMModel");
        const std::string d = root.string() + "/";
        CSVMRecog recog;
        std::vector<std::vector<uint16_t>> features;
        std::vector<double> labels;
        for (const Crop& c : Render({18, 22, 26, 32, 40, 48}, 1)) {
            features.push_back(Features(recog, c.image));
            labels.push_back(c.code);
        }
        if (features.empty()) return "";
        std::vector<uint16_t> low(288, 65535), high(288, 0);
        for (const auto& f : features)
            for (int i = 0; i < 288; ++i) {
                low[i] = std::min(low[i], f[i]);
                high[i] = std::max(high[i], f[i]);
            }
        std::ofstream range(d + "SVMModel/num.txt");
        range << "x\n-1 1\n";
        for (int i = 0; i < 288; ++i)
            if (low[i] != high[i]) range << i + 1 << ' ' << low[i] << ' ' << high[i] << '\n';
        range.close();
        std::vector<std::vector<double>> scaled;
        for (const auto& f : features) {
            std::vector<double> s(288, 0.0);
            for (int i = 0; i < 288; ++i)
                if (low[i] != high[i]) s[i] = -1.0 + 2.0 * (f[i] - low[i]) / (high[i] - low[i]);
            scaled.push_back(std::move(s));
        }
        libRURuzuKernal::CLibsvmModel model;
        if (!model.Train(scaled, labels, {10.0, 1.0 / 72, true}) || !model.Save(d + "SVMModel/num.model")) return "";
        return d;
    }();
    return dir;
}

// Sends standard output to /dev/null for the life of the object.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        m_saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    ~QuietStdout() {
        std::fflush(stdout);
        if (m_saved >= 0) {
            dup2(m_saved, 1);
            close(m_saved);
        }
    }

private:
    int m_saved = -1;
};

void BM_SvmDigits(benchmark::State& state) {
    std::string dir = DataDir();
    const std::vector<Crop> crops = Render({20, 24, 29, 35, 44}, 101);
    if (dir.empty() || crops.empty()) return state.SkipWithError("fonts or model missing");
    libRURuzuKernal::ResetKernal();
    KernalSetParameter(10, 2, 0, 0);
    KernalInit(10, 2, dir.data());
    size_t read = 0, right = 0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            for (const Crop& c : crops) {
                OCR_REGION region;
                region.rcRegion = tagRECT{0, 0, c.image.m_nWidth, c.image.m_nHeight};
                region.ppRows = c.image.m_ppRows;
                region.nBitCount = 8;
                region.nWidth = c.image.m_nWidth;
                region.nHeight = c.image.m_nHeight;
                region.nWidthBytes = c.image.m_nRowBytes;
                region.pBits = c.image.m_pBits;
                _OCR_RESULT result;
                if (KernalRecogChar(&region, &result) == 0 && result.wCandidate[0] == c.code) ++right;
                ++read;
            }
        }
    }
    state.counters["chars/s"] = benchmark::Counter(double(crops.size()) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["accuracy"] = read ? double(right) / read : 0.0;
    libRURuzuKernal::ResetKernal();
}
BENCHMARK(BM_SvmDigits)->Unit(benchmark::kMillisecond);

void BM_SvmFeatures(benchmark::State& state) {
    const std::vector<Crop> crops = Render({32}, 7);
    if (crops.empty()) return state.SkipWithError("fonts missing");
    CSVMRecog recog;
    for (auto _ : state)
        for (const Crop& c : crops) benchmark::DoNotOptimize(Features(recog, c.image));
    state.counters["chars/s"] = benchmark::Counter(double(crops.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SvmFeatures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
